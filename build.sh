#!/usr/bin/env bash
# One entry point for people and CI.
#   ./build.sh          install what is missing, build everything, write build/out/tmb.gba from the samples
#   ./build.sh test     the same build, then every test
#   ./build.sh bench    the same build, then the benchmarks (they print figures; nothing fails on speed)
#   ./build.sh dist     the same build, then the release archives in build/dist: a Windows zip
#                       and a Linux tar.gz, named with the project version
#   ./build.sh sanitize the host tests built by clang with AddressSanitizer, LeakSanitizer and
#                       UndefinedBehaviorSanitizer, in build-sanitize; any report fails them
#   ./build.sh fuzz     the libFuzzer targets (fuzz/), built by clang in build-fuzz, each run for
#                       TMB_FUZZ_SECONDS (default 60) from its seeds; a finding fails the job
# TMB_ROM=/path/to/48.rom selects another 16,384-byte Spectrum ROM for the emulator image,
# TMB_ROM128=/path/to/128-0.rom the 16,384-byte ROM 0 of a Spectrum 128 (default: our own).
set -euo pipefail
cd "$(dirname "$0")"
job=${1:-build}

rom=()
[ -n "${TMB_ROM:-}" ] && rom+=("-DTMB_SPECTRUM_ROM=$TMB_ROM")
[ -n "${TMB_ROM128:-}" ] && rom+=("-DTMB_SPECTRUM_ROM128=$TMB_ROM128")

# A second host build by clang in its own folder, with these sanitizer flags.
clang_build() {
  local dir=$1 flags=$2
  shift 2
  tools/setup.sh clang
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    "-DCMAKE_C_FLAGS=$flags" "-DCMAKE_CXX_FLAGS=$flags" -DTMB_WINDOWS=OFF "${rom[@]}" "$@" >/dev/null
}

case "$job" in
  sanitize)
    clang_build build-sanitize "-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer \
      -fsanitize-ignorelist=$PWD/cmake/sanitizer-ignore.txt"
    cmake --build build-sanitize
    ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:check_initialization_order=1 \
    UBSAN_OPTIONS=print_stacktrace=1 \
      ctest --test-dir build-sanitize --output-on-failure -j 2
    exit
    ;;
  fuzz)
    # The code under test carries the coverage hooks; only the targets link libFuzzer's main.
    clang_build build-fuzz "-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all" -DTMB_FUZZ=ON
    cmake --build build-fuzz --target fuzz_targets
    for target in build-fuzz/fuzz/*_fuzz; do
      name=$(basename "$target")
      mkdir -p "build-fuzz/corpus/$name"
      echo "== $name"
      # New inputs go to the scratch corpus; the seeds in the repository are only read.
      status=0
      "$target" -max_total_time="${TMB_FUZZ_SECONDS:-60}" -print_final_stats=1 \
        -artifact_prefix="build-fuzz/$name-" "build-fuzz/corpus/$name" "fuzz/seeds/${name%_fuzz}" \
        >"build-fuzz/$name.log" 2>&1 || status=$?
      grep -E "^#[0-9]+[[:space:]]+DONE" "build-fuzz/$name.log" || true  # executions, coverage, speed
      if [ "$status" -ne 0 ]; then
        tail -n 40 "build-fuzz/$name.log" >&2
        echo "$name found a fault (exit $status); the input is beside build-fuzz/$name.log" >&2
        exit 1
      fi
    done
    exit
    ;;
esac

tools/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release "${rom[@]}" >/dev/null
cmake --build build

case "$job" in
  build)
    mkdir -p build/out
    # The shipped settings are the starting point; later runs keep what the builder saved.
    [ -f build/out/TMB.INI ] || cp builder/data/TMB.INI build/out/TMB.INI
    # Apple Catch, the first game (games are sorted by name), runs on a 128 for its music, its
    # D-pad and A on the Kempston joystick, B on SPACE.
    (cd build/out && ../bin/tmb config ../samples/applecatch.tzx --name "Apple Catch" --preset Kempston \
      --machine 128K >/dev/null &&
      ../bin/tmb create --yes ../samples/*.sna ../samples/*.z80 ../samples/*.tzx)
    echo "Wrote $(pwd)/build/out/tmb.gba"
    if [ -f build/bin/TMB.exe ]; then
      echo "Windows builder: $(pwd)/build/bin/TMB.exe (on Linux: cd build/out && wine ../bin/TMB.exe)"
    fi
    ;;
  test)
    ctest --test-dir build --output-on-failure -j 2
    ;;
  bench)
    cmake --build build --target bench
    ;;
  dist)
    tools/dist/pack.sh build build/dist
    ;;
  *)
    echo "usage: ./build.sh [build|test|bench|dist|sanitize|fuzz]" >&2
    exit 2
    ;;
esac
