#pragma once

#include <QImage>
#include <QSize>

#include <vector>

// The sizes of the main window's 27 icons, in their order.
const std::vector<QSize>& IconSetSizes();

// Paints the 27 icons, ARGB32 with straight alpha. Only shapes, no text, so
// the result does not depend on the fonts a machine has.
std::vector<QImage> PaintIconSet();

// Every icon on the page colour and on white, enlarged, for looking at.
QImage ContactSheet(const std::vector<QImage>& icons);
