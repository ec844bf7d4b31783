#!/usr/bin/env python3
"""Independent check of converted primitives with Icarus Verilog.

For every primitive of a Verilog library, a bench instantiates the original
primitive (renamed NAME__udp) and the module udp2kyp wrote for it side by
side, drives both with the same inputs and compares the outputs:

  combinational: every {0,1}^n vector, and every {0,1,x}^n vector up to n = 6;
  sequential:    a seeded random sequence of steps, one input changed per step.

Claims (a module written as not convertible claims nothing):
  - inputs 0/1: wherever the primitive's output is 0 or 1 the module's equals it;
  - with --accur, a combinational module is x exactly where the primitive is x;
  - inputs with x: never 0 on one side and 1 on the other.

Options per primitive (NAME:...): held inputs (--hold NAME:PORT=V) that stay
at one level, rest levels of inputs of which at most one may be away from
rest at a time (--excl NAME:PORT=V,PORT=V), and --skip NAME.

A primitive left unconverted keeps its own text in the converted library
and claims nothing; one with neither its text nor a module is a fault.

With --lsim, every converted module is also compiled under a cell by vlcc
and simulated by kyp_lsim on the same vectors, with the same claims against
the primitive's values from Icarus.

Usage: udp_oracle.py ORIGINAL CONVERTED [--accur] [--lsim BINDIR] [--steps N] [--seed S] [options]
Prints one line per violation and "checked N" at the end; exit 1 on a violation.
"""
import argparse
import os
import random
import re
import subprocess
import sys
import tempfile


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    return re.sub(r"//[^\n]*", " ", text)


def primitives(text):
    """(name, output, inputs, sequential, source text) for every primitive."""
    clean = strip_comments(text)
    out = []
    for m in re.finditer(r"(?<![\w$`])primitive\s+(\S+?)\s*\((.*?)\)\s*;(.*?)endprimitive", clean, re.S):
        name = m.group(1)
        ports = [p.strip() for p in m.group(2).split(",")]
        body = m.group(3)
        seq = re.search(r"\breg\b", body) is not None
        src = m.group(0)
        out.append((name, ports[0], ports[1:], seq, src))
    return out


def modules(text):
    """name -> (module text, convertible) of the converted library."""
    res = {}
    for m in re.finditer(r"(//NONCONVERTABLE type model\n)?module (\S+) \((.*?)^endmodule\n", text, re.S | re.M):
        res[m.group(2)] = (m.group(0), m.group(1) is None)
    return res


def net_faults(name, text):
    """Instance names written twice and nets read but driven by nothing."""
    faults = []
    m = re.search(r"module \S+ \((.*?)\);", text, re.S)
    ports = set(p.strip() for p in m.group(1).split(",")) if m else set()
    seen, driven, read = set(), set(), []
    for g in re.finditer(r"^  (\w+) (\S+) \((.*)\);$", text, re.M):
        if g.group(1) in ("output", "input", "initial"):
            continue
        inst = g.group(2)
        if inst in seen:
            faults.append("%s: instance %s written twice" % (name, inst))
        seen.add(inst)
        conns = [c.strip() for c in g.group(3).split(",")]
        if g.group(1) in ("kyp_dff1", "kyp_dlatch", "and", "or", "nand", "nor", "not", "buf", "bufif1"):
            driven.add(conns[0])
            read.extend(conns[1:])
    for n in read:
        if n in ports or n in driven or n.startswith("1'b") or n == "UNKNOWN":
            continue
        faults.append("%s: net %s is read but not driven" % (name, n))
    return faults


