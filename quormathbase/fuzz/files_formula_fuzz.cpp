// libFuzzer targets of the expression evaluators (FUZZ_PRECEDENCE: quorMathExpressionParser,
// FUZZ_SHIFTREDUCE: ParserSimple). The bytes, up to the first zero, are the formula text. Each
// evaluation must stay inside the object, report a finite value or a failure, give the same
// answer when repeated on the same object and on a copy, and keep the error position inside
// the text.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "quormathbase.h"
#include "fuzz_check.h"

namespace {

bool Same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b)); }

#if defined(FUZZ_PRECEDENCE)
void Evaluate(const std::string& text) {
    quorMathExpressionParser parser;
    double first = 0;
    int stored = parser.SetExprssion(text.c_str());
    if (stored != 1) {
        FUZZ_CHECK(stored == -1);
        return;
    }
    int r1 = parser.Calculator(&first);
    FUZZ_CHECK(r1 == 1 || r1 == -1);
    if (r1 == 1) FUZZ_CHECK(std::isfinite(first));
    quorMathExpressionParser copy(parser);
    double again = 0, copied = 0;
    FUZZ_CHECK(parser.SetExprssion(text.c_str()) == 1);
    FUZZ_CHECK(parser.Calculator(&again) == r1);
    FUZZ_CHECK(copy.SetExprssion(text.c_str()) == 1);
    FUZZ_CHECK(copy.Calculator(&copied) == r1);
    if (r1 == 1) FUZZ_CHECK(Same(first, again) && Same(first, copied));
}
#elif defined(FUZZ_SHIFTREDUCE)
void Evaluate(const std::string& text) {
    ParserSimple parser;
    parser.AddVar(3.5, "X");
    parser.AddVar(-2, "close");
    if (!parser.SetExpr(text.c_str())) {
        FUZZ_CHECK(text.size() >= ParserSimple::kTextChars - 1);
        return;
    }
    const double first = parser.Eval();
    const bool failed = parser.Failed();
    FUZZ_CHECK(parser.m_errorPos >= 0 && (size_t)parser.m_errorPos <= text.size());
    FUZZ_CHECK(parser.m_status >= 0 && parser.m_status <= 7);
    ParserSimple copy(parser);
    FUZZ_CHECK(parser.SetExpr(text.c_str()) && copy.SetExpr(text.c_str()));
    const double again = parser.Eval(), copied = copy.Eval();
    FUZZ_CHECK(parser.Failed() == failed && copy.Failed() == failed);
    if (!failed) FUZZ_CHECK(Same(first, again) && Same(first, copied));
}
#else
#error "choose a target with FUZZ_<name>"
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    Evaluate(text);
    return 0;
}
