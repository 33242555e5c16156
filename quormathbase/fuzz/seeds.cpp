// Seeds of math_day_slots: day-slot files written by the library's own writer, after the four
// date bytes the target takes first. Usage: seeds_quormathbase <folder>
#include <cstring>
#include <string>
#include <vector>

#include "fuzzsupport.h"
#include "memoryfile.h"

namespace {

std::string g_root;

void Save(int n, int32_t date, const MemoryFile& file) {
    std::string bytes(reinterpret_cast<const char*>(&date), 4);
    bytes.append(file.bytes.begin(), file.bytes.end());
    fuzzsupport::SaveSeed(g_root, "math_day_slots", n, bytes);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    g_root = argv[1];
    MemoryFile file;
    DaySlotIo io = IoOf(file);
    std::vector<uint8_t> header(kDaySlotTemplateBytes, 0);
    const char text[] = "2024-06-14 notes";
    DaySlotStore(io, 20240614, header.data(), text, (int)sizeof text);
    Save(0, 20240614, file);
    DaySlotStore(io, 20240613, nullptr, "x", 1);
    DaySlotStore(io, 20240614, nullptr, "again", 5);   // the older block stays as dead space
    Save(1, 20240613, file);
    Save(2, 20240614, file);
    Save(3, 20241231, file);   // a day without data
    return 0;
}
