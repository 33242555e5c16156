#pragma once
// The server-list page's text, over any string of 16-bit characters (std::wstring on Windows): the
// parsing needs no window, connection or code page of its own (the caller hands over the
// conversion of a host name), so any text can be driven through it.
#include <cstddef>
#include <cstdint>
#include <cwctype>
#include <string>
#include <vector>

namespace serverlist {

template <class String>
String Trim(const String& s) {
    size_t b = 0, e = s.size();
    while (b < e && iswspace((wint_t)s[b])) ++b;
    while (e > b && iswspace((wint_t)s[e - 1])) --e;
    return s.substr(b, e - b);
}

// The third field is the host, blanks around it dropped, converted by `toAnsi` (shorter than
// `hostBytes` bytes); the fourth the port, its leading decimal digits (1..65535). False for a line
// with fewer than four fields or a host or port outside those bounds.
template <class String, class ToAnsi>
bool ParseLine(const String& line, ToAnsi toAnsi, size_t hostBytes, std::string& host, uint16_t& port) {
    std::vector<String> fields;
    size_t start = 0;
    for (;;) {
        const size_t comma = line.find(typename String::value_type(','), start);
        fields.push_back(line.substr(start, comma == String::npos ? String::npos : comma - start));
        if (comma == String::npos) break;
        start = comma + 1;
    }
    if (fields.size() < 4) return false;
    const std::string name = toAnsi(Trim(fields[2]));
    if (name.empty() || name.size() >= hostBytes) return false;
    const String portText = Trim(fields[3]);
    uint32_t value = 0;
    size_t digits = 0;
    for (; digits < portText.size() && iswdigit((wint_t)portText[digits]) && value <= 65535; ++digits)
        value = value * 10 + (uint32_t)(portText[digits] - '0');
    if (digits == 0 || value == 0 || value > 65535) return false;
    host = name;
    port = (uint16_t)value;
    return true;
}

// The lines of a page body: as many as it has "<", each the text up to the next ">".
template <class String>
std::vector<String> SplitBody(const String& body) {
    size_t opens = 0;
    for (auto c : body) opens += c == '<';
    std::vector<String> lines;
    size_t pos = 0;
    for (size_t i = 0; i < opens && pos < body.size(); ++i) {
        const size_t close = body.find(typename String::value_type('>'), pos);
        lines.push_back(body.substr(pos, close == String::npos ? String::npos : close - pos));
        pos = close == String::npos ? body.size() : close + 1;
    }
    return lines;
}

}  // namespace serverlist
