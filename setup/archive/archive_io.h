#pragma once
// The Win32 file layer under minizip: the "file name" minizip passes through is a wide path.
#include <windows.h>

#include <ioapi.h>

void FillWin32ArchiveSource(zlib_filefunc64_def* functions);
