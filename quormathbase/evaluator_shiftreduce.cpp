// ParserSimple: a table-driven shift-reduce evaluator. Grammar, by rule number:
//   E -> E + T (1) | E - T (2) | T (3)        T -> T * F (4) | T / F (5) | F (6)
//   F -> G ^ F (7) | G (8) | F MOD F (100)    G -> - H (9) | H (10)
//   H -> I (12)                               I -> ( E ) (14) | number (15) | func ( E ) (16)
// States and rules carry the numbers the tables below use; rules 11 and 13 are never reached.
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "quormathbase.h"

namespace {

// Evaluates a formula with one token of lookahead and a stack whose entries pair a parser state
// with a value. Eval looks at the state on top and the token in m_token, and either shifts the
// token or calls Reduce, which computes a rule's value, pops its entries and pushes the result
// under the state GotoState gives. SetExpr clears all parsing state but keeps the variables, which
// must be added before Eval meets their names. A failure shows in m_error or m_status; the
// returned -1 alone proves nothing, since a formula may evaluate to -1.
const char* const kFunctions[] = {"ABS", "ATAN", "COS", "EXP", "LN", "ROUND", "SIN",
                                  "SQRT", "SQR", "TRUNC", "NOT", "BOOL", "SGN", "MOD"};

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNameChar(char c) { return IsLetter(c) || IsDigit(c) || c == '_'; }

// Entries a rule takes off the stack.
int RuleLength(int rule) {
    // These lengths must match the right sides of the grammar rules, because Reduce pops this many
    // entries and then reads the state below them.
    switch (rule) {
    case 1: case 2: case 4: case 5: case 7: case 14: case 100: return 3;
    case 9: case 11: return 2;
    case 16: return 4;
    default: return 1;
    }
}

// The function `name` applied to x; false for a domain error.
bool ApplyFunction(const char* name, double x, double* out) {
    // Bounds the arguments of ROUND and TRUNC; a larger magnitude counts as a domain error.
    const double kLimit = 1e9;
    if (!std::strcmp(name, "ABS")) *out = std::fabs(x);
    else if (!std::strcmp(name, "ATAN")) *out = std::atan(x);
    else if (!std::strcmp(name, "COS") || !std::strcmp(name, "SIN")) {
        if (std::fabs(x) > 9e18) return false;
        *out = name[0] == 'C' ? std::cos(x) : std::sin(x);
    } else if (!std::strcmp(name, "EXP")) {
        if (x > std::log(DBL_MAX)) return false;   // the result would overflow a double
        *out = std::exp(x);
    } else if (!std::strcmp(name, "LN")) {
        if (x <= 0) return false;
        *out = std::log(x);
    } else if (!std::strcmp(name, "ROUND")) {
        if (std::fabs(x) > kLimit) return false;
        *out = ParserSimple::Round(x);
    } else if (!std::strcmp(name, "SQRT") || !std::strcmp(name, "SQR")) {
        if (x < 0) return false;
        *out = std::sqrt(x);
    } else if (!std::strcmp(name, "TRUNC")) {
        if (std::fabs(x) > kLimit) return false;
        *out = std::trunc(x);
    } else if (!std::strcmp(name, "NOT")) *out = (x > -0.001 && x < 0.001) ? 1 : 0;
    else if (!std::strcmp(name, "BOOL")) *out = (x > -0.001 && x < 0.001) ? 0 : 1;
    else if (!std::strcmp(name, "SGN")) *out = x > 0 ? 1 : 0;
    else return false;
    // Catches results the range checks above let through, so no infinity or NaN gets onto the
    // stack.
    return std::isfinite(*out);
}

}  // namespace

ParserSimple::ParserSimple()
    : m_status(0), m_errorPos(0), m_error(false), m_text(), m_pos(0), m_tokenStart(0), m_token(tkEnd),
      m_tokenValue(0), m_tokenText(), m_stack(), m_depth(0), m_accepted(false) {}

ParserSimple::ParserSimple(const ParserSimple& other) = default;
ParserSimple::~ParserSimple() = default;
ParserSimple& ParserSimple::operator=(const ParserSimple& other) = default;

