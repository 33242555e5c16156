// Seeds of the archive targets, made by the tests' own ZIP writer: ordinary archives (stored and
// deflated files, folders, timestamp blocks, Unix attributes) and the hostile names the reader
// must keep below the install folder.
#include <cstdio>
#include <string>

#include "fuzz_seedfile.h"
#include "ZipBuilder.h"

namespace {

// A name for the name target: the room byte, then UTF-16LE.
std::string NameSeed(const std::string& ascii) {
    std::string out(1, '\0');
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 1;
    const std::string folder = argv[1];
    ZipBuilder kit;
    kit.AddFile("corvane.exe", std::string(3000, 'x') + "tail", true)
        .AddFolder("skin/")
        .AddFile("skin/main.xml", "<skin><config/></skin>", false);
    fuzzsupport::WriteSeedFile(folder, "files_archive", "kit.zip", kit.Build());

    ZipEntrySpec stamped;
    stamped.name = "times.txt";
    stamped.data = "stamped";
    stamped.extra = TimestampBlock(7, {1700000000, 1700000100, 1700000200});
    ZipEntrySpec unixEntry;
    unixEntry.name = "bin/run.sh";
    unixEntry.data = "#!/bin/sh\n";
    unixEntry.versionMadeBy = 0x031E;
    unixEntry.externalAttributes = 0x81A40000u;
    ZipEntrySpec utf8;
    utf8.name = "\xe8\xa1\x8c\xe6\x83\x85.txt";
    utf8.flags = 0x800;
    utf8.data = "quotes";
    fuzzsupport::WriteSeedFile(folder, "files_archive", "attributes.zip", ZipBuilder().Add(stamped).Add(unixEntry).Add(utf8).Build());

    ZipBuilder hostile;
    for (const char* name : {"../../evil.dll", "C:\\Windows\\win.ini", "a/b/../../../x", "CON", "dir/nul.txt", "x."})
        hostile.AddFile(name, "bad", false);
    fuzzsupport::WriteSeedFile(folder, "files_archive", "hostile.zip", hostile.Build());

    int i = 0;
    for (const char* name : {"dir/sub/file.dll", "../x", "C:..\\..\\a\\b", "\\\\server\\share\\x", "./a//b/./c"})
        fuzzsupport::WriteSeedFile(folder, "files_archive_name", "name" + std::to_string(++i), NameSeed(name));
    return 0;
}
