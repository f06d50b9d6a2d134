#!/usr/bin/env bash
# Installs what is missing, makes a Release build (build-release, preset release), measures
# Velkaro 2 side by side with other evaluators and prints Markdown tables: Evaluate against
# fparser, muparser and a lexing floor on every corpus, interleaved round by round (the range of
# each same-round ratio), Evaluate's own cases (Google Benchmark, medians of repeated runs),
# velkaro2-cli against bc on the same lines, start-up and peak memory, the window's first paint
# and Enter to the repainted result. VELKARO_ROUNDS sets the interleaved rounds (default 5).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
velkaro_deps
corpus="${VELKARO_CORPUS:-$(pwd)/bench/corpus}"
build=build-release
velkaro_configure release
velkaro_build release velkaro_bench velkaro_peers velkaro2-cli window_latency \
  window_latency_minimal
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

VELKARO_CORPUS="$corpus" "$build/bench/velkaro_bench" --benchmark_repetitions=7 \
  --benchmark_report_aggregates_only=true --benchmark_min_time=0.3 \
  --benchmark_format=json >"$work/bench.json" 2>/dev/null
VELKARO_CORPUS="$corpus" "$build/bench/velkaro_peers" "${VELKARO_ROUNDS:-5}" >"$work/peers.txt"

# bc spells the functions s, c, e and l; it reads the corpus otherwise as it is.
sed -e 's/sqrt(/SQRT(/g; s/sin(/s(/g; s/cos(/c(/g; s/exp(/e(/g; s/ln(/l(/g; s/SQRT(/sqrt(/g' \
  "$corpus/random.txt" >"$work/random.bc"
cli="$build/cli/velkaro2-cli"
# hyperfine runs each command through the shell (for the redirections) and subtracts the
# shell's own start-up.
hyperfine --warmup 2 --runs 10 --export-json "$work/throughput.json" \
  "$cli --rad <$corpus/random.txt" "bc -l <$work/random.bc" >/dev/null 2>&1
hyperfine --warmup 5 --runs 50 --export-json "$work/startup.json" \
  "$cli </dev/null" "bc -l </dev/null" "/bin/true" >/dev/null 2>&1
peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
head -c 0 "$corpus/random.txt" >"$work/none.txt"
head -n 1000 "$corpus/random.txt" >"$work/thousand.txt"
rss0=$(peak "$cli" --rad <"$work/none.txt")
rss1000=$(peak "$cli" --rad <"$work/thousand.txt")
rss5000=$(peak "$cli" --rad <"$corpus/random.txt")

# The window: start-up to the first paint against a minimal Qt window, offscreen and on an X
# server; Enter to the result shown.
latency="$build/bench/window_latency"
minimal="$build/bench/window_latency_minimal"
QT_QPA_PLATFORM=offscreen hyperfine -N --warmup 3 --runs 30 \
  --export-json "$work/paint_offscreen.json" "$latency --first-paint" "$minimal" >/dev/null 2>&1
xvfb-run -a -s "-screen 0 1280x800x24" env QT_QPA_PLATFORM=xcb hyperfine -N --warmup 3 \
  --runs 30 --export-json "$work/paint_xvfb.json" "$latency --first-paint" "$minimal" \
  >/dev/null 2>&1
QT_QPA_PLATFORM=offscreen "$latency" --enter 2000 >"$work/enter.txt" 2>/dev/null
QT_QPA_PLATFORM=offscreen "$latency" --enter-largest 2000 >"$work/enter_largest.txt" 2>/dev/null

python3 - "$work" "$rss0" "$rss1000" "$rss5000" <<'PY'
import json, sys
work, rss = sys.argv[1], [int(x) for x in sys.argv[2:5]]
bench = {b["run_name"]: b["cpu_time"] for b in json.load(open(f"{work}/bench.json"))["benchmarks"]
         if b.get("aggregate_name") == "median"}
def ns(name): return bench.get(name)
peers = open(f"{work}/peers.txt").read().split("\n\n", 1)[1].splitlines()
names = peers[1].split()[1:]
goals = {"fparser": "≤ 1.0", "muparser": "≤ 0.05", "floor": ""}
print("| corpus | Evaluate (ns per expression) | "
      + " | ".join(f"ratio to {n} (goal {goals.get(n, '')})" if goals.get(n) else f"ratio to {n}"
                   for n in names[1:]) + " |")
print("|---" * len(names) + "|---|")
for line in peers[2:]:
    cells = line.split()
    print(f"| {cells[0]} | {cells[1]} | " + " | ".join(cells[3:]) + " |")
print()
rows = []
for name in ["BM_Evaluate_Fixed", "BM_Evaluate_Upto30", "BM_Evaluate_31to100",
             "BM_Evaluate_101to250", "BM_Evaluate_Degrees", "BM_Evaluate_Functions",
             "BM_Evaluate_Longest"]:
    if ns(name): rows.append((name.replace("BM_", "") + " (ns)", f"{ns(name):.0f}", ""))
t = {r["command"]: r["mean"] for r in json.load(open(f"{work}/throughput.json"))["results"]}
s = {r["command"]: r["mean"] for r in json.load(open(f"{work}/startup.json"))["results"]}
def pick(table, word): return next(v for k, v in table.items() if word in k)
cli, bc = pick(t, "velkaro2-cli"), pick(t, "bc -l")
rows.append((f"velkaro2-cli --rad on random.txt ({cli*1e3:.1f} ms), ratio to bc -l "
             f"({bc*1e3:.1f} ms)", f"{cli / bc:.3f}", "≤ 0.05"))
over_cli, over_bc = pick(s, "velkaro2-cli") - s["/bin/true"], pick(s, "bc -l") - s["/bin/true"]
rows.append((f"start-up above /bin/true ({over_cli*1e3:.2f} ms), ratio to bc's "
             f"({over_bc*1e3:.2f} ms)", f"{over_cli / over_bc:.3f}", "≤ 1.0"))
rows.append(("velkaro2-cli peak resident memory, 0 / 1000 / 5000 lines (MiB)",
             " / ".join(f"{r/1024:.2f}" for r in rss), "≤ 3, flat"))
for platform in ["offscreen", "xvfb"]:
    p = {r["command"]: r["mean"] for r in json.load(open(f"{work}/paint_{platform}.json"))["results"]}
    ours = next(v for k, v in p.items() if k.endswith("--first-paint"))
    minimal = next(v for k, v in p.items() if k.endswith("window_latency_minimal"))
    rows.append((f"window start to first paint, {platform} ({ours*1e3:.1f} ms), ratio to a "
                 f"minimal Qt window ({minimal*1e3:.1f} ms)", f"{ours / minimal:.3f}", "≤ 1.2"))
for name, label in [("enter", "Enter to the result line repainted"),
                    ("enter_largest", "the same with the largest history a file may bring")]:
    enter = dict(line.split(" ", 1) for line in open(f"{work}/{name}.txt").read().splitlines())
    rows.append((f"{label}, median / 95th percentile (µs)",
                 f"{int(enter['enter_to_result_median_ns'])/1e3:.0f} / "
                 f"{int(enter['enter_to_result_p95_ns'])/1e3:.0f}", "< 1000"))
print("| what | measured | goal |\n|---|---|---|")
for what, value, goal in rows: print(f"| {what} | {value} | {goal} |")
PY
