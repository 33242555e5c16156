#pragma once
// Calendar arithmetic on plain integers (proleptic Gregorian, no time zone, any year), shared by
// every module that steps through dates: days since 1970-01-01 and YYYYMMDD dates.
#include <cstdint>

namespace quorcivil {

// Days since 1970-01-01 of year/month/day. A month outside 1..12 or a day outside the month
// carries over as a calendar would (month 13 is January of the next year, day 0 the last day of
// the month before).
inline int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    const int64_t m0 = m - 1;
    const int64_t carry = m0 >= 0 ? m0 / 12 : (m0 - 11) / 12;
    y += carry;
    m = m0 - carry * 12 + 1;
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

inline int64_t DaysFromDate(int64_t yyyymmdd) {
    return DaysFromCivil(yyyymmdd / 10000, yyyymmdd % 10000 / 100, yyyymmdd % 100);
}

// YYYYMMDD of a day count since 1970-01-01.
inline int64_t DateFromDays(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const int64_t y = yoe + era * 400 + (m <= 2);
    return y * 10000 + m * 100 + d;
}

// Day of the week of a day count: 0 Sunday .. 6 Saturday (1970-01-01 was a Thursday).
inline int DayOfWeek(int64_t days) {
    const int64_t r = (days + 4) % 7;
    return (int)(r < 0 ? r + 7 : r);
}

}  // namespace quorcivil
