#!/usr/bin/env bash
# Runs several fuzz targets for SECONDS each, at most three at a time (the
# machine is shared), through scripts/fuzz.sh; each target's output goes to
# fuzz-corpus/TARGET.log. At the end, one line per target: its runs, the time
# it ran and whether it left a finding.
#
#   scripts/fuzz_campaign.sh SECONDS TARGET...
set -euo pipefail
cd "$(dirname "$0")/.."
(($# >= 2)) || { echo "usage: scripts/fuzz_campaign.sh SECONDS TARGET..." >&2; exit 2; }
seconds=$1
shift
for target in "$@"; do [[ $target =~ ^[a-z0-9_]+$ ]] || { echo "bad target $target" >&2; exit 2; }; done
cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DVELLUMOR_FUZZ=ON -DVELLUMOR_BENCH=OFF >/dev/null
cmake --build build-fuzz -j 4 --target "$@"
mkdir -p fuzz-corpus
printf '%s\n' "$@" | FUZZ_BUILT=1 xargs -P 3 -I{} sh -c "scripts/fuzz.sh {} $seconds >fuzz-corpus/{}.log 2>&1 || true"
for target in "$@"; do
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "fuzz-corpus/$target.log" | grep -o '[0-9]*$' || echo "?")
  time=$(grep -o 'Done [0-9]* runs in [0-9]* second' "fuzz-corpus/$target.log" | grep -o 'in [0-9]*' | grep -o '[0-9]*' || echo "?")
  finding=$(ls fuzz-corpus/"$target"-* 2>/dev/null | head -1 || true)
  echo "$target runs=$runs seconds=$time finding=${finding:-none}"
done
