/*
 * Runs the folder, CSV, process and command-timing helpers against real Windows files, folders and
 * processes. The folder and CSV tests build a tree under a testkit::TempHome with WriteFile and
 * quorCreateFolder, call one helper, then check its return value and what is left on disk or in
 * the output rows. Many checks go through quorFileExist and FolderExist, so an error in those two
 * shows up as failures in other tests. The process test needs its helper program in place, and the
 * statistics test works on global state that it has to put back itself.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "quordatacache.h"
#include "quormemoryfactory.h"
#include "store_testing.h"
#include "testkit.h"

namespace {

using storetest::Guarded;

// Creates or truncates a file with exactly these bytes; the parent folder must exist already. The
// ASSERT returns from this helper and not from the calling test, which goes on with the failure
// recorded. This name hides the Win32 function inside the namespace, so the call that writes needs
// its leading colons.
void WriteFile(const std::wstring& path, const std::string& bytes) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ::WriteFile(h, bytes.data(), (DWORD)bytes.size(), &written, nullptr);
    // Share mode 0 blocks other opens while the handle is open, so it has to be closed before the
    // helper under test reads the file.
    CloseHandle(h);
}

// Expected text is built through the machine's own ANSI code page, so it varies with the system
// locale. The length -1 makes the conversion include the terminator, which the std::string
// constructor relies on. Text that needs more than 256 bytes fails to convert and gives an empty
// string.
std::string Ansi(const wchar_t* text) {
    char buf[256];
    int n = WideCharToMultiByte(CP_ACP, 0, text, -1, buf, sizeof buf, nullptr, nullptr);
    return n > 0 ? std::string(buf) : std::string();
}

TEST(Folders, CreateEveryMissingFolderAlongThePath) {
    testkit::TempHome home;
    // The appended names carry no leading separator, so home.path() has to end in one.
    EXPECT_EQ(quorCreateFolder((home.path() + L"a\\b\\").c_str()), 1);
    EXPECT_EQ(FolderExist((home.path() + L"a").c_str()), 1);
    EXPECT_EQ(FolderExist((home.path() + L"a\\b").c_str()), 1);
    EXPECT_EQ(quorCreateFolder((home.path() + L"c\\d").c_str()), 1);
    EXPECT_EQ(FolderExist((home.path() + L"c\\d").c_str()), 1);
    EXPECT_EQ(quorCreateFolder((home.path() + L"c\\d").c_str()), 1) << "an existing folder is fine";

    WriteFile(home.File(L"plain.txt"), "x");
    // plain.txt is a file, so no folder can be made beneath it.
    EXPECT_EQ(quorCreateFolder((home.path() + L"plain.txt\\sub").c_str()), 0) << "a failure is reported";
    EXPECT_EQ(quorCreateFolder(L""), 0);
    EXPECT_EQ(quorCreateFolder(nullptr), 0);
}

TEST(Folders, ExistenceSizesAndNames) {
    testkit::TempHome home;
    WriteFile(home.File(L"f1"), std::string(100, 'a'));
    quorCreateFolder((home.path() + L"sub\\deeper").c_str());
    WriteFile(home.File(L"sub\\f2"), std::string(20, 'b'));
    WriteFile(home.File(L"sub\\deeper\\f3"), std::string(3, 'c'));
    EXPECT_EQ(quorFileExist(home.File(L"f1").c_str()), 1);
    // quorFileExist also answers 1 for a folder, while FolderExist answers 0 for a file. Later
    // tests rely on this when they use quorFileExist to show that a folder is gone.
    EXPECT_EQ(quorFileExist(home.File(L"sub").c_str()), 1);
    EXPECT_EQ(FolderExist(home.File(L"f1").c_str()), 0);
    EXPECT_EQ(quorFileExist(home.File(L"none").c_str()), 0);
    EXPECT_EQ(GetFileSize(home.File(L"f1").c_str()), 100u);
    // A missing file gives size 0, not an error value.
    EXPECT_EQ(GetFileSize(home.File(L"none").c_str()), 0u);
    // Sizes add up through all levels: 20 for f2 plus 3 for deeper\f3 is 23, and the 100 bytes of
    // f1 bring the whole home to 123.
    EXPECT_EQ(quorGetDirSize(home.File(L"sub").c_str()), 23u);
    EXPECT_EQ(quorGetDirSize(home.path().c_str()), 123u);

    // Either separator ends a folder part and the last one counts, so a/b\c gives c. Without a
    // separator the whole text is the name, and with a trailing one the name is empty.
    struct Case { const wchar_t* path; const wchar_t* name; } cases[] = {
        {L"C:\\a\\b.txt", L"b.txt"}, {L"a/b/c.dat", L"c.dat"}, {L"a/b\\c", L"c"}, {L"name", L"name"}, {L"dir\\", L""},
    };
    for (const auto& c : cases) {
        CString path(c.path), name(L"old");
        EXPECT_EQ(quorGetFileName(path, name), 1);
        EXPECT_STREQ((const wchar_t*)name, c.name) << c.path;
    }
}

TEST(Folders, DeleteClearAndPatterns) {
    testkit::TempHome home;
    quorCreateFolder((home.path() + L"t\\sub\\deep").c_str());
    WriteFile(home.File(L"t\\SH1.dat"), "1");
    WriteFile(home.File(L"t\\SZ1.dat"), "1");
    WriteFile(home.File(L"t\\sub\\SH2.dat"), "1");
    WriteFile(home.File(L"t\\sub\\deep\\x"), "1");
    // SHdir matches the pattern SH*.* but is a folder, and quorDeleteFiles must remove files
    // alone.
    CreateDirectoryW(home.File(L"t\\SHdir").c_str(), nullptr);

    EXPECT_EQ(quorDeleteFiles(home.File(L"t").c_str(), L"SH*.*"), 1);
    EXPECT_EQ(quorFileExist(home.File(L"t\\SH1.dat").c_str()), 0);
    EXPECT_EQ(quorFileExist(home.File(L"t\\SZ1.dat").c_str()), 1);
    EXPECT_EQ(quorFileExist(home.File(L"t\\sub\\SH2.dat").c_str()), 1) << "sub-folders are not searched";
    EXPECT_EQ(FolderExist(home.File(L"t\\SHdir").c_str()), 1);
    EXPECT_EQ(quorDeleteFiles(home.File(L"t").c_str(), L"..\\*"), 1);
    EXPECT_EQ(quorFileExist(home.File(L"t\\SZ1.dat").c_str()), 1) << "a pattern cannot leave the folder";
    EXPECT_EQ(quorDeleteFiles(L"", L"*"), 1);
    EXPECT_EQ(quorDeleteFiles(nullptr, L"*"), 1);

    // An empty folder never turns into "\\*", a walk of the drive root.
    EXPECT_EQ(quorClearFiles(L""), 1);
    EXPECT_EQ(quorClearFiles(nullptr), 1);
    // Unlike quorDeleteFiles, this goes down the whole tree: sub still holds files and a nested
    // folder and must vanish with them.
    EXPECT_EQ(quorClearFiles(home.File(L"t").c_str()), 1);
    EXPECT_EQ(FolderExist(home.File(L"t").c_str()), 1) << "the folder itself stays";
    EXPECT_EQ(quorFileExist(home.File(L"t\\sub").c_str()), 0);
    EXPECT_EQ(quorFileExist(home.File(L"t\\SZ1.dat").c_str()), 0);

    // The folder is filled again so that the delete has to deal with content as well as with the
    // trailing separator.
    WriteFile(home.File(L"t\\again"), "1");
    EXPECT_EQ(quorDeleteDirectory(home.File(L"t\\").c_str()), 1);
    EXPECT_EQ(quorFileExist(home.File(L"t").c_str()), 0);
    EXPECT_EQ(quorDeleteDirectory(home.File(L"t").c_str()), 0) << "nothing to remove";
    // An empty or null path counts as success, whereas the missing folder just above gives 0.
    EXPECT_EQ(quorDeleteDirectory(L""), 1);
    EXPECT_EQ(quorDeleteDirectory(nullptr), 1);
}

// The shell empties its data folder as "%sdata\\*": the folder may come with a trailing "\\*"
// (or "/*") as well as plain or with a trailing separator; every form empties it and keeps it.
TEST(Folders, ClearFilesTakesTheFolderInEveryFormTheCallersPass) {
    const wchar_t* suffixes[] = {L"", L"\\", L"\\*", L"/*"};
    for (const wchar_t* suffix : suffixes) {
        SCOPED_TRACE(testing::Message() << "suffix " << Ansi(suffix));
        // Each suffix gets a new tree, since the clear in one round would leave nothing for the
        // next to prove.
        testkit::TempHome home;
        ASSERT_EQ(quorCreateFolder(home.File(L"data\\SH\\day").c_str()), 1);
        WriteFile(home.File(L"data\\SH\\day\\600000.quote"), "bars");
        WriteFile(home.File(L"data\\top.quote"), "bars");
        // A sibling of data shows whether a suffix made the walk start one level too high.
        WriteFile(home.File(L"keep.txt"), "beside the folder");
        EXPECT_EQ(quorClearFiles((home.File(L"data") + suffix).c_str()), 1);
        EXPECT_EQ(FolderExist(home.File(L"data").c_str()), 1) << "the folder itself stays";
        EXPECT_EQ(quorFileExist(home.File(L"data\\top.quote").c_str()), 0);
        EXPECT_EQ(quorFileExist(home.File(L"data\\SH").c_str()), 0);
        EXPECT_EQ(quorFileExist(home.File(L"keep.txt").c_str()), 1);
    }
    // A root stays out of reach in the starred form too.
    EXPECT_EQ(quorClearFiles(L"\\*"), 1);
    // These calls name real roots, so running the test relies on quorClearFiles refusing them. The
    // refusal returns 1 as well, which means the result alone does not tell a caller that anything
    // was cleared.
    EXPECT_EQ(quorClearFiles(L"C:\\*"), 1);
    EXPECT_EQ(quorClearFiles(L"*"), 1);
}

// Makes `link` (an empty folder) a junction to `target`, as mklink /J does.
bool MakeJunction(const std::wstring& link, const std::wstring& target) {
    if (!CreateDirectoryW(link.c_str(), nullptr)) return false;
    // Backup semantics are needed to open a folder at all, and the reparse flag opens the link
    // folder itself and not whatever it may lead to.
    quor::unique_file dir(CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!dir) return false;
    std::wstring substitute = L"\\??\\" + target;
    // Eight header bytes, eight bytes for four 16-bit offsets and lengths, then both names in
    // UTF-16 with terminators. A target of 10 characters gives a substitute of 14, so the buffer
    // is 16 + (15 + 11) * 2 = 68 bytes.
    std::vector<unsigned char> buf(8 + 8 + (substitute.size() + 1 + target.size() + 1) * 2);
    auto put16 = [&](size_t at, size_t v) { buf[at] = (unsigned char)v; buf[at + 1] = (unsigned char)(v >> 8); };
    buf[0] = 0x03; buf[3] = 0xA0;   // IO_REPARSE_TAG_MOUNT_POINT
    // The data length leaves out the 8-byte header: 60 for the 68-byte example.
    put16(4, buf.size() - 8);
    put16(8, 0);
    // Name lengths exclude the terminator but the second offset must step over it. In the same
    // example the substitute is 28 bytes long, and the print name starts at 30 with a length of
    // 20. Offsets count from byte 16, where the names begin.
    put16(10, substitute.size() * 2);
    put16(12, (substitute.size() + 1) * 2);
    put16(14, target.size() * 2);
    memcpy(&buf[16], substitute.c_str(), (substitute.size() + 1) * 2);
    memcpy(&buf[16 + (substitute.size() + 1) * 2], target.c_str(), (target.size() + 1) * 2);
    DWORD returned = 0;
    return DeviceIoControl(dir.get(), 0x900A4 /* FSCTL_SET_REPARSE_POINT */, buf.data(), (DWORD)buf.size(), nullptr, 0,
                           &returned, nullptr) != FALSE;
}

