#!/usr/bin/env bash
# Runs kyp_lsim (print file and a VCD of every net) and kyp_vozo (fast and
# accurate mode, every fault) on shared circuits with seeded random vectors
# and keeps every file they write, their standard output and exit status in
# <out dir>, with dates and CPU/elapsed times blanked. Two builds' folders
# compared with `diff -r` show whether a change that is meant to be for
# speed only left every output as it was:
#
#   same_outputs.sh build-a/kyp /tmp/a /tmp/models && same_outputs.sh build-b/kyp /tmp/b /tmp/models &&
#     diff -r /tmp/a /tmp/b
#
# The compiled circuits and vectors are kept in the third folder (made by
# the first run with its build's vlcc, reused by the next), so that both
# runs read the same files.
# Circuits: $SAME_OUTPUTS_CIRCUITS (default c17 c432 c880 c6288 s298 s1423
# s38417 s38584), from $KYP_CIRCUITS_DIR (default the shared circuits next
# to the worktree); vectors: $SAME_OUTPUTS_VECTORS (default 200).
set -euo pipefail
kyp=$(cd "$1" && pwd)
out=$2
models=${3:-$2.models}
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../../.." && pwd)
circuits=${KYP_CIRCUITS_DIR:-$(cd "$src/.." && pwd)/shared/circuits}
[ -d "$circuits" ] || circuits=/work/shared/circuits
vectors=${SAME_OUTPUTS_VECTORS:-200}
oracle=$src/programs/kyp_vozo/tests/chain_oracle.py
export KYP_ROOT=$kyp
rm -rf "$out"
mkdir -p "$out" "$models"

# Blanks what differs between two identical runs: dates and times.
mask() {
  sed -E -e 's/[A-Z][a-z]{2} [A-Z][a-z]{2} +[0-9]+ [0-9:]{8} [0-9]{4}/<date>/g' \
    -e 's/^--\$ [A-Z][a-z]{2} [A-Z][a-z]{2} +[0-9]+, [0-9]{4} [0-9:]{8} /--$ <date> /' \
    -e 's/(cpu time|elapsed time) += +[0-9:]+/\1 = <time>/' "$1"
}

# Runs a program in folder $1 (args after it), keeping its status and output.
run() {
  local dir=$1 name=$2
  shift 2
  (cd "$dir" && set +e && "$@" >"$name.stdout" 2>"$name.stderr"; echo $? >"$name.status")
}

for c in ${SAME_OUTPUTS_CIRCUITS:-c17 c432 c880 c6288 s298 s1423 s38417 s38584}; do
  if [ "${c:0:1}" = s ]; then v=$circuits/iscas89/$c.v; else v=$circuits/iscas85/$c.v; fi
  [ -f "$v" ] || { echo "skipped $c: $v missing"; continue; }
  work=$models/$c
  if [ ! -f "$work/tp_vcd.init" ]; then
    mkdir -p "$work"
    python3 - "$v" "$work/top.v" <<'EOF'
import sys
s = open(sys.argv[1]).read()
b = s.find("module dff ")
if b >= 0:
    s = s[:b] + s[s.find("endmodule", b) + 9:]
open(sys.argv[2], "w").write(s)
EOF
    printf 'module dff (CK, Q, D);\n  input CK, D;\n  output Q;\n  kyp_dff1 ff (Q, D, CK, 1'"'"'b1, 1'"'"'b1);\nendmodule\n' >"$work/dff_lib.v"
    (cd "$work" && "$kyp/bin/vlcc" top.v -v dff_lib.v >/dev/null 2>&1)
    python3 "$oracle" gen "$v" "$c" "$vectors" 38417 "$work/in.vec"
    if [ "${c:0:1}" = s ]; then first=CK; wave='[ 0ns:D, 40ns:S, 60ns:D ]'; else
      first=$(python3 -c "import re,sys; print(re.search(r'module\s+\w+\s*\(\s*(\w+)', open(sys.argv[1]).read()).group(1))" "$v")
      wave='[ 0ns:S ]'
    fi
    printf 'timeplate tp period 100ns\n  %s := input %s;\nend\n' "$first" "$wave" >"$work/tp.init"
    printf 'vcd_dumpvars\nvcd all.vcd\n' | cat "$work/tp.init" - >"$work/tp_vcd.init"
  fi
  for mode in lsim fast accurate; do
    d=$out/$c/$mode
    mkdir -p "$d"
    # With their times: the runs report the circuit file's date.
    cp -p "$work"/"$c".* "$work/in.vec" "$work/tp.init" "$work/tp_vcd.init" "$d/"
    case $mode in
      lsim) run "$d" run "$kyp/bin/kyp_lsim" "$c" -vector_file in.vec -init_file tp_vcd.init -spt run.spt ;;
      fast) run "$d" run "$kyp/bin/kyp_vozo" "$c" -vector_file in.vec -init_file tp.init -spt run.spt ;;
      accurate) run "$d" run "$kyp/bin/kyp_vozo" "$c" -vector_file in.vec -init_file tp.init -spt run.spt \
        -accelerate 0 ;;
    esac
    for f in "$d"/*; do
      case $f in *.log | *.stdout | *.vcd | *.flt) mask "$f" >"$f.masked" && mv "$f.masked" "$f" ;; esac
    done
    # The inputs copied in are no outputs.
    (cd "$d" && rm -f "$c".ckt "$c".nam "$c".nnm "$c".flt "$c".ins in.vec tp.init tp_vcd.init)
  done
  echo "$c: $(cat "$out/$c"/*/run.status | tr '\n' ' ')"
done