void ParserSimple::ReInit() {
    std::memset(m_text, 0, sizeof m_text);
    std::memset(m_stack, 0, sizeof m_stack);
    std::memset(m_tokenText, 0, sizeof m_tokenText);
    m_pos = m_tokenStart = 0;
    m_token = tkEnd;
    m_tokenValue = 0;
    m_depth = 0;
    m_error = m_accepted = false;
    m_status = m_errorPos = 0;
}

// A null or overlong text leaves the object empty, and Eval then fails with status 3 because it
// meets the end where an operand should be.
bool ParserSimple::SetExpr(const char* text) {
    ReInit();
    if (!text) return false;
    const size_t n = std::strlen(text);
    if (n >= sizeof m_text) return false;
    std::memcpy(m_text, text, n + 1);
    return true;
}

void ParserSimple::AddVar(double value, const char* name) {
    if (name) m_vars[name] = value;
}

bool ParserSimple::GetVar(const char* name, double* value) const {
    if (!name) return false;
    auto it = m_vars.find(name);
    if (it == m_vars.end()) return false;
    if (value) *value = it->second;
    return true;
}

// Matches without regard to case and, on a hit, leaves the upper-case name in m_tokenText. Shift
// copies it into the stack entry, where ApplyFunction's exact comparisons find it later. The limit
// of 5 is the length of the longest names, ROUND and TRUNC.
bool ParserSimple::IsFunc(const char* name, int length) {
    if (length <= 0 || length > 5) return false;
    char upper[8] = {};
    for (int i = 0; i < length; ++i) upper[i] = (name[i] >= 'a' && name[i] <= 'z') ? char(name[i] - 32) : name[i];
    for (const char* f : kFunctions) {
        if (!std::strcmp(upper, f)) {
            std::memcpy(m_tokenText, upper, sizeof upper);
            return true;
        }
    }
    return false;
}

// The name is cut out into a string because it is not terminated inside the formula. Unlike
// function names, variables are matched with their case.
bool ParserSimple::IsVar(const char* name, int length, double* value) const {
    return GetVar(std::string(name, length).c_str(), value);
}

// Halves go down: 2.5 gives ceil(2.0) = 2, and -2.5 gives -3. MOD rounds its operands with this as
// well.
double ParserSimple::Round(double x) { return std::ceil(x - 0.5); }

int ParserSimple::NextToken() {
    while (m_text[m_pos] == ' ') ++m_pos;
    m_tokenStart = m_pos;
    m_tokenValue = 0;
    m_tokenText[0] = 0;
    const char c = m_text[m_pos];
    // The position does not move at the end of the text, so further calls keep returning tkEnd.
    if (c == 0) return tkEnd;
    switch (c) {
    case '!': ++m_pos; return tkNot;
    case '(': ++m_pos; return tkOpen;
    case ')': ++m_pos; return tkClose;
    case '*': ++m_pos; return tkTimes;
    case '+': ++m_pos; return tkPlus;
    case '-': ++m_pos; return tkMinus;
    case '/': ++m_pos; return tkDivide;
    case '^': ++m_pos; return tkPower;
    default: break;
    }
    if (IsLetter(c)) {
        int end = m_pos;
        while (IsNameChar(m_text[end])) ++end;
        const char* name = m_text + m_pos;
        const int length = end - m_pos;
        m_pos = end;
        // Functions are tried first, so a variable named like one, in whatever case, is never
        // looked up. A known variable becomes an ordinary number token; an unknown name becomes
        // tkError.
        if (IsFunc(name, length)) return std::strcmp(m_tokenText, "MOD") ? tkFunction : tkMod;
        return IsVar(name, length, &m_tokenValue) ? tkNumber : tkError;
    }
    if (IsDigit(c) || c == '.') {
        char number[64];
        int n = 0;
        bool dot = false;
        // Counting goes on after the buffer is full, so an overlong number is consumed whole and
        // then refused by the length test below instead of being cut short.
        auto take = [&](char ch) {
            if (n < (int)sizeof number - 1) number[n] = ch;
            ++n;
            ++m_pos;
        };
        if (c == '.') number[n++] = '0';   // ".5" reads as "0.5"
        // A second point ends the number: "1.2.3" reads as 1.2 followed by .3, which Eval rejects
        // with status 4.
        while (IsDigit(m_text[m_pos]) || (m_text[m_pos] == '.' && !dot)) {
            if (m_text[m_pos] == '.') dot = true;
            take(m_text[m_pos]);
        }
        if (n == 2 && c == '.') return tkError;   // a lone "."
        if (m_text[m_pos] == 'E') {
            take('E');
            if (m_text[m_pos] == '+' || m_text[m_pos] == '-') take(m_text[m_pos]);
            for (int digits = 0; digits < 5 && IsDigit(m_text[m_pos]); ++digits) take(m_text[m_pos]);
        }
        if (n >= (int)sizeof number) return tkError;
        number[n] = 0;
        m_tokenValue = std::strtod(number, nullptr);
        // A literal such as 1E999 overflows to infinity and is refused here.
        return std::isfinite(m_tokenValue) ? tkNumber : tkError;
    }
    ++m_pos;
    return tkError;
}

