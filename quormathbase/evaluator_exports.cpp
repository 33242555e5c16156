// The exported entries of the three evaluators (muParser through its handle,
// quorMathExpressionParser of evaluator_precedence.cpp, ParserSimple of evaluator_shiftreduce.cpp)
// and the number tests. The wrappers share one path: the wide text is bounded, converted to the
// ANSI code page and handed to the evaluator; every failure stores the invalid value and answers
// 0, and no exception leaves the library.
#include <windows.h>

#include <cmath>
#include <cstring>
#include <cwchar>

// muParser is built with narrow characters; its header picks the character type from _UNICODE.
#pragma push_macro("_UNICODE")
#undef _UNICODE
#include "muParserDLL.h"
#pragma pop_macro("_UNICODE")
#include "quormathbase.h"

namespace {

constexpr int kAnsiBytes = 500;   // what the evaluators take, terminator included

void StoreInvalid(double* result) {
    if (result) std::memset(result, 0xF4, sizeof *result);
}

// Converts `text` into `ansi`; false for null, empty, too long or unconvertible text.
bool ToAnsi(const wchar_t* text, char (&ansi)[kAnsiBytes]) {
    if (!text) return false;
    const size_t n = wcsnlen(text, kAnsiBytes);
    if (n == 0 || n >= kAnsiBytes) return false;
    const int bytes = ::WideCharToMultiByte(CP_ACP, 0, text, (int)n, ansi, kAnsiBytes - 1, nullptr, nullptr);
    if (bytes <= 0) return false;   // also when the ANSI text would not fit
    ansi[bytes] = 0;
    return true;
}

template <class Evaluate>
int Wrap(const wchar_t* text, double* result, Evaluate evaluate) {
    try {
        char ansi[kAnsiBytes];
        double value = 0;
        if (!ToAnsi(text, ansi) || !evaluate(ansi, &value) || !std::isfinite(value)) {
            StoreInvalid(result);
            return 0;
        }
        if (result) *result = value;
        return 1;
    } catch (...) {
        StoreInvalid(result);
        return 0;
    }
}

}  // namespace

int IsNumber(double x) { return std::isnan(x) ? 0 : 1; }

int IsFiniteNumber(double x) { return (x >= -1.7976931348623157e308 && x <= 1.7976931348623157e308) ? 1 : 0; }

int quorParserExpression(void* handle, const wchar_t* text, double* result) {
    if (!handle) {
        StoreInvalid(result);
        return 0;
    }
    return Wrap(text, result, [handle](const char* ansi, double* value) {
        mupErrorReset(handle);
        mupSetExpr(handle, ansi);
        if (mupError(handle)) return false;
        *value = mupEval(handle);
        return !mupError(handle);
    });
}

int quorParserExpressionSimple(quorMathExpressionParser* parser, const wchar_t* text, double* result) {
    if (!parser) {
        StoreInvalid(result);
        return 0;
    }
    return Wrap(text, result, [parser](const char* ansi, double* value) {
        return parser->SetExprssion(ansi) == 1 && parser->Calculator(value) == 1;
    });
}

int muParserSimple(ParserSimple* parser, const wchar_t* text, double* result) {
    if (!parser) {
        StoreInvalid(result);
        return 0;
    }
    return Wrap(text, result, [parser](const char* ansi, double* value) {
        if (!parser->SetExpr(ansi)) return false;
        *value = parser->Eval();
        return !parser->Failed();
    });
}
