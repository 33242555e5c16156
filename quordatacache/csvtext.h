#pragma once
// The CSV reader's text steps, free of windows and files: line breaks into row separators before
// the text is converted to the ANSI code page, and the converted text into fixed rows.
#include <cstddef>
#include <string>

#pragma pack(push, 1)
// One row of a CSV read: 20 fields of at most 99 characters and a terminator.
struct tagCSVCommonData {
    char field[20][100];
};
#pragma pack(pop)
static_assert(sizeof(tagCSVCommonData) == 2000, "CSV row");

// The file's text with every run of line breaks that more text follows made one ';' (a run at the
// end is dropped).
std::string JoinCsvLines(const char* raw, size_t size);

// Splits ANSI text into rows at ';' and fields at ','; empty rows and fields are dropped, fields
// past the 20th too, and a field is cut to 99 bytes, never inside a double-byte character
// (`leadByte` tells the code page's lead bytes). Returns the rows written to out[0..maxRows).
int SplitCsvRows(const std::string& ansi, bool (*leadByte)(unsigned char), tagCSVCommonData* out, int maxRows);
