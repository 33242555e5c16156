#include "WorkspaceViews.h"

#include "CDrawLinePopupDlg.h"
#include "ContentViews.h"
#include "HtmlPanels.h"

ViewsWiring WorkspaceViews() {
    ViewsWiring wiring;
    // The frame's market-data pages, the history chart and the list modules.
    wireContentViews(wiring);
    // The web-page tabs, the keyboard wizard, the tab drag and the small dialogs.
    wireWizardViews(wiring);
    // The drawing palette the frame makes at its start.
    wireDrawPalette(wiring);
    return wiring;
}
