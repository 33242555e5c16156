#pragma once
// Helpers for the indicator tests: the marker, series comparison that treats the marker as its
// own value, and seeded random series.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "quorcalculation.h"

namespace calctest {

inline double M() {
    double x;
    std::memset(&x, 0xF4, sizeof x);
    return x;
}

inline bool IsM(double x) { return quorCalc_invalid(x) == 1; }

inline std::string Show(const std::vector<double>& v) {
    std::string s;
    for (double x : v) s += (IsM(x) ? std::string("M") : std::to_string(x)) + " ";
    return s;
}

// Same markers at the same places, other values equal within a relative tolerance.
inline ::testing::AssertionResult SameSeries(const std::vector<double>& expected, const std::vector<double>& actual,
                                             double tolerance = 1e-9) {
    if (expected.size() != actual.size()) return ::testing::AssertionFailure() << "sizes differ";
    for (size_t i = 0; i < expected.size(); ++i) {
        double e = expected[i], a = actual[i];
        bool ok = IsM(e) ? IsM(a)
                         : (!IsM(a) && std::isfinite(a) &&
                            std::fabs(e - a) <= tolerance * std::max(1.0, std::fabs(e)));
        if (!ok)
            return ::testing::AssertionFailure() << "at " << i << "\n expected " << Show(expected) << "\n actual   "
                                                 << Show(actual);
    }
    return ::testing::AssertionSuccess();
}

// `lead` markers, then a random walk around 100 (prices with two decimals).
inline std::vector<double> RandomSeries(size_t count, size_t lead, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> step(-150, 150);
    std::vector<double> v(count, M());
    double price = 100;
    for (size_t i = lead; i < count; ++i) {
        price = std::max(1.0, price + step(rng) / 100.0);
        v[i] = std::round(price * 100) / 100;
    }
    return v;
}

}  // namespace calctest
