/*
 * Turns raw CSV bytes into fixed rows in two steps, between which the caller converts the text to
 * ANSI. JoinCsvLines marks row ends with ';', and SplitCsvRows cuts at ';' and ',' and stores each
 * field through PutField. Quotes have no special meaning, and a ';' inside a line ends a row just
 * as a line break does.
 */
#include "csvtext.h"

#include <cstring>

namespace {

// Copies field text into a 100-byte field: at most 99 bytes, never half a double-byte character.
void PutField(char (&field)[100], const char* text, size_t length, bool (*leadByte)(unsigned char)) {
    size_t n = 0;
    while (n < length) {
        // A lead byte at the very end counts as one byte, so n cannot pass length.
        size_t step = (leadByte((unsigned char)text[n]) && n + 1 < length) ? 2 : 1;
        // With n at 98, a double-byte character would need 100 bytes, so the field ends at 98.
        if (n + step > sizeof field - 1) break;
        n += step;
    }
    memcpy(field, text, n);
    field[n] = '\0';
}

}  // namespace

std::string JoinCsvLines(const char* raw, size_t size) {
    std::string text;
    text.reserve(size);
    for (size_t i = 0; i < size;) {
        if (raw[i] == '\r' || raw[i] == '\n') {
            while (i < size && (raw[i] == '\r' || raw[i] == '\n')) ++i;
            if (i < size) text += ';';
        } else {
            text += raw[i++];
        }
    }
    return text;
}

int SplitCsvRows(const std::string& ansi, bool (*leadByte)(unsigned char), tagCSVCommonData* out, int maxRows) {
    int rows = 0;
    size_t pos = 0;
    while (pos < ansi.size() && rows < maxRows) {
        size_t rowEnd = ansi.find(';', pos);
        if (rowEnd == std::string::npos) rowEnd = ansi.size();
        int fields = 0;
        tagCSVCommonData& row = out[rows];
        for (size_t f0 = pos; f0 < rowEnd;) {
            size_t fEnd = ansi.find(',', f0);
            if (fEnd == std::string::npos || fEnd > rowEnd) fEnd = rowEnd;
            if (fEnd > f0 && fields < 20) {
                // Cleared at its first field only: a row without fields leaves the slot untouched
                // for the next one.
                if (fields == 0) memset(&row, 0, sizeof row);
                PutField(row.field[fields++], ansi.data() + f0, fEnd - f0, leadByte);
            }
            f0 = fEnd + 1;
        }
        if (fields > 0) ++rows;
        pos = rowEnd + 1;
    }
    return rows;
}