// The text is truncated to fit and stays terminated, since the field is cleared first and its last
// byte is never written.
bool ParserSimple::Push(int state, double value, const char* text) {
    if (m_depth >= kStackSize) {   // nesting deeper than the stack
        m_error = true;
        m_status = 7;
        m_errorPos = m_tokenStart;
        return false;
    }
    TokenRec& rec = m_stack[m_depth++];
    rec.state = uint16_t(state);
    rec.value = value;
    std::memset(rec.text, 0, sizeof rec.text);
    for (size_t i = 0; text && i + 1 < sizeof rec.text && text[i]; ++i) rec.text[i] = text[i];
    return true;
}

void ParserSimple::Pop(int entries) { m_depth = entries > m_depth ? 0 : m_depth - entries; }

// The push must come before NextToken, which overwrites m_tokenValue and m_tokenText. If the stack
// is full, no further token is read.
void ParserSimple::Shift(int state) {
    if (!Push(state, m_tokenValue, m_tokenText)) return;
    m_token = NextToken();
}

int ParserSimple::GotoState(int rule) const {
    const int s = m_depth > 0 ? m_stack[m_depth - 1].state : 0;
    // The states in which an operand may start: the beginning, after either kind of "(", and after
    // + - * / ^ and MOD. State 5, after a unary minus, is handled separately because no second
    // minus may follow it.
    const bool operandState = s == 0 || s == 9 || (s >= 12 && s <= 16) || s == 20 || s == 40;
    if (rule >= 1 && rule <= 3) return s == 0 ? 1 : s == 9 ? 19 : s == 20 ? 28 : 0;
    if (rule >= 4 && rule <= 6) {
        if (s == 0 || s == 9 || s == 20) return 2;
        return s == 12 ? 21 : s == 13 ? 22 : 0;
    }
    if (rule == 7 || rule == 8 || rule == 100) {
        if (s == 0 || s == 9 || s == 12 || s == 13 || s == 20) return 3;
        return s == 14 ? 23 : s == 15 ? 24 : s == 16 ? 25 : s == 40 ? 80 : 0;
    }
    if (rule == 9 || rule == 10) return operandState ? 4 : 0;
    if (rule == 11 || rule == 12) return operandState ? 6 : s == 5 ? 17 : 0;
    return (operandState || s == 5) ? 8 : 0;
}

void ParserSimple::Reduce(int rule) {
    const int length = RuleLength(rule);
    // The entry below the rule's own has to survive, because GotoState reads its state after the
    // pop.
    if (m_depth <= length) {   // cannot happen with the tables; guards the stack all the same
        m_error = true;
        return;
    }
    const TokenRec* top = m_stack + m_depth - 1;
    double v = top->value;
    bool ok = true;
    switch (rule) {
    case 1: v = top[-2].value + top->value; break;
    case 2: v = top[-2].value - top->value; break;
    case 4: v = top[-2].value * top->value; break;
    case 5:
        // Divisors below 1e-6 in magnitude count as zero, so 1/0.0000005 is an error.
        if (std::fabs(top->value) < 1e-6) ok = false;
        else v = top[-2].value / top->value;
        break;
    case 7: {
        const double base = top[-2].value, exponent = top->value;
        // A unary minus binds tighter than "^", so "-2^2" arrives here with base -2 and fails,
        // while "2^-1" gives 0.5.
        if (base < 0) ok = false;
        else v = std::pow(base, exponent);
        break;
    }
    case 9: v = -top->value; break;
    case 11: v = top[-1].value; break;
    case 14: v = top[-1].value; break;
    // The four entries are name, "(", argument and ")", so the name lies three below the top and
    // the argument one below.
    case 16: ok = ApplyFunction(top[-3].text, top[-1].value, &v); break;
    case 100: {
        // Both sides are rounded first: a divisor that rounds to 0 is an error, not a trap.
        const double a = Round(top[-2].value), b = Round(top->value);
        if (std::fabs(b) < 1e-6) ok = false;
        else v = std::fmod(a, b);
        break;
    }
    default: break;   // 3, 6, 8, 10, 12, 13, 15 pass the value on
    }
    if (!ok || !std::isfinite(v)) {
        m_error = true;
        // The lookahead has already been read, so the position is that of the token after the
        // operand: for "1/0+2" it is 3, the "+".
        m_errorPos = m_tokenStart;
        return;
    }
    Pop(length);
    const int next = GotoState(rule);
    Push(next, v, nullptr);
}

