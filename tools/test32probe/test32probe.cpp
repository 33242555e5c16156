// Run by scripts/test32 before the 32-bit test programs in the emulated guest. Its line shows
// that the guest runs our programs as 32-bit code with the users' ANSI code page (936) and time
// zone (UTC+8), and its exit code (0, or the number after --exit) shows that a failing program's
// status reaches the report.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  int exitCode = 0;
  if (argc == 3 && std::strcmp(argv[1], "--exit") == 0) exitCode = std::atoi(argv[2]);
  TIME_ZONE_INFORMATION zone{};
  GetTimeZoneInformation(&zone);
  std::printf("test32probe: %d-bit, code page %u, UTC offset %ld min\n",
              static_cast<int>(sizeof(void*) * 8), GetACP(), -zone.Bias);
  return exitCode;
}
