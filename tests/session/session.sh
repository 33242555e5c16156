#!/usr/bin/env bash
# session.sh SOURCE_DIR BUILD_DIR
# The user's session in a Wine prefix of its own, made anew on every run and deleted after a
# passing one: session_tests.exe installs the product with the real corvane_setup.exe and uses
# the installed terminal against the quotesim it runs itself. Needs a DISPLAY.
set -euo pipefail
top=$1
build=$(cd "$2" && pwd)
work=$build/session
rm -rf "$work"
mkdir -p "$work/bin"   # an empty bin/: the installed terminal finds nothing of the build on its path

export CORVANE_BUILD_DIR=$work
"$top/scripts/wine-prefix"
source "$top/scripts/wine-env"
trap 'wineserver -k 2>/dev/null || true' EXIT

win() { echo "Z:${1//\//\\}"; }
started=$(date +%s)
wine "$build/bin/session_tests.exe" "$(win "$build/bin/corvane_setup.exe")" \
  "$(win "$top/resources/corvane_home")" --gtest_color=no
echo "figure: the whole session took $(( $(date +%s) - started )) s"
wineserver -w
rm -rf "$work"
