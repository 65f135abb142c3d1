#pragma once

#include <QRect>
#include <QSize>

// Where things sit on the main window's sheets: the tab sheets, the two
// wizards' heading, their stacked pages and their Back/Next row.
namespace PageGeometry {
inline constexpr QSize kSheet{376, 348};            // a tab sheet's client area
inline constexpr QRect kHeading{12, 8, 350, 16};     // the wizard's bold heading
inline constexpr QRect kHeadingLine{12, 25, 352, 2}; // the rule under it
inline constexpr QRect kPages{0, 28, 376, 292};      // the stacked pages under the heading
inline constexpr int kPageHeight = kPages.height();
inline constexpr QRect kBackButton{198, 322, 80, 25};
inline constexpr QRect kNextButton{284, 322, 80, 25};
} // namespace PageGeometry
