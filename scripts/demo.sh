#!/usr/bin/env bash
# Builds (Release) only the programs it runs and shows the suite's main jobs:
#  - on the full adder in examples/: compile it with vlcc, simulate its
#    vectors with the logic simulator, fault-simulate them (detected faults,
#    coverage), IDDQ-fault-simulate them with the installed transistor-short
#    library, and cross-check the fault simulator serially;
#  - the scan flow on the ISCAS-89 circuit s1423 in examples/
#    (scripts/dft_flow.sh): compile, stitch a full-scan chain, recompile,
#    generate tests, grade them, write WGL and VCD patterns, coverage per
#    block, the undetected faults by name.
# Its outputs stay in build/demo/fulladd and build/demo/s1423. Ends non-zero
# when a build or any step fails.
#
# KYP_JOBS: parallel build jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${KYP_JOBS:-$(nproc)}
bash scripts/setup.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
# kyp_vozo installs kyp_lsim and kyp_iddq beside it, kyp_atg brings scoap
# (kyp_tap) which it starts; the system files (kyplib.ver, iddq.fmd) come
# with vlcc and the simulation core; the scan flow grades from kyp_atg's
# list through restatus.
cmake --build build/release -j "$jobs" --target vlcc kyp_vozo kyp_sfsim kyp_ridovedor kyp_atg kyp_varezive kyptcl \
  restatus

export KYP_ROOT="$PWD/build/release/kyp"
work=build/demo
rm -rf "$work" && mkdir -p "$work/fulladd"
cp examples/fulladd.v examples/fulladd.vec "$work/fulladd/"
(
  cd "$work/fulladd"
  export HOME="$PWD"
  echo "== vlcc fulladd.v"
  "$KYP_ROOT/bin/vlcc" fulladd.v
  ls -l
  echo "== fulladd.nnm (nets: number, drivers, fanouts, type, name; then elements)"
  cat fulladd.nnm
  echo "== fulladd.flt (initial fault list)"
  cat fulladd.flt
  echo "== kyp_lsim fulladd -vector_file fulladd.vec (logic simulation: inputs a b cin, outputs sum cout)"
  "$KYP_ROOT/bin/kyp_lsim" fulladd -vector_file fulladd.vec -log_file null
  echo "== kyp_vozo fulladd -vector_file fulladd.vec (fault simulation)"
  "$KYP_ROOT/bin/kyp_vozo" fulladd -vector_file fulladd.vec -log_file null -spt null > vozo.out
  cat vozo.out
  echo "== fulladd.dct (detected faults: fault, type, vector, good and faulty value, strobed net)"
  cat fulladd.dct
  echo "== fulladd.out.flt (the fault list with the statuses: element, pin, value, status)"
  cat fulladd.out.flt
  echo "== coverage"
  grep -E "NUMBER OF|FAULT COVERAGE" vozo.out
  echo "== kyp_iddq fulladd -vector_file fulladd.vec (IDDQ fault simulation with the installed model library, a strobe after every vector)"
  echo "strobe_iddq on" > fulladd.iddqinit
  "$KYP_ROOT/bin/kyp_iddq" fulladd -vector_file fulladd.vec -log_file null > iddq.out
  grep -E "IDDQ FAULT|IDDQ STROBES|fault model file" iddq.out
  echo "== kyp_sfsim fulladd (serial cross-check of the fault simulator, one logic simulation per fault)"
  "$KYP_ROOT/bin/kyp_sfsim" fulladd -vector_file fulladd.vec -bin_path "$KYP_ROOT/bin/"
)
echo
echo "==== the scan flow on s1423 (scripts/dft_flow.sh)"
bash scripts/dft_flow.sh "$KYP_ROOT" "$work/s1423"
echo
echo "==== the demo's files: $work/fulladd and $work/s1423 (programs: $KYP_ROOT/bin)"
