// quorMathExpressionParser: + - * / and parentheses by operator precedence over an operator
// stack and an operand stack. "#" is the sentinel at the bottom of the operator stack and at the
// end of the text.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "quormathbase.h"

// Evaluates an infix text in one pass from left to right. SetExprssion checks the text, appends
// the sentinel and resets both stacks; Calculator then pushes operands on one stack and operators
// on the other. When Precede finds that the operator on top has to act before the incoming one,
// Calculator pops it with two operands, has Operate combine them and pushes the result back.
// Failures come back as -1. A failed run leaves its remains on the stacks, so SetExprssion has to
// run again before the next evaluation.
quorMathExpressionParser::quorMathExpressionParser()
    : m_ops(nullptr), m_opCount(0), m_opCapacity(0), m_vals(nullptr), m_valCount(0), m_valCapacity(0), m_expr() {
    ReInit();
}

quorMathExpressionParser::~quorMathExpressionParser() {
    delete[] m_ops;
    delete[] m_vals;
}

// Delegating first gives null buffers and zero capacities, which the pushes of the assignment then
// grow from.
quorMathExpressionParser::quorMathExpressionParser(const quorMathExpressionParser& other)
    : quorMathExpressionParser() {
    *this = other;
}

quorMathExpressionParser& quorMathExpressionParser::operator=(const quorMathExpressionParser& other) {
    if (this == &other) return *this;
    // Init and not ReInit, because the copied operator stack brings its own "#" and a second one
    // would stay below it.
    Init();
    for (int i = 0; i < other.m_opCount; ++i) Push1(other.m_ops[i]);
    for (int i = 0; i < other.m_valCount; ++i) Push2(other.m_vals[i]);
    std::memcpy(m_expr, other.m_expr, sizeof m_expr);
    return *this;
}

int quorMathExpressionParser::Init() {
    Initstack1();
    Initstack2();
    std::memset(m_expr, 0, sizeof m_expr);
    return 1;
}

int quorMathExpressionParser::ReInit() {
    Init();
    Push1('#');
    return 1;
}

int quorMathExpressionParser::Initstack1() {
    m_opCount = 0;
    return 1;
}

int quorMathExpressionParser::Initstack2() {
    m_valCount = 0;
    return 1;
}

// A full stack grows by kStackStep. The old buffer is released only after the copy, so a failed
// allocation returns -1 with the stack intact.
int quorMathExpressionParser::Push1(char op) {
    if (m_opCount == m_opCapacity) {
        char* grown = new (std::nothrow) char[m_opCapacity + kStackStep];
        if (!grown) return -1;
        if (m_ops) std::memcpy(grown, m_ops, m_opCount);
        delete[] m_ops;
        m_ops = grown;
        m_opCapacity += kStackStep;
    }
    m_ops[m_opCount++] = op;
    return 1;
}

int quorMathExpressionParser::Pop1(char* op) {
    if (m_opCount == 0) return -1;
    --m_opCount;
    if (op) *op = m_ops[m_opCount];
    return 1;
}

char quorMathExpressionParser::Gettop1() const { return m_opCount ? m_ops[m_opCount - 1] : '#'; }

int quorMathExpressionParser::Push2(double v) {
    if (m_valCount == m_valCapacity) {
        double* grown = new (std::nothrow) double[m_valCapacity + kStackStep];
        if (!grown) return -1;
        if (m_vals) std::memcpy(grown, m_vals, m_valCount * sizeof(double));
        delete[] m_vals;
        m_vals = grown;
        m_valCapacity += kStackStep;
    }
    m_vals[m_valCount++] = v;
    return 1;
}

int quorMathExpressionParser::Pop2(double* v) {
    if (m_valCount == 0) {
        if (v) *v = -1;
        return -1;
    }
    --m_valCount;
    if (v) *v = m_vals[m_valCount];
    return 1;
}

int quorMathExpressionParser::Gettop2(double* v) const {
    if (m_valCount == 0) return -1;
    if (v) *v = m_vals[m_valCount - 1];
    return 1;
}

// The reset comes first, so after a refused text m_expr is all zero and Calculator fails at its
// first character instead of evaluating the previous formula.
int quorMathExpressionParser::SetExprssion(const char* text) {
    ReInit();
    if (!text) return -1;
    const size_t n = std::strlen(text);
    if (n + 2 > sizeof m_expr) return -1;        // text, "#" and the terminator
    if (std::memchr(text, '#', n)) return -1;    // the sentinel may only end the text
    std::memcpy(m_expr, text, n);
    m_expr[n] = '#';
    m_expr[n + 1] = 0;
    return 1;
}

