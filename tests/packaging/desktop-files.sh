#!/usr/bin/env bash
# The installed desktop entry, icons and software-centre description are what the desktop
# tools accept.
#
#   desktop-files.sh BUILD_DIR
set -euo pipefail
build=$1

stage=$(mktemp -d "${TMPDIR:-/tmp}"/platdoc-desktop.XXXXXX)
trap 'rm -rf "$stage"' EXIT
cmake --install "$build" --prefix "$stage/usr" >/dev/null
share="$stage/usr/share"
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

entry="$share/applications/org.platdoc.platdoc.desktop"
desktop-file-validate "$entry" || fail "desktop-file-validate complains about $entry"
grep -qxF "Name=Платежные поручения" "$entry" || fail "the entry's name is not \"Платежные поручения\""
grep -qxF "Categories=Office;Finance;" "$entry" || fail "the entry's categories"
appstreamcli validate --no-net --explain "$share/metainfo/org.platdoc.platdoc.metainfo.xml" ||
    fail "appstreamcli complains about the metainfo"

for size in 16 22 24 32 48 64 128 256; do
    icon="$share/icons/hicolor/${size}x${size}/apps/org.platdoc.platdoc.png"
    [ -f "$icon" ] || fail "no ${size}x${size} icon"
    file "$icon" | grep -q "PNG image data, $size x $size" || fail "$icon is not a ${size}x${size} PNG"
done
[ -f "$share/icons/hicolor/scalable/apps/org.platdoc.platdoc.svg" ] || fail "no scalable icon"
echo "desktop files valid"