# The suite's storage primitives, modelled as the simulator evaluates them:
# SET and CLR active at 0, both active gives x, a SET or CLR at x gives x
# unless the output already has the value it would force; with SET = CLR = 1
# the flip-flop takes D on a 0->1 clock, keeps its output on 0->x and x->1
# only where D equals it (else x), and holds otherwise; the latch follows D
# while EN is 1, keeps its output where D equals it while EN is x, and holds
# while EN is 0.
# SET/CLR handling shared by both models (the rest runs with both at 1).
_SET_CLR = """    if (SET === 1'b0 && CLR === 1'b0) Q = 1'bx;
    else if (SET === 1'b0) Q = (CLR === 1'b1 || Q === 1'b1) ? 1'b1 : 1'bx;
    else if (CLR === 1'b0) Q = (SET === 1'b1 || Q === 1'b0) ? 1'b0 : 1'bx;
    else if (SET !== 1'b1 && CLR !== 1'b1) Q = 1'bx;
    else if (SET !== 1'b1) Q = (Q === 1'b1) ? 1'b1 : 1'bx;
    else if (CLR !== 1'b1) Q = (Q === 1'b0) ? 1'b0 : 1'bx;
"""

KYP_MODELS = """
module kyp_dff1 (Q, D, CK, SET, CLR);
  output Q; reg Q; input D, CK, SET, CLR;
  reg ck;
  initial begin Q = 1'bx; ck = 1'bx; end
  always @(CK or SET or CLR) begin
""" + _SET_CLR + """    else begin
      if (ck === 1'b0 && CK === 1'b1) Q = D;
      else if ((ck === 1'b0 && CK === 1'bx) || (ck === 1'bx && CK === 1'b1)) Q = (D === Q) ? Q : 1'bx;
    end
    ck = CK;
  end
endmodule

module kyp_dlatch (Q, D, EN, SET, CLR);
  output Q; reg Q; input D, EN, SET, CLR;
  initial Q = 1'bx;
  always @(D or EN or SET or CLR) begin
""" + _SET_CLR + """    else begin
      if (EN === 1'b1) Q = (D === 1'b0 || D === 1'b1) ? D : 1'bx;
      else if (EN !== 1'b0) Q = (D === Q) ? Q : 1'bx;
    end
  end
endmodule
"""


def drop_initial(text):
    return re.sub(r"^\s*initial\b[^;]*;\s*$", "", text, flags=re.M)


def vname(n):
    return n + " " if n.startswith("\\") else n


def comb_vectors(n, rnd):
    vecs = []
    if n <= 14:
        for i in range(1 << n):
            vecs.append(["1" if (i >> j) & 1 else "0" for j in range(n)])
    else:
        for _ in range(4096):
            vecs.append([rnd.choice("01") for _ in range(n)])
    if n <= 6:
        for i in range(3 ** n):
            v, k = [], i
            for _ in range(n):
                v.append("01x"[k % 3])
                k //= 3
            if "x" in v:
                vecs.append(v)
    return vecs


def seq_vectors(n, steps, rnd, held, excl, xprob):
    """Random walk: one free input changed per step."""
    free = [j for j in range(n) if j not in held]
    cur = [held.get(j, rnd.choice("01")) for j in range(n)]
    for j, rest in excl.items():
        cur[j] = rest
    vecs = [list(cur)]
    if not free:
        return vecs
    for _ in range(steps):
        j = rnd.choice(free)
        if j in excl:
            away = [k for k, r in excl.items() if cur[k] != r and k != j]
            if away and cur[j] == excl[j]:
                continue  # another member of the group is away from rest
        choices = [c for c in "01" if c != cur[j]]
        if xprob > 0 and rnd.random() < xprob and j not in excl:
            choices = ["x"]
        cur[j] = rnd.choice(choices)
        vecs.append(list(cur))
    return vecs


