#!/usr/bin/env bash
# The runner behind scripts/random-class.sh and scripts/random-editor.sh: plays seeds of the
# random class or the random editor (KIND class or editor) for a long while, or shortens a
# failing seed. Uses the test build (build/test, the sanitizer build), configured and brought
# up to date first (SKIP_BUILD=1 leaves it as it is).
#
#   scripts/random-seeds.sh KIND [SEEDS] [FIRST]   plays seeds FIRST.. FIRST+SEEDS-1 (default
#                                                  SEEDS from the caller, FIRST 1000) in JOBS
#                                                  processes side by side (default 3), says
#                                                  how many ran and lists the seeds that failed
#   scripts/random-seeds.sh KIND hour [FIRST]      plays seeds from FIRST (default 1000) for an
#                                                  hour (MINUTES=n for another while), then the
#                                                  same
#   scripts/random-seeds.sh KIND shrink SEED       shortens SEED's actions while the same fault
#                                                  still shows, one process per try, and prints
#                                                  the shortest replay found
#
# Each failing seed's output is kept in build/test/random-KIND/seed-N.txt.
set -uo pipefail
kind=${1:?the kind of seeds: class or editor}
shift
case "$kind" in
  class) suite=RandomClass; default_seeds=5000 ;;
  editor) suite=RandomEditor; default_seeds=2000 ;;
  *) echo "No random $kind: class or editor"; exit 2 ;;
esac
# The names the test program uses: RANDOM_CLASS_SEED, "RANDOM CLASS FAULT", "random class: seed".
upper=$(echo "$kind" | tr '[:lower:]' '[:upper:]')
env_prefix="RANDOM_${upper}"
fault_mark="RANDOM ${upper} FAULT"
seed_mark="random $kind: seed"
cd "$(dirname "$0")/.."
tests=${TESTS:-build/test/core_tests}
out=${OUT:-build/test/random-$kind}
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
# same fault at another pid or time counts as the same; the editor's faults quote the texts
# of the box, which are left out too.
fault_of() {  # file, seed
  local fault
  fault=$(grep -m1 -oE "$fault_mark in seed $2: .*|ERROR: (Address|Leak|Undefined)Sanitizer: [a-z-]+|runtime error: .*" "$1" |
    sed -E "s/^$fault_mark in seed [0-9]+: //")
  if [ "$kind" = editor ]; then
    sed -E 's/"[^"]*"/"…"/g; s/[0-9]+/N/g' <<<"$fault" | cut -c1-80
  else
    sed -E 's/[0-9]+/N/g' <<<"$fault"
  fi
}

