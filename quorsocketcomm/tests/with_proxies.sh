#!/usr/bin/env bash
# Starts real proxy servers on free loopback ports, runs a test program under Wine with their
# ports in the environment, and stops the proxies afterwards, also when the test fails.
# Usage: with_proxies.sh WINE-RUN BUILD-DIR PROGRAM [ARGS...]
#   QUOR_PROXY_HTTP        tinyproxy (HTTP CONNECT to any port)
#   QUOR_PROXY_HTTP_DENY   tinyproxy that allows CONNECT to port 1 only
#   QUOR_PROXY_SOCKS       danted (SOCKS4 and SOCKS5 without authentication)
#   QUOR_PROXY_SOCKS_AUTH  microsocks (SOCKS5 with QUOR_PROXY_USER / QUOR_PROXY_PASS)
set -euo pipefail
wine_run=$1 build=$2; shift 2

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

listening() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
taken=" "
free_port() { # sets $port to a loopback port nobody listens on and no earlier call gave out
  while :; do
    port=$((20000 + RANDOM % 40000))
    [[ $taken == *" $port "* ]] && continue
    listening "$port" && continue
    taken+="$port "
    return 0
  done
}
wait_listening() { # port name
  for _ in $(seq 200); do listening "$1" && return 0; sleep 0.05; done
  echo "with_proxies: $2 did not start on port $1" >&2
  cat "$work"/*.log >&2 2>/dev/null || true
  exit 1
}

for tool in tinyproxy /usr/sbin/danted microsocks; do
  command -v "$tool" >/dev/null || { echo "with_proxies: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done

free_port; http=$port
free_port; deny=$port
free_port; socks=$port
free_port; auth=$port

tinyproxy_conf() { # port file [extra line]
  {
    echo "Port $1"; echo "Listen 127.0.0.1"; echo "Timeout 30"; echo "MaxClients 20"
    echo "Allow 127.0.0.1"; echo "LogLevel Error"; echo "LogFile \"$work/$2.log\""
    if [ -n "${3:-}" ]; then echo "$3"; fi
  } > "$work/$2.conf"
}
tinyproxy_conf "$http" tinyproxy
tinyproxy_conf "$deny" tinyproxy-deny "ConnectPort 1"
# As root, dante wants to be told which users to run as (before its rules); as anyone else it
# stays that user.
users=
if [ "$(id -u)" = 0 ]; then users=$'user.privileged: root\nuser.unprivileged: nobody'; fi
cat > "$work/danted.conf" <<CONF
logoutput: $work/danted.log
internal: 127.0.0.1 port = $socks
external: 127.0.0.1
clientmethod: none
socksmethod: none
$users
client pass { from: 127.0.0.1/32 to: 0.0.0.0/0 }
socks pass { from: 127.0.0.1/32 to: 127.0.0.1/32 }
CONF

tinyproxy -d -c "$work/tinyproxy.conf" >/dev/null 2>&1 & pids+=($!)
tinyproxy -d -c "$work/tinyproxy-deny.conf" >/dev/null 2>&1 & pids+=($!)
/usr/sbin/danted -f "$work/danted.conf" -p "$work/danted.pid" >/dev/null 2>&1 & pids+=($!)
user=quor$RANDOM pass=pw$RANDOM
microsocks -i 127.0.0.1 -p "$auth" -u "$user" -P "$pass" >/dev/null 2>&1 & pids+=($!)

wait_listening "$http" tinyproxy
wait_listening "$deny" tinyproxy-deny
wait_listening "$socks" danted
wait_listening "$auth" microsocks

export QUOR_PROXY_HTTP=$http QUOR_PROXY_HTTP_DENY=$deny QUOR_PROXY_SOCKS=$socks QUOR_PROXY_SOCKS_AUTH=$auth
export QUOR_PROXY_USER=$user QUOR_PROXY_PASS=$pass
"$wine_run" --build "$build" "$@"   # its exit status is the script's; the trap still cleans up
