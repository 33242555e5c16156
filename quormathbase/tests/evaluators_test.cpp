/*
 * Runs tables of expressions through three evaluators and checks the success flag together with
 * the result, then tests copying of parser objects and the number predicates. The evaluators
 * differ in syntax and limits, so each has its own table, while the shared Check function applies
 * one contract: 1 and the value on success, 0 and a fixed byte pattern on failure. Each table runs
 * on a single parser object or handle, so a failed expression must not spoil the next one. The
 * muParser header is included with _UNICODE undefined to get its narrow character type.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#pragma push_macro("_UNICODE")
#undef _UNICODE
#include "muParserDLL.h"
#pragma pop_macro("_UNICODE")
#include "quormathbase.h"

namespace {

// The failure marker is eight bytes of 0xF4. As a double this is a huge negative but finite
// number, so std::isnan would not find it; the bytes are compared instead.
bool IsInvalid(double v) {
    unsigned char bytes[8];
    std::memcpy(bytes, &v, 8);
    for (unsigned char b : bytes)
        if (b != 0xF4) return false;
    return true;
}

// `value` is ignored when `ok` is false; kFail only fills the place.
struct Case {
    std::wstring text;
    bool ok;
    double value;
};

const double kFail = 0;

std::wstring Nested(int depth) { return std::wstring(depth, L'(') + L"1" + std::wstring(depth, L')'); }

// An odd length of 497 gives 249 ones and so the value 249. An even length ends one short: 600
// yields 599 characters.
std::wstring LongSum(int characters) {   // "1+1+1..." of the given length (odd)
    std::wstring s = L"1";
    while ((int)s.size() + 2 <= characters) s += L"+1";
    return s;
}

// Seven factors take 7 x 49 + 6 = 349 characters, shorter than the 497 the first parser accepts,
// and each number keeps to its 49 digits. That leaves the overflow as the reason to fail.
std::wstring Product(int factors) {   // 49 nines times itself
    std::wstring s = std::wstring(49, L'9');
    for (int i = 1; i < factors; ++i) s += L"*" + std::wstring(49, L'9');
    return s;
}

template <class Evaluate>
void Check(const char* name, const Case* cases, size_t count, Evaluate evaluate) {
    for (size_t i = 0; i < count; ++i) {
        const Case& c = cases[i];
        // A preset that is neither an expected value nor the marker, so an evaluator that leaves
        // the result untouched is caught.
        double result = 12345;
        const int ok = evaluate(c.text.c_str(), &result);
        SCOPED_TRACE(testing::Message() << name << " case " << i);
        EXPECT_EQ(ok, c.ok ? 1 : 0);
        if (c.ok) {
            // The tolerance grows with the value: about 1.5e-8 for -14, but about 1e39 for the
            // number of 49 ones.
            EXPECT_NEAR(result, c.value, 1e-9 * (1 + std::fabs(c.value)));
        } else {
            EXPECT_TRUE(IsInvalid(result));
        }
    }
}

// The table pins the limits from both sides: 49 digits pass and 50 fail, 497 characters pass and
// 501 fail. Spaces are refused here, unlike in the shift-reduce parser.
TEST(Evaluators, OperatorPrecedenceParser) {
    const Case cases[] = {
        {L"-2*(3+4)", true, -14}, {L"1+2*3", true, 7}, {L"(1+2)*3", true, 9}, {L"10/4", true, 2.5},
        {L"+5", true, 5}, {L"2*(-3)", true, -6}, {L"1-2-3", true, -4}, {L"8/2/2", true, 2},
        {L"0.5*.5", true, 0.25}, {Nested(200), true, 1}, {LongSum(497), true, 249},
        {L"6/0", false, kFail}, {L"2a", false, kFail}, {L"1+", false, kFail}, {L"()", false, kFail},
        {L"1 + 2", false, kFail}, {L"", false, kFail}, {L"1.2.3", false, kFail}, {L"(1", false, kFail},
        {L"1)", false, kFail}, {L"1#2", false, kFail}, {L"*2", false, kFail},
        {std::wstring(49, L'1'), true, 1.1111111111111111e48}, {std::wstring(50, L'1'), false, kFail},
        {LongSum(501), false, kFail}, {LongSum(600), false, kFail}, {L"一加二", false, kFail},
        {Product(7), false, kFail},   // about 1e343: not a finite number
    };
    quorMathExpressionParser parser;
    Check("simple", cases, std::size(cases), [&](const wchar_t* text, double* result) {
        return quorParserExpressionSimple(&parser, text, result);
    });
    double result = 0;
    // Even without a parser the result must receive the marker, not keep its old value.
    EXPECT_EQ(quorParserExpressionSimple(nullptr, L"1", &result), 0);
    EXPECT_TRUE(IsInvalid(result));
}

// Function names and mod ignore case, but variables and the exponent sign do not: X and 1e3 fail
// where x and 1E3 pass. The operands of mod behave as if rounded first: 0.6 acts as 1 and gives 0,
// 0.4 acts as 0 and fails. Underflow is a valid 0, as in exp(-800), while overflow is a failure. A
// divisor as small as 0.0000001 is refused like zero.
TEST(Evaluators, ShiftReduceParser) {
    const Case cases[] = {
        {L"2^3", true, 8}, {L"7 mod 3", true, 1}, {L"-7 MOD 3", true, -1}, {L"7 mod 0.6", true, 0},
        {L"round(2.5)", true, 2}, {L"ROUND(-2.5)", true, -3}, {L"sqrt(16)", true, 4}, {L"Sqr(9)", true, 3},
        {L"exp(1)", true, std::exp(1.0)}, {L"exp(-800)", true, 0}, {L"abs(-3)", true, 3}, {L"not(0)", true, 1},
        {L"bool(5)", true, 1}, {L"sgn(-2)", true, 0}, {L"trunc(-2.7)", true, -2}, {L"atan(0)", true, 0},
        {L"ln(1)", true, 0}, {L"cos(0)+sin(0)", true, 1}, {L"(1+2)*3", true, 9}, {L"2^-1", true, 0.5},
        {L"0^0", true, 1}, {L".5*2", true, 1}, {L"1E3", true, 1000}, {L" 1 + 2 ", true, 3}, {L"x*2", true, 6},
        {L"ABS(x)", true, 3}, {Nested(40), true, 1},
        // Domain errors and syntax errors are failures, never a value of -1.
        {L"-2^2", false, kFail}, {L"ln(0)", false, kFail}, {L"sqr(-4)", false, kFail}, {L"sqrt(-4)", false, kFail},
        {L"exp(800)", false, kFail}, {L"7 mod 0.4", false, kFail}, {L"1/0", false, kFail},
        {L"1/0.0000001", false, kFail}, {L"2^1024", false, kFail}, {L"X*2", false, kFail}, {L"1e3", false, kFail},
        {L"1+", false, kFail}, {L"!1", false, kFail}, {L".", false, kFail}, {L"round(1e10)", false, kFail},
        {L"sin(1e19)", false, kFail}, {L"foo(1)", false, kFail}, {L"(1", false, kFail}, {L"1)", false, kFail},
        {Nested(150), false, kFail}, {LongSum(600), false, kFail}, {L"一加二", false, kFail}, {L"", false, kFail},
    };
    ParserSimple parser;
    // The cases with x rely on this value: x*2 is 6 and ABS(x) is 3.
    parser.AddVar(3, "x");
    Check("shift-reduce", cases, std::size(cases), [&](const wchar_t* text, double* result) {
        return muParserSimple(&parser, text, result);
    });
    double result = 0;
    EXPECT_EQ(muParserSimple(nullptr, L"1", &result), 0);
    EXPECT_TRUE(IsInvalid(result));
}

// Division by zero must be reported as a failure here too, rather than returned as infinity.
TEST(Evaluators, MuParserHandle) {
    const Case cases[] = {
        {L"1+2*3", true, 7}, {L"sin(0)", true, 0}, {L"2^10", true, 1024}, {L"_pi", true, 3.14159265358979323846},
        {Nested(100), true, 1}, {L"1+", false, kFail}, {L"", false, kFail}, {L"1/0", false, kFail},
        {LongSum(600), false, kFail}, {L"一加二", false, kFail}, {L"nope(1)", false, kFail},
    };
    muParserHandle_t handle = mupCreate(muBASETYPE_FLOAT);
    ASSERT_NE(handle, nullptr);
    Check("muparser", cases, std::size(cases), [&](const wchar_t* text, double* result) {
        return quorParserExpression(handle, text, result);
    });
    // The handle comes from the C interface and is not freed by itself; it must outlive the Check
    // call, whose lambda uses it.
    mupRelease(handle);
    double result = 0;
    EXPECT_EQ(quorParserExpression(nullptr, L"1", &result), 0);
    EXPECT_TRUE(IsInvalid(result));
}

// Covers the copy constructor and the assignment separately. Variables travel with a ParserSimple;
// with a quorMathExpressionParser it is the expression already set, so the copies can calculate
// without setting it again.
TEST(Evaluators, CopiesCarryState) {
    ParserSimple a;
    a.AddVar(2, "rate");
    ParserSimple b(a);
    ParserSimple c;
    c = a;
    double v = 0;
    EXPECT_EQ(muParserSimple(&b, L"rate*10", &v), 1);
    EXPECT_EQ(v, 20);
    EXPECT_TRUE(c.GetVar("rate", &v));
    EXPECT_FALSE(c.GetVar("Rate", &v));

    quorMathExpressionParser p;
    ASSERT_EQ(p.SetExprssion("(1+2)*4"), 1);
    quorMathExpressionParser q(p);
    quorMathExpressionParser r;
    r = p;
    EXPECT_EQ(q.Calculator(&v), 1);
    EXPECT_EQ(v, 12);
    EXPECT_EQ(r.Calculator(&v), 1);
    EXPECT_EQ(v, 12);
    // Halves go down: 2.5 gives 2 and -2.5 gives -3. std::round would give 3 for the first, and
    // rounding to even would give -2 for the second.
    EXPECT_EQ(ParserSimple::Round(2.5), 2);
    EXPECT_EQ(ParserSimple::Round(-2.5), -3);
    EXPECT_EQ(ParserSimple::Round(2.6), 3);
}

// IsNumber rejects only NaN and accepts infinity; IsFiniteNumber rejects both, yet still accepts
// the largest double.
TEST(Evaluators, NumberTests) {
    EXPECT_EQ(IsNumber(std::nan("")), 0);
    EXPECT_EQ(IsNumber(std::numeric_limits<double>::infinity()), 1);
    EXPECT_EQ(IsNumber(1.5), 1);
    EXPECT_EQ(IsFiniteNumber(std::numeric_limits<double>::infinity()), 0);
    EXPECT_EQ(IsFiniteNumber(-std::numeric_limits<double>::infinity()), 0);
    EXPECT_EQ(IsFiniteNumber(std::nan("")), 0);
    EXPECT_EQ(IsFiniteNumber(std::numeric_limits<double>::max()), 1);
    EXPECT_EQ(IsFiniteNumber(-1e300), 1);
}

}  // namespace
