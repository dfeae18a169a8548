#!/usr/bin/env bash
# The Debian package built from this build tree: its files, its dependencies, and no lintian
# errors.
#
#   deb-contents.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source=$1
build=$2
. "$source/scripts/utf8-locale.sh"  # the package's file names are UTF-8

out=$(mktemp -d "${TMPDIR:-/tmp}"/platdoc-deb.XXXXXX)
trap 'rm -rf "$out"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
deb=$("$source/scripts/build-deb.sh" --build-dir "$build" --output "$out" --no-build --lintian) ||
    fail "the package was not built or lintian found errors"

files=$(dpkg-deb -c "$deb" | awk '{print $6}')
for expected in \
    ./usr/bin/platdoc \
    ./usr/share/platdoc/accdemo.db \
    "./usr/share/platdoc/Шаблоны/PlatClnt.tpl" \
    ./usr/share/platdoc/sql/sqlite/schema.sql \
    ./usr/share/platdoc/sql/postgresql/schema.sql \
    ./usr/share/applications/org.platdoc.platdoc.desktop \
    ./usr/share/metainfo/org.platdoc.platdoc.metainfo.xml \
    ./usr/share/icons/hicolor/48x48/apps/org.platdoc.platdoc.png \
    ./usr/share/icons/hicolor/scalable/apps/org.platdoc.platdoc.svg \
    ./usr/share/man/man1/platdoc.1.gz \
    ./usr/share/doc/platdoc/copyright \
    ./usr/share/doc/platdoc/changelog.gz; do
    grep -qxF "$expected" <<<"$files" || fail "the package lacks $expected"
done
# Only the installation's own folders: nothing of the build tree or the user's data.
unexpected=$(grep -vE '^\./usr/(bin/|share/(platdoc|applications|metainfo|icons|man|doc)/|$|share/$)' <<<"$files" || true)
[ -z "$unexpected" ] || fail "unexpected files in the package: $unexpected"

depends=$(dpkg-deb -f "$deb" Depends)
for expected in libqt6widgets6 libqt6printsupport6 libodbc2 libodbcinst2 fonts-liberation; do
    grep -qw "$expected" <<<"$depends" || fail "Depends lacks $expected: $depends"
done
recommends=$(dpkg-deb -f "$deb" Recommends)
[ "$recommends" = "libsqliteodbc, odbc-postgresql" ] || fail "Recommends: $recommends"
echo "package $(basename "$deb") holds $(wc -l <<<"$files") entries"
