#pragma once

#include <QRect>
#include <QString>

class QLabel;
class QWidget;
class TAlphaButton;
class TAlphaImageList;

// A label placed at a fixed spot, its text at the top left, as every page of
// the window lays them out. Labels show plain text: some carry names that
// come from the network, and no label needs markup.
QLabel* MakeLabel(const QString& text, QWidget* parent, const QRect& geometry, bool wrap = false);

// The same label in bold: the pages' headings and the values they show.
QLabel* MakeBoldLabel(const QString& text, QWidget* parent, const QRect& geometry, bool wrap = false);

// A button with the glyph `icon` of `list` (NorvaneIcons), or a plain
// bevelled one when icon is negative or there is no list.
TAlphaButton* MakeButton(const QString& caption, QWidget* parent, const QRect& geometry,
                         TAlphaImageList* list = nullptr, int icon = -1);

// Shows `pattern` with %1 replaced by `name` on one line of `label`; a name
// too long for the room left is cut short with an ellipsis, and the tooltip
// then holds the whole text.
void SetTextWithName(QLabel* label, const QString& pattern, const QString& name);