if [ "${1:-}" = "shrink" ]; then
  seed=${2:?shrink needs a seed}
  log="$out/shrink-$seed.txt"
  env "${env_prefix}_SEED=$seed" "$tests" --gtest_filter="${suite}Replay.*" >"$log" 2>&1
  want=$(fault_of "$log" "$seed")
  [ -n "$want" ] || { echo "Seed $seed shows no fault"; exit 1; }
  actions=$(grep -m1 -oE '^actions: .*' "$log" | sed 's/^actions: //')
  IFS=',' read -r -a list <<<"$actions"
  echo "Seed $seed: $want (${#list[@]} actions)"
  try() {  # whether the actions given still show the fault
    local file="$out/shrink-$seed.try"
    (IFS=','; echo "${*}") >"$file"
    env "${env_prefix}_SEED=$seed" "${env_prefix}_ACTIONS=$file" "$tests" --gtest_filter="${suite}Replay.*" >"$log" 2>&1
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
  echo "  ${env_prefix}_SEED=$seed ${env_prefix}_ACTIONS=$out/seed-$seed.shortest $tests --gtest_filter='${suite}Replay.*'"
  (IFS=','; echo "  ${list[*]}")
  exit 0
fi

# An hour (or MINUTES) of seeds: as many as the time allows, in chunks side by side; a
# chunk begun before the end is played to its end.
deadline=0
if [ "${1:-}" = "hour" ]; then
  deadline=$(( $(date +%s) + ${MINUTES:-60} * 60 ))
  seeds=1000000
else
  seeds=${1:-$default_seeds}
fi
first=${2:-1000}
start_time=$(date +%s)
LAST=$(( first + seeds - 1 ))
# The outputs of an earlier run of these seeds would count as failures of this one.
for file in "$out"/seed-*.txt; do
  [ -e "$file" ] || continue
  seed=${file##*/seed-}; seed=${seed%.txt}
  [ "$seed" -ge "$first" ] && [ "$seed" -le "$LAST" ] && rm -f "$file"
done
rm -f "$out/ran.txt"
play_chunk() {  # seeds $1 .. $1+CHUNK-1 (not beyond LAST); each failing seed's output is kept on its own
  local from=$1 last=$(( $1 + CHUNK - 1 ))
  # Past the deadline: 255 makes xargs start no more chunks, instead of running through the
  # chunk starts already queued for it one by one.
  [ "$DEADLINE" -eq 0 ] || [ "$(date +%s)" -lt "$DEADLINE" ] || return 255
  [ "$last" -le "$LAST" ] || last=$LAST
  while [ "$from" -le "$last" ]; do
    local log="$out/chunk-$from.txt"
    timeout 1800 env "${ENV_PREFIX}_FIRST=$from" "${ENV_PREFIX}_COUNT=$(( last - from + 1 ))" "$tests" \
      --gtest_filter="${SUITE}LongRun.*" >"$log" 2>&1
    local status=$?
    grep -oE "$FAULT_MARK in seed [0-9]+" "$log" | grep -oE '[0-9]+$' | while read -r failed; do
      cp "$log" "$out/seed-$failed.txt"
    done
    # How many seeds this process began, for the count at the end.
    grep -cE "^$SEED_MARK [0-9]+" "$log" >>"$out/ran.txt"
    local begun
    begun=$(grep -oE "^$SEED_MARK [0-9]+" "$log" | tail -1 | grep -oE '[0-9]+$')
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
DEADLINE=$deadline ENV_PREFIX=$env_prefix SUITE=$suite FAULT_MARK=$fault_mark SEED_MARK=$seed_mark
export tests out CHUNK LAST DEADLINE ENV_PREFIX SUITE FAULT_MARK SEED_MARK
chunk_starts() {  # the first seed of each chunk; with a deadline, only while there is time
  local from=$first
  while [ "$from" -le "$LAST" ]; do
    [ "$DEADLINE" -eq 0 ] || [ "$(date +%s)" -lt "$DEADLINE" ] || return 0
    echo "$from"
    from=$(( from + CHUNK ))
  done
}
chunk_starts | xargs -P "$JOBS" -I{} bash -c 'play_chunk {}' 2>/dev/null
ran=0
[ -f "$out/ran.txt" ] && ran=$(awk '{ n += $1 } END { print n + 0 }' "$out/ran.txt")
if [ "$deadline" -ne 0 ]; then
  echo "Played $ran seeds from $first in $(( $(date +%s) - start_time )) s with $JOBS processes."
else
  echo "Played seeds $first to $LAST in $(( $(date +%s) - start_time )) s with $JOBS processes."
fi
failed=0
for file in "$out"/seed-*.txt; do
  [ -e "$file" ] || continue
  seed=${file##*/seed-}; seed=${seed%.txt}
  [ "$seed" -ge "$first" ] && [ "$seed" -le "$LAST" ] || continue
  failed=$(( failed + 1 ))
  echo "seed $seed: $(fault_of "$file" "$seed")"
done
echo "$ran seeds ran, $failed failed (outputs in $out/)."
[ "$failed" -eq 0 ] && { [ "$deadline" -ne 0 ] || [ "$ran" -eq "$seeds" ]; }
