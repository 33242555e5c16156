#!/usr/bin/env bash
# Runs a test program with a real HTTP server on a free loopback port.
# Usage: run_with_http_server.sh BUILD_DIR PROGRAM.exe [args...]
# The server serves a fresh folder with the test pages (in code page 936, as the vendor's server
# sends them); its port reaches the program in CORVANE_HTTP_PORT. The server is stopped however
# the program ends.
set -euo pipefail
build=$1; shift
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../../.." && pwd)

work=$(mktemp -d)
server=
cleanup() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

mkdir "$work/www"
python3 - "$work/www" <<'PY'
import sys, os
with open(os.path.join(sys.argv[1], "serverlist.txt"), "wb") as f:
    f.write("<a,b,127.0.0.1,7709><c,d,服务器,7710>\n第二行\n".encode("gbk"))
PY

python3 - "$work/www" "$work/port" <<'PY' >/dev/null 2>&1 &
import http.server, os, sys
os.chdir(sys.argv[1])
class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Quiet)
with open(sys.argv[2] + ".tmp", "w") as f:
    f.write(str(server.server_address[1]))
os.rename(sys.argv[2] + ".tmp", sys.argv[2])
server.serve_forever()
PY
server=$!

for _ in $(seq 200); do [ -s "$work/port" ] && break; sleep 0.05; done
[ -s "$work/port" ] || { echo "the HTTP server did not start" >&2; exit 1; }

export CORVANE_HTTP_PORT=$(cat "$work/port")
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY
status=0
"$top/scripts/wine-run" --build "$build" "$@" || status=$?
exit $status