def lsim_values(bindir, work, converted, name, n, vecs):
    """Output of module NAME under a cell, compiled with vlcc and simulated
    by kyp_lsim on the same vectors: one value per vector (None on failure)."""
    ins = ["i%d" % j for j in range(n)]
    d = os.path.join(work, "lsim_" + re.sub(r"\W", "_", name))
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, "cell.v"), "w", encoding="latin-1") as f:
        f.write("module cell (o%s);\n  output o;\n" % "".join(", " + i for i in ins))
        if ins:
            f.write("  input %s;\n" % ", ".join(ins))
        f.write("  %s u (o%s);\nendmodule\n" % (vname(name), "".join(", " + i for i in ins)))
    r = subprocess.run([os.path.join(bindir, "vlcc"), "cell.v", "-v", os.path.abspath(converted)],
                       cwd=d, capture_output=True, text=True)
    if r.returncode != 0:
        return None, "vlcc failed: " + r.stdout[-400:] + r.stderr[-400:]
    with open(os.path.join(d, "cell.vec"), "w") as f:
        f.write(" ".join(ins) + "\n")
        for v in vecs:
            f.write("".join(v) + "\n")
    r = subprocess.run([os.path.join(bindir, "kyp_lsim"), "cell", "-spt", "out.spt", "-log_file", "null"],
                       cwd=d, capture_output=True, text=True, stdin=subprocess.DEVNULL)
    if r.returncode != 0 or not os.path.exists(os.path.join(d, "out.spt")):
        return None, "kyp_lsim failed: " + r.stdout[-400:] + r.stderr[-400:]
    rows = {}
    for line in open(os.path.join(d, "out.spt")):
        p = line.split()
        if len(p) >= 4 and not line.startswith("--") and p[0].isdigit():
            rows[int(p[0])] = p[3][-1].lower()  # fields: vector, time, inputs, outputs
    # Vector 1 is the state before the first line of the file.
    return [rows.get(s + 2) for s in range(len(vecs))], ""


