#!/usr/bin/env bash
# Fuzzes Core's object-stream reader (MemoryFile -> ReadObject / ReadString) with libFuzzer
# under AddressSanitizer and UndefinedBehaviorSanitizer.
#
#   bash tools/fuzz.sh [seconds]        # default 60
#
# Configures a clang build in build-fuzz with -DVELMORA_FUZZ=ON, builds fuzz_core_stream,
# and runs it for the given time on a corpus in build-fuzz/corpus/core_stream (seeded from
# fuzz/core/seeds). A finding stops the run with a non-zero exit and leaves a crash-*
# file in build-fuzz; replay it with: build-fuzz/bin/fuzz_core_stream <crash-file>
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build="$root/build-fuzz"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELMORA_FUZZ=ON -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzz_core_stream -j"$(nproc)"

corpus="$build/corpus/core_stream"
mkdir -p "$corpus"
cd "$build"
# Undefined behaviour stops the run like a crash does.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
"$build/bin/fuzz_core_stream" "$corpus" "$root/fuzz/core/seeds" \
    -dict="$root/fuzz/core/stream.dict" -max_total_time="$seconds" -print_final_stats=1
