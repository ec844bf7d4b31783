#!/usr/bin/env python3
"""Benchmark of kyp_atg's three modes on the shared ISCAS-89 circuits (not a
test; prints one table).

Usage: seq_scan_bench.py <build dir> <circuits dir> [circuit ...]

Per circuit (default: every shared s27 ... s1488), kyp_atg runs non-scan
(with its initialisation), with partial scan (a scan file naming every
second flip-flop in element order) and with full scan (-sf). Columns:
faults, detected, untestable, aborted ('S', 'T' and ATG_WONT: every fault
the run gave up on), coverage, efficiency ((detected + untestable) /
faults), vectors, scan-in vectors and CPU time as the run reports it.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

STATUS = {"detected": (1,), "untestable": (3,), "aborted": (9,)}


def compile_iscas(src, work, name):
    text = open(os.path.join(src, name + ".v")).read()
    b = text.find("module dff ")
    if b >= 0:
        text = text[:b] + text[text.find("endmodule", b) + 9:]
    open(os.path.join(work, name + ".v"), "w").write(text)
    u = text.find(" dff ")
    clocked = text[text.find("(", u):text.find(")", u)].count(",") == 2
    lib = ("module dff (CK, Q, D);\n  input CK, D;\n  output Q;\n  kyp_dff1 ff (Q, D, CK, 1'b1, 1'b1);\nendmodule\n"
           if clocked else
           "module dff (Q, D);\n  input D;\n  output Q;\n  kyp_dff1 ff (Q, D, 1'b1, 1'b1, 1'b1);\nendmodule\n")
    open(os.path.join(work, "dff_lib.v"), "w").write(lib)
    subprocess.run(["vlcc", name + ".v", "-v", "dff_lib.v"], cwd=work, capture_output=True, check=True)
    return [m.group(1) for m in re.finditer(r"\bdff\s+(\w+)\s*\(", text)]


def run(work, name, args):
    for ext in (".out.flt", ".scn"):
        if "-sf" in args and ext == ".scn" and os.path.exists(os.path.join(work, name + ext)):
            os.remove(os.path.join(work, name + ext))
    r = subprocess.run(["kyp_atg", name, "-spt", "null"] + args, cwd=work, capture_output=True, text=True)
    out = r.stdout
    counts = {k: 0 for k in STATUS}
    total = 0
    lines = open(os.path.join(work, name + ".out.flt")).read().split("\n")[2:]
    for line in lines:
        f = line.split()
        if len(f) >= 4:
            total += 1
            for k, codes in STATUS.items():
                if int(f[3]) in codes:
                    counts[k] += 1

    def num(pattern):
        m = re.search(pattern, out)
        return m.group(1) if m else "0"
    vectors = num(r"NUMBER OF VECTORS\s*=\s*(\d+)")
    scans = num(r"NUMBER OF SCAN VECTORS\s*=\s*(\d+)")
    cpu = num(r"Total time used:\s*([\d.]+) secs")
    cov = 100.0 * counts["detected"] / total if total else 0.0
    eff = 100.0 * (counts["detected"] + counts["untestable"]) / total if total else 0.0
    return (total, counts["detected"], counts["untestable"], counts["aborted"], cov, eff, vectors, scans, cpu, r.returncode)


def main():
    build, circuits = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    os.environ["KYP_ROOT"] = os.path.join(build, "kyp")
    os.environ["PATH"] = os.path.join(build, "kyp", "bin") + ":" + os.environ["PATH"]
    src = os.path.join(circuits, "iscas89")
    names = sys.argv[3:] or sorted(
        (n[:-2] for n in os.listdir(src) if n.endswith(".v") and int(n[1:-2]) <= 1488), key=lambda n: int(n[1:]))
    print(f"{'circuit':8} {'mode':8} {'faults':>6} {'det':>6} {'untest':>6} {'abort':>6} {'cov%':>7} {'eff%':>7}"
          f" {'vecs':>6} {'scans':>6} {'cpu s':>6}")
    for name in names:
        work = tempfile.mkdtemp(prefix="kyp_bench_")
        try:
            ffs = compile_iscas(src, work, name)
            with open(os.path.join(work, "half.scn"), "w") as f:
                f.writelines(f"SCN {inst}.ff\n" for inst in ffs[::2])
            for mode, args in (("nonscan", []), ("partial", ["-sp", "-scan_file", "half.scn"]), ("full", ["-sf"])):
                t, d, u, a, cov, eff, v, s, cpu, rc = run(work, name, args)
                flag = "" if rc == 0 else f"  (status {rc})"
                print(f"{name:8} {mode:8} {t:6} {d:6} {u:6} {a:6} {cov:7.2f} {eff:7.2f} {v:>6} {s:>6} {cpu:>6}{flag}")
        finally:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
