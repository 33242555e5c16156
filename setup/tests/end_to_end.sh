#!/usr/bin/env bash
# end_to_end.sh SOURCE_DIR BUILD_DIR
# Installs and removes the product with the real corvane_setup.exe in a fresh Wine prefix of
# its own (never the tests' prefix), driven by setup_e2e_tests.exe. The prefix is made anew on
# every run and deleted after a passing one. Needs a DISPLAY.
set -euo pipefail
top=$1
build=$(cd "$2" && pwd)
work=$build/setup_e2e
rm -rf "$work"
mkdir -p "$work/bin"   # an empty bin/: nothing of the build is on the installed programs' path

export CORVANE_BUILD_DIR=$work
"$top/scripts/wine-prefix"
source "$top/scripts/wine-env"
trap 'wineserver -k 2>/dev/null || true' EXIT

setup="Z:${build//\//\\}\\bin\\corvane_setup.exe"
wine "$build/bin/setup_e2e_tests.exe" "$setup" --gtest_color=no
wineserver -w
rm -rf "$work"