// A junction inside a tree leads elsewhere; walks must not follow it.
TEST(Folders, WalksDoNotFollowJunctions) {
    testkit::TempHome home;
    quorCreateFolder((home.path() + L"tree").c_str());
    quorCreateFolder((home.path() + L"outside").c_str());
    WriteFile(home.File(L"outside\\precious"), "keep me");
    std::wstring outside = home.File(L"outside");
    if (!MakeJunction(home.File(L"tree\\link"), outside))
        GTEST_SKIP() << "junctions cannot be made here (error " << GetLastError() << ")";
    DWORD a = GetFileAttributesW(home.File(L"tree\\link").c_str());
    if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_REPARSE_POINT))
        GTEST_SKIP() << "the junction is not reported as a reparse point";
    // Reading through the link first proves that it works; otherwise the checks below would pass
    // on a dead link.
    ASSERT_EQ(testkit::ReadFileBytes(home.File(L"tree\\link\\precious")), "keep me") << "the junction leads outside";
    // Following the link would count the 7 bytes of precious.
    EXPECT_EQ(quorGetDirSize(home.File(L"tree").c_str()), 0u);
    EXPECT_EQ(quorCopyFolder(home.File(L"tree").c_str(), home.File(L"copy").c_str()), 1);
    // The copy leaves the link out altogether, as neither a folder nor a link.
    EXPECT_EQ(quorFileExist(home.File(L"copy\\link").c_str()), 0);
    EXPECT_EQ(quorClearFiles(home.File(L"tree").c_str()), 1);
    EXPECT_EQ(quorFileExist(home.File(L"outside\\precious").c_str()), 1);
    // A new name lets this step work whether or not the clear removed the first link, as
    // MakeJunction fails on an existing folder.
    ASSERT_TRUE(MakeJunction(home.File(L"tree\\link2"), outside));
    EXPECT_EQ(quorDeleteDirectory(home.File(L"tree").c_str()), 1);
    EXPECT_EQ(quorFileExist(home.File(L"outside\\precious").c_str()), 1);
    EXPECT_EQ(quorFileExist(home.File(L"tree").c_str()), 0);
}

