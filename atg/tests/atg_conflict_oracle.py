#!/usr/bin/env python3
"""Checks the single-vector conflict check of kyp_atg (the vozo probe with
KYP_PROBE_CHECK) on the conflict fixture, independently of its code.

    atg_conflict_oracle.py <fixture.v> <probe stdout> <model.tvc>
    atg_conflict_oracle.py --seq <fixture.v> <probe stdout> <model.tvc>

The fixture (atg_vozo_oracle_test.cpp): bus t1 of two bufif1 drivers with
enables e1, e2 (data d1, d2); bus t2 of two bufif1 drivers enabled by the
flip-flops q1, q2 (no scan: tolerant); bus t3 of two bufif1 drivers
enabled by 1'b1 (data h1, h2: never repairable); the inout port io driven
inside by bufif1 (od, oe).

The model of the enables, per vector v (the last applied vector p):
  - v equal to p: accepted unchanged, not simulated;
  - h1 != h2: refused (t3 cannot be repaired and is not tolerant); the
    vector stays as it was and is not simulated;
  - otherwise accepted and simulated; rewritten: e1 = e2 = 1 with d1 != d2
    has exactly one of e1, e2 turned to 0; oe = 1 with io driven (0/1) has
    io turned to 'Z', and oe turned to 0 when od differs from io (the port
    net in conflict); nothing else changes.
The check itself changes neither the vector count nor the detected-fault
count; t3's conflicts counted equal the refusals; the .tvc holds exactly
the simulated vectors. Then Icarus Verilog replays the simulated vectors
on the fixture: t1 and io never show contention (x).
With --seq the probe applied one vector sequence of "frame" lines (each
setting every input, 'Z' the value 8, or empty) as a finished test: a
frame with h1 != h2 loses its assignments (t3 counts it once), the others
are repaired as above; the applied vectors are the non-empty frames in
order, a vector equal to the one before skipped; every record is back in
the pool and the sequence is empty.
Prints "checked <vectors> <refused> <repaired>" and every mismatch.
"""
import os
import subprocess
import sys
import tempfile

DFF = """
module kyp_dff1 (q, d, ck, s, r);
  output q; input d, ck, s, r;
  reg q;
  initial q = 1'bx;
  always @(posedge ck) q <= d;
endmodule
"""


def read_tvc(path):
    rows = []
    for line in open(path):
        if line.startswith("   ") and line.strip():
            rows.append(line.split()[0])
    return rows


def replay(vpath, inputs, applied):
    """Icarus Verilog: no contention on t1 or io under the applied vectors."""
    errors = []
    pos = {n: i for i, n in enumerate(inputs)}
    io = pos["io___I"]
    names = [n for n in inputs if n != "io___I"]
    tb = ["module tb;"]
    tb.append("  reg " + ", ".join(names) + ";")
    tb.append("  reg io_drive, io_val;")
    tb.append("  wire io = io_drive ? io_val : 1'bz;")
    tb.append("  wire w1, w2, w3, wio;")
    tb.append("  cf dut (.e1(e1), .e2(e2), .d1(d1), .d2(d2), .ck(ck), .f1(f1), .f2(f2), .g1(g1), .g2(g2), .h1(h1),"
              " .h2(h2), .oe(oe), .od(od), .io(io), .w1(w1), .w2(w2), .w3(w3), .wio(wio));")
    tb.append("  initial begin")
    for k, vec in enumerate(applied):
        for n in names:
            tb.append(f"    {n} = 1'b{vec[pos[n]]};")
        ch = vec[io]
        tb.append(f"    io_drive = {1 if ch in '01' else 0}; io_val = 1'b{ch if ch in '01' else '0'};")
        tb.append("    #10;")
        tb.append(f"    if (dut.t1 === 1'bx) $display(\"CONTENTION t1 at vector {k + 1}\");")
        tb.append(f"    if (io === 1'bx) $display(\"CONTENTION io at vector {k + 1}\");")
    tb.append('    $display("DONE");')
    tb.append("  end")
    tb.append("endmodule")
    with tempfile.TemporaryDirectory() as d:
        tbp = os.path.join(d, "tb.v")
        open(tbp, "w").write("\n".join(tb) + "\n" + DFF)
        out = os.path.join(d, "tb.vvp")
        r = subprocess.run(["iverilog", "-o", out, tbp, vpath], capture_output=True, text=True)
        if r.returncode != 0:
            errors.append("iverilog: " + r.stderr)
        else:
            r = subprocess.run(["vvp", "-n", out], capture_output=True, text=True)
            if "DONE" not in r.stdout:
                errors.append("vvp did not finish: " + r.stdout + r.stderr)
            errors += [line for line in r.stdout.splitlines() if line.startswith("CONTENTION")]
    return errors


def predict(pos, v):
    """(refused, wanted chars, positions of which exactly one turns 0)."""
    c = {n: v[i] for n, i in pos.items()}
    if c["h1"] != c["h2"]:
        return True, list(v), None
    want = list(v)
    if c["oe"] == "1" and c["io___I"] in "01":
        want[pos["io___I"]] = "Z"
        if c["od"] != c["io___I"]:
            want[pos["oe"]] = "0"
    one_of = None
    if c["e1"] == "1" and c["e2"] == "1" and c["d1"] != c["d2"]:
        one_of = (pos["e1"], pos["e2"])
    return False, want, one_of


