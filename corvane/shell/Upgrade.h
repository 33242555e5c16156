#pragma once
// The program upgrade: the update program and the parts listed by the server, fetched in chunks
// during a login attempt (LoginJob.h).
#include <cstddef>
#include <cstdint>
#include <string>

#include "LoginJob.h"

// The upgrade: the update program when its version changed, then every listed part whose
// version differs, into update\. 1 when everything was fetched, verified and written; 0 when a
// file did not arrive or could not be written; kUpgradeNotVerified when a file's signature is
// missing or not the vendor's. Nothing is written unless every file verified.
constexpr int kUpgradeNotVerified = -1;
int downloadUpgrade(const LoginJob& job, uint32_t programVersion, uint32_t updaterVersion);
// One file through command 0x10002 into `out` (at most `capacity` bytes): true when it arrived
// whole, its chunks in order and within the announced size.
bool downloadFileChunks(ServerExchange& server, const std::string& name, size_t capacity, std::string& out);

// A file name from the server that may become a file of the update folder: a plain name of at
// most 127 bytes without a folder, drive, wildcard or "..".
bool isPlainFileName(const std::string& name);
