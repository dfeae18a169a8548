#!/usr/bin/env bash
# Installs the Debian 12 packages platdoc needs to build, test and run, if any is missing: every
# program the build, the tests and the scripts run comes from one of them. Run as root, or as a
# user who may use sudo.
set -euo pipefail

if [ "$(id -u)" -eq 0 ]; then
    SUDO=()
elif command -v sudo >/dev/null; then
    SUDO=(sudo)
else
    SUDO=()
fi
as_root() {
    if [ "$(id -u)" -ne 0 ] && [ ${#SUDO[@]} -eq 0 ]; then
        echo "$(basename "$0"): run as root, or install sudo, to install: $*" >&2
        exit 1
    fi
    "${SUDO[@]}" "$@"
}

packages=(
    build-essential cmake ninja-build pkg-config python3
    qt6-base-dev qt6-base-dev-tools libgl-dev qt6-qpa-plugins
    unixodbc unixodbc-dev odbcinst libsqliteodbc odbc-postgresql sqlite3 libsqlite3-dev
    postgresql
    cups-daemon cups-client cups-filters libcups2-dev
    libgtest-dev libbenchmark-dev
    libzip-dev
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
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
fi

# The SQLite3 and PostgreSQL ODBC drivers register themselves in /etc/odbcinst.ini; make sure.
if ! odbcinst -q -d -n SQLite3 >/dev/null 2>&1; then
    echo "The SQLite3 ODBC driver is not registered in odbcinst.ini" >&2
    exit 1
fi

# Tests of SQL texts run under a Russian locale, whose decimal separator is ",".
if ! locale -a 2>/dev/null | grep -qi '^ru_RU\.utf-\?8$'; then
    as_root localedef -i ru_RU -f UTF-8 ru_RU.UTF-8
fi
