#!/usr/bin/env bash
# The same bits everywhere: velkaro2-cli --json of several builds over the benchmark corpus,
# the expressions of the engine's tests and random expressions, in four runs: degrees and
# radians over all of them, then with a sixth of the random lines radians in the exponent
# display with 9 digits and degrees in the fixed display with 4 digits under the German locale.
# Fails unless every build prints byte for byte what the first prints.
#   compare-backends.sh [BUILD_FOLDER...]
#   (default: build build-portable build-arm64 build-wasm build-windows)
# A program for another processor runs under qemu-user; the WebAssembly build's is a script that
# runs it under Node; the Windows build's velkaro2-cli.exe runs under Wine, in that build's prefix. VELKARO_COMPARE_COUNT (300000) random lines from VELKARO_COMPARE_SEED (14).
# Installs what is missing, but builds nothing: the builds must exist (test.sh, test-portable.sh,
# test-arm64.sh, test-wasm.sh, test-windows.sh), and the first one must run here and hold
# tools/expression_generator (build/ does), as it makes the lines.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
velkaro_deps

builds=("$@")
[ "${#builds[@]}" -gt 0 ] || builds=(build build-portable build-arm64 build-wasm build-windows)
count=${VELKARO_COMPARE_COUNT:-300000}
seed=${VELKARO_COMPARE_SEED:-14}
# Each run: its name, how many of the random lines it takes and the options it passes. The
# display modes change only the text field (the decimal digits again, in other shapes), so
# they take fewer lines.
runs=(
  "degrees:$count:"
  "radians:$count:--rad"
  "exponent-9:$((count / 6)):--rad --display ex --digits 9"
  "fixed-4-german:$((count / 6)):--locale de_DE.UTF-8 --display fx --digits 4"
)
export LC_ALL=C.UTF-8  # the same number settings wherever it runs, unless a run names a locale

# The command that runs a build's velkaro2-cli: the program itself, or the emulator for its
# processor (the ELF header's machine field).
cli_command() {
  local cli=$1/cli/velkaro2-cli
  if [ -f "$cli.exe" ]; then
    echo "env WINEPREFIX=$(cd "$1" && pwd)/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES=winemenubuilder.exe=d" \
      "/usr/lib/wine/wine64 $cli.exe"
    return
  fi
  [ -x "$cli" ] || { echo "compare-backends: no $cli: build it first" >&2; return 1; }
  local magic machine
  magic=$(od -An -tx1 -N4 "$cli" | tr -d ' ')
  machine=$(od -An -tx1 -j18 -N2 "$cli" | tr -d ' ')
  if [ "$magic" != 7f454c46 ]; then
    echo "$cli"  # a script standing in for the program
    return
  fi
  case $machine in
    3e00) echo "$cli" ;;
    b700) echo "qemu-aarch64 -L /usr/aarch64-linux-gnu $cli" ;;
    *) echo "compare-backends: $cli is for machine $machine" >&2; return 1 ;;
  esac
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

generator=${builds[0]}/tools/expression_generator
[ -x "$generator" ] || { echo "compare-backends: no $generator: build it first" >&2; exit 1; }
cat bench/corpus/*.txt >"$work/corpus.txt"
"$generator" --literals tests/engine/*.cpp >"$work/tests.txt"
"$generator" --seed "$seed" --count "$count" >"$work/random.txt"
echo "compare-backends: $(wc -l <"$work/corpus.txt") corpus lines, $(wc -l <"$work/tests.txt")" \
  "from the engine's tests, $count random (seed $seed)"

commands=()
for build in "${builds[@]}"; do commands+=("$(cli_command "$build")"); done

failed=0
for run in "${runs[@]}"; do
  IFS=: read -r name random option_text <<<"$run"
  read -ra options <<<"$option_text"
  cat "$work/corpus.txt" "$work/tests.txt" >"$work/lines.txt"
  head -n "$random" "$work/random.txt" >>"$work/lines.txt"
  lines=$(wc -l <"$work/lines.txt")
  # The builds run side by side; the exit status is 1 wherever a line gave no value.
  for i in "${!builds[@]}"; do
    read -ra command <<<"${commands[i]}"
    { "${command[@]}" --json "${options[@]}" <"$work/lines.txt" >"$work/$name.$i.jsonl" || true; } &
  done
  wait
  same=true
  first=$work/$name.0.jsonl
  for i in "${!builds[@]}"; do
    other=$work/$name.$i.jsonl
    if [ "$(wc -l <"$other")" -ne "$lines" ]; then
      echo "compare-backends: $name: ${builds[i]} gave $(wc -l <"$other") lines for $lines inputs"
      same=false
    fi
    if ! cmp -s "$first" "$other"; then
      mapfile -t at < <(paste -d '\n' "$first" "$other" |
        awk 'NR % 2 { a = $0; next } a != $0 { print NR / 2 }')
      echo "compare-backends: $name: ${builds[0]} and ${builds[i]} differ on ${#at[@]} lines;" \
        "the first:"
      for n in "${at[@]:0:5}"; do
        echo "  line $n: $(sed -n "${n}p" "$work/lines.txt")"
        echo "    ${builds[0]}: $(sed -n "${n}p" "$first")"
        echo "    ${builds[i]}: $(sed -n "${n}p" "$other")"
      done
      same=false
    fi
  done
  if $same; then
    echo "compare-backends: $name (${options[*]:-no options}): $lines lines identical" \
      "in ${builds[*]}"
  else
    failed=1
  fi
done
exit "$failed"
