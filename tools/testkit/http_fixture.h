#pragma once
// The test's side of the HTTP fixture: a test program run through
// tools/testkit/run_with_http_server.sh (corvane_test(... HTTP)) finds a real HTTP server on a
// loopback port serving a folder that starts empty. The test writes the pages it needs into the
// folder (a server list naming its own quotesim's port, web pages for the HTML views) and reads
// them back over HTTP; a page written at any time is served from then on.
#include <string>

namespace testkit {

// The server's port (CORVANE_HTTP_PORT), or 0 when the program was not started by the fixture.
int HttpPort();

// The served folder as a Windows path with a trailing backslash (CORVANE_HTTP_ROOT), or empty.
std::wstring HttpRoot();

// "http://127.0.0.1:<port>/<path>"; `path` without the leading slash.
std::wstring HttpUrl(const std::wstring& path);

// Writes `bytes` as the page at `path` (relative to the served folder, '/' or '\' between
// folders, which are created). The bytes go out as they are: a test that needs code page 936
// converts its text itself. False when the fixture is missing or the file cannot be written.
bool WriteHttpFile(const std::wstring& path, const std::string& bytes);

}  // namespace testkit
