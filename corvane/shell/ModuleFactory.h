#pragma once
// corvane's screen-module classes, registered with the window library by window-class name. The
// library calls createModuleWindow whenever a window of one of these classes is created and owns
// the object it returns (it deletes it when the window is destroyed).
//
//   "@MinuteChart_corvane"   the minute chart of the window library (corvaneMinuteChart)
//   "@HistoryChart_corvane"  the history chart      } small placeholders (PlaceholderModule)
//   "@QUORBASICLIST"         the quote list         } until the modules themselves are built;
//   "@QUORBASICMUTILLIST"    the multi-exchange list} install the real maker then
// The workspace views are built on this library: they install their makers with SetModuleMaker
// (before any such window is created) instead of this table naming their classes.
#include <windows.h>

#include "quorModuleWnd.h"

struct ModuleClass {
    const wchar_t* name;
    quorModuleWnd* (*make)();
    long defaultWidth, defaultHeight;
};
constexpr int kModuleClassCount = 4;
extern const ModuleClass kModuleClasses[kModuleClassCount];

// Registers the four classes in table order (uwpMyRegister). Runs once, during static
// initialisation of the program (corvane_main.cpp), before the application object starts.
// Returns how many were registered.
int registerModuleWindowClasses();

// Makes the objects of one of the four classes from now on (null: the table's maker again):
// the views library puts its modules in place of the placeholders this way, so that the shell
// never includes a views header. Names compare without regard to case; false for any other.
bool SetModuleMaker(const wchar_t* className, quorModuleWnd* (*make)());

// The module object for a class name compared without regard to case; null for any other name
// or when the object cannot be made.
quorModuleWnd* createModuleWindow(const wchar_t* className);

// A module that only says what it stands for: the class's place is kept until the real module
// exists. It paints its caption centred on the module background.
class PlaceholderModule : public quorModuleWnd {
public:
    explicit PlaceholderModule(const wchar_t* caption) : m_caption(caption) {}
    void OnPaint(HDC dc) override;
    const wchar_t* caption() const { return m_caption; }

private:
    const wchar_t* m_caption;
};