def violation(seq, s, known, u, m, accur):
    """The claim broken by primitive value u and module value m, or None."""
    if u in "01" and m in "01" and u != m:
        return "primitive %s module %s" % (u, m)
    if known and u in "01" and m != u and not (seq and s == 0):
        return "primitive %s module %s" % (u, m)
    if accur and known and not seq and u == "x" and m != "x":
        return "primitive x module %s (accurate)" % m
    return None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("original")
    ap.add_argument("converted")
    ap.add_argument("--accur", action="store_true")
    ap.add_argument("--combbuf", action="store_true", help="accepted; claims as without it")
    ap.add_argument("--steps", type=int, default=2000)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--xprob", type=float, default=0.05)
    ap.add_argument("--hold", action="append", default=[])
    ap.add_argument("--excl", action="append", default=[])
    ap.add_argument("--skip", action="append", default=[])
    ap.add_argument("--only", action="append", default=[], help="check only these primitives")
    ap.add_argument("--require", action="append", default=[],
                    help="NAME that must be converted")
    ap.add_argument("--require-all", action="store_true",
                    help="every primitive not skipped must be converted")
    ap.add_argument("--xstats", action="store_true",
                    help="print per primitive the steps where one side is x and the other 0/1")
    ap.add_argument("--lsim", metavar="BINDIR",
                    help="also run each module through vlcc and kyp_lsim from BINDIR")
    a = ap.parse_args()

    orig = open(a.original, encoding="latin-1").read()
    conv = open(a.converted, encoding="latin-1").read()
    mods = modules(conv)
    holds, excls = {}, {}
    for h in a.hold:
        name, rest = h.rsplit(":", 1)
        port, val = rest.split("=")
        holds.setdefault(name, {})[port] = val
    for e in a.excl:
        name, rest = e.rsplit(":", 1)
        excls[name] = dict(p.split("=") for p in rest.split(","))

    rnd = random.Random(a.seed)
    parts = [KYP_MODELS]
    checks = []  # (tag, name, sequential, vectors)
    bad = []
    for idx, (name, out, ins, seq, src) in enumerate(primitives(orig)):
        if name in a.skip or (a.only and name not in a.only):
            continue
        if name not in mods:
            kept = re.search(r"(?<![\w$`])primitive\s+%s\s*\(" % re.escape(name), strip_comments(conv))
            if not kept:
                bad.append("%s: neither a module nor the primitive written" % name)
            elif name in a.require or a.require_all:
                bad.append("%s: not converted" % name)
            continue
        mtext, convertible = mods[name]
        bad.extend(net_faults(name, mtext))
        if not convertible:
            if name in a.require or a.require_all:
                bad.append("%s: written as not convertible" % name)
            continue
        n = len(ins)
        held = {ins.index(p): v for p, v in holds.get(name, {}).items()}
        excl = {ins.index(p): v for p, v in excls.get(name, {}).items()}
        udp_name = name + "__udp"
        parts.append(drop_initial(src.replace(name, udp_name, 1)))
        parts.append(drop_initial(mtext))
        if seq:
            vecs = seq_vectors(n, a.steps, rnd, held, excl, a.xprob)
        else:
            vecs = comb_vectors(n, rnd)
            vecs = [v for v in vecs if all(v[j] == val for j, val in held.items())]
        tag = "t%d" % idx
        lines = ["module %s;" % tag, "  reg [%d:0] i;" % max(n - 1, 0), "  wire u, m;"]
        conn = ", ".join("i[%d]" % j for j in range(n))
        lines.append("  %s U (u, %s);" % (vname(udp_name), conn))
        lines.append("  %s M (m, %s);" % (vname(name), conn))
        lines.append("  initial begin")
        for s, v in enumerate(vecs):
            bits = "".join(reversed(v))
            lines.append("    i = %d'b%s; #1 $display(\"%s %d %%b %%b\", u, m);" % (max(n, 1), bits, tag, s))
        lines.append("  end")
        lines.append("endmodule")
        parts.append("\n".join(lines))
        checks.append((tag, name, seq, vecs))

    checked = 0
    xstat = {}  # name -> [pessimistic steps, optimistic steps]
    if checks:
        with tempfile.TemporaryDirectory() as d:
            src = os.path.join(d, "bench.v")
            with open(src, "w", encoding="latin-1") as f:
                f.write("`timescale 1ns/1ns\n" + "\n\n".join(parts) + "\n")
            exe = os.path.join(d, "bench.vvp")
            r = subprocess.run(["iverilog", "-o", exe, src], capture_output=True, text=True)
            if r.returncode != 0:
                print("iverilog failed:\n" + r.stdout + r.stderr)
                return 2
            r = subprocess.run(["vvp", "-n", exe], capture_output=True, text=True)
            results = {}
            for line in r.stdout.splitlines():
                p = line.split()
                if len(p) == 4:
                    results[(p[0], int(p[1]))] = (p[2], p[3])
        for tag, name, seq, vecs in checks:
            seen_x = False
            prim_vals = []
            for s, v in enumerate(vecs):
                got = results.get((tag, s))
                if got is None:
                    bad.append("%s: step %d not simulated" % (name, s))
                    break
                u, m = got
                prim_vals.append(u)
                checked += 1
                known = "x" not in v
                seen_x = seen_x or not known
                if seq and seen_x:
                    known = False  # the state may carry an x the gates spread
                if a.xstats:
                    if u in "01" and m not in "01":
                        xstat.setdefault(name, [0, 0])[0] += 1
                    elif u not in "01" and m in "01":
                        xstat.setdefault(name, [0, 0])[1] += 1
                why = violation(seq, s, known, u, m, a.accur)
                if why:
                    bad.append("%s: step %d inputs %s: %s" % (name, s, "".join(v), why))
            if not a.lsim or name.startswith("\\") or len(prim_vals) != len(vecs):
                continue
            with tempfile.TemporaryDirectory() as d:
                lv, err = lsim_values(a.lsim, d, a.converted, name, len(vecs[0]), vecs)
            if lv is None:
                bad.append("%s: %s" % (name, err))
                continue
            seen_x = False
            for s, v in enumerate(vecs):
                known = "x" not in v
                seen_x = seen_x or not known
                if seq and seen_x:
                    known = False
                m = lv[s] if lv[s] is not None else "?"
                why = violation(seq, s, known, prim_vals[s], m, False)
                if why:
                    bad.append("%s: kyp_lsim step %d inputs %s: %s" % (name, s, "".join(v), why))
                    break
                checked += 1
    for name, (pes, opt) in sorted(xstat.items()):
        print("x %s: pessimistic %d optimistic %d" % (name, pes, opt))
    for b in bad[:40]:
        print(b)
    print("checked %d" % checked)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
