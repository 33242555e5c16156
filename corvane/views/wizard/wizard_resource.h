#pragma once
// Dialog templates of the workspace's small dialogs (wizard.rc): empty skinned frames.
#define IDD_ABOUT_US 319
#define IDD_HTML_MESSAGE 320
#define IDD_CLOSE_PROMPT 321
#define IDD_SENSITIVE_HELP 325