TEST(Folders, CopyATree) {
    testkit::TempHome home;
    quorCreateFolder((home.path() + L"src\\a\\b").c_str());
    WriteFile(home.File(L"src\\top"), "top");
    WriteFile(home.File(L"src\\a\\b\\leaf"), "leaf");
    // dst does not exist yet, so the copy has to create the missing parent of its target too.
    EXPECT_EQ(quorCopyFolder(home.File(L"src").c_str(), home.File(L"dst\\new").c_str()), 1);
    EXPECT_EQ(testkit::ReadFileBytes(home.File(L"dst\\new\\top")), "top");
    EXPECT_EQ(testkit::ReadFileBytes(home.File(L"dst\\new\\a\\b\\leaf")), "leaf");

    EXPECT_EQ(quorCopyFolder(home.File(L"src").c_str(), home.File(L"dst").c_str()), 0) << "target exists";
    EXPECT_EQ(quorFileExist(home.File(L"dst\\top").c_str()), 0);
    // A target inside the source would make the walk meet its own output, so it must be refused
    // before anything is created.
    EXPECT_EQ(quorCopyFolder(home.File(L"src").c_str(), home.File(L"src\\a\\inner").c_str()), 0) << "inside the source";
    EXPECT_EQ(quorFileExist(home.File(L"src\\a\\inner").c_str()), 0);
    EXPECT_EQ(quorCopyFolder(home.File(L"src").c_str(), home.File(L"SRC\\x").c_str()), 0) << "names ignore case";
    EXPECT_EQ(quorCopyFolder(home.File(L"src").c_str(), home.File(L"src").c_str()), 0);
    EXPECT_EQ(quorCopyFolder(nullptr, home.File(L"n").c_str()), 0);
    // srcx begins with src but is not inside it, so the containment test has to compare up to a
    // separator and not just a text prefix.
    EXPECT_EQ(quorCopyFolder(home.File(L"src").c_str(), home.File(L"srcx").c_str()), 1) << "a sibling sharing the prefix";
}

