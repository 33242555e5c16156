#pragma once
// corvane's screen-module classes, registered with the window library by window-class name. The
// library calls createModuleWindow whenever a window of one of these classes is created and owns
// the object it returns (it deletes it when the window is destroyed).
//
//   "@MinuteChart_corvane"   the minute chart of the window library (corvaneMinuteChart)
//   "@HistoryChart_corvane"  the history chart
//   "@QUORBASICLIST"         the quote list
//   "@QUORBASICMUTILLIST"    the multi-exchange list
// The last three are modules of the workspace views: their makers come with the views' wiring
// (ViewsWiring.h), installed before any such window is created (the shell's tests install
// placeholders).
// A class without a maker makes no module.
#include <windows.h>

#include "quorModuleWnd.h"

struct ModuleClass {
    const wchar_t* name;
    quorModuleWnd* (*make)();   // null: made only once a maker is installed
    long defaultWidth, defaultHeight;
};
constexpr int kModuleClassCount = 4;
extern const ModuleClass kModuleClasses[kModuleClassCount];

// Registers the four classes in table order (uwpMyRegister). Runs once at the program's start
// (app/corvane_main.cpp), before the application object starts. Returns how many were
// registered.
int registerModuleWindowClasses();

// Makes the objects of one of the four classes from now on (null: the table's maker again).
// Names compare without regard to case; false for any other.
bool SetModuleMaker(const wchar_t* className, quorModuleWnd* (*make)());

// The module object for a class name compared without regard to case; null for any other name,
// for a class without a maker, or when the object cannot be made.
quorModuleWnd* createModuleWindow(const wchar_t* className);
