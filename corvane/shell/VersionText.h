#pragma once
// The text of a [version] value of update\version.cache, as the profile functions hand it over.
#include <cstddef>

// A value as this program writes it: a decimal long ("%d") within 32 bits, blanks (space, tab)
// around it allowed. False for anything else, `value` then unchanged.
bool ParseVersionText(const wchar_t* text, size_t length, long& value);
