#!/usr/bin/env bash
# Installs what is missing, builds the libFuzzer targets with clang (build-fuzz, preset fuzz)
# and runs each for a bounded time (seconds, the first argument, 60 by default), starting from
# its seeds in fuzz/corpus. Fails when any target finds an input that breaks it; the input is
# kept as build-fuzz/findings/<target>-crash-... for a regression test.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
velkaro_deps

seconds="${1:-60}"
targets=(fuzz_evaluate fuzz_backends fuzz_format fuzz_history fuzz_history_file fuzz_cp1252 fuzz_line_reader fuzz_cell_sheet)

velkaro_configure fuzz
velkaro_build fuzz "${targets[@]}"

# Per target: the longest input it reads and any extra options. fuzz_evaluate reads 13 bytes
# of settings and up to 300 of text; fuzz_history_file makes files of up to a few MiB from its
# input, so a short input is enough. fuzz_backends reads an operation and two 10-byte operands.
# fuzz_cell_sheet checks itself that reading more of a file allocates nothing; no single block
# of it may take more than 16 MiB either.
declare -A options=(
  [fuzz_evaluate]="-max_len=313 -dict=fuzz/evaluate.dict"
  [fuzz_backends]="-max_len=21"
  [fuzz_format]="-max_len=64"
  [fuzz_history]="-max_len=4096"
  [fuzz_history_file]="-max_len=512"
  [fuzz_cp1252]="-max_len=4096"
  [fuzz_line_reader]="-max_len=1024"
  [fuzz_cell_sheet]="-max_len=8192 -malloc_limit_mb=16"
)

mkdir -p build-fuzz/findings
failed=()
for target in "${targets[@]}"; do
  # New inputs go to a working corpus in the build tree; fuzz/corpus holds only the seeds.
  work="build-fuzz/corpus/${target}"
  mkdir -p "${work}"
  log="build-fuzz/${target}.log"
  echo "fuzz: ${target} for ${seconds} s"
  # shellcheck disable=SC2086
  if build-fuzz/fuzz/"${target}" ${options[${target}]} -max_total_time="${seconds}" -timeout=10 \
       -print_final_stats=1 -artifact_prefix="build-fuzz/findings/${target}-" \
       "${work}" "fuzz/corpus/${target}" >"${log}" 2>&1; then
    echo "fuzz: ${target}: $(grep -m1 'stat::number_of_executed_units' "${log}" | awk '{print $2}') executions, no finding"
  else
    echo "fuzz: ${target}: FINDING (log ${log})"
    grep -E 'ERROR|broken invariant|runtime error|Test unit written' "${log}" | head -5 || true
    failed+=("${target}")
  fi
done

if [ "${#failed[@]}" -gt 0 ]; then
  echo "fuzz: findings in ${failed[*]}"
  exit 1
fi
