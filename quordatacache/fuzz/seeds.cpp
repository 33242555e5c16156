// Seeds of qdc_csv_text: CSV files as the terminal's data folder holds them (the daily replies'
// seeds come from quorwindowbase's seed writer: the store's reply has the chart's layout).
// Usage: seeds_quordatacache <folder>
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzzsupport.h"

namespace {

std::string g_root;

void Save(const char* target, int n, const std::string& bytes) { fuzzsupport::SaveSeed(g_root, target, n, bytes); }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    g_root = argv[1];
    Save("qdc_csv_text", 0, "code,name,weight\r\n600000,\xe6\xb5\xa6\xe5\x8f\x91\xe9\x93\xb6\xe8\xa1\x8c,1.25\r\n");
    Save("qdc_csv_text", 1, "a,,b\n\n\nc;d,e\r\n" + std::string(120, 'x') + ",tail");
    Save("qdc_csv_text", 2, "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22\n");
    return 0;
}
