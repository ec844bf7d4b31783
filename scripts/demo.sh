#!/usr/bin/env bash
# Builds the suite (Release) and runs its main job on the small example
# circuit shipped in examples/: compile it with vlcc and run what of the
# analysis chain is built so far on the compiled model.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)"

export KYP_ROOT="$PWD/build/release/kyp"
work=build/demo
rm -rf "$work" && mkdir -p "$work"
cp examples/fulladd.v "$work/"
cd "$work"
echo "== installed programs in $KYP_ROOT/bin:"
ls "$KYP_ROOT/bin"
if [ -x "$KYP_ROOT/bin/vlcc" ]; then
  echo "== vlcc fulladd.v"
  "$KYP_ROOT/bin/vlcc" fulladd.v
  ls -l
  echo "== fulladd.nnm (nets: number, drivers, fanouts, type, name; then elements)"
  cat fulladd.nnm
  echo "== fulladd.flt (initial fault list)"
  cat fulladd.flt
fi
