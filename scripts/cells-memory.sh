#!/usr/bin/env bash
# Measures velkaro2-cli --cells on files at the 16 MiB bound, one of each shape that once cost
# memory (commas, line ends, quoted fields, one long field, ...): peak resident memory and time
# of each, then the same file under `ulimit -v 300000` and under limits from where the program
# barely starts upwards. Fails when a file takes more than 8 MiB, when any run ends by a signal
# (an abort), or when a run under a limit ends without a result or a message.
#
# Installs what is missing first.
#   bash scripts/cells-memory.sh [PROGRAM]   (default: build/cli/velkaro2-cli, built if missing
#                                             with preset main)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
velkaro_deps

cli="${1:-build/cli/velkaro2-cli}"
if [ ! -x "$cli" ]; then
  velkaro_configure main
  velkaro_build main velkaro2-cli
fi
command -v /usr/bin/time >/dev/null || { echo "cells-memory: needs /usr/bin/time (package time)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bound=$((16 * 1024 * 1024))
limit_kib=8192
failed=0

# A file of a header line and whole copies of a piece, as close to the bound as they come.
make_file() {
  local header=$1 piece=$2 file=$3
  python3 - "$header" "$piece" "$bound" "$file" <<'PY'
import sys
header, piece = (a.encode().decode('unicode_escape').encode('latin-1') for a in sys.argv[1:3])
bound, path = int(sys.argv[3]), sys.argv[4]
with open(path, 'wb') as f:
    f.write(header + piece * ((bound - len(header)) // len(piece)))
PY
}

# name|header|piece
shapes=(
  'commas||,'
  'line ends||\n'
  'empty quoted fields||"",'
  'numbers and commas||1,'
  'decimal commas and semicolons||1,5;'
  'text and tabs||x\t'
  'one long field||7'
  'quoted line ends||"\n\n"\n'
  'one column of decimal commas|Betrag\r\n|3,20\r\n'
  'comma rows of 30 numbers||1.5,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30\n'
)

printf '%-32s %12s %9s %s\n' "16 MiB of" "peak KiB" "seconds" "result"
for shape in "${shapes[@]}"; do
  IFS='|' read -r name header piece <<<"$shape"
  make_file "$header" "$piece" "$work/file.csv"
  set +e
  /usr/bin/time -f '%M %e' -o "$work/time" "$cli" --cells "$work/file.csv" 'A1+1' \
    >"$work/out" 2>"$work/err"
  status=$?
  set -e
  read -r kib seconds < <(tail -n 1 "$work/time") || true
  result="status $status: $(head -c 100 "$work/out" | tr '\n' ' ')$(head -c 160 "$work/err" | tr '\n' ' ')"
  printf '%-32s %12s %9s %s\n' "$name" "$kib" "$seconds" "$result"
  if [ "$status" -ge 128 ] || [ "$kib" -gt "$limit_kib" ]; then
    echo "cells-memory: FAIL: $name" >&2
    failed=1
  fi
done

make_file '' ',' "$work/commas.csv"
echo
echo "16 MiB of commas under address-space limits (KiB):"
for limit in 300000 4000 5000 6000 7000 8000 9000 10000 12000 14000 16000 20000 30000; do
  set +e
  (ulimit -v "$limit" && exec "$cli" --cells "$work/commas.csv" A1 '1+1') >"$work/out" 2>"$work/err"
  status=$?
  set -e
  printf '  ulimit -v %-7s status %-3s %s%s\n' "$limit" "$status" "$(tr '\n' ' ' <"$work/out")" \
    "$(head -c 160 "$work/err" | tr '\n' ' ')"
  if [ "$status" -ge 128 ] || { [ "$status" -ne 127 ] && [ ! -s "$work/out" ] && [ ! -s "$work/err" ]; }; then
    echo "cells-memory: FAIL: ulimit -v $limit" >&2
    failed=1
  fi
done

[ "$failed" -eq 0 ] && echo "cells-memory: every file within ${limit_kib} KiB, no abort"
exit "$failed"
