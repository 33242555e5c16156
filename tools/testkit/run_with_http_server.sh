#!/usr/bin/env bash
# Runs a test program with a real HTTP server on a free loopback port, serving a fresh folder
# that starts empty: the test writes the pages it needs into it (tools/testkit/http_fixture.h).
# Usage: run_with_http_server.sh BUILD_DIR PROGRAM.exe [args...]
# The program finds the port in CORVANE_HTTP_PORT and the folder, as a Windows path, in
# CORVANE_HTTP_ROOT. The server and the folder go away however the program ends.
set -euo pipefail
build=$1; shift
top=$(cd "$(dirname "$0")/../.." && pwd)

work=$(mktemp -d)
server=
cleanup() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

mkdir "$work/www"
# The server binds port 0 (the system picks a free one) and writes the port into a pipe once it
# listens; reading the pipe waits for exactly that, so the test never races the server's start.
mkfifo "$work/port"
exec 3<>"$work/port"   # opened both ways: neither side blocks in open()
python3 - "$work/www" "$work/port" <<'PY' >/dev/null 2>&1 3<&- &
import functools, http.server, sys
class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass
handler = functools.partial(Quiet, directory=sys.argv[1])
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
with open(sys.argv[2], "w") as f:
    f.write("%d\n" % server.server_address[1])
server.serve_forever()
PY
server=$!

port=
read -r -t 30 -u 3 port || true
exec 3<&-
[ -n "$port" ] || { echo "the HTTP server did not start" >&2; exit 1; }

export CORVANE_HTTP_PORT=$port
# Wine maps the Unix root to drive Z:.
www=$work/www
export CORVANE_HTTP_ROOT="Z:${www//\//\\}"
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY
status=0
"$top/scripts/wine-run" --build "$build" "$@" || status=$?
exit $status
