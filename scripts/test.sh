#!/usr/bin/env bash
# Builds the suite and runs every test, in two configurations: an optimised
# Release build, and a build under AddressSanitizer and UndefinedBehaviorSanitizer.
# The Release run has every test; the sanitizer run leaves out the cases
# labelled `sweep` (more parts of long oracle sweeps, see README.md). At the
# end (also after a failure) it prints the wall time of each phase.
set -euo pipefail
cd "$(dirname "$0")/.."

# KYP_JOBS: parallel jobs for the builds and ctest (default: every core).
jobs=${KYP_JOBS:-$(nproc)}
phases=()
report() {
  local status=$?
  if ((${#phases[@]})); then
    echo "== Wall time per phase"
    local p total=0
    for p in "${phases[@]}"; do
      printf '  %-28s %5d s\n' "${p% *}" "${p##* }"
      total=$((total + ${p##* }))
    done
    printf '  %-28s %5d s (%d min %02d s)\n' "total" "$total" $((total / 60)) $((total % 60))
  fi
  exit "$status"
}
trap report EXIT

# phase NAME COMMAND...: runs the command and records its wall time.
phase() {
  local name=$1 start=$SECONDS status=0
  shift
  "$@" || status=$?
  if ((status)); then
    phases+=("$name (failed) $((SECONDS - start))")
    return "$status"
  fi
  phases+=("$name $((SECONDS - start))")
}

# A case over the time-out is a hang: the cases not labelled `slow` take
# under ~10 s in Release on an idle machine (the `slow` ones have a
# time-out of their own, see cmake/kyp_test_labels.cmake).
# ccache, where installed, keeps the object files of earlier builds: with
# the paths taken relative to the checkout, another clone of the same tree
# (CI's) compiles only what changed.
launcher=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$PWD"
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

run_config() {
  local label=$1 dir=$2 timeout=$3 ctest_args=$4
  shift 4
  phase "$label configure" cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" "$@" >/dev/null
  phase "$label build" cmake --build "$dir" -j "$jobs"
  # shellcheck disable=SC2086  # ctest_args is a list of words
  phase "$label tests" ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout "$timeout" $ctest_args
}

phase "setup" bash scripts/setup.sh
echo "== Release build and tests"
run_config Release build/release 300 "" -DKYP_BENCHMARKS=ON
echo "== AddressSanitizer + UndefinedBehaviorSanitizer build and tests"
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  run_config Sanitizers build/asan 600 "-LE sweep" -DKYP_SANITIZE=ON -DKYP_BENCHMARKS=OFF
