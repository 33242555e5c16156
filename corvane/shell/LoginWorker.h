#pragma once
// The login worker: the body of the thread that the login dialog starts for every attempt. It
// connects (with fail-over), logs in, offers and runs an upgrade when the server expects another
// program version, takes the session values from the login reply, creates the three stores of
// quordatacache once per process, and brings the reference data up to date (StartupDownloads.h).
// It reports through LoginProgress and asks the user through LoginHost, and it looks at the
// cancel event before every step, so a dialog that is closing never waits long for it.
#include <string>

#include "LoginJob.h"

constexpr char kVisitorUser[] = "yuiydd.ofewnc";
constexpr char kVisitorPassword[] = "wexlor.pi";
constexpr char kLoginOrganisation[] = "tarnwheel";

// The 113-byte login block: user name (16, at most 15 bytes used), password (80, at most 79),
// organisation (16), and 1. False (nothing written) when the user name or password is too long.
bool buildLoginRequest(char* out113, const std::string& user, const std::string& password);

// The worker's body. Ends with progress 100 and, on success, the success flag set.
void loginSessionRoutine(const LoginJob& job);
