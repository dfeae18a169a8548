#!/usr/bin/env bash
# Builds platdoc and runs every test: once normally, once under AddressSanitizer and
# UndefinedBehaviorSanitizer. Installs missing Debian packages first. Prints one line per stage;
# each stage's whole output is kept in build/test-logs/. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)
. scripts/utf8-locale.sh

jobs=$(nproc)
logs="$root/build/test-logs"
mkdir -p "$logs"
export QT_QPA_PLATFORM=offscreen
export PGCLIENTENCODING=UTF8

# Everything the run makes outside the build tree goes into one folder of its own, removed at
# the end: the tests' temporary folders and, when the build tree is out of the postgres user's
# reach, the database cluster. Others' services (postgres, the print server) must be able to
# enter it.
TMPDIR=$(mktemp -d /tmp/platdoc-test.XXXXXX)
chmod 755 "$TMPDIR"
export TMPDIR
export XDG_RUNTIME_DIR="$TMPDIR/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

pgdir="$root/build/pg"
cleanup() {
    scripts/pg-cluster.sh stop "$pgdir" >/dev/null 2>&1 || true
    rm -rf "$TMPDIR"
}
trap cleanup EXIT

# The stages' functions return at their first failure themselves: "set -e" does not act inside
# the condition stage() runs them in.

# stage NAME COMMAND...: runs the command with its output in build/test-logs/NAME.log and prints
# one line: the stage, its outcome and time, and for a test stage its counts. A failed stage
# shows the end of its log and ends the run.
stage() {
    local name=$1
    shift
    local log="$logs/$name.log" start=$SECONDS
    if "$@" >"$log" 2>&1; then
        printf '%-16s ok in %3d s%s\n' "$name" $((SECONDS - start)) "$(test_counts "$log")"
        return
    fi
    printf '%-16s FAILED after %d s%s; the whole output is in %s\n' "$name" \
        $((SECONDS - start)) "$(test_counts "$log")" "${log#"$root"/}"
    tail -n 60 "$log" | sed 's/^/    /'
    exit 1
}

# ", N tests, M skipped" from a ctest log; nothing for other logs.
test_counts() {
    local line total skipped
    line=$(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$1" | tail -n 1) ||
        return 0
    total=${line##* out of }
    skipped=$(sed -n '/^The following tests did not run:/,/^$/p' "$1" | grep -c '(Skipped)' || true)
    printf ', %s tests, %s failed, %s skipped' "$total" \
        "$(sed -E 's/.* ([0-9]+) tests? failed.*/\1/' <<<"$line")" "$skipped"
}

start_pg() {
    if ! PLATDOC_PG_CONNSTR=$(scripts/pg-cluster.sh start "$pgdir"); then
        # The build tree may be out of the postgres user's reach (a home folder closed to others).
        pgdir="$TMPDIR/pg"
        PLATDOC_PG_CONNSTR=$(scripts/pg-cluster.sh start "$pgdir") || return 1
    fi
    echo "PostgreSQL test server in $pgdir on port $(cat "$pgdir/port")"
}

configure_and_build() {
    local build=$1
    shift
    cmake -S . -B "$build" -G Ninja "$@" || return 1
    cmake --build "$build" -j "$jobs"
}

run_tests() {
    (cd "$1" && ctest --output-on-failure -j "$jobs" --timeout 300) || return 1
    # The test programs send psqlODBC's logs, which they switch off, into this run's folder.
    local left
    left=$(find "$TMPDIR" -maxdepth 1 -name 'psqlodbc_*.log')
    if [ -n "$left" ]; then
        echo "The tests left the PostgreSQL driver's logs:"
        echo "$left"
        return 1
    fi
}

stage dependencies scripts/install-deps.sh
stage postgresql start_pg
export PLATDOC_PG_CONNSTR
# Lets a test stop and restart the server: "$PLATDOC_PG_CONTROL pause|resume".
export PLATDOC_PG_CONTROL="$root/scripts/pg-cluster.sh"
export PLATDOC_PG_DIR="$pgdir"

stage release-build configure_and_build build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
stage release-tests run_tests build/release

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
stage asan-build configure_and_build build/asan -DCMAKE_BUILD_TYPE=Debug -DPLATDOC_SANITIZE=ON \
    -DPLATDOC_BUILD_BENCH=OFF
stage asan-tests run_tests build/asan
echo "All tests passed."