// '<' means push the incoming operator, '>' apply the top one first, '=' drop a matched pair, 'n'
// a syntax error. Equal precedence gives '>', so 8-3-2 groups as (8-3)-2 = 3.
char quorMathExpressionParser::Precede(char top, char in) {
    auto column = [](char c) {
        switch (c) {
        case '#': return 0;
        case '(': return 1;
        case ')': return 2;
        case '*': return 3;
        case '/': return 4;
        case '+': return 5;
        case '-': return 6;
        default: return -1;
        }
    };
    static const char kTable[5][8] = {
        "=<n<<<<",   // #
        "n<=<<<<",   // (
        ">n>>>>>",   // )
        "><>>>>>",   // * /
        "><><<>>",   // + -
    };
    int row;
    switch (top) {
    case '#': row = 0; break;
    case '(': row = 1; break;
    case ')': row = 2; break;
    case '*': case '/': row = 3; break;
    case '+': case '-': row = 4; break;
    default: return 'n';
    }
    const int col = column(in);
    return col < 0 ? 'n' : kTable[row][col];
}

// 1 for an operator, 0 for a character of a number, -1 for anything else. Spaces and letters are
// therefore refused, exponents included.
int quorMathExpressionParser::In(char c) {
    switch (c) {
    case '#': case '(': case ')': case '*': case '+': case '-': case '/':
        return 1;
    default:
        return ((c >= '0' && c <= '9') || c == '.') ? 0 : -1;
    }
}

int quorMathExpressionParser::Operate(double left, char op, double right, double* out) {
    double v;
    switch (op) {
    case '+': v = left + right; break;
    case '-': v = left - right; break;
    case '*': v = left * right; break;
    case '/':
        if (right == 0) return -1;
        v = left / right;
        break;
    default:
        return -1;
    }
    if (out) *out = v;
    return 1;
}

int quorMathExpressionParser::Calculator(double* result) {
    int pos = 0;
    for (;;) {
        const char c = m_expr[pos];
        if (c == 0) return -1;   // no sentinel: nothing was set
        if (c == '#' && Gettop1() == '#') break;
        // A sign belongs to the number only at the start or right after "(". "-3+5" gives 2, but
        // in "2*-3" the minus counts as an operator and the run fails for want of an operand.
        const bool sign = (c == '+' || c == '-') && (pos == 0 || m_expr[pos - 1] == '(');
        const int kind = sign ? 0 : In(c);
        if (kind < 0) return -1;
        if (kind == 0) {
            // An operand, its sign included: up to the next operator or invalid character.
            char operand[kOperandChars + 1];
            int n = 0;
            if (sign) operand[n++] = m_expr[pos++];
            while (In(m_expr[pos]) == 0) {
                if (n == kOperandChars) return -1;
                operand[n++] = m_expr[pos++];
            }
            operand[n] = 0;
            char* parsed = nullptr;
            const double v = std::strtod(operand, &parsed);
            if (parsed == operand || *parsed != 0) return -1;   // "-", ".", "1.2.3"
            if (Push2(v) < 0) return -1;
            continue;
        }
        // For "2+3*4#", "*" is pushed above "+"; "#" then applies "*" (12) and, compared again,
        // "+" (14).
        switch (Precede(Gettop1(), c)) {
        case '<':
            if (Push1(c) < 0) return -1;
            ++pos;
            break;
        case '=':
            Pop1(nullptr);
            ++pos;
            break;
        // pos stays where it is, so the same character is compared with the operator uncovered by
        // the pop.
        case '>': {
            char op = 0;
            double right = 0, left = 0, v = 0;
            Pop1(&op);
            if (Pop2(&right) < 0 || Pop2(&left) < 0) return -1;   // a missing operand
            if (Operate(left, op, right, &v) < 0) return -1;
            if (Push2(v) < 0) return -1;
            break;
        }
        default:
            return -1;
        }
    }
    double v = 0;
    // Exactly one value may remain: "()" leaves none and "(2)(3)" leaves two. An overflow in
    // Operate is not stopped there, so the final value is tested for being finite.
    if (Pop2(&v) < 0 || m_valCount != 0 || !std::isfinite(v)) return -1;
    if (result) *result = v;
    return 1;
}
