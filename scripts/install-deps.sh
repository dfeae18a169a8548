#!/usr/bin/env bash
# Installs the Debian 12 packages platdoc needs to build, test and run, if any is missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev qt6-qpa-plugins
    unixodbc unixodbc-dev odbcinst libsqliteodbc odbc-postgresql sqlite3 libsqlite3-dev
    postgresql
    cups-daemon cups-client cups-filters libcups2-dev
    libgtest-dev libbenchmark-dev
    fonts-liberation poppler-utils xvfb xauth locales qt6-translations-l10n xdotool
    librsvg2-bin desktop-file-utils appstream lintian dpkg-dev file
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    if [ "$(id -u)" -ne 0 ]; then
        SUDO=sudo
    else
        SUDO=
    fi
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The SQLite3 and PostgreSQL ODBC drivers register themselves in /etc/odbcinst.ini; make sure.
if ! odbcinst -q -d -n SQLite3 >/dev/null 2>&1; then
    echo "The SQLite3 ODBC driver is not registered in odbcinst.ini" >&2
    exit 1
fi

# Tests of SQL texts run under a Russian locale, whose decimal separator is ",".
if ! locale -a 2>/dev/null | grep -qi '^ru_RU\.utf-\?8$'; then
    if [ "$(id -u)" -ne 0 ]; then
        sudo localedef -i ru_RU -f UTF-8 ru_RU.UTF-8
    else
        localedef -i ru_RU -f UTF-8 ru_RU.UTF-8
    fi
fi