// One input text and the rows it must produce. Fields a row does not list are expected to be
// empty, up to the 20 fields the test compares.
struct CsvCase {
    const char* what;
    std::string text;
    std::vector<std::vector<std::string>> rows;
};

TEST(Csv, RowsAndFields) {
    std::string longField(150, 'z');
    std::string manyFields;
    for (int i = 0; i < 25; ++i) manyFields += "f" + std::to_string(i) + ",";
    std::vector<std::string> first20;
    for (int i = 0; i < 20; ++i) first20.push_back("f" + std::to_string(i));
    // Dropping an empty field moves later ones left: "a,,b" puts b in field 1, so a field's index
    // is not its column in the file. A semicolon ends a row just as a line break does.
    const CsvCase cases[] = {
        {"plain", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
        {"empty field dropped", "a,,b\n", {{"a", "b"}}},
        {"empty rows dropped", "\r\n\r\na\n\n\nb", {{"a"}, {"b"}}},
        {"semicolon splits rows", "a;b,c", {{"a"}, {"b", "c"}}},
        {"field cut at 99", longField, {{std::string(99, 'z')}}},
        {"21st field dropped", manyFields, {first20}},
        {"utf-8 to ansi", "\xE9\xBB\x84\xE9\x87\x91,1", {{Ansi(L"黄金"), "1"}}},
        {"only breaks", "\r\n\r\n", {}},
    };
    for (const auto& c : cases) {
        testkit::TempHome home;
        WriteFile(home.File(L"f.csv"), c.text);
        // Room for four rows is more than any case expects, so surplus rows show up in the count.
        std::vector<tagCSVCommonData> area(4);
        int rows = quorReadCSVFile(home.File(L"f.csv").c_str(), area.data(), 4);
        ASSERT_EQ(rows, (int)c.rows.size()) << c.what;
        for (size_t r = 0; r < c.rows.size(); ++r) {
            for (size_t f = 0; f < 20; ++f) {
                std::string want = f < c.rows[r].size() ? c.rows[r][f] : "";
                EXPECT_EQ(std::string(area[r].field[f]), want) << c.what << " row " << r << " field " << f;
            }
        }
    }
}

TEST(Csv, NeverWritesPastTheRowsItIsGiven) {
    testkit::TempHome home;
    std::string text;
    for (int i = 0; i < 1000; ++i) text += "row" + std::to_string(i) + "\n";
    WriteFile(home.File(L"big.csv"), text);
    // The guard reveals a write beyond the three rows, while the file offers 1000.
    Guarded<tagCSVCommonData[3]> out;
    // The result is the number of rows stored, not the number in the file.
    EXPECT_EQ(quorReadCSVFile(home.File(L"big.csv").c_str(), out.value, 3), 3);
    EXPECT_STREQ(out.value[2].field[0], "row2");
    EXPECT_TRUE(out.GuardIntact());
    // A file larger than any fixed work text is read whole.
    std::string wide;
    while (wide.size() < 300000) wide += "x";
    wide += ",end";
    WriteFile(home.File(L"long.csv"), wide);
    // Left uninitialised, so "end" can only come from the call, which has to parse past 300000
    // characters to reach it.
    tagCSVCommonData row;
    EXPECT_EQ(quorReadCSVFile(home.File(L"long.csv").c_str(), &row, 1), 1);
    EXPECT_STREQ(row.field[1], "end");
    EXPECT_EQ(quorReadCSVFile(home.File(L"missing.csv").c_str(), &row, 1), 0);
    WriteFile(home.File(L"empty.csv"), "");
    EXPECT_EQ(quorReadCSVFile(home.File(L"empty.csv").c_str(), &row, 1), 0);
    EXPECT_EQ(quorReadCSVFile(home.File(L"big.csv").c_str(), &row, 0), 0);
}

TEST(Process, KillsTheNamedProgramAndLeavesTheCallersTextAlone) {
    // The helper lies in testbin\ beside the bin\ folder of this program.
    wchar_t self[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    ASSERT_GT(n, 0u);
    std::wstring exe(self, n);
    // Cuts off the program name and goes up one folder: X\bin\t.exe leads to
    // X\bin\..\testbin\qdc_sleeper.exe.
    exe = exe.substr(0, exe.find_last_of(L"\\/")) + L"\\..\\testbin\\qdc_sleeper.exe";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // CreateProcessW may write into its command line, so it gets a modifiable string. The quotes
    // keep a path with spaces together as one argument.
    std::wstring cmd = L"\"" + exe + L"\"";
    ASSERT_TRUE(CreateProcessW(exe.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    // Owning both handles here closes them even when a later ASSERT leaves the test early.
    quor::unique_kernel process(pi.hProcess), thread(pi.hThread);
    // The case differs from the real file name, so the match must ignore case. A writable array
    // lets the test notice if the helper changes the letters in place.
    wchar_t name[] = L"QDC_Sleeper.EXE";
    quorForceKillProcess(name);
    EXPECT_STREQ(name, L"QDC_Sleeper.EXE");
    // Termination can finish after the call returns, so the test waits up to 20 seconds before it
    // asks for the exit code.
    ASSERT_EQ(WaitForSingleObject(process.get(), 20000), WAIT_OBJECT_0);
    // Starting from 99 keeps a failed query from looking like exit code 0.
    DWORD code = 99;
    GetExitCodeProcess(process.get(), &code);
    EXPECT_EQ(code, 0u);
    quorForceKillProcess(L"no_such_program_here.exe");   // nothing happens
    quorForceKillProcess(nullptr);
}

// An open command sits in the global map until its end call moves it, with both times, to the
// result vector. Both containers must be empty when the test starts.
TEST(Statistics, BeginEndAndASecondBegin) {
    __b_statistic_command__ = false;
    // A made-up handle value that just has to be the same in the begin and end calls.
    HWND w = (HWND)(LONG_PTR)0x1234;
    beginStatisticCommandRuntime(w, 0x20036);
    EXPECT_TRUE(__command_runtime_map__.empty()) << "off by default";
    __b_statistic_command__ = true;
    beginStatisticCommandRuntime(w, 0x20036);
    ASSERT_EQ(__command_runtime_map__.size(), 1u);
    uint64_t first = __command_runtime_map__.begin()->second.begin;
    beginStatisticCommandRuntime(w, 0x20036);
    EXPECT_EQ(__command_runtime_map__.begin()->second.begin, first) << "the first start is kept";
    endStatisticCommandRuntime(w, 0x20037);   // not open: nothing
    EXPECT_TRUE(__v_statistic_command_runtime__.empty());
    endStatisticCommandRuntime(w, 0x20036);
    ASSERT_EQ(__v_statistic_command_runtime__.size(), 1u);
    EXPECT_EQ(__v_statistic_command_runtime__[0].command, 0x20036u);
    EXPECT_EQ(__v_statistic_command_runtime__[0].begin, first);
    EXPECT_GE(__v_statistic_command_runtime__[0].end, first);
    EXPECT_TRUE(__command_runtime_map__.empty());
    // The flag and the vector outlive the test, so both go back to their starting state for
    // whatever runs next in this process.
    __b_statistic_command__ = false;
    __v_statistic_command_runtime__.clear();
    EXPECT_GT(GetCPUCycleCount(), 0u);
    ReadRegeditCentralProcessor();   // any value; it must not fail
}

}  // namespace
