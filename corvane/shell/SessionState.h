#pragma once
// Values of the logged-in session that outlive the login dialog: written once by the login
// (worker and dialog), read by the main frame afterwards.
#include <string>
#include <vector>

// 1 when the user logged in as the built-in visitor (the main frame's title says so).
extern int g_visitorLogin;
// The level the login reply gave the user.
extern int g_userLevel;
// Appended to every login failure message; this system has no service contact, so it is empty.
extern const std::wstring g_serviceContactText;
// The whole login reply of this session (at least 557 bytes): the main frame's dispatcher keeps
// its program and market versions up to date, and the main frame clears it at exit.
extern std::vector<char> g_loginReply;
// Reference data the start-up asked for and never heard of (kReference* bits): the dispatcher
// asks again on the keep-alives until it has come.
constexpr unsigned kReferenceSeeds = 1, kReferenceDividends = 2, kReferenceMasterCodes = 4, kReferenceFinanceBase = 8,
                   kReferenceComponents = 16;
extern unsigned g_referenceMissing;
// Marks the kReference* bit as come (answered) or still missing.
void noteReference(unsigned bit, bool answered);

// The message for a login or account result code ("any other" for unknown codes).
std::wstring loginResultText(int code);
