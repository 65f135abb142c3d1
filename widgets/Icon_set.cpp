#include "Icon_set.h"

TAlphaImageList* CreateAlphaImageList(QObject* owner)
{
    auto* list = new TAlphaImageList(owner);
    list->SetUseDstCanvasColor(false);
    // The set is part of the program; a refusal here is a build fault that
    // the icon-set test reports. The list is then simply empty.
    list->SetImages(kIconSetResource);
    return list;
}
