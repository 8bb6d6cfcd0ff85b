#!/usr/bin/env bash
# Builds the three programs (the reader, quorvex and vellumor-install, which
# the README copies from build/bin/ to set up a real point) and opens the
# reader on a fresh demo point in a scratch directory. The first start asks
# for the language and the editor (Enter for the built-in one); then pick an
# area and read. S leaves, ? shows the help.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja >/dev/null
cmake --build "$root/build" --target vellumor quorvex install_program
point=$(mktemp -d "${TMPDIR:-/tmp}/vellumor-demo.XXXXXX")
"$root/scripts/make_demo_point.sh" "$point" "$root/build/bin/quorvex"
cd "$point"
status=0
"$root/build/bin/vellumor" "$@" || status=$?
echo "The demo point stays in $point (run $root/build/bin/vellumor there to read it again)."
exit "$status"
