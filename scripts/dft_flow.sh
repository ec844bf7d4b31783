#!/usr/bin/env bash
# The scan flow on the ISCAS-89 circuit s1423 shipped in examples/ (74
# flip-flops, 657 gates), with the installed programs of KYP_ROOT:
#   1. vlcc compiles the netlist, its behavioural dff mapped onto the
#      suite's flip-flop by examples/scan_cells.v;
#   2. kyp_ridovedor threads one full-scan chain through it (map file
#      examples/scan_cells.map, command file examples/fullscan.cmd);
#   3. vlcc compiles the stitched netlist;
#   4. kyp_atg -sf generates the tests;
#   5. kyp_vozo -sf grades kyp_atg's vectors and writes them as a WGL and a
#      VCD pattern (scan file: kyp_atg's scan cells and the stitched chain),
#      starting from kyp_atg's fault list with every detection taken back
#      (restatus), so that the faults kyp_atg proved UNDETECTABLE count as
#      such in the grading too and both coverage figures are of one list;
#   6. kyp_varezive prints the coverage per block of the graded list;
#   7. examples/fault_names.tcl names the faults not detected.
# Each step prints its key figures; the script ends non-zero at the first
# step that fails.
#
# usage: dft_flow.sh <KYP_ROOT> <work folder: new or empty>
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: dft_flow.sh <KYP_ROOT> <work folder: new or empty>" >&2
  exit 2
fi
src="$(cd "$(dirname "$0")/.." && pwd)/examples"
root="$(cd "$1" && pwd)"
work="$2"
bin="$root/bin"
export KYP_ROOT="$root"
# The flow writes only into its own folder, and never over files of others.
if [ -e "$work" ] && [ -n "$(ls -A "$work")" ]; then
  echo "dft_flow.sh: $work is not empty" >&2
  exit 2
fi
mkdir -p "$work"
cd "$work"
export HOME="$PWD"

# Runs one step: its output goes to <name>.out; a non-zero status ends the flow.
step() {
  local name="$1"
  shift
  local rc=0
  "$@" > "$name.out" 2>&1 || rc=$?
  if [ "$rc" -ne 0 ]; then
    tail -n 20 "$name.out"
    echo "FAILED: $name ($*) ended with status $rc" >&2
    exit 1
  fi
}
figure() { grep -E "$1" "$2" || { echo "FAILED: no '$1' in $2" >&2; exit 1; }; }

echo "== 1. vlcc s1423.v -v scan_cells.v (the ISCAS-89 dff mapped onto kyp_dff1)"
# The netlist's own behavioural dff is left out: scan_cells.v defines it.
sed '/^module dff/,/^endmodule/d' "$src/s1423.v" > s1423.v
cp "$src/scan_cells.v" "$src/scan_cells.map" "$src/fullscan.cmd" .
step vlcc "$bin/vlcc" s1423.v -v scan_cells.v
echo "   faults in s1423.flt: $(head -n 1 s1423.flt | awk '{print $3}')"

echo "== 2. kyp_ridovedor -sf (one full-scan chain)"
step ridovedor "$bin/kyp_ridovedor" -sf -map scan_cells.map -cmd fullscan.cmd -top s1423 -outdir stitched \
  -library "$root/lib/verilog/kyplib.ver" scan_cells.v -source s1423.v
echo "   chain0 length: $(grep -c '^SCN_CHAIN_EL chain0 ' stitched/s1423_stitched.sout) flip-flops"
echo "   new top ports: $(grep -m1 '^module s1423_stitched' stitched/s1423.v | sed 's/.*(//; s/,[^,]*$//; s/,CK.*//')"

echo "== 3. vlcc of the stitched netlist"
step vlcc_stitched "$bin/vlcc" stitched/s1423.v stitched/kyp_repairs.ver -v scan_cells.v
echo "   faults in s1423_stitched.flt: $(head -n 1 s1423_stitched.flt | awk '{print $3}')"

echo "== 4. kyp_atg s1423_stitched -sf (test generation, flip-flops scanned)"
step atg "$bin/kyp_atg" s1423_stitched -sf
figure "^NUMBER OF (VECTORS|SCAN VECTORS) |^FAULT COVERAGE" atg.out

echo "== 5. kyp_vozo -sf: grading of kyp_atg's vectors, WGL and VCD patterns"
# kyp_atg's scan file lists the scan cells (SCN); the tester pattern needs
# the chain itself, which the stitcher's scan output file holds.
{ cat s1423_stitched.scn; sed -n '/^SCN_CHAIN /,$p' stitched/s1423_stitched.sout; } > chain.scn
# Possibly detected faults stay simulated, as in kyp_atg's own run.
printf 'wgl on\nvcd on\nkeep_probable on\n' > grade.init
# The list graded: kyp_atg's, its detections made UNDETECTED again (the
# vectors must detect every one anew) and its proofs kept. vlcc's list
# s1423_stitched.flt knows fewer of the UNDETECTABLE faults, so a grading
# from it counts the others as undetected and gives a lower coverage.
step restatus "$bin/restatus" -s det prob -t und -f s1423_stitched.out.flt -o grade.in.flt
step vozo "$bin/kyp_vozo" s1423_stitched -sf -scan_file chain.scn -vector_file s1423_stitched.tvc \
  -fault_file grade.in.flt -outmodel grade -init_file grade.init -spt null
figure "^NUMBER OF VECTORS |^FAULT COVERAGE" vozo.out
echo "   (both coverages count kyp_atg's fault list, s1423_stitched.out.flt: detected of all but the undetectable)"
echo "   grade.wgl: $(wc -l < grade.wgl) lines, $(grep -c 'input_chain0_v[0-9]* :=' grade.wgl || true) chain loads; grade.vcd: $(wc -l < grade.vcd) lines"

echo "== 6. kyp_varezive s1423_stitched grade.out.flt: coverage per block"
printf 'summary\nblocks\nexit\n' > varezive.cmd
step varezive sh -c "\"$bin/kyp_varezive\" s1423_stitched grade.out.flt < varezive.cmd"
figure "Calculated coverage" varezive.out | head -n 1
figure "^Counted:" varezive.out | head -n 1
grep -A1 -m3 -- "-- Block" varezive.out
echo "   (columns: total --> the faults of each status: undetected detected probable undetectable"
echo "    atg_gave_up hyperactive suspended unexpected ignore atg_wont oscillates)"
echo "== 7. the faults not detected by name (examples/fault_names.tcl on the browser's Tcl extension)"
# Statuses 0 undetected, 3 undetectable (proven by kyp_atg), 4 given up.
step names tclsh8.6 "$src/fault_names.tcl" s1423_stitched grade.out.flt 0 3 4
echo "   $(wc -l < names.out) faults not detected ($(grep -c 'status 0$' names.out || true) undetected," \
  "$(grep -c 'status 3$' names.out || true) undetectable, $(grep -c 'status 4$' names.out || true) given up), the first:"
head -n 3 names.out | sed 's/^/   /'
echo "== scan flow done in $PWD"
