#pragma once
// INI helpers: wide-character reads and writes of settings through the platform's profile
// functions, shared by every part of the system that keeps settings.
//
// File argument: where marked "null: system file", a null path means the system configuration
// file (__iniSysConfig__ of quordatacache). A path that is null or empty after that reads as
// missing (the defaults apply) and is never written: an unset configuration path must not send
// settings to some other file. No function reports an error; missing values give the defaults
// ("" for texts, the caller's default for numbers).
//
// Text forms: integers "%d"; 64-bit integers as signed decimal; rectangles "l|t|r|b"; colour
// lists of bar-separated hexadecimal RRGGBB fields, each turned into a COLORREF by swapping its
// first and last byte ("FF0000", red, gives 0x0000FF).
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "quorIniText.h"
#include "quorwindowbase_api.h"

// Splits `text` in place at `separator`: returns the field that starts at *position, overwrites
// the separator after it with a zero and moves *position past it (or to the terminating zero
// when there is no further separator). At the end every call returns "" and leaves *position.
QUORWB_API wchar_t* quorGetApart(wchar_t* text, unsigned long* position, wchar_t separator);

// Profile string read into buffer (size in characters, terminator included). Null: system file.
QUORWB_API void quorReadString(const wchar_t* section, const wchar_t* key, const wchar_t* defaultText, wchar_t* buffer,
                               long size, const wchar_t* file = nullptr);
QUORWB_API void quorWriteString(const wchar_t* section, const wchar_t* key, const wchar_t* value,
                                const wchar_t* file = nullptr);
// Profile integer read. Null: system file.
QUORWB_API long quorReadInt(const wchar_t* section, const wchar_t* key, long defaultValue, const wchar_t* file = nullptr);
// The same; a value below minimum or above maximum gives the default.
QUORWB_API long quorReadInt(const wchar_t* section, const wchar_t* key, long defaultValue, long minimum, long maximum,
                            const wchar_t* file = nullptr);
QUORWB_API void quorWriteInt(const wchar_t* section, const wchar_t* key, long value, const wchar_t* file = nullptr);
// Up to 64 characters as a signed decimal; an empty or missing value gives the default.
QUORWB_API int64_t quorReadBigInt(const wchar_t* section, const wchar_t* key, int64_t defaultValue,
                                  const wchar_t* file = nullptr);
QUORWB_API void quorWriteBigInt(const wchar_t* section, const wchar_t* key, int64_t value,
                                const wchar_t* file = nullptr);

// Room a caller gives quorLoadColor, quorLoadRect and quorSaveRect for the value text.
constexpr long kQuorIniValueChars = 200;
// Reads the value into buffer (kQuorIniValueChars characters) and stores count colours, one per
// bar-separated field, through the count COLORREF* arguments that follow; missing fields give 0.
// The file is used as given (no system file).
QUORWB_API void quorLoadColor(const wchar_t* section, const wchar_t* key, wchar_t* buffer, const wchar_t* file,
                              unsigned long count, ...);
// Reads "l|t|r|b" into buffer (kQuorIniValueChars characters) and sets the rectangle; missing
// fields give 0. The file is used as given.
QUORWB_API void quorLoadRect(const wchar_t* section, const wchar_t* key, wchar_t* buffer, const wchar_t* file,
                             RECT* rect);
// Formats the rectangle into buffer (kQuorIniValueChars characters) and writes it.
QUORWB_API void quorSaveRect(const wchar_t* section, const wchar_t* key, wchar_t* buffer, const wchar_t* file,
                             const RECT* rect);

// Removes the line of `key` from `section`: the first line inside that section (up to the next
// section header) whose name, before its "=", is the key. Section and key compare without
// regard to case, as the profile functions do. The file is read as text of the ANSI code page
// and written back through a temporary file; it is left untouched when the section or the key
// is not there or it cannot be read. Null: system file.
QUORWB_API void quorDeleteKeyNode(const wchar_t* section, const wchar_t* key, const wchar_t* file = nullptr);

// Applies the changes, in order, to the file's text in memory and replaces the file in one
// atomic step (a temporary file, flushed, renamed over it): a failure or a kill at any moment
// leaves either the old file or the new one, never a mix. The text is that of the profile
// functions: lines "key=value" and "[section]" ending in CR LF, text of the ANSI code page. A set
// key keeps its line; a new key goes after the last line of its section (the first section of
// that name), a new section at the end of the file. A removed key loses its line, its section
// header stays. Lines not changed keep their bytes. Leading blanks of a value are dropped and
// line breaks in it become spaces, so a value stays on its line. A file missing counts as empty;
// a UTF-16 file is changed key by key through the profile functions. False when the file was not
// written (nothing changed counts as written). Null: system file.
QUORWB_API bool quorWriteIniChanges(const std::vector<quorIniChange>& changes, const wchar_t* file = nullptr);
