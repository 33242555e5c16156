/*
 * Keeps one shared hook table, all null until installation replaces it.
 */
#include "FrameHooks.h"

namespace {
FrameWindowHooks g_frameHooks = {};
}

void SetFrameWindowHooks(const FrameWindowHooks& hooks) { g_frameHooks = hooks; }
const FrameWindowHooks& GetFrameWindowHooks() { return g_frameHooks; }
