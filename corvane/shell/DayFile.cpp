/*
 * Reads calendar text line by line, cleaning a copy of each line before turning it into a number.
 */
#include "DayFile.h"

#include <cstdlib>
#include <cstring>

void normaliseDayFileText(char* text) {
    if (!text) return;
    // Line breaks go, then runs of blanks shrink to one, then one leading blank goes.
    char* w = text;
    // Writing in place works because the write position never overtakes the read position.
    for (const char* r = text; *r; ++r) {
        if (*r == '\r' || *r == '\n') continue;
        if (*r == ' ' && w > text && w[-1] == ' ') continue;
        *w++ = *r;
    }
    *w = '\0';
    // The length before the move also covers the terminating zero: " 12" moves three bytes.
    if (text[0] == ' ') memmove(text, text + 1, strlen(text));
}

void ParseDayFileText(const std::string& text, size_t maxDates, std::vector<long>& dates) {
    dates.clear();
    size_t start = 0;
    while (start < text.size() && dates.size() < maxDates) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        normaliseDayFileText(&line[0]);
        // The string keeps its old size after cleaning, but strtol stops at the new zero.
        const long date = strtol(line.c_str(), nullptr, 10);
        if (date > 0) dates.push_back(date);
        start = end + 1;
    }
}
