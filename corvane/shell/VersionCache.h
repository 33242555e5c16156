#pragma once
// update\version.cache under the home folder: which versions of the program, of the update
// program and of the reference-data cache this installation holds ([version] system, update,
// cache), and the version text of each part of the program ([file] number, name<i>, version<i>).
// An INI file read and written with the profile functions.
#include <map>
#include <string>

// The three [version] values read at start-up, 0 for a missing key.
extern long _systemVersion;
extern long _updateVersion;
extern long _cacheVersion;

enum VersionValue { kVersionSystem = 1, kVersionUpdate = 2, kVersionCache = 3 };

// The path of the file under __main_home__.
std::wstring versionCachePath();
// Reads the three [version] values into the variables above.
void readVersionCache();
// Writes one value as decimal text; any other `which` writes nothing. The variable stays.
void writeVersionValue(int which, long value);
// Part name -> version text (system code page); a repeated name keeps its last version.
void loadFileVersions(std::map<std::string, std::string>& versions);
// Writes the map in ascending name order as name0/version0, name1/version1, ...
void saveFileVersions(const std::map<std::string, std::string>& versions);
