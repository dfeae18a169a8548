# Sourced by the build and test scripts: file names (the "Шаблоны" folder) and texts are UTF-8,
# so a caller's locale that is not (LANG unset in a fresh container, LANG=C) is replaced by
# C.UTF-8, which every Debian system has, for the script and what it runs.
if [ "$(locale charmap 2>/dev/null)" != "UTF-8" ]; then
    export LC_ALL=C.UTF-8
fi
