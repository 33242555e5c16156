#pragma once
// Everything quorwindowbase.dll exports, in one include.
#include "quorDraw.h"
#include "quorIni.h"
#include "quorLibrary.h"
#include "quorMenu.h"
#include "quorModuleWnd.h"
#include "quorXml.h"
#include "ResizeTracker.h"
#include "ScrollBarCtrl.h"
#include "uwpEnv.h"
