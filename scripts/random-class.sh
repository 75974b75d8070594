#!/usr/bin/env bash
# The random class of impatient students for a long while, and the shortening of a failing
# seed (scripts/random-seeds.sh runs them). Uses the test build (build/test, the sanitizer
# build), configured and brought up to date first (SKIP_BUILD=1 leaves it as it is).
#
#   scripts/random-class.sh [SEEDS] [FIRST]   plays seeds FIRST.. FIRST+SEEDS-1 (default 5000
#                                             from 1000) in JOBS processes side by side
#                                             (default 3), says how many ran and lists the
#                                             seeds that failed
#   scripts/random-class.sh hour [FIRST]      plays seeds from FIRST (default 1000) for an
#                                             hour (MINUTES=n for another while), then the same
#   scripts/random-class.sh shrink SEED       shortens SEED's actions while the same fault
#                                             still shows, one process per try, and prints
#                                             the shortest replay found
#
# Seeds play the whole class: breakpoints ticked, the pipeline's settings changed and the
# monitoring windows opened, with what each program computes checked against its run alone;
# and the programs of the OS's services (threads with ENTER/LEAVE, semaphores, SYNCHRONISE,
# resources, ALLOCMEM, a library function loaded from its file) under the time slices,
# priorities and deadlock handling the person sets, each process that ends normally checked
# against what its program writes on the console; and the whole class beside them: messages
# (a sender made with its receiver's pid), a key typed for READ, NOBLOCK, BUSYWAIT, the library
# function in a FOR loop and beside a REGVAR, service programs on a loose CPU's own OS,
# deadlock cycles formed on purpose, the compiler's LOAD IN MEMORY and RUN, the data cache's
# policy; every process nobody disturbed must end or wait for what can still come.
# RANDOM_CLASS_CLASSIC=1 shrinks a seed kept from before those roads as it was found,
# RANDOM_CLASS_PLAIN=1 one kept from before the service programs, and RANDOM_CLASS_SERVICES=1
# one kept from before the whole class.
# RANDOM_CLASS_SKIP=output,leftover (say) leaves rules out, to look past a fault known
# (results, window, takeover, endline, output, leftover, liveness).
#
# Each failing seed's output is kept in build/test/random-class/seed-N.txt.
exec "$(dirname "$0")/random-seeds.sh" class "$@"
