/*
 * Reads a decimal version number strictly, storing the result only after the whole text has
 * passed.
 */
#include "VersionText.h"

namespace {
bool Blank(wchar_t c) { return c == L' ' || c == L'\t'; }
}  // namespace

bool ParseVersionText(const wchar_t* text, size_t length, long& value) {
    if (!text) return false;
    size_t at = 0;
    while (at < length && Blank(text[at])) ++at;
    if (at == length) return false;
    const bool negative = text[at] == L'-';
    if (negative) ++at;
    long long magnitude = 0;
    size_t digits = 0;
    for (; at < length && text[at] >= L'0' && text[at] <= L'9'; ++at, ++digits) {
        magnitude = magnitude * 10 + (text[at] - L'0');
        // Checked after every digit, so long text cannot overflow: the largest value reached is
        // 21474836489. 2147483648 passes here because it is valid with a minus sign.
        if (magnitude > 2147483648LL) return false;
    }
    if (digits == 0) return false;
    while (at < length && Blank(text[at])) ++at;
    if (at != length) return false;
    if (!negative && magnitude > 2147483647LL) return false;
    value = (long)(negative ? -magnitude : magnitude);
    return true;
}
