#!/usr/bin/env bash
# The random editor (a seeded student at the compiler window's source box and the CPU
# window's code) for a long while, and the shortening of a failing seed
# (scripts/random-seeds.sh runs them). Uses the test build (build/test, the sanitizer
# build), configured and brought up to date first (SKIP_BUILD=1 leaves it as it is).
#
#   scripts/random-editor.sh [SEEDS] [FIRST]   plays seeds FIRST.. FIRST+SEEDS-1 (default 2000
#                                              from 1000) in JOBS processes side by side
#                                              (default 3), says how many ran and lists the
#                                              seeds that failed
#   scripts/random-editor.sh hour [FIRST]      plays seeds from FIRST (default 1000) for an
#                                              hour (MINUTES=n for another while), then the same
#   scripts/random-editor.sh shrink SEED       shortens SEED's actions while the same fault
#                                              still shows, one process per try, and prints
#                                              the shortest replay found
#
# Each failing seed's output is kept in build/test/random-editor/seed-N.txt.
exec "$(dirname "$0")/random-seeds.sh" editor "$@"