double ParserSimple::Eval() {
    m_pos = 0;
    m_depth = 0;
    m_error = m_accepted = false;
    m_status = m_errorPos = 0;
    // This bottom entry with state 0 stays throughout the run, so reading the top of the stack in
    // the loop is always valid.
    Push(0, 0, nullptr);
    m_token = NextToken();
    auto fail = [this](int status) {
        m_status = status;
        m_errorPos = m_tokenStart;
    };
    // Syntax errors set m_status: 3 no operand, 4 a stray token after a complete expression, 5 a
    // function without "(", 6 an unclosed or broken parenthesis. Arithmetic errors and "!" set
    // m_error and leave the status 0; a full stack sets both.
    while (!m_accepted && !m_error && m_status == 0) {
        const int s = m_stack[m_depth - 1].state;
        const int t = m_token;
        switch (s) {
        case 0: case 9: case 12: case 13: case 14: case 15: case 16: case 20: case 40:
            if (t == tkNumber) Shift(10);
            else if (t == tkFunction) Shift(11);
            else if (t == tkMinus) Shift(5);
            else if (t == tkOpen) Shift(9);
            else if (t == tkNot) { m_error = true; m_errorPos = m_tokenStart; }
            else fail(3);
            break;
        case 1:
            if (t == tkEnd) m_accepted = true;
            else if (t == tkPlus) Shift(12);
            else if (t == tkMinus) Shift(13);
            else fail(4);
            break;
        case 2:
            if (t == tkTimes) Shift(14);
            else if (t == tkDivide) Shift(15);
            else Reduce(3);
            break;
        case 3:
            // MOD is taken before * and / get their turn, so "7 MOD 4*2" is 3*2 = 6.
            if (t == tkMod) Shift(40);
            else Reduce(6);
            break;
        case 4:
            // Shifting on "^" before reducing groups powers to the right: 2^3^2 is 2^9 = 512.
            if (t == tkPower) Shift(16);
            else Reduce(8);
            break;
        case 5:
            if (t == tkNumber) Shift(10);
            else if (t == tkFunction) Shift(11);
            else if (t == tkOpen) Shift(9);
            else fail(3);
            break;
        case 11:
            if (t == tkOpen) Shift(20);
            else fail(5);
            break;
        case 19: case 28:
            if (t == tkPlus) Shift(12);
            else if (t == tkMinus) Shift(13);
            else if (t == tkClose) Shift(s == 19 ? 27 : 29);
            else fail(6);
            break;
        case 21: case 22:
            // The right side of a + or - first absorbs any following * or /. In "2+3*4" state 21
            // shifts "*", returns holding 12, and only then reduces to 14.
            if (t == tkTimes) Shift(14);
            else if (t == tkDivide) Shift(15);
            else Reduce(s == 21 ? 1 : 2);
            break;
        case 6: Reduce(10); break;
        case 7: Reduce(13); break;
        case 8: Reduce(12); break;
        case 10: Reduce(15); break;
        case 17: Reduce(9); break;
        case 23: Reduce(4); break;
        case 24: Reduce(5); break;
        case 25: Reduce(7); break;
        case 26: Reduce(11); break;
        case 27: Reduce(14); break;
        case 29: Reduce(16); break;
        case 80: Reduce(100); break;
        default: fail(3); break;
        }
    }
    if (m_error || m_status != 0) return -1;
    return m_stack[m_depth - 1].value;
}
