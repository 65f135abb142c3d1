#pragma once

#include <QPoint>
#include <QSize>

#include "Alphaimagelist.h"

#include <QObject>
#include <QString>

// The program's icon set: one icon file embedded in the program, made by
// tools/icons (rebuild it with `ninja update-icons`).
inline const QString kIconSetResource = QStringLiteral(":/norvane/icons.ico");

// What each icon of the set shows.
namespace NorvaneIcons {
inline constexpr int kBannerWide = 0;     // 255 x 56, bottom banner, left
inline constexpr int kBannerNarrow = 1;   // 119 x 56, bottom banner, right
inline constexpr int kEmblem = 2;         // 68 x 40, over the right part of the banner
inline constexpr int kExchange = 3;       // 41 x 80
inline constexpr int kComputer = 4;       // 48 x 48
inline constexpr int kDataSheet = 5;      // 24 x 24, travels while programming
inline constexpr int kFailure = 6;        // 32 x 32, prohibition sign
inline constexpr int kSuccess = 7;        // 32 x 32, check mark
inline constexpr int kLoudspeaker = 8;    // 64 x 64, voice pages
inline constexpr int kMicrophone = 9;     // 64 x 64, recording page
inline constexpr int kService = 10;       // 64 x 64, About page
inline constexpr int kNetwork = 11;       // 64 x 64, exchanges on the network
inline constexpr int kBack = 12;          // 20 x 20 button glyphs from here to kSave
inline constexpr int kNext = 13;
inline constexpr int kBrowse = 14;
inline constexpr int kRecord = 15;
inline constexpr int kStop = 16;
inline constexpr int kPlay = 17;
inline constexpr int kLoop = 18;
inline constexpr int kCut = 19;
inline constexpr int kSave = 20;
inline constexpr int kTableSheet = 21;    // 24 x 24, travels while uploading
inline constexpr int kSearchFirst = 22;   // 32 x 32, five frames of the search
inline constexpr int kSearchLast = 26;
inline constexpr int kCount = 27;
} // namespace NorvaneIcons

// A list holding the embedded set, its colour taken from its own setting as
// the main window wants it; owned by owner.
TAlphaImageList* CreateAlphaImageList(QObject* owner);

class QWidget;
class TAlphaImage;

// A picture of `list` at `at`, sized to its icon unless a size is given.
TAlphaImage* AddPicture(QWidget* parent, TAlphaImageList* list, QPoint at, int index, QSize size = {});

// The banner along the bottom of a page `height` pixels high: the two banner
// icons side by side and the emblem over the right part, beneath everything
// else on the page. Named AlphaImage<firstName>..<firstName + 2>, or with
// the three names given (wide part, narrow part, emblem).
void AddBanner(QWidget* page, TAlphaImageList* list, int height, int firstName);
void AddBanner(QWidget* page, TAlphaImageList* list, int height, int wideName, int narrowName, int emblemName);
