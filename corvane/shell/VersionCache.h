#pragma once
// update\version.cache under the home folder: which versions of the program, of the update
// program and of the reference-data cache this installation holds ([version] system, update,
// cache), and the version text of each part of the program ([file] number, name<i>, version<i>).
// An INI file read and written with the profile functions.
#include <map>
#include <string>

// The versions this build of the program is (as the home folder's update\version.cache ships):
// what a damaged value of the file is taken as.
constexpr long kBuiltSystemVersion = 1;
constexpr long kBuiltUpdateVersion = 1;
constexpr long kBuiltCacheVersion = 1;

// The three [version] values read at start-up, 0 when the file is missing.
extern long _systemVersion;
extern long _updateVersion;
extern long _cacheVersion;

enum VersionValue { kVersionSystem = 1, kVersionUpdate = 2, kVersionCache = 3 };

// The path of the file under __main_home__.
std::wstring versionCachePath();
// Reads the three [version] values into the variables above. In a file that exists, a value
// that is missing or not a decimal number takes the built version above, and the file is written
// again with them (its [file] list kept).
void readVersionCache();
// Writes one value as decimal text; any other `which` writes nothing. The variable stays.
void writeVersionValue(int which, long value);
// Part name -> version text (system code page); a repeated name keeps its last version.
void loadFileVersions(std::map<std::string, std::string>& versions);
// Writes the map in ascending name order as name0/version0, name1/version1, ...
void saveFileVersions(const std::map<std::string, std::string>& versions);
