/*
 * Keeps one shared table of view makers; installing merges, so a null member leaves the earlier
 * maker in place.
 */
#include "PageViews.h"

namespace {
PageViewMakers g_makers = {};
}

void SetPageViewMakers(const PageViewMakers& makers) {
    if (makers.mainView) g_makers.mainView = makers.mainView;
    if (makers.marketPage) g_makers.marketPage = makers.marketPage;
    if (makers.webPage) g_makers.webPage = makers.webPage;
}

const PageViewMakers& GetPageViewMakers() { return g_makers; }
