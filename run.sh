#!/usr/bin/env bash
# Builds platdoc and starts it on the bundled demo database.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh
cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPLATDOC_BUILD_TESTS=OFF -DPLATDOC_BUILD_BENCH=OFF >/dev/null
cmake --build build/run -j "$(nproc)"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "platdoc is built (build/run/app/platdoc) but there is no display (DISPLAY and WAYLAND_DISPLAY are unset) to show it on."
    exit 0
fi
export PGCLIENTENCODING=${PGCLIENTENCODING:-UTF8}
exec build/run/app/platdoc "$@"
