#!/usr/bin/env bash
# Starts or stops a throwaway PostgreSQL cluster on 127.0.0.1 for the tests.
#   pg-cluster.sh start DIR   -> prints the ODBC connection string of a fresh test database
#   pg-cluster.sh stop DIR
#   pg-cluster.sh pause DIR | resume DIR   -> stop the server and start it again on the same port
#                                              (tests of a lost server link; run them serially)
#   pg-cluster.sh role DIR NAME PASSWORD   -> a login
#   pg-cluster.sh createrole DIR NAME      -> NAME may make roles (the groups of roles.sql)
set -euo pipefail

cmd=$1
dir=$(realpath -m "$2")
bindir=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)

# The server outlives this script: it must not keep the caller's descriptors open (a lock file
# held by the caller would stay locked for as long as the server runs).
start_server() {
    (
        for fd in /proc/$BASHPID/fd/*; do
            fd=${fd##*/}
            [ "$fd" -gt 2 ] && eval "exec $fd>&-"
        done
        as_postgres "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w \
            -o "-c listen_addresses=127.0.0.1 -c port=$1 -c unix_socket_directories=$dir -c fsync=off" start >/dev/null
    )
}

as_postgres() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}

case "$cmd" in
start)
    rm -rf "$dir"
    mkdir -p "$dir"
    # initdb refuses to run as root; the cluster belongs to the postgres user.
    if [ "$(id -u)" -eq 0 ]; then
        chown postgres: "$dir"
        if ! runuser -u postgres -- test -w "$dir"; then
            echo "postgres cannot write $dir" >&2
            exit 1
        fi
    fi
    port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
    pwfile="$dir/pw"
    printf '%s\n' "$password" > "$pwfile"
    [ "$(id -u)" -eq 0 ] && chown postgres: "$pwfile"
    chmod 600 "$pwfile"
    as_postgres "$bindir/initdb" -D "$dir/data" -U postgres --pwfile="$pwfile" \
        --auth-local=trust --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1
    start_server "$port"
    as_postgres "$bindir/psql" -h "$dir" -p "$port" -U postgres -d postgres -q -v ON_ERROR_STOP=1 \
        -c "CREATE ROLE platdoc LOGIN CREATEROLE PASSWORD '$password'" \
        -c "CREATE DATABASE platdoc_test OWNER platdoc ENCODING 'UTF8'" >/dev/null
    echo "$port" > "$dir/port"
    echo "DRIVER={PostgreSQL Unicode};SERVERNAME=127.0.0.1;PORT=$port;DATABASE=platdoc_test;UID=platdoc;PWD=$password;"
    ;;
pause)
    as_postgres "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null
    ;;
resume)
    port=$(cat "$dir/port")
    start_server "$port"
    ;;
role)
    port=$(cat "$dir/port")
    # Name and password go as psql variables, quoted by psql itself.
    as_postgres "$bindir/psql" -h "$dir" -p "$port" -U postgres -d postgres -q -v ON_ERROR_STOP=1 \
        -v name="$3" -v password="$4" <<'SQL' >/dev/null
SET client_min_messages = warning;
SELECT format('DROP ROLE IF EXISTS %I', :'name') \gexec
SELECT format('CREATE ROLE %I LOGIN PASSWORD %L', :'name', :'password') \gexec
SQL
    ;;
createrole)
    # Lets the tests' database owner make the role groups and the logins of roles.sql (a server
    # started before it was given that right at start).
    port=$(cat "$dir/port")
    as_postgres "$bindir/psql" -h "$dir" -p "$port" -U postgres -d postgres -q -v ON_ERROR_STOP=1 \
        -v name="$3" <<'SQL' >/dev/null
SELECT format('ALTER ROLE %I CREATEROLE', :'name') \gexec
SQL
    ;;
stop)
    if [ -d "$dir/data" ]; then
        as_postgres "$bindir/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
    fi
    ;;
*)
    echo "usage: $0 start|stop|pause|resume DIR | role DIR NAME PASSWORD | createrole DIR NAME" >&2
    exit 2
    ;;
esac
