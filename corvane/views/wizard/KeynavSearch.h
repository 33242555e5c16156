#pragma once
// The data side of the keyboard wizard: the shortcut commands and instruments that match the
// typed text, in the order the popup lists them, and the message a chosen result turns into.
// Kept apart from the window so that the search can be measured and tested without one.
#include <windows.h>

#include <string>
#include <vector>

#include "quorrecords.h"

// One row of the wizard (zero-filled before use).
struct KeynavResult {
    int kind;               // 0 command entry, 1 instrument
    int number;             // command: index 0..12; instrument: position in its market's code list
    wchar_t code[20];
    wchar_t name[60];
    wchar_t pinyin[20];     // instruments only
    int market;             // instruments only
};

// The shortcut commands: key, text, and the message a choice posts.
struct KeynavCommand {
    const wchar_t* key;
    const wchar_t* text;
    WPARAM wParam;          // 1 period, 2 instrument (lParam: the fixed instrument), 3 watch list
    LPARAM lParam;          // period index for wParam 1
    int market;             // wParam 2: the fixed instrument
    const char* code;
};
constexpr int kKeynavCommandCount = 13;
extern const KeynavCommand kKeynavCommands[kKeynavCommandCount];

// Markets in the order their instruments are listed.
constexpr int kKeynavMarketOrder[] = {8, 7, 9, 0, 1, 2, 3, 4, 5, 6};

// The text the search compares with: the typed text in upper case.
std::wstring KeynavSearchText(const std::wstring& typed);

// Commands whose key contains `text`, then instruments of the markets in order whose code (or,
// failing that, pinyin abbreviation) contains it; `text` is already upper case. Reads the quote
// store's code lists and the finance store's master codes (either may be absent).
void KeynavSearch(const std::wstring& text, std::vector<KeynavResult>& out);

// What choosing a result posts to the main frame. `item` receives the instrument record for
// wParam 2. Returns false when nothing is to be posted: the fixed instrument of a command or the
// instrument's market list is missing, or the instrument is no longer in its market's list.
// An instrument is taken from its list position only while that position still holds the same
// code (a reloaded list may have moved it); otherwise it is looked up again by its code.
bool KeynavChoose(const KeynavResult& result, tagStockBaseIndex& item, WPARAM& wParam, LPARAM& lParam);
