#!/usr/bin/env bash
# Starts or stops a throwaway CUPS print server for the tests: its own configuration, spool and
# socket under DIR, never the system's. Every queue prints through the "keep" backend, which keeps
# each job as DIR/jobs/QUEUE-JOBID.pdf with its title and options beside it (.info).
#   cups-server.sh start DIR   -> prints the server's socket (for CUPS_SERVER)
#   cups-server.sh stop DIR
#   cups-server.sh start-temp FILE  -> starts one in a new folder under the temporary folder
#                                      (short socket path, within the lp user's reach) and
#                                      writes that folder's name into FILE
#   cups-server.sh stop-temp FILE   -> stops it, removes its folder and FILE
# Queues (paper and printable area from their PPD files):
#   platdoc-a4          A4 and Letter, 12 pt margins, the default
#   platdoc-letter      Letter and A4, 12 pt margins, Letter by default
#   platdoc-letter-only Letter only, 12 pt margins
#   platdoc-a4-20mm     A4 only, 20 mm margins
#   platdoc-stopped     A4, 12 pt margins, stopped (takes jobs and keeps them waiting)
#   platdoc-closed      A4, 12 pt margins, not accepting jobs
set -euo pipefail
# The tests read the server's replies and papers as a server in the C locale gives them, whatever
# the developer's session uses.
export LC_ALL=C.UTF-8
unset LANGUAGE

cmd=$1
dir=$(realpath -m "$2")

# One PPD: name, model, default paper, then "paper:width:height:margin" (points) for each paper.
write_ppd() {
    local file=$1 model=$2 default=$3
    shift 3
    {
        cat <<EOF
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "PLATDOC.PPD"
*Manufacturer: "Platdoc"
*Product: "(Platdoc test printer)"
*ModelName: "$model"
*ShortNickName: "$model"
*NickName: "$model"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter2: "application/vnd.cups-pdf application/pdf 0 -"
*DefaultResolution: 600dpi
*OpenUI *PageSize: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: $default
EOF
        local paper name w h m
        for paper in "$@"; do
            IFS=: read -r name w h m <<<"$paper"
            echo "*PageSize $name/$name: \"<</PageSize[$w $h]>>setpagedevice\""
        done
        echo "*CloseUI: *PageSize"
        echo "*OpenUI *PageRegion: PickOne"
        echo "*OrderDependency: 10 AnySetup *PageRegion"
        echo "*DefaultPageRegion: $default"
        for paper in "$@"; do
            IFS=: read -r name w h m <<<"$paper"
            echo "*PageRegion $name/$name: \"<</PageSize[$w $h]>>setpagedevice\""
        done
        echo "*CloseUI: *PageRegion"
        echo "*DefaultImageableArea: $default"
        for paper in "$@"; do
            IFS=: read -r name w h m <<<"$paper"
            awk -v n="$name" -v w="$w" -v h="$h" -v m="$m" \
                'BEGIN { printf "*ImageableArea %s/%s: \"%s %s %.2f %.2f\"\n", n, n, m, m, w - m, h - m }'
        done
        echo "*DefaultPaperDimension: $default"
        for paper in "$@"; do
            IFS=: read -r name w h m <<<"$paper"
            echo "*PaperDimension $name/$name: \"$w $h\""
        done
    } >"$file"
}

stop_server() {
    if [ -f "$dir/state/cupsd.pid" ]; then
        local pid
        pid=$(cat "$dir/state/cupsd.pid")
        if kill "$pid" 2>/dev/null; then
            for _ in $(seq 50); do
                # Gone, or ended and waiting to be reaped by an init that may never do it.
                kill -0 "$pid" 2>/dev/null || break
                [ "$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null)" = Z ] && break
                sleep 0.1
            done
            kill -9 "$pid" 2>/dev/null || true
        fi
        rm -f "$dir/state/cupsd.pid"
    fi
}

case "$cmd" in
start-temp)
    link=$2
    if [ -s "$link" ]; then
        "$0" stop-temp "$link"
    fi
    temp=$(mktemp -d "${TMPDIR:-/tmp}/platdoc-cups.XXXXXX")
    chmod 755 "$temp"
    if ! "$0" start "$temp"; then
        "$0" stop "$temp"
        rm -rf "$temp"
        exit 1
    fi
    mkdir -p "$(dirname "$link")"
    echo "$temp" >"$link"
    exit 0
    ;;
stop-temp)
    link=$2
    if [ -s "$link" ]; then
        temp=$(cat "$link")
        case "$temp" in
        */platdoc-cups.*)
            "$0" stop "$temp"
            rm -rf "$temp"
            ;;
        esac
    fi
    rm -f "$link"
    exit 0
    ;;
