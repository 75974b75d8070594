#!/usr/bin/env bash
# The random class of impatient students for a long while, and the shortening of a failing
# seed. Uses the test build (build/test, the sanitizer build), configured and brought up to
# date first (SKIP_BUILD=1 leaves it as it is).
#
#   scripts/random-class.sh [SEEDS] [FIRST]   plays seeds FIRST.. FIRST+SEEDS-1 (default 5000
#                                             from 1000) in JOBS processes side by side
#                                             (default 3), says how many ran and lists the
#                                             seeds that failed
#   scripts/random-class.sh shrink SEED       shortens SEED's actions while the same fault
#                                             still shows, one process per try, and prints
#                                             the shortest replay found
#
# Seeds play the whole class: breakpoints ticked, the pipeline's settings changed and the
# monitoring windows opened, with what each program computes checked against its run alone;
# and the programs of the OS's services (threads with ENTER/LEAVE, semaphores, SYNCHRONISE,
# resources, ALLOCMEM, a library function loaded from its file) under the time slices,
# priorities and deadlock handling the person sets, each process that ends normally checked
# against what its program writes on the console.
# RANDOM_CLASS_CLASSIC=1 shrinks a seed kept from before those roads as it was found, and
# RANDOM_CLASS_PLAIN=1 one kept from before the service programs.
# RANDOM_CLASS_SKIP=output,leftover (say) leaves rules out, to look past a fault known.
#
# Each failing seed's output is kept in build/test/random-class/seed-N.txt.
set -uo pipefail
cd "$(dirname "$0")/.."
tests=${TESTS:-build/test/core_tests}
out=${OUT:-build/test/random-class}
JOBS=${JOBS:-3}
CHUNK=${CHUNK:-10}
mkdir -p "$out"
if [ -z "${SKIP_BUILD:-}" ]; then
  if [ ! -f build/test/build.ninja ]; then
    cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPENTAVORE_SANITIZE=ON \
      $(command -v ccache >/dev/null && echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache) >/dev/null || exit 2
  fi
  cmake --build build/test -j "$JOBS" --target core_tests >"$out/build.txt" 2>&1 ||
    { tail -30 "$out/build.txt"; echo "The test build failed (see $out/build.txt)"; exit 2; }
fi
[ -x "$tests" ] || { echo "No test program at $tests"; exit 2; }

# The fault of a run's output with its numbers left out, so that a shorter replay showing the
# same fault at another pid or time counts as the same.
fault_of() {  # file, seed
  grep -m1 -oE "RANDOM CLASS FAULT in seed $2: .*|ERROR: (Address|Leak|Undefined)Sanitizer: [a-z-]+|runtime error: .*" "$1" |
    sed -E 's/^RANDOM CLASS FAULT in seed [0-9]+: //; s/[0-9]+/N/g'
}

