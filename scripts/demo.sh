#!/usr/bin/env bash
# Builds the suite (Release) and runs its main job on the small example
# circuit shipped in examples/: compile it with vlcc, simulate its vectors
# with the logic simulator, then fault-simulate them, list the detected
# faults and the coverage, IDDQ-fault-simulate them with the installed
# transistor-short library, and cross-check the fault simulator serially.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)"

export KYP_ROOT="$PWD/build/release/kyp"
work=build/demo
rm -rf "$work" && mkdir -p "$work"
cp examples/fulladd.v examples/fulladd.vec "$work/"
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
if [ -x "$KYP_ROOT/bin/kyp_lsim" ]; then
  echo "== kyp_lsim fulladd -vector_file fulladd.vec (logic simulation: inputs a b cin, outputs sum cout)"
  HOME="$PWD" "$KYP_ROOT/bin/kyp_lsim" fulladd -vector_file fulladd.vec -log_file null
fi
if [ -x "$KYP_ROOT/bin/kyp_vozo" ]; then
  echo "== kyp_vozo fulladd -vector_file fulladd.vec (fault simulation)"
  HOME="$PWD" "$KYP_ROOT/bin/kyp_vozo" fulladd -vector_file fulladd.vec -log_file null -spt null | tee vozo.out
  echo "== fulladd.dct (detected faults: fault, type, vector, good and faulty value, strobed net)"
  cat fulladd.dct
  echo "== fulladd.out.flt (the fault list with the statuses: element, pin, value, status)"
  cat fulladd.out.flt
  echo "== coverage"
  grep -E "NUMBER OF|FAULT COVERAGE" vozo.out
fi
if [ -x "$KYP_ROOT/bin/kyp_iddq" ]; then
  echo "== kyp_iddq fulladd -vector_file fulladd.vec (IDDQ fault simulation with the installed model library, a strobe after every vector)"
  echo "strobe_iddq on" > fulladd.iddqinit
  HOME="$PWD" "$KYP_ROOT/bin/kyp_iddq" fulladd -vector_file fulladd.vec -log_file null > iddq.out
  grep -E "IDDQ FAULT|IDDQ STROBES|fault model file" iddq.out
fi
if [ -x "$KYP_ROOT/bin/kyp_sfsim" ]; then
  echo "== kyp_sfsim fulladd (serial cross-check of the fault simulator, one logic simulation per fault)"
  HOME="$PWD" "$KYP_ROOT/bin/kyp_sfsim" fulladd -vector_file fulladd.vec -bin_path "$KYP_ROOT/bin/"
fi
