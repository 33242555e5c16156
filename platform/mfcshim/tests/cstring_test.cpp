/*
 * Checks the string class against literal expectations: conversion between wide text and the ANSI
 * code page, printf-style formatting, clamped extraction, searching and editing, raw buffer access
 * and string resources. Each test builds its own strings, so no test depends on another having
 * run. The conversion test needs a process whose ANSI code page is 936 and stops at once under any
 * other.
 */
#include <gtest/gtest.h>

#include <string>

#include "CString.h"
#include "test_print.h"
#include "test_resource.h"

namespace {

std::string Hex(const CStringA& s) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    // The loop variable is unsigned so that a byte such as 0xbb shifts to 11; as a negative signed
    // char it would index before the table.
    for (unsigned char c : s.str()) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

TEST(CString, ChineseRoundTripsThroughCodePage936) {
    ASSERT_EQ(GetACP(), 936u) << "the tests run with the users' ANSI code page";
    struct Case {
        const wchar_t* wide;
        const char* gbkHex;
    } cases[] = {
        {L"黄金T+D", "bbc6bdf0542b44"},
        {L"白银", "b0d7d2f8"},
        {L"服务器列表", "b7fecef1c6f7c1d0b1ed"},
        {L"", ""},
        {L"AUT+D", "4155542b44"},
    };
    for (const Case& c : cases) {
        CString wide(c.wide);
        CStringA ansi(wide);
        EXPECT_EQ(Hex(ansi), c.gbkHex) << c.gbkHex;
        CString back(ansi);
        EXPECT_EQ(back, wide) << c.gbkHex;
        EXPECT_EQ(CString(ansi.GetString()), wide) << "from a narrow pointer too";
    }
}

TEST(CString, FormatUsesWideConventions) {
    CString s;
    // %s takes wide text and %S narrow text, the reverse of standard C's wide printf, and %04d
    // pads 7 to 0007.
    s.Format(L"%s:%d|%04d|%.2f|%S|%c", L"连接", -5, 7, 2.5, "ab", L'金');
    EXPECT_EQ(s, L"连接:-5|0007|2.50|ab|金");
    s.AppendFormat(L"%d%%", 50);
    EXPECT_EQ(s, L"连接:-5|0007|2.50|ab|金50%");
    CString big;
    big.Format(L"%s", std::wstring(5000, L'x').c_str());
    EXPECT_EQ(big.GetLength(), 5000) << "no fixed formatting buffer";
}

TEST(CString, ExtractionClampsPositions) {
    const CString s(L"ABCDE");
    struct Case {
        CString got;
        const wchar_t* want;
    } cases[] = {
        {s.Mid(1, 2), L"BC"}, {s.Mid(-3), L"ABCDE"}, {s.Mid(4, 99), L"E"}, {s.Mid(9), L""},
        {s.Mid(2, -1), L""},  {s.Left(2), L"AB"},    {s.Left(99), L"ABCDE"}, {s.Left(-1), L""},
        {s.Right(2), L"DE"},  {s.Right(99), L"ABCDE"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << CStringA(CString(c.want)).GetString();
    EXPECT_EQ(s.GetAt(5), 0) << "outside the string";
    EXPECT_EQ(s.GetAt(-1), 0);
}

TEST(CString, SearchingAndEditing) {
    CString s(L"  a,b;;c  ");
    EXPECT_EQ(s.Find(L','), 3);
    EXPECT_EQ(s.Find(L";;"), 5);
    EXPECT_EQ(s.Find(L'a', 50), -1);
    EXPECT_EQ(s.ReverseFind(L';'), 6);
    EXPECT_EQ(s.FindOneOf(L";,"), 3);
    s.Trim();
    EXPECT_EQ(s, L"a,b;;c");
    int pos = 0;
    // The declarators are evaluated left to right, so pos carries from one call to the next. The
    // third call skips the empty piece between the two semicolons and returns c.
    CString t1 = s.Tokenize(L",;", pos), t2 = s.Tokenize(L",;", pos), t3 = s.Tokenize(L",;", pos);
    EXPECT_EQ(t1, L"a");
    EXPECT_EQ(t2, L"b");
    EXPECT_EQ(t3, L"c");
    EXPECT_TRUE(s.Tokenize(L",;", pos).IsEmpty());
    EXPECT_EQ(pos, -1);
    EXPECT_EQ(s.Replace(L";;", L"--"), 1);
    EXPECT_EQ(s, L"a,b--c");
    EXPECT_EQ(s.Remove(L'-'), 2);
    // Removing the dashes left "a,bc". Position 99 is clamped to the end, giving "a,bc!", and
    // deleting two characters from 0 leaves "bc!".
    s.Insert(99, L'!');
    s.Delete(0, 2);
    EXPECT_EQ(s, L"bc!");
    CString u(L"Abc中");
    EXPECT_EQ(u.MakeUpper(), L"ABC中");
    EXPECT_EQ(u.CompareNoCase(L"abc中"), 0);
    EXPECT_LT(CString(L"a").Compare(L"b"), 0);
    EXPECT_TRUE(CString(L"a") < CString(L"b"));
    EXPECT_EQ(CString(L"x") + L"y" + CString(L'z', 2), L"xyzz");
}

TEST(CString, BufferAccessForWin32Calls) {
    CString s(L"keep");
    LPWSTR buf = s.GetBuffer(64);
    ASSERT_NE(buf, nullptr);
    EXPECT_EQ(std::wstring(buf, 4), L"keep") << "the text so far is kept";
    wcscpy(buf, L"新的文本");
    // Without an argument the length is taken from the terminator wcscpy wrote; the call with 2
    // below cuts the text at that length instead.
    s.ReleaseBuffer();
    EXPECT_EQ(s, L"新的文本");
    EXPECT_EQ(s.GetLength(), 4);
    buf = s.GetBuffer(10);
    s.ReleaseBuffer(2);
    EXPECT_EQ(s, L"新的");
}

TEST(CString, LoadStringFindsTheProgramsStrings) {
    CString s;
    EXPECT_TRUE(s.LoadString(IDS_CHINESE));
    EXPECT_EQ(s, L"连接中断，请检查网络设置！");
    // The string still holds the text loaded above, so this also shows that a failed load empties
    // it.
    EXPECT_FALSE(s.LoadString(4321));
    EXPECT_TRUE(s.IsEmpty());
}

}  // namespace
