#!/usr/bin/env bash
# scripts/apt-mirror takes the archive only from the apt configuration it is given, and fails
# with a message (printing no address) when that configuration names none.
set -uo pipefail
tool=$(cd "$(dirname "$0")/.." && pwd)/apt-mirror
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() { # name expected-status expected-output
  local name=$1 want_status=$2 want_out=$3 out status
  out=$("$tool" "$work/$name" 2>"$work/$name.err"); status=$?
  if [ "$status" != "$want_status" ] || [ "$out" != "$want_out" ]; then
    echo "FAIL $name: status $status output '$out' (want $want_status '$want_out')"; failures=$((failures + 1))
  elif [ "$want_status" != 0 ] && ! grep -q 'no Debian archive' "$work/$name.err"; then
    echo "FAIL $name: no message on stderr"; failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}
setup() { mkdir -p "$work/$1/sources.list.d"; }

setup deb822
printf 'Types: deb-src\nURIs: http://src.example/debian\nSuites: s\n\nTypes: deb\nURIs: http://archive.example/debian\nSuites: s\n\nTypes: deb\nURIs: http://archive.example/debian-security\n' \
  >"$work/deb822/sources.list.d/debian.sources"
check deb822 0 http://archive.example/debian

setup oneline
printf '# comment\ndeb-src http://src.example/debian s main\ndeb [arch=amd64 signed-by=/k.gpg] http://archive.example/debian s main\n' \
  >"$work/oneline/sources.list"
check oneline 0 http://archive.example/debian

setup security_only
printf 'deb http://archive.example/debian-security s/updates main\n' >"$work/security_only/sources.list"
check security_only 1 ""

setup source_only
printf 'Types: deb-src\nURIs: http://src.example/debian\n' >"$work/source_only/sources.list.d/debian.sources"
check source_only 1 ""

setup empty
check empty 1 ""

[ "$failures" = 0 ] && echo "5 passed, 0 failed" || { echo "$((5 - failures)) passed, $failures failed"; exit 1; }
