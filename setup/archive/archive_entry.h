#pragma once
// What an archive entry's header says, read without Windows: the cleaning of an entry name into
// a path below the base folder, and the extended-timestamp block of the extra field. The reader
// (ArchiveReader.cpp) calls these; they are kept free of Windows types so they build anywhere.
#include <cstddef>
#include <cstdint>

// Cleans an entry name into a relative "\" separated path of at most `capacity`-1 characters:
// drops drive prefixes ("C:"), leading separators, "." components, empty components and every
// component up to and including the last ".."; refuses (returns false, out = "") names that end
// up empty, components with characters Windows reserves or with a trailing dot or space,
// device names (CON, NUL, COM1, ...) and names that do not fit.
bool CleanArchiveName(const wchar_t* name, wchar_t* out, size_t capacity);

// The Unix times of an extended-timestamp block ("UT", tag 0x5455) of an extra field, in the
// order modification, access, creation. Every size is checked against what remains: a block
// that lies about its size ends the walk with nothing found, a block too short for a time its
// flags announce leaves that time (and the later ones) absent.
struct ArchiveExtraTimes {
    bool present[3];
    int32_t seconds[3];
};
ArchiveExtraTimes ReadExtendedTimestamps(const unsigned char* extra, size_t length);
