#!/usr/bin/env bash
# Builds a fuzz target in build-fuzz (clang, libFuzzer, AddressSanitizer, UBSan)
# and runs it for a bounded time.
#
#   scripts/fuzz.sh TARGET SECONDS [libFuzzer option...]
#
# The corpus grows in fuzz-corpus/TARGET (not kept in git), starting from the
# seeds in fuzz/seeds/TARGET; fuzz/TARGET.options holds the target's own
# libFuzzer options. A failing input is saved as fuzz-corpus/TARGET-crash-* (or
# -leak-, -timeout-, -oom-); run build-fuzz/fuzz/TARGET on that file to reproduce it.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  echo "usage: scripts/fuzz.sh TARGET SECONDS [libFuzzer option...]" >&2
  exit 2
}
(($# >= 2)) || usage
target=$1
seconds=$2
shift 2
[[ $target =~ ^[a-z0-9_]+$ ]] || usage
[[ $seconds =~ ^[0-9]+$ ]] || usage
[[ -f fuzz/$target.cpp ]] || { echo "no fuzz target fuzz/$target.cpp" >&2; exit 2; }

# FUZZ_BUILT=1: the target is built already (scripts/fuzz_campaign.sh builds them all first).
if [[ ${FUZZ_BUILT:-} != 1 ]]; then
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DVELLUMOR_FUZZ=ON -DVELLUMOR_BENCH=OFF >/dev/null
  cmake --build build-fuzz --target "$target"
fi

corpus=fuzz-corpus/$target
mkdir -p "$corpus"
dirs=("$corpus")
[[ -d fuzz/seeds/$target ]] && dirs+=("fuzz/seeds/$target")
options=()
[[ -f fuzz/$target.options ]] && read -r -a options <"fuzz/$target.options"

exec "build-fuzz/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
  -artifact_prefix="fuzz-corpus/$target-" "${options[@]}" "$@" "${dirs[@]}"
