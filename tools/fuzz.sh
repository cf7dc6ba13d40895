#!/usr/bin/env bash
# Runs one of the project's libFuzzer targets under AddressSanitizer and
# UndefinedBehaviorSanitizer.
#
#   bash tools/fuzz.sh [target] [seconds]     # defaults: fuzz_core_stream, 60
#   bash tools/fuzz.sh list                   # the targets
#
# Configures a clang build in build-fuzz with -DVELMORA_FUZZ=ON, builds the target and runs
# it for the given time on a corpus in build-fuzz/corpus/<target>, seeded from the seeds or
# corpus folder beside its source. A finding stops the run with a non-zero exit and leaves
# a crash-* file in build-fuzz; replay it with: build-fuzz/bin/<target> <crash-file>
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
target=fuzz_core_stream
if [[ $# -gt 0 && ! "$1" =~ ^[0-9]+$ ]]; then
  target=$1
  shift
fi
seconds=${1:-60}
build="$root/build-fuzz"

# The target name says where its source lives: fuzz_<folder>_...; each folder keeps its
# seeds (or a corpus) beside the source.
folder_of() {
  grep -l "velmora_fuzz($1 " "$root"/fuzz/*/CMakeLists.txt | head -n 1 | xargs -r dirname
}
if [[ "$target" == list ]]; then
  grep -ho 'velmora_fuzz([a-z_0-9]*' "$root"/fuzz/*/CMakeLists.txt | sed 's/velmora_fuzz(//'
  exit 0
fi
folder=$(folder_of "$target")
if [[ -z "$folder" ]]; then
  echo "no fuzz target named $target (bash tools/fuzz.sh list)" >&2
  exit 2
fi

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELMORA_FUZZ=ON -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF >/dev/null
cmake --build "$build" --target "$target" -j"$(nproc)"

corpus="$build/corpus/$target"
mkdir -p "$corpus"
seeds=()
for d in seeds corpus; do
  [[ -d "$folder/$d" ]] && seeds+=("$folder/$d")
done
extra=()
for dict in "$folder"/*.dict; do
  [[ -f "$dict" ]] && extra+=("-dict=$dict")
done
cd "$build"
# Undefined behaviour stops the run like a crash does.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
"$build/bin/$target" "$corpus" "${seeds[@]}" "${extra[@]}" \
    -max_total_time="$seconds" -print_final_stats=1
