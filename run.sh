#!/usr/bin/env bash
# Builds platdoc and starts it on the bundled demo database. Without a display it prints the
# first demo order to a PDF file through the document generator instead.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/utf8-locale.sh

scripts/install-deps.sh
cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPLATDOC_BUILD_TESTS=OFF -DPLATDOC_BUILD_BENCH=OFF >/dev/null
cmake --build build/run -j "$(nproc)"

program=build/run/app/platdoc
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    first=$(sqlite3 build/run/app/accdemo.db "SELECT MIN(id) FROM Platechky;")
    pdf="$PWD/build/run/demo-order.pdf"
    "$program" print-order --id "$first" --pdf "$pdf" >/dev/null
    echo "No display (DISPLAY and WAYLAND_DISPLAY are unset): demo order $first printed to $pdf"
    exit 0
fi
exec "$program" "$@"
