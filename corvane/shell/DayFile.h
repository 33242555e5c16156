#pragma once
// config\trading*.day: a trading-day calendar, one date (YYYYMMDD) a line, as text.
#include <cstddef>
#include <string>
#include <vector>

// The text of a trading-day line as a number reader sees it: runs of blanks made single, one
// leading blank dropped, line breaks removed.
void normaliseDayFileText(char* text);

// The dates of a calendar file's text, in file order, at most maxDates of them: each line read as
// a decimal number after normalising; lines that give no positive number are skipped.
void ParseDayFileText(const std::string& text, size_t maxDates, std::vector<long>& dates);
