#!/usr/bin/env bash
# Kills quorvex's commands with SIGKILL in the middle of their work, RUNS times
# (default 1000): posting, status changes, import and export on the sample
# point with its inbound of a packet and a bundle. Each run starts from the
# point as made, draws K from the command's real number of file operations and
# runs the command killed before its K-th (tests/kill_harness; a few K lie past
# the end, so some runs finish). After the kill "quorvex check" may only find
# what a stopped write leaves; then the real quorvex runs the command again,
# and the base must be sound with nothing tossed twice or lost: every area
# holds the fixture's messages, the outbound each exported message once, and
# no work file is left. A post starts afresh rather than finishing the one
# stopped: the text record that one left may stay until "quorvex check
# --repair" indexes it again, after which the base must be sound. (The ctest
# sweep kills at every file operation of a fixed set; this draws them at
# random over more commands.)
#
#   scripts/kill_runs.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-1000}
[[ $runs =~ ^[0-9]+$ ]] || { echo "usage: scripts/kill_runs.sh [RUNS]" >&2; exit 2; }
cmake --build build -j 4 --target quorvex kill_harness >/dev/null
quorvex=$PWD/build/bin/quorvex
harness=$PWD/build/tests/kill_harness
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/template"
(cd "$work/template" && "$harness" point >/dev/null)

commands=(
  "post 1 msgtmp Luca Mario Ucciso 0 0 0 0"
  "post 0 msgtmp Mario Anna Ucciso 2 332 1 0"
  "received 1 0"
  "delete 1 1"
  "setlastread 0 1 1"
  "import"
  "export"
)
declare -A operations
for command in "${commands[@]}"; do
  rm -rf "$work/point" && cp -a "$work/template" "$work/point"
  # shellcheck disable=SC2086
  operations[$command]=$(cd "$work/point" && "$harness" count $command)
done

fail() {
  echo "run $run ($command, killed at operation $k of ${operations[$command]}): $*" >&2
  exit 1
}

killed=0 finished=0 repairs=0
declare -A perCommand
for ((run = 1; run <= runs; ++run)); do
  command=${commands[$((RANDOM % ${#commands[@]}))]}
  total=${operations[$command]}
  k=$((1 + RANDOM % (total + total / 10 + 1)))
  cd "$work" && rm -rf point && cp -a template point && cd point
  before=$("$harness" state)
  status=0
  # shellcheck disable=SC2086
  # The braces take the shell's own word on the kill to /dev/null too.
  { "$harness" kill "$k" $command >/dev/null; } 2>/dev/null || status=$?
  if ((status == 137)); then killed=$((killed + 1)); else finished=$((finished + 1)); fi
  perCommand[$command]=$((${perCommand[$command]:-0} + 1))
  if ! found=$("$quorvex" check 2>&1); then
    if grep -v -e 'has no index record' -e 'that are no whole record' -e 'lacks its two closing zero bytes' \
      -e '^The base has problems' <<<"$found" | grep -q .; then
      fail "the check found more than a stopped write leaves: $found"
    fi
  fi
  # shellcheck disable=SC2086
  "$quorvex" $command >/dev/null 2>&1 || fail "the run after the kill failed with $?"
  if ! found=$("$quorvex" check 2>&1); then
    # A post starts afresh, so the text record of the one stopped stays for the
    # repair, which indexes it again; import and export finish their own job.
    [[ $command == post* ]] || fail "the base is not sound after the run again: $found"
    if grep -v -e 'has no index record' -e 'that are no whole record' -e 'lacks its two closing zero bytes' \
      -e '^The base has problems' <<<"$found" | grep -q .; then
      fail "the check after the run again found more than the stopped write left: $found"
    fi
    "$quorvex" check --repair >/dev/null 2>&1 || fail "the repair failed with $?"
    repairs=$((repairs + 1))
    found=$("$quorvex" check 2>&1) || fail "the base is not sound after the repair: $found"
  fi
  state=$("$harness" state)
  case $command in
    import)
      [[ $(grep '^messages' <<<"$state") == "messages 3 5 2 0 1" ]] || fail "tossed twice or lost: $state"
      ! grep -q '^left' <<<"$state" || fail "left behind: $state" ;;
    export)
      [[ $(grep '^outbound' <<<"$state") == "outbound 3 3" ]] || fail "exported twice or lost: $state"
      [[ $(grep '^unsent' <<<"$state") == "unsent 0" ]] || fail "mail left unsent: $state"
      ! grep '^left' <<<"$state" | grep -qv ' in/' || fail "left behind: $state" ;;
    post*)
      # The killed post is whole or absent, and the one after it is whole.
      area=${command:5:1}
      old=$(grep '^messages' <<<"$before" | cut -d' ' -f$((area + 2)))
      new=$(grep '^messages' <<<"$state" | cut -d' ' -f$((area + 2)))
      ((new == old + 1 || new == old + 2)) || fail "area $area went from $old to $new messages" ;;
    *)
      [[ $(grep '^messages' <<<"$state") == $(grep '^messages' <<<"$before") ]] || fail "messages changed: $state" ;;
  esac
done
echo "$runs runs: $killed killed before a file operation of the command, $finished finished before the kill"
for command in "${commands[@]}"; do echo "  ${perCommand[$command]:-0} x $command (${operations[$command]} file operations)"; done
echo "after each: the check found no more than a stopped write leaves, the run again left a sound base"
echo "(after $repairs posts, once the repair had indexed the stopped one again), nothing tossed twice or"
echo "lost, each message once in the outbound, no work file left"