if [ "${1:-}" = "shrink" ]; then
  seed=${2:?shrink needs a seed}
  log="$out/shrink-$seed.txt"
  RANDOM_CLASS_SEED=$seed "$tests" --gtest_filter='RandomClassReplay.*' >"$log" 2>&1
  want=$(fault_of "$log" "$seed")
  [ -n "$want" ] || { echo "Seed $seed shows no fault"; exit 1; }
  actions=$(grep -m1 -oE '^actions: .*' "$log" | sed 's/^actions: //')
  IFS=',' read -r -a list <<<"$actions"
  echo "Seed $seed: $want (${#list[@]} actions)"
  try() {  # whether the actions given still show the fault
    local file="$out/shrink-$seed.try"
    (IFS=','; echo "${*}") >"$file"
    RANDOM_CLASS_SEED=$seed RANDOM_CLASS_ACTIONS=$file "$tests" --gtest_filter='RandomClassReplay.*' >"$log" 2>&1
    [ "$(fault_of "$log" "$seed")" = "$want" ]
  }
  # Drop ever smaller runs of actions, down to single ones, as long as the fault stays.
  size=$(( ${#list[@]} / 2 ))
  while [ "$size" -ge 1 ]; do
    start=0
    while [ "$start" -lt "${#list[@]}" ]; do
      candidate=("${list[@]:0:start}" "${list[@]:start+size}")
      if [ "${#candidate[@]}" -gt 0 ] && try "${candidate[@]}"; then
        list=("${candidate[@]}")
        echo "  ${#list[@]} actions"
      else
        start=$(( start + size ))
      fi
    done
    size=$(( size / 2 ))
  done
  (IFS=','; echo "${list[*]}") >"$out/seed-$seed.shortest"
  echo "Shortest replay (${#list[@]} actions) in $out/seed-$seed.shortest:"
  echo "  RANDOM_CLASS_SEED=$seed RANDOM_CLASS_ACTIONS=$out/seed-$seed.shortest $tests --gtest_filter='RandomClassReplay.*'"
  (IFS=','; echo "  ${list[*]}")
  exit 0
fi

seeds=${1:-5000}
first=${2:-1000}
start_time=$(date +%s)
# The outputs of an earlier run of these seeds would count as failures of this one.
for (( seed = first; seed < first + seeds; ++seed )); do rm -f "$out/seed-$seed.txt"; done
rm -f "$out/ran.txt"
play_chunk() {  # seeds $1 .. $1+CHUNK-1 (not beyond LAST); each failing seed's output is kept on its own
  local from=$1 last=$(( $1 + CHUNK - 1 ))
  [ "$last" -le "$LAST" ] || last=$LAST
  while [ "$from" -le "$last" ]; do
    local log="$out/chunk-$from.txt"
    timeout 1800 env RANDOM_CLASS_FIRST="$from" RANDOM_CLASS_COUNT=$(( last - from + 1 )) "$tests" \
      --gtest_filter='RandomClassLongRun.*' >"$log" 2>&1
    local status=$?
    grep -oE 'RANDOM CLASS FAULT in seed [0-9]+' "$log" | grep -oE '[0-9]+$' | while read -r failed; do
      cp "$log" "$out/seed-$failed.txt"
    done
    # How many seeds this process began, for the count at the end.
    grep -cE '^random class: seed [0-9]+' "$log" >>"$out/ran.txt"
    local begun
    begun=$(grep -oE '^random class: seed [0-9]+' "$log" | tail -1 | grep -oE '[0-9]+$')
    if [ $status -ne 0 ] && [ -n "$begun" ] && ! grep -qE '^\[==========\] .* ran\.' "$log"; then
      # The process ended inside a seed (a sanitizer's report, a time-out): the last seed
      # begun failed, and the chunk goes on after it.
      cp "$log" "$out/seed-$begun.txt"
      from=$(( begun + 1 ))
    else
      from=$(( last + 1 ))
    fi
    rm -f "$log"
  done
}
export -f play_chunk
LAST=$(( first + seeds - 1 ))
export tests out CHUNK LAST
seq "$first" "$CHUNK" $(( first + seeds - 1 )) | xargs -P "$JOBS" -I{} bash -c 'play_chunk {}'
ran=0
[ -f "$out/ran.txt" ] && ran=$(awk '{ n += $1 } END { print n + 0 }' "$out/ran.txt")
echo "Played seeds $first to $(( first + seeds - 1 )) in $(( $(date +%s) - start_time )) s with $JOBS processes."
failed=0
for file in "$out"/seed-*.txt; do
  [ -e "$file" ] || continue
  seed=${file##*/seed-}; seed=${seed%.txt}
  [ "$seed" -ge "$first" ] && [ "$seed" -lt $(( first + seeds )) ] || continue
  failed=$(( failed + 1 ))
  echo "seed $seed: $(fault_of "$file" "$seed")"
done
echo "$ran seeds ran, $failed failed (outputs in $out/)."
[ "$failed" -eq 0 ] && [ "$ran" -eq "$seeds" ]
