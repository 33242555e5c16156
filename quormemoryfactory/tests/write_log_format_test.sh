#!/usr/bin/env bash
# write_log calls are checked by the compiler: a literal format whose conversions fit the
# arguments compiles, anything else (a format that is not a literal, a text where a number
# belongs, a narrow text for %s, %n, too few or too many arguments) is refused.
# Usage: write_log_format_test.sh C++-compiler include-folder...
set -uo pipefail
compiler=$1; shift
includes=()
for i in "$@"; do includes+=("-I$i"); done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0 failed=0
check() { # expect(ok|refused) name body
  local expect=$1 name=$2 body=$3
  printf '#include "quormemoryfactory.h"\n#include <string>\nvoid f() {\n%s\n}\n' "$body" >"$work/$name.cpp"
  if "$compiler" -std=c++17 -fsyntax-only "${includes[@]}" "$work/$name.cpp" 2>"$work/$name.err"; then got=ok; else got=refused; fi
  # A refusal must come from the format check (or, for a format that is not a literal, from the
  # literal concatenation the check needs), not from some unrelated mistake in the snippet.
  local reason='write_log: a literal format'
  [ "$name" = not_a_literal ] && reason='expected .{1,3}[)].{1,3} before'   # L"" cannot join a variable
  if [ "$got" = refused ] && ! grep -qE "$reason" "$work/$name.err"; then
    got="refused for another reason"
  fi
  if [ "$got" = "$expect" ]; then
    passed=$((passed + 1)); echo "ok   $name ($got)"
  else
    failed=$((failed + 1)); echo "FAIL $name: $got, expected $expect"; head -5 "$work/$name.err"
  fi
}
check ok fitting 'size_t n = 1; wchar_t w[4] = L"w"; write_log(L"a %d %5s %hs %p %lld %I64u %zu %.*f %c %-3x %% end", 1, w, "n", (void*)&n, 1LL, 2ULL, n, 2, 1.5, L'"'"'c'"'"', 7u); write_log(L"no arguments");'
check refused not_a_literal 'const wchar_t* format = L"%d"; write_log(format, 1);'
check refused text_for_a_number 'write_log(L"%d", L"seven");'
check refused number_for_a_text 'write_log(L"%s", 5);'
check refused narrow_text_for_s 'write_log(L"%s", "narrow");'
check refused string_object 'std::wstring text(L"x"); write_log(L"%s", text);'
check refused count_conversion 'int n = 0; write_log(L"done%n", &n);'
check refused too_few 'write_log(L"%d and %d", 1);'
check refused too_many 'write_log(L"%d", 1, 2);'
check refused wide_integer_without_ll 'long long big = 1; write_log(L"%d", big);'
echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
