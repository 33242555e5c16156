// The steps of the user's session that use the terminal's tools: the keyboard wizard, the quote
// panel of a precious metal, a page dragged out of the frame and back, the screen capture, and
// the window layout kept over a restart.
#pragma once
#include "session_kit.h"

// Typing on the frame opens the keyboard wizard; an abbreviation and a code each find their
// instrument, and Enter shows it.
void WizardFindsByAbbreviationAndCode(Session& s);
// The keyboard wizard closed by Esc, by a click on another program's window and by minimising
// the frame (which comes back without it).
void WizardClosedByEscClickOutsideAndMinimise(Session& s);
// A gold contract of the Shanghai Gold Exchange on its page: the quote panel fills with tick
// lines as the demo clock runs.
void PreciousMetalPanelShowsTicks(Session& s);
// A page tab dragged off the tab bar becomes a window of its own; its 返回 button takes it back.
void PageDraggedOutAndBack(Session& s);
// The page dragged out again: its window maximised and restored, then closed with Alt+F4, after
// which a keyboard-wizard choice opens its page; that page's tab then dragged along the bar onto
// the next tab's place.
void DetachedPageMaximisedClosedAndTabMoved(Session& s);
// 截图 in the frame's title: an area dragged on the grey screen copy is saved as a picture file.
void ScreenCapturedToAFile(Session& s);

// Before the restart: the frame dragged by its title, made smaller at its size grip, then
// maximised with its title button.
void MoveFrameBeforeRestart(Session& s);
// After the restart: maximised again, and its restore button gives back the moved rectangle.
void LayoutCameBack(Session& s);
