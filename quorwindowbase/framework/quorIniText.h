#pragma once
// The text of a settings file as the profile functions keep it, read and changed in memory
// without Windows: lines "key=value" and "[section]" ending in CR LF, text of the ANSI code page.
// quorWriteIniChanges (quorIni.h) reads the file, applies its changes here and writes the result.
#include <cstddef>
#include <string>
#include <vector>

// One change of a settings file: set `key` of `section` to `value`, or remove the key's line.
struct quorIniChange {
    std::wstring section;
    std::wstring key;
    std::wstring value;
    bool remove = false;
};

// What the text needs of the platform for characters outside ASCII (ASCII never reaches them):
// the ANSI code page's conversions and the case-blind comparison of names the profile functions
// use. The Windows build defines them in quorIni.cpp.
namespace quorini {
std::wstring WidenAnsi(const char* begin, const char* end);
std::string NarrowAnsi(const std::wstring& text);
bool SameNameNoCase(const std::wstring& a, const std::wstring& b);
}  // namespace quorini

// A settings file's text as lines grouped by section; lines keep their bytes until changed.
class quorIniText {
public:
    explicit quorIniText(const std::string& text);

    // Sets or removes one key: a set key keeps its line (and the stored name's case); a new key
    // goes after the last non-blank line of its section (the first section of that name), a new
    // section at the end. A removed key loses its line, its section header stays. Leading blanks
    // of a value are dropped and line breaks in it become spaces. False when nothing changed.
    bool Apply(const quorIniChange& change);

    // The whole text: unchanged lines with their bytes, a last line without a line break ended
    // with CR LF.
    std::string Text() const;

private:
    struct Line {
        std::string bytes;
        std::wstring key;
        bool isKey = false;
        bool blank = false;
    };
    struct Section {
        std::wstring name;
        std::string header;   // empty for the lines before the first header
        std::vector<Line> lines;
    };

    static std::string KeyLine(const std::wstring& key, const std::wstring& value);
    // The first section of the name; the one found last is tried first (changes come in runs).
    Section* Find(const std::wstring& name);

    std::vector<Section> sections_;
    size_t last_ = 0;
};

// A file that starts with the UTF-16 byte order mark: the profile functions keep it key by key.
bool quorIniIsUtf16(const std::string& text);