def matches(got, want, one_of):
    if len(got) != len(want):
        return False
    want = list(want)
    if one_of:
        offs = [i for i in one_of if got[i] == "0"]
        if len(offs) != 1:
            return False
        want[offs[0]] = "0"
    return list(got) == want


def check_sequence(vpath, probe, tvc):
    inputs, frames, buses, tail = [], [], {}, None
    for line in open(probe):
        w = line.split()
        if not w:
            continue
        if w[0] == "inputs":
            inputs = w[1:]
        elif w[0] == "frame" and len(w) == 2:
            frames.append(None if w[1] == "empty" else w[1])
        elif w[0] == "bus" and len(w) == 3:
            buses[w[1]] = int(w[2])
        elif w[0] == "fail":
            tail = w
    pos = {n: i for i, n in enumerate(inputs)}
    errors = []
    rows = read_tvc(tvc)
    dropped = repaired = 0
    k = 0
    prev = None
    for f in frames:
        if f is None:
            continue
        refused, want, one_of = predict(pos, f)
        if refused:
            dropped += 1
            continue
        repaired += one_of is not None
        if prev is not None and matches(prev, want, one_of):
            continue  # the same vector again: not applied
        if k >= len(rows) or not matches(rows[k], want, one_of):
            errors.append(f"frame {f}: expected {''.join(want)} (one of e1/e2 off: {bool(one_of)}), "
                          f"applied {rows[k] if k < len(rows) else None}")
            break
        prev = rows[k]
        k += 1
    if not errors and k != len(rows):
        errors.append(f"{len(rows) - k} vectors applied beyond the frames")
    if buses.get("t3") != dropped:
        errors.append(f"t3 counted {buses.get('t3')}, {dropped} frames dropped")
    if tail != ["fail", "0", "head", "0", "pool", str(len(frames)), "code", "D"]:
        errors.append(f"after the sequence: {tail}, expected {len(frames)} records in the pool")
    errors += replay(vpath, inputs, rows)
    if dropped == 0 or repaired == 0:
        errors.append(f"the seed exercises too little: {dropped} dropped, {repaired} repaired")
    print(f"checked {len(frames)} {dropped} {repaired}")
    for e in errors:
        print(e)
    sys.exit(1 if errors else 0)


def main():
    if sys.argv[1] == "--seq":
        check_sequence(*sys.argv[2:5])
    vpath, probe, tvc = sys.argv[1:4]
    errors = []
    inputs, checks, buses = [], [], {}
    for line in open(probe):
        w = line.split()
        if not w:
            continue
        if w[0] == "inputs":
            inputs = w[1:]
        elif w[0] == "chk" and len(w) == 7:
            checks.append((w[1], int(w[2]), w[3], int(w[4]), int(w[5]), int(w[6])))
        elif w[0] == "bus" and len(w) == 3:
            buses[w[1]] = int(w[2])
    pos = {n: i for i, n in enumerate(inputs)}
    io = pos["io___I"]
    prev = None
    applied, refused, repaired = [], 0, 0
    for k, (v, result, rewritten, simulated, dcount, ddet) in enumerate(checks):
        label = f"vector {k + 1} {v}"
        if dcount != 0 or ddet != 0:
            errors.append(f"{label}: the check changed the vector count by {dcount}, the detections by {ddet}")
        if v == prev:
            if (result, rewritten, simulated) != (0, v, 0):
                errors.append(f"{label}: unchanged, yet {result} {rewritten} {simulated}")
            continue
        is_refused, want, one_of = predict(pos, v)
        if is_refused:
            refused += 1
            if (result, rewritten, simulated) != (1, v, 0):
                errors.append(f"{label}: t3 in conflict, expected refusal, got {result} {rewritten} {simulated}")
            continue
        repaired += one_of is not None
        if result != 0 or not matches(rewritten, want, one_of):
            errors.append(f"{label}: expected {''.join(want)} (one of e1/e2 off: {bool(one_of)}), got {result} {rewritten}")
        want_sim = 1 if rewritten != prev else 0
        if simulated != want_sim:
            errors.append(f"{label}: simulated {simulated}, expected {want_sim}")
        if result == 0:
            prev = rewritten
            if simulated:
                applied.append(rewritten)
    if buses.get("t3") != refused:
        errors.append(f"t3 counted {buses.get('t3')} conflicts, {refused} refusals")
    rows = read_tvc(tvc)
    if rows != applied:
        errors.append(f"the .tvc holds {len(rows)} vectors, {len(applied)} were applied: {rows[:5]} / {applied[:5]}")
    errors += replay(vpath, inputs, applied)
    if refused == 0 or repaired == 0 or not applied:
        errors.append(f"the seed exercises too little: {refused} refused, {repaired} repaired, {len(applied)} applied")
    print(f"checked {len(checks)} {refused} {repaired}")
    for e in errors:
        print(e)
    sys.exit(1 if errors else 0)


if __name__ == "__main__":
    main()
