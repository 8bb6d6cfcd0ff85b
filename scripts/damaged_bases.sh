#!/usr/bin/env bash
# The long run of the damaged-base sweep: every file of a small point cut at
# SAMPLES lengths and changed at random SAMPLES times, opened by quorvex and
# read by the reader, mail imported into and exported from it, and damaged
# inbound packets and bundles imported, in the sanitizer build (build-asan).
#
#   scripts/damaged_bases.sh [SAMPLES]   (default 2000)
set -euo pipefail
cd "$(dirname "$0")/.."
samples=${1:-2000}
[[ $samples =~ ^[0-9]+$ ]] || { echo "usage: scripts/damaged_bases.sh [SAMPLES]" >&2; exit 2; }
cmake -S . -B build-asan -G Ninja -DVELLUMOR_SANITIZE=ON -DVELLUMOR_BENCH=OFF >/dev/null
cmake --build build-asan -j 4 --target reliability_test
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  VELLUMOR_DAMAGE_SAMPLES=$samples build-asan/tests/reliability_test --gtest_filter='DamagedBase*:DamagedExchange*'
