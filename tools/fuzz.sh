#!/usr/bin/env bash
# Runs the project's libFuzzer targets under AddressSanitizer and UndefinedBehaviorSanitizer.
#
#   bash tools/fuzz.sh [target] [seconds]     # one target; defaults: fuzz_core_stream, 60
#   bash tools/fuzz.sh list                   # the targets
#   bash tools/fuzz.sh smoke [seconds]        # every target for a few seconds (default 3)
#
# Configures a clang build in build-fuzz (the smoke pass: build-fuzz-smoke) with
# -DVELMORA_FUZZ=ON and builds what it runs, through ccache when it is installed.
# One target runs on a corpus in build-fuzz/corpus/<target>, seeded from the seeds or
# corpus folder beside its source. A finding stops the run with a non-zero exit and leaves
# a crash-* file in build-fuzz; replay it with: build-fuzz/bin/<target> <crash-file>
#
# The smoke pass (run by `tools/setup test`) starts each target afresh from its seeds and
# fails when any of them stops before its time is up, so a target that dies on its own
# seeds, or on the first inputs it makes, is noticed; so is one still running two minutes
# (VELMORA_FUZZ_SMOKE_GRACE seconds) past its time, which is killed. Every target declared
# with velmora_fuzz is in it: the build lists them in build-fuzz-smoke/fuzz-targets.tsv.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
jobs=${VELMORA_JOBS:-$(nproc 2>/dev/null || echo 2)}

mode=one
target=fuzz_core_stream
if [[ $# -gt 0 && ! "$1" =~ ^[0-9]+$ ]]; then
  case "$1" in
    list | smoke) mode=$1 ;;
    *) target=$1 ;;
  esac
  shift
fi
if [[ "$mode" == smoke ]]; then
  seconds=${1:-3}
else
  seconds=${1:-60}
fi

# The smoke pass builds in a folder of its own, optimised lightly and without debug
# information: for a few seconds a target the compiler spent less on runs as well, and
# its build is the slow part of the pass. A target run at length keeps -O2 -g.
if [[ "$mode" == smoke ]]; then
  build="$root/build-fuzz-smoke"
  build_options=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELEASE=-O1 -DNDEBUG")
else
  build_options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
fi
if command -v ccache >/dev/null 2>&1; then
  build_options+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

configure() {
  local gen=()
  if [[ ! -f "$build/CMakeCache.txt" ]] && command -v ninja >/dev/null 2>&1; then
    gen=(-G Ninja)
  fi
  CC=clang CXX=clang++ cmake ${gen[@]+"${gen[@]}"} -S "$root" -B "$build" "${build_options[@]}" \
      -DVELMORA_FUZZ=ON -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF >/dev/null
}

folder_of() {
  awk -F '\t' -v name="$1" '$1 == name { print $2 }' "$build/fuzz-targets.tsv"
}

# run <target> <seconds> <corpus dir> [libFuzzer options...]; the target starts under the
# command in the runner array when there is one.
runner=()
run() {
  local name=$1 time=$2 corpus=$3
  shift 3
  local folder seeds=() extra=()
  folder=$(folder_of "$name")
  for d in seeds corpus; do
    [[ -d "$folder/$d" ]] && seeds+=("$folder/$d")
  done
  for dict in "$folder"/*.dict; do
    [[ -f "$dict" ]] && extra+=("-dict=$dict")
  done
  mkdir -p "$corpus"
  # Undefined behaviour stops the run like a crash does. No one is there to click a
  # message box away: a script that does not compile would otherwise leave the target
  # waiting on a box (shown from a forked copy of the target) for as long as it stays open.
  VELMORA_HEADLESS_MESSAGE_BOXES=1 UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
    ${runner[@]+"${runner[@]}"} "$build/bin/$name" "$corpus" "${seeds[@]}" "${extra[@]}" -max_total_time="$time" "$@"
}

configure
case "$mode" in
  list)
    cut -f1 "$build/fuzz-targets.tsv"
    ;;
  smoke)
    mapfile -t targets < <(cut -f1 "$build/fuzz-targets.tsv")
    if [[ ${#targets[@]} -eq 0 ]]; then
      echo "fuzz smoke: no fuzz targets are declared" >&2
      exit 1
    fi
    cmake --build "$build" --target velmora_fuzz_targets -j"$jobs"
    # The targets run side by side, as many at once as there are build jobs: each is one
    # process on one core for its whole time, so on two cores the pass takes half as long.
    # Each writes its own folder; the results are read back in the targets' order.
    # libFuzzer looks at the clock only between inputs, so a target stuck inside one runs
    # on for as long as it is stuck. One still running long after its time is up is
    # killed, with every process it started (timeout signals its own process group; a
    # plain TERM could end the target and leave a stuck child of it running), and reported
    # like any other failure.
    limit=$((seconds + ${VELMORA_FUZZ_SMOKE_GRACE:-120}))
    runner=(timeout -s KILL "$limit")
    smoke_one() { # smoke_one <name>: its exit status and how long it ran go to its folder
      local name=$1 out="$build/smoke/$1" start=$SECONDS status=0
      (cd "$out" && run "$name" "$seconds" "$out/corpus" -artifact_prefix="$out/") >"$out/log" 2>&1 || status=$?
      if [[ $status -eq 137 && $((SECONDS - start)) -ge $limit ]]; then
        echo "fuzz smoke: $name was still running ${limit}s after it started, its time being ${seconds}s: killed" >>"$out/log"
      fi
      echo "$status $((SECONDS - start))" >"$out/result"
    }
    running=()
    for name in "${targets[@]}"; do
      out="$build/smoke/$name"
      rm -rf "$out"
      mkdir -p "$out"
      if [[ ${#running[@]} -ge $jobs ]]; then
        wait -n || true
        alive=()
        for pid in "${running[@]}"; do
          kill -0 "$pid" 2>/dev/null && alive+=("$pid")
        done
        running=(${alive[@]+"${alive[@]}"})
      fi
      smoke_one "$name" &
      running+=($!)
    done
    wait
    failed=()
    for name in "${targets[@]}"; do
      out="$build/smoke/$name"
      read -r status took <"$out/result" || { status=1; took=?; }
      if [[ "$status" == 0 ]]; then
        echo "fuzz smoke: $name ran ${seconds}s clean ($(grep -ho 'Done [0-9]* runs' "$out/log" || echo 'no run count'))"
      else
        echo "fuzz smoke: $name STOPPED after ${took}s; the end of its log ($out/log):"
        tail -n 40 "$out/log"
        failed+=("$name")
      fi
    done
    if [[ ${#failed[@]} -gt 0 ]]; then
      echo "fuzz smoke: ${#failed[@]} of ${#targets[@]} targets stopped early: ${failed[*]}"
      exit 1
    fi
    echo "fuzz smoke: all ${#targets[@]} targets ran their full time"
    ;;
  one)
    if [[ -z "$(folder_of "$target")" ]]; then
      echo "no fuzz target named $target (bash tools/fuzz.sh list)" >&2
      exit 2
    fi
    cmake --build "$build" --target "$target" -j"$jobs"
    cd "$build"
    run "$target" "$seconds" "$build/corpus/$target" -print_final_stats=1
    ;;
esac
