// The text of a settings file in memory (quorIniText.h).
#include "quorIniText.h"

#include <algorithm>

namespace {

// The cast to unsigned char matters where char is signed: a byte such as 0xE4 would be negative
// there and pass as ASCII.
std::wstring Widen(const char* begin, const char* end) {
    if (end <= begin) return std::wstring();
    // Settings lines are mostly plain ASCII, the same in every code page: no conversion call.
    if (std::all_of(begin, end, [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::wstring(begin, end);
    return quorini::WidenAnsi(begin, end);
}

std::string Narrow(const std::wstring& text) {
    if (text.empty()) return std::string();
    if (std::all_of(text.begin(), text.end(), [](wchar_t c) { return c < 0x80; }))
        return std::string(text.begin(), text.end());
    return quorini::NarrowAnsi(text);
}

bool Blank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\v' || c == L'\f' || c == L'\r' || c == L'\n' || c == 0x1A; }

// A text of blanks only gives "", as the second loop stops where the first one ended.
std::wstring Trim(const std::wstring& s) {
    size_t b = 0, e = s.size();
    while (b < e && Blank(s[b])) ++b;
    while (e > b && Blank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

}  // namespace

quorIniText::quorIniText(const std::string& text) {
    sections_.emplace_back();   // the lines before the first header
    size_t lineStart = 0;
    while (lineStart < text.size()) {
        const size_t newline = text.find('\n', lineStart);
        // lineEnd includes the line break, contentEnd leaves it out: for "a=1\r\n" at offset 0
        // they are 5 and 3. The bytes are kept whole while names are taken from the content.
        const size_t lineEnd = newline == std::string::npos ? text.size() : newline + 1;
        size_t contentEnd = newline == std::string::npos ? text.size() : newline;
        if (contentEnd > lineStart && text[contentEnd - 1] == '\r') --contentEnd;
        Line line;
        line.bytes = text.substr(lineStart, lineEnd - lineStart);
        if (newline == std::string::npos) line.bytes += "\r\n";   // later lines may follow it
        const std::wstring content = Trim(Widen(text.data() + lineStart, text.data() + contentEnd));
        const size_t close = content.find(L']');
        // "[ A ] x" opens section "A" and the rest stays in the header's bytes. A line with "["
        // but no "]" is treated as an ordinary line.
        if (!content.empty() && content[0] == L'[' && close != std::wstring::npos) {
            Section section;
            section.name = Trim(content.substr(1, close - 1));
            section.header = line.bytes;
            sections_.push_back(std::move(section));
        } else {
            // The first "=" divides, so "a=b=c" has the key "a". A line ";x=1" counts as a key
            // too, named ";x".
            const size_t equals = content.find(L'=');
            if (equals != std::wstring::npos) {
                line.key = Trim(content.substr(0, equals));
                line.isKey = true;
            }
            line.blank = content.empty();
            sections_.back().lines.push_back(std::move(line));
        }
        lineStart = lineEnd;
    }
}

bool quorIniText::Apply(const quorIniChange& change) {
    // Stored names were trimmed when the text was split, so the names asked for must be trimmed to
    // match.
    const std::wstring sectionName = Trim(change.section), keyName = Trim(change.key);
    if (keyName.empty()) return false;
    Section* section = Find(sectionName);
    if (!section) {
        if (change.remove) return false;
        sections_.emplace_back();
        sections_.back().name = sectionName;
        sections_.back().header = "[" + Narrow(sectionName) + "]\r\n";
        // Taken after the vector has grown, since growth may move the sections; the pointer is
        // good for this call only.
        section = &sections_.back();
        last_ = sections_.size() - 1;
    }
    std::vector<Line>& lines = section->lines;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Only the first line of that name is changed or removed; a later duplicate stays.
        if (!lines[i].isKey || !quorini::SameNameNoCase(lines[i].key, keyName)) continue;
        if (change.remove) {
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
        std::string bytes = KeyLine(lines[i].key, change.value);   // the stored name's case stays
        // Whole lines are compared, so setting "a = 1" to 1 counts as a change and rewrites it as
        // "a=1".
        if (bytes == lines[i].bytes) return false;
        lines[i].bytes = std::move(bytes);
        return true;
    }
    if (change.remove) return false;
    // Steps back over trailing blank lines, so the gap before the next header stays below the new
    // key. With nothing but blank lines the key lands right under the header.
    size_t at = lines.size();
    while (at > 0 && lines[at - 1].blank) --at;
    Line line;
    line.bytes = KeyLine(keyName, change.value);
    line.key = keyName;
    line.isKey = true;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
    return true;
}

std::string quorIniText::Text() const {
    std::string out;
    for (const Section& section : sections_) {
        out += section.header;
        for (const Line& line : section.lines) out += line.bytes;
    }
    return out;
}

std::string quorIniText::KeyLine(const std::wstring& key, const std::wstring& value) {
    std::wstring v = value;
    // Line breaks become spaces before the leading blanks are cut, so "\r\n x" gives "x". Trailing
    // blanks are kept.
    for (wchar_t& c : v) {
        if (c == L'\r' || c == L'\n') c = L' ';
    }
    size_t lead = 0;
    while (lead < v.size() && Blank(v[lead])) ++lead;
    return Narrow(key) + "=" + Narrow(v.substr(lead)) + "\r\n";
}

quorIniText::Section* quorIniText::Find(const std::wstring& name) {
    // last_ starts at 0, the lines before any header; the header test keeps those from matching an
    // empty name, as does starting the loop at 1. Sections are never removed, so the index stays
    // valid.
    if (last_ < sections_.size() && !sections_[last_].header.empty() && quorini::SameNameNoCase(sections_[last_].name, name))
        return &sections_[last_];
    for (size_t i = 1; i < sections_.size(); ++i) {
        if (quorini::SameNameNoCase(sections_[i].name, name)) {
            last_ = i;
            return &sections_[i];
        }
    }
    return nullptr;
}

bool quorIniIsUtf16(const std::string& text) {
    // The casts are needed where char is signed, as 0xFF would otherwise never compare equal. An
    // empty text gives false.
    return text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0xFF && static_cast<unsigned char>(text[1]) == 0xFE;
}
