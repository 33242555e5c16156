/*
 * Holds the running frame's pointer, without owning it, and the shared flags' starting values.
 */
#include "WorkspaceFrame.h"

int g_keyboardWizardArmed = 1;
int bremind = 1;
int bTray = 0;

namespace {
WorkspaceFrame* g_frame = nullptr;
}

WorkspaceFrame* MainWorkspaceFrame() { return g_frame; }
void SetMainWorkspaceFrame(WorkspaceFrame* frame) { g_frame = frame; }
