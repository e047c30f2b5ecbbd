#!/usr/bin/env bash
# Runs every fuzz target built in OUT for SECONDS each, two at a time, on its
# seeds (fuzz/seeds/NAME, and OUT/seeds/NAME where build.sh writes some) and
# the corpus it grew before (CORPUS/NAME, default OUT/corpus/NAME). Prints one
# line per target, "fuzz: NAME passed" or "fuzz: NAME FAILED" with the end of
# its log; a crash leaves its input in OUT/crashes. Exit status 1 when any
# target failed.
#
#   fuzz/run.sh SECONDS [OUT [CORPUS]]
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:?usage: fuzz/run.sh SECONDS [OUT [CORPUS]]}
out=${2:-$here/build/fuzz}
corpus=${3:-$out/corpus}
mkdir -p "$out/crashes" "$out/logs"

run_one() {
  local name=$1 dirs=()
  mkdir -p "$corpus/$name"
  dirs+=("$corpus/$name")
  [ -d "$here/fuzz/seeds/$name" ] && dirs+=("$here/fuzz/seeds/$name")
  [ -d "$out/seeds/$name" ] && dirs+=("$out/seeds/$name")
  if "$out/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
       -print_final_stats=1 -artifact_prefix="$out/crashes/$name-" "${dirs[@]}" \
       >"$out/logs/$name.log" 2>&1; then
    echo "fuzz: $name passed ($(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/logs/$name.log" | grep -o '[0-9]*$') runs)"
  else
    echo "fuzz: $name FAILED (log: $out/logs/$name.log)"
    tail -n 30 "$out/logs/$name.log" | sed 's/^/    /'
    return 1
  fi
}

names=()
for f in "$out"/*_fuzz; do [ -x "$f" ] && names+=("$(basename "$f")"); done
if [ ${#names[@]} -eq 0 ]; then echo "fuzz: no targets in $out (run fuzz/build.sh)"; exit 1; fi

rc=0 running=0
for name in "${names[@]}"; do
  if [ $running -ge 2 ]; then wait -n || rc=1; running=$((running - 1)); fi
  run_one "$name" &
  running=$((running + 1))
done
while [ $running -gt 0 ]; do wait -n || rc=1; running=$((running - 1)); done
exit $rc
