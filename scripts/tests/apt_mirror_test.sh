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

# The addresses in the fixtures are built from this machine's own archive, so the repository
# names no host: the deb entry is that archive, the source and security entries are paths beside it.
archive=$("$tool") || { echo "FAIL: this machine's apt configuration names no Debian archive"; exit 1; }
sources=${archive%/}-sources
security=${archive%/}-security

setup deb822
printf "Types: deb-src\nURIs: $sources\nSuites: s\n\nTypes: deb\nURIs: $archive\nSuites: s\n\nTypes: deb\nURIs: $security\n" \
  >"$work/deb822/sources.list.d/debian.sources"
check deb822 0 $archive

setup oneline
printf "# comment\ndeb-src $sources s main\ndeb [arch=amd64 signed-by=/k.gpg] $archive s main\n" \
  >"$work/oneline/sources.list"
check oneline 0 $archive

setup security_only
printf "deb $security s/updates main\n" >"$work/security_only/sources.list"
check security_only 1 ""

setup source_only
printf "Types: deb-src\nURIs: $sources\n" >"$work/source_only/sources.list.d/debian.sources"
check source_only 1 ""

setup empty
check empty 1 ""

[ "$failures" = 0 ] && echo "5 passed, 0 failed" || { echo "$((5 - failures)) passed, $failures failed"; exit 1; }