start)
    stop_server
    rm -rf "$dir"
    mkdir -p "$dir"/{etc/ppd,state,cache,spool,tmp,log,jobs,ppd,bin/backend}
    for part in filter daemon notifier driver cgi-bin monitor; do
        [ -e "/usr/lib/cups/$part" ] && ln -s "/usr/lib/cups/$part" "$dir/bin/$part"
    done
    cat >"$dir/bin/backend/keep" <<'EOF'
#!/bin/sh
# Keeps each job in the folder of the device URI (keep:/FOLDER).
if [ $# -eq 0 ]; then
    echo 'direct keep "Unknown" "Keeps each job in a folder"'
    exit 0
fi
folder=${DEVICE_URI#keep:}
out="$folder/$PRINTER-$1"
if [ -n "$6" ]; then cat "$6" >"$out.part"; else cat >"$out.part"; fi
printf 'title=%s\nuser=%s\ncopies=%s\noptions=%s\n' "$3" "$2" "$4" "$5" >"$out.info"
mv "$out.part" "$out.pdf"
EOF
    chmod 755 "$dir/bin/backend/keep"

    if [ "$(id -u)" -eq 0 ]; then
        # The scheduler runs filters and backends as lp, which writes the jobs.
        user=lp group=lp system=root
        chown lp: "$dir/jobs"
        if ! runuser -u lp -- test -w "$dir/jobs" || ! runuser -u lp -- test -x "$dir/bin/backend/keep"; then
            echo "lp cannot reach $dir" >&2
            exit 1
        fi
    else
        user=$(id -un) group=$(id -gn) system=$(id -gn)
    fi
    cat >"$dir/cups-files.conf" <<EOF
User $user
Group $group
SystemGroup $system
ServerRoot $dir/etc
StateDir $dir/state
CacheDir $dir/cache
RequestRoot $dir/spool
TempDir $dir/tmp
ServerBin $dir/bin
DataDir /usr/share/cups
DocumentRoot /usr/share/cups/doc-root
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
Printcap $dir/etc/printcap
FileDevice No
EOF
    cat >"$dir/cupsd.conf" <<EOF
Listen $dir/cups.sock
LogLevel warn
WebInterface No
Browsing No
BrowseLocalProtocols none
DefaultShared No
DefaultAuthType None
MaxJobs 0
PreserveJobHistory Yes
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
    /usr/sbin/cupsd -c "$dir/cupsd.conf" -s "$dir/cups-files.conf"
    export CUPS_SERVER="$dir/cups.sock"
    for _ in $(seq 100); do
        lpstat -r >/dev/null 2>&1 && break
        sleep 0.1
    done
    if ! lpstat -r >/dev/null 2>&1; then
        echo "the print server did not start; see $dir/log/error_log" >&2
        exit 1
    fi

    margin12=12
    margin20=56.69  # 20 mm
    a4=595:842 letter=612:792
    write_ppd "$dir/ppd/a4.ppd" "Platdoc A4" A4 "A4:$a4:$margin12" "Letter:$letter:$margin12"
    write_ppd "$dir/ppd/letter.ppd" "Platdoc Letter" Letter "Letter:$letter:$margin12" "A4:$a4:$margin12"
    write_ppd "$dir/ppd/letter-only.ppd" "Platdoc Letter only" Letter "Letter:$letter:$margin12"
    write_ppd "$dir/ppd/a4-20mm.ppd" "Platdoc A4 20 mm" A4 "A4:$a4:$margin20"
    add_queue() {
        lpadmin -p "$1" -E -v "keep:$dir/jobs" -P "$dir/ppd/$2.ppd" -D "$3" -L "$4" 2>>"$dir/log/lpadmin.log"
    }
    add_queue platdoc-a4 a4 "Бухгалтерия, A4" "Комната 101"
    add_queue platdoc-letter letter "Letter с A4" "Комната 102"
    add_queue platdoc-letter-only letter-only "Только Letter" "Комната 103"
    add_queue platdoc-a4-20mm a4-20mm "A4, поля 20 мм" "Комната 104"
    add_queue platdoc-stopped a4 "Остановленный" "Склад"
    add_queue platdoc-closed a4 "Закрытый" "Архив"
    cupsdisable -r "Замятие бумаги" platdoc-stopped
    cupsreject -r "Очередь закрыта на обслуживание" platdoc-closed
    lpadmin -d platdoc-a4
    echo "$dir/cups.sock"
    ;;
stop)
    stop_server
    ;;
*)
    echo "usage: $0 start|stop DIR" >&2
    exit 2
    ;;
esac
