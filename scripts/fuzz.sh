#!/bin/sh
# Fuzzes the template reader, the document-file reader and the text substitution with libFuzzer
# under AddressSanitizer and UndefinedBehaviorSanitizer (needs clang).
#   scripts/fuzz.sh build                  configure and build build/fuzz
#   scripts/fuzz.sh run TARGET SECONDS     fuzz one target (template, document, substitution)
# New inputs that widen the coverage go to build/fuzz/corpus/TARGET; a crashing input is written
# to build/fuzz/crashes/TARGET and belongs in tests/fuzz/corpus/TARGET once its fault is fixed.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/fuzz"

case "${1:-}" in
build)
    CC=${CC:-clang} CXX=${CXX:-clang++} cmake -S "$root" -B "$build" -G Ninja \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLATDOC_FUZZ=ON -DPLATDOC_BUILD_TESTS=OFF \
        -DPLATDOC_BUILD_BENCH=OFF
    cmake --build "$build" -j "${JOBS:-8}" --target fuzz_template fuzz_document fuzz_substitution
    ;;
run)
    target=$2
    seconds=$3
    mkdir -p "$build/corpus/$target" "$build/crashes/$target"
    export QT_QPA_PLATFORM=offscreen
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:allocator_may_return_null=1:quarantine_size_mb=64}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    # The address-space limit: libFuzzer stops an input whose process grows past 2 GB or that
    # asks for more than 1 GB at once.
    exec "$build/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=2048 \
        -malloc_limit_mb=1024 -timeout=30 -max_len=65536 -print_final_stats=1 \
        -dict="$root/tests/fuzz/tags.dict" \
        -artifact_prefix="$build/crashes/$target/" \
        "$build/corpus/$target" "$root/tests/fuzz/corpus/$target"
    ;;
*)
    sed -n '2,8p' "$0"
    exit 2
    ;;
esac
