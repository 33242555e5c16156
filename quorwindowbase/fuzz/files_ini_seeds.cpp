// Seeds of the settings-text target, written the way the terminal writes these files: the
// overlay stocks of the charts, the formula parameters, a chart's drawings, each followed by a
// short script of changes.
#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "quorIniText.h"

namespace {

void Write(const std::string& folder, const std::string& name, const std::string& bytes) {
    const std::string dir = folder + "/files_ini_text";
    mkdir(dir.c_str(), 0755);
    if (FILE* f = fopen((dir + "/" + name).c_str(), "wb")) {
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
}

std::string Made(std::initializer_list<quorIniChange> changes) {
    quorIniText ini("");
    for (const quorIniChange& c : changes) ini.Apply(c);
    return ini.Text();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 1;
    const std::string folder = argv[1];
    // A script: section (length, letters), key, kind (non-zero: set), value.
    const std::string script = std::string(1, '\0') + "\x03\x1f\x20\x21\x02\x0a\x0b\x01\x03" "abc";
    Write(folder, "overlay", Made({{L"stock_min", L"stock1", L"0_600000"}, {L"stock_min", L"stock2", L"1_000001"},
                                   {L"index_min", L"stock1", L"0_000001"}, {L"selfstock_min", L"stock1", L""}}) + script);
    Write(folder, "formula", Made({{L"MA", L"p1", L"5"}, {L"MA", L"p2", L"10"}, {L"KDJ", L"p1", L"9"},
                                   {L"MACD", L"p3", L"9"}}) + script);
    Write(folder, "drawings", Made({{L"graph_1", L"type", L"3"}, {L"graph_1", L"startDate", L"20240614"},
                                    {L"graph_1", L"startPrice", L"123450"}, {L"graph_1", L"color", L"FF0000"},
                                    {L"graph_2", L"text", L"\x9ad8\x70b9"}}) + script);
    Write(folder, "handmade", std::string("; comment\r\n[history1]\r\nnumchart = 3\r\n\r\n[ A ]\nk=v\n=x\n[broken\nlast=1"));
    return 0;
}
