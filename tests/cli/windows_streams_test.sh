#!/usr/bin/env bash
# velkaro2-cli.exe under Wine as a script uses it: what goes in and out of its standard streams
# is bytes as they are (the C runtime's text mode would write CR LF and stop reading at Ctrl-Z),
# arguments reach it as UTF-8 through the wide command line, and its exit statuses.
#   windows_streams_test.sh PROGRAM EMULATOR...
set -euo pipefail
program=$1
shift
source "$(dirname "$(realpath "$0")")/../support/checks.sh"

# The bytes of standard input in hex, so that a CR or a Ctrl-Z shows.
hex() { od -An -tx1 | tr -s ' \n' ' ' | sed 's/ $//'; }

check "output lines end in LF alone" " 33 0a 37 0a" "$(printf '1+2\n3+4\n' | "$@" "$program" | hex)"
check "CR LF input ends lines as LF does" " 33 0a 37 0a" \
  "$(printf '1+2\r\n3+4\r\n' | "$@" "$program" | hex)"
# Ctrl-Z is a character the entry line does not know, not the end of the input: the line with
# it is a syntax error, and the line after it is still read.
out=$(printf '1\x1a\n5*5\n' | "$@" "$program" || true)
check "reading goes on past a Ctrl-Z" "25" "$(printf '%s\n' "$out" | tail -n 1)"
check "an argument in UTF-8 arrives whole" '"input":"2·3","rest":"2·3"' \
  "$("$@" "$program" --json '2·3' | grep -o '"input":"[^"]*"'),$("$@" "$program" --json '2·3' | grep -o '"rest":"[^"]*"')"
check "the euro sign as the currency symbol" "1.234,500000000000000000 €" \
  "$("$@" "$program" --decimal-separator , --thousands-separator . --currency-symbol '€' \
       --currency-order 3 --display currency 1234.5)"
# A cells file with CR LF line ends, as a Windows program writes it, read whole.
cells=$(mktemp)
trap 'rm -f "$cells"' EXIT
printf 'apples,3.5\r\npears,4\r\n' >"$cells"
check "--cells reads a CR LF table" "7.5" "$("$@" "$program" --cells "$cells" 'B1+B2')"
set +e
"$@" "$program" 1/0 >/dev/null
status=$?
set -e
check "an error's exit status" "1" "$status"
set +e
"$@" "$program" --no-such-option >/dev/null 2>&1
status=$?
set -e
check "a usage error's exit status" "2" "$status"

checks_done
