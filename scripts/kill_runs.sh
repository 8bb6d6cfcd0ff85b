#!/usr/bin/env bash
# Kills the real quorvex with SIGKILL at random moments while it posts
# messages and changes their status, RUNS times (default 1000), and after each
# kill runs "quorvex check": it may only find what a stopped write leaves,
# which "check --repair" must mend. (The ctest sweep kills at every file
# operation instead; this adds the moments between them.)
#
#   scripts/kill_runs.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-1000}
[[ $runs =~ ^[0-9]+$ ]] || { echo "usage: scripts/kill_runs.sh [RUNS]" >&2; exit 2; }
cmake --build build -j 4 --target quorvex >/dev/null
quorvex=$PWD/build/bin/quorvex
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir msg
printf 'Ciao a tutti\nCome va?\n' >msgtmp
for command in "set msg point.log tiny" "setnode 0 2 332 100 7 fidonet" "setuser 0 Mario" \
  "create 0 Netmail #NETMAIL 200 30" "create 1 Chat IT.CHAT 200 30"; do
  # shellcheck disable=SC2086
  "$quorvex" $command >/dev/null
done
killed=0 repaired=0
for ((run = 1; run <= runs; ++run)); do
  case $((run % 4)) in
    0) args=(post 1 msgtmp Luca Mario "Run $run" 0 0 0 0) ;;
    1) args=(post 0 msgtmp Mario Anna "Run $run" 2 332 1 0) ;;
    2) args=(received 1 0) ;;
    3) args=(setlastread 0 1 0) ;;
  esac
  "$quorvex" "${args[@]}" >/dev/null 2>&1 &
  pid=$!
  sleep "0.00$((RANDOM % 4))$((RANDOM % 10))"
  kill -9 "$pid" 2>/dev/null && killed=$((killed + 1)) || true
  wait "$pid" 2>/dev/null || true
  if ! found=$("$quorvex" check 2>&1); then
    if grep -v -e 'has no index record' -e 'that are no whole record' -e 'lacks its two closing zero bytes' \
      -e '^The base has problems' <<<"$found" | grep -q .; then
      echo "run $run (${args[*]}): the check found more than a stopped write leaves:" >&2
      echo "$found" >&2
      exit 1
    fi
    "$quorvex" check --repair >/dev/null || { echo "run $run: the repair left problems" >&2; exit 1; }
    repaired=$((repaired + 1))
  fi
done
echo "$runs runs, $killed killed while running, $repaired repaired after a stopped write; the base is sound"
