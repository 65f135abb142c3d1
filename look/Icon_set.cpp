/*
 * Loads the embedded icons into a list and places pictures from it on pages. The list from
 * CreateAlphaImageList is passed to AddPicture, which makes each picture a child of its page. Both
 * AddBanner forms end there too, the shorter one by way of the longer.
 */
#include "Icon_set.h"

#include "Alphaimage.h"
#include "Page_geometry.h"

TAlphaImageList* CreateAlphaImageList(QObject* owner)
{
    auto* list = new TAlphaImageList(owner);
    list->SetUseDstCanvasColor(false);
    // The set is part of the program; a refusal here is a build fault that
    // the icon-set test reports. The list is then simply empty.
    list->SetImages(kIconSetResource);
    return list;
}

TAlphaImage* AddPicture(QWidget* parent, TAlphaImageList* list, QPoint at, int index, QSize size)
{
    auto* picture = new TAlphaImage(parent);
    picture->SetAlphaImageList(list);
    // A default QSize is -1 x -1 and so invalid, which selects automatic sizing.
    if (size.isValid()) {
        picture->setGeometry(QRect(at, size));
    } else {
        picture->move(at);
        picture->SetAutoSize(true);
    }
    picture->SetIconIndex(index);
    return picture;
}

void AddBanner(QWidget* page, TAlphaImageList* list, int height, int firstName)
{
    AddBanner(page, list, height, firstName, firstName + 1, firstName + 2);
}

void AddBanner(QWidget* page, TAlphaImageList* list, int height, int wideName, int narrowName, int emblemName)
{
    using namespace NorvaneIcons;
    // A page 292 high gives top 236, so the emblem starts at 244.
    const int top = height - PageGeometry::kBannerHeight;
    const struct {
        int icon;
        QRect box;
        int name;
    } parts[] = {{kEmblem, {298, top + 8, 68, 40}, emblemName},
                 {kBannerNarrow, {255, top, 119, PageGeometry::kBannerHeight}, narrowName},
                 {kBannerWide, {0, top, 255, PageGeometry::kBannerHeight}, wideName}};
    for (const auto& part : parts) {
        TAlphaImage* image = AddPicture(page, list, part.box.topLeft(), part.icon, part.box.size());
        image->setObjectName(QStringLiteral("AlphaImage%1").arg(part.name));
        // Each call sends its picture below all its siblings, so the order of parts matters: the
        // emblem, lowered first, ends up above both banner pieces.
        image->lower();
    }
}
