#!/usr/bin/env bash
# Builds the Debian package of platdoc and prints its path.
#
#   scripts/build-deb.sh [--build-dir DIR] [--output DIR] [--no-build] [--lintian]
#
# Without options it configures a release build without tests in build/deb and leaves
# platdoc_<version>_<arch>.deb there. --build-dir packages another build tree, --no-build
# packages it as it stands (the tests package the tree they belong to), --lintian checks the
# package afterwards and fails on lintian's errors.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/utf8-locale.sh"

build="$root/build/deb"
output=""
configure=1
lintian=0
while [ $# -gt 0 ]; do
    case "$1" in
        --build-dir) build=$(realpath -m "$2"); shift 2 ;;
        --output) output=$(realpath -m "$2"); shift 2 ;;
        --no-build) configure=0; shift ;;
        --lintian) lintian=1; shift ;;
        *) echo "usage: $0 [--build-dir DIR] [--output DIR] [--no-build] [--lintian]" >&2; exit 2 ;;
    esac
done
output=${output:-$build}

if [ "$configure" -eq 1 ]; then
    # Debian's hardening flags, as a package built by the distribution gets them.
    export DEB_BUILD_MAINT_OPTIONS=hardening=+all
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DPLATDOC_BUILD_TESTS=OFF -DPLATDOC_BUILD_BENCH=OFF \
        "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
        "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)" >/dev/null
    cmake --build "$build" -j "$(nproc)" >/dev/null
fi

mkdir -p "$output"
# The package's own work folder, so that two packagings of one tree do not meet.
work=$(mktemp -d "$output/.cpack.XXXXXX")
trap 'rm -rf "$work"' EXIT
if ! (cd "$build" && cpack -G DEB -B "$work" >"$work/cpack.log" 2>&1); then
    cat "$work/cpack.log" >&2
    exit 1
fi
deb=$(find "$work" -maxdepth 1 -name '*.deb' -print -quit)
if [ -z "$deb" ]; then
    echo "cpack made no .deb in $work" >&2
    exit 1
fi
mv -f "$deb" "$output/"
deb="$output/$(basename "$deb")"

if [ "$lintian" -eq 1 ]; then
    # Errors fail the build; warnings are listed.
    lintian --fail-on error --tag-display-limit 0 --info "$deb" >&2
fi
echo "$deb"
