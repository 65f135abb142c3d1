#pragma once

#include <QRect>
#include <QSize>

// Where things sit on the main window's sheets: the tab sheets, the two
// wizards' heading, their stacked pages and their Back/Next row, and the grid
// every page is laid out on.
namespace PageGeometry {
inline constexpr QSize kSheet{376, 348}; // a tab sheet's client area

// Everything on a page starts at the left margin. A text that spans the page
// ends at kContentRight, as the Next button does; a row of fields (an edit
// with its Browse button, a progress bar) ends two pixels short of it.
inline constexpr int kMargin = 12;
inline constexpr int kContentWidth = kSheet.width() - 2 * kMargin;
inline constexpr int kContentRight = kMargin + kContentWidth;
inline constexpr int kFieldWidth = kContentWidth - 2;
inline constexpr int kFieldRight = kMargin + kFieldWidth;
inline constexpr int kFieldGap = 6; // between an edit and the button beside it
// The update wizard's exchange grids; the Reset button under the first one
// ends with it.
inline constexpr int kGridWidth = 341;

inline constexpr int kLineHeight = 16;   // a label of one line
inline constexpr int kEditHeight = 23;   // a line edit beside a button
inline constexpr int kButtonHeight = 25;

// Caption over value: the value's line sits kValueBelow under its caption's,
// and the next caption kRowPitch under the one before.
inline constexpr int kValueBelow = 18;
inline constexpr int kRowPitch = 48;

inline constexpr QRect kHeading{kMargin, 8, kFieldWidth, kLineHeight}; // the wizard's bold heading
inline constexpr QRect kHeadingLine{kMargin, 25, kContentWidth, 2};    // the rule under it
inline constexpr QRect kPages{0, 28, kSheet.width(), 292};             // the stacked pages under the heading
inline constexpr int kPageHeight = kPages.height();
inline constexpr int kBannerHeight = 56; // the pictures along the foot of a page
inline constexpr int kBannerTop = kPageHeight - kBannerHeight;
inline constexpr QRect kBackButton{198, 322, 80, kButtonHeight};
inline constexpr QRect kNextButton{kContentRight - 80, 322, 80, kButtonHeight};

// A text spanning the page from `top`.
constexpr QRect Across(int top, int height = kLineHeight)
{
    return {kMargin, top, kContentWidth, height};
}

// A row of fields from `top`.
constexpr QRect FieldRow(int top, int height = kLineHeight)
{
    return {kMargin, top, kFieldWidth, height};
}

// A box starting at the margin.
constexpr QRect AtMargin(int top, int width, int height = kLineHeight)
{
    return {kMargin, top, width, height};
}
} // namespace PageGeometry
