#!/usr/bin/env python3
"""The converter's files read by the simulator: a database built from a
JSON description is converted, a small Verilog circuit compiled with vlcc
and simulated by kyp_lsim with the .vec (and with -sf the .scn, whose SCAN_IN
line loads the flip-flops). The rows' expected output states are those of
the circuit, computed here; the run must read both files without an error
or warning and report no mismatch, and a vector file with one wrong
expected state must report the mismatch (22591).

usage: wdb2kyp_sim.py WDBBUILD BIN-DIR
"""
import json
import os
import subprocess
import sys
import tempfile

COMB = """module t(A, B, C, Y, Z);
  input A, B, C;
  output Y, Z;
  wire n;
  nand g1(n, A, B);
  xor g2(Y, n, C);
  or g3(Z, A, C);
endmodule
"""

SEQ = """module s(CK, D, Q1, Q2);
  input CK, D;
  output Q1, Q2;
  kyp_dff1 C1 (Q1, D, CK, 1'b1, 1'b1);
  kyp_dff1 C2 (Q2, Q1, CK, 1'b1, 1'b1);
endmodule
"""

OUT_TRACK = {"dir": 1, "strobe": 0, "events": [[0, "X"], [90000, "Q"]]}


def code(v):
    return 1 + v  # state codes: 1 "0", 2 "1"


def comb_case():
    rows = []
    for i in range(8):
        a, b, c = (i >> 2) & 1, (i >> 1) & 1, i & 1
        y = (1 - (a & b)) ^ c
        z = a | c
        rows.append({"plate": "P", "repeat": 1 + i % 2,
                     "states": {"A": [code(a), 0], "B": [code(b), 0], "C": [code(c), 0],
                                "Y": [0, code(y)], "Z": [0, code(z)]}})
    return {"signals": [{"name": n, "dir": 0} for n in "ABC"] + [{"name": "Y", "dir": 1}, {"name": "Z", "dir": 1}],
            "plates": [{"name": "P", "period": 100000, "channels": [
                {"dir": 0, "signals": ["A", "B", "C"], "events": [[0, "S"]]},
                dict(OUT_TRACK, signals=["Y", "Z"])]}],
            "rows": rows}


def seq_case():
    # Scan-in loads C1=1, C2=0; then clock pulses shift D through the pair.
    rows = [{"type": 7, "plate": "P", "runs": [{"type": 0, "chain": "CH", "values": {"C1": 2, "C2": 1}}]}]
    q1, q2 = 1, 0
    rows.append({"plate": "P", "states": {"CK": [1, 0], "D": [1, 0], "Q1": [0, code(q1)], "Q2": [0, code(q2)]}})
    for d in (0, 1, 1, 0):
        q1, q2 = d, q1
        rows.append({"plate": "P", "states": {"CK": [2, 0], "D": [code(d), 0], "Q1": [0, code(q1)],
                                              "Q2": [0, code(q2)]}})
    return {"signals": [{"name": "CK", "dir": 0}, {"name": "D", "dir": 0}, {"name": "Q1", "dir": 1},
                        {"name": "Q2", "dir": 1}],
            "plates": [{"name": "P", "period": 100000, "channels": [
                {"dir": 0, "signals": ["D"], "events": [[0, "S"]]},
                {"dir": 0, "signals": ["CK"], "events": [[0, "D"], [40000, "S"], [60000, "D"]]},
                dict(OUT_TRACK, signals=["Q1", "Q2"])]}],
            "cells": ["C1", "C2"], "chains": [{"name": "CH", "in": "D", "out": "Q2", "cells": ["C1", "C2"]}],
            "rows": rows}


def main():
    build, bindir = sys.argv[1], sys.argv[2]
    env = dict(os.environ, KYP_ROOT=os.path.dirname(bindir))
    failures = []
    for model, verilog, desc, opts in [("t", COMB, comb_case(), []), ("s", SEQ, seq_case(), ["-sf"])]:
        with tempfile.TemporaryDirectory() as tmp:
            env["HOME"] = tmp
            run = lambda cmd: subprocess.run(cmd, cwd=tmp, env=env, capture_output=True, text=True, timeout=120)
            with open(os.path.join(tmp, model + ".v"), "w") as f:
                f.write(verilog)
            with open(os.path.join(tmp, "d.json"), "w") as f:
                json.dump(desc, f)
            steps = [[build, "d.json", "db"], [os.path.join(bindir, "wdb2kyp"), "-wdb", "db", "-out", model],
                     [os.path.join(bindir, "vlcc"), model + ".v"]]
            for cmd in steps:
                r = run(cmd)
                if r.returncode != 0:
                    failures.append("%s: %s failed: %s%s" % (model, cmd[0], r.stdout, r.stderr))
            if failures:
                break
            r = run([os.path.join(bindir, "kyp_lsim"), model, "-vector_file", model + ".vec"] + opts)
            out = r.stdout + r.stderr
            bad = [l for l in out.splitlines() if "ERROR" in l or "WARNING" in l]
            ok = r.returncode == 0 and not bad and "Current timeplate is timeplate  P " in out \
                and "because of no more input vectors" in out and (not opts or "-- Scan In" in out)
            print("%-45s %s" % (model + ": simulator reads .vec%s, no mismatch" % (" and .scn" if opts else ""),
                                "ok" if ok else "FAIL"))
            if not ok:
                failures.append("%s: %s" % (model, out))
            # Negative control: flip the last expected output state.
            vec = open(os.path.join(tmp, model + ".vec")).read().rstrip("\n").split("\n")
            last = vec[-1]
            vec[-1] = last[:-1] + ("1" if last[-1] == "0" else "0")
            with open(os.path.join(tmp, "w.vec"), "w") as f:
                f.write("\n".join(vec) + "\n")
            r = run([os.path.join(bindir, "kyp_lsim"), model, "-vector_file", "w.vec"] + opts)
            caught = "<22591>" in r.stdout + r.stderr
            print("%-45s %s" % (model + ": a wrong expected state is reported", "ok" if caught else "FAIL"))
            if not caught:
                failures.append("%s: mismatch not reported" % model)
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
