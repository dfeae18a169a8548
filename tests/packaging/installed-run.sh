#!/usr/bin/env bash
# The installed program on a read-only prefix with a fresh HOME: the first start copies the demo
# database to the user's data folder and prints order 1 from it, the second start prints from
# that same copy, and nothing is written under the prefix.
#
#   installed-run.sh BUILD_DIR
set -euo pipefail
build=$1

stage=$(mktemp -d /tmp/platdoc-install.XXXXXX)
trap 'chmod -R u+w "$stage"; rm -rf "$stage"' EXIT
prefix="$stage/usr"
home="$stage/home"
mkdir -p "$home"
cmake --install "$build" --prefix "$prefix" >/dev/null
chmod -R a-w "$prefix"
listing() { (cd "$prefix" && find . -printf '%p %s %T@ %m\n' | sort); }
before=$(listing)

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
# A fresh user: no odbc.ini, no data folder, no settings; the locale of a Russian desktop.
run() {
    env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u ODBCSYSINI -u DISPLAY -u WAYLAND_DISPLAY \
        HOME="$home" ODBCINI="$home/.odbc.ini" LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8 \
        "$prefix/bin/platdoc" "$@"
}
printed() {
    pdftotext -layout "$1" - | tr -s ' '
}
# The printouts use the fonts the package depends on (fonts-liberation), embedded: a face
# fontconfig found elsewhere would print other metrics on another machine.
liberation_only() {
    local fonts
    # name ... emb sub uni object generation: "emb" is the fifth field from the end.
    fonts=$(pdffonts "$1" | tail -n +3 | awk '{ print $1, $(NF - 4) }')
    [ -n "$fonts" ] || fail "$1 names no font"
    while read -r name embedded; do
        [[ $name =~ ^([A-Z]{6}\+)?Liberation(Sans|Serif|Mono) ]] || fail "$1 uses the font $name"
        [ "$embedded" = yes ] || fail "$1 does not embed $name"
    done <<<"$fonts"
}

copy="$home/.local/share/platdoc/accdemo.db"
run print-order --id 1 --pdf "$stage/first.pdf" >/dev/null || fail "the first start printed nothing"
text=$(printed "$stage/first.pdf")
for expected in "ПЛАТЕЖНОЕ ПОРУЧЕНИЕ № 1" "Пятнадцать тысяч рублей 00 копеек" 'ООО "Ромашка"'; do
    grep -qF "$expected" <<<"$text" || fail "the first printout lacks \"$expected\": $text"
done
liberation_only "$stage/first.pdf"
[ -f "$copy" ] || fail "no user copy at $copy"
grep -qxF "Database=$copy" "$home/.odbc.ini" || fail "the data source is not for the user copy: $(cat "$home/.odbc.ini")"

# The second start reads the user's copy: a change made there shows on the printout.
sqlite3 "$copy" "UPDATE Platechky SET Name_debet = 'ООО \"Повторный запуск\"' WHERE id = 1;"
run print-order --id 1 --pdf "$stage/second.pdf" >/dev/null || fail "the second start printed nothing"
printed "$stage/second.pdf" | grep -qF 'ООО "Повторный запуск"' || fail "the second start did not use the user's copy"

# The register example of the README from any folder: the template by name from the installed
# templates, the orders from the program's own data source. A --connect naming a SQLite file that
# is not there makes no empty database.
elsewhere="$stage/elsewhere"
mkdir -p "$elsewhere"
register=("Шаблоны/Реестр платежных поручений.tpl" --param 1998-05-01 --param 1998-06-30)
(cd "$elsewhere" && run render "${register[@]}" --pdf register.pdf >/dev/null) ||
    fail "the register example printed nothing"
text=$(printed "$elsewhere/register.pdf")
for expected in "РЕЕСТР ПЛАТЕЖНЫХ ПОРУЧЕНИЙ" "Итого поручений:"; do
    grep -qF "$expected" <<<"$text" || fail "the register lacks \"$expected\": $text"
done
liberation_only "$elsewhere/register.pdf"
if (cd "$elsewhere" && run render "${register[@]}" --connect "DRIVER=SQLite3;Database=none.db;" \
    --pdf none.pdf >/dev/null 2>&1); then
    fail "a render on a missing database file succeeded"
fi
[ ! -e "$elsewhere/none.db" ] && [ ! -e "$home/none.db" ] || fail "a missing database file was made"

[ "$(listing)" = "$before" ] || fail "the program wrote under the prefix: $(diff <(echo "$before") <(listing))"
echo "installed program ran twice from a read-only prefix"
