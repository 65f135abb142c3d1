#pragma once

#include <QLabel>
#include <QRect>
#include <QString>

// A label placed at a fixed spot, its text at the top left, as every page of
// the window lays them out.
inline QLabel* MakeLabel(const QString& text, QWidget* parent, const QRect& geometry, bool wrap = false)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(geometry);
    label->setWordWrap(wrap);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}
