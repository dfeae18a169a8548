#!/usr/bin/env bash
# Builds platdoc and runs every test: once normally, once under AddressSanitizer and
# UndefinedBehaviorSanitizer. Installs missing Debian packages first. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)

scripts/install-deps.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export PGCLIENTENCODING=UTF8

pgdir="$root/build/pg"
cleanup() { scripts/pg-cluster.sh stop "$pgdir"; }
trap cleanup EXIT
if ! PLATDOC_PG_CONNSTR=$(scripts/pg-cluster.sh start "$pgdir"); then
    # The build tree may be out of the postgres user's reach (a home folder closed to others).
    pgdir=$(mktemp -d /tmp/platdoc-pg.XXXXXX)
    PLATDOC_PG_CONNSTR=$(scripts/pg-cluster.sh start "$pgdir")
fi
export PLATDOC_PG_CONNSTR
# Lets a test stop and restart the server: "$PLATDOC_PG_CONTROL pause|resume".
export PLATDOC_PG_CONTROL="$root/scripts/pg-cluster.sh"
export PLATDOC_PG_DIR="$pgdir"
echo "PostgreSQL test server on port $(cat "$pgdir/port")"

run_suite() {
    local build=$1
    shift
    cmake -S . -B "$build" -G Ninja "$@" >/dev/null
    cmake --build "$build" -j "$jobs"
    (cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 300)
}

run_suite build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
run_suite build/asan -DCMAKE_BUILD_TYPE=Debug -DPLATDOC_SANITIZE=ON -DPLATDOC_BUILD_BENCH=OFF
echo "All tests passed."
