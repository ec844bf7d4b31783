#!/usr/bin/env python3
"""Replays a WGL pattern with Icarus Verilog and checks every expected value.

usage: wgl_replay_oracle.py <wgl file> <top> <work dir> [--clock <input>]... <verilog>...

The WGL file is read with a reader written here from the statements a
tester executes: the signal block (port directions), the pattern list
(the columns), the scanchain block (the chain's cells, element names of
flip-flops), the scanstate definitions ("input_<c>_v<n> := <c>(<letters>);",
one letter per cell in chain order, the cell's own state) and the pattern
statements in order:

  vector(+,<tp>):=[ <tokens>];
      one tester cycle: the input columns are driven (0, 1, X; "-" keeps
      the pin), the output columns are strobed at the end of the cycle
      (0, 1, Z compared; X and "-" not);
  scan(+,<tp>):=[ <tokens>], input[<c>:<state>]..., output[<c>:<state>]...;
      the same cycle, then the chain is unloaded (the cells' states at the
      end of the cycle are compared with the output state, X not compared)
      and loaded with the input state.

Icarus simulates the circuit (the given Verilog files and a model of the
suite's flip-flop kyp_dff1 written here: rising clock takes D,
SET low gives 1, CLR low gives 0, unknown until set): each cycle drives
the inputs at its start, the --clock inputs one time unit later, strobes
the outputs at its end; a load deposits each cell's state into the
flip-flop's Q (dut.<cell>.Q). Every compared value must agree; the first
few that do not are printed with their statement number (from 1).
Exit 0 when all agree."""
import os
import re
import subprocess
import sys

KYP_DFF1 = """module kyp_dff1 (Q, D, CK, SET, CLR);
  output Q; input D, CK, SET, CLR; reg Q;
  always @(posedge CK or negedge SET or negedge CLR)
    if (!CLR) Q <= 0; else if (!SET) Q <= 1; else Q <= D;
endmodule
"""


def ident(name):
    """A port name as a Verilog identifier (escaped unless simple)."""
    return name if re.fullmatch(r"[A-Za-z_][A-Za-z0-9_$]*", name) else "\\" + name + " "


def split_bit(name):
    """(base, index) of a bus bit "base[i]", else (name, None)."""
    m = re.fullmatch(r"(.+)\[(\d+)\]", name)
    return (m.group(1), int(m.group(2))) if m else (name, None)


def ref(name):
    """The testbench's expression for a pin: a net, or a bit of a bus."""
    base, index = split_bit(name)
    return ident(base) if index is None else f"{ident(base)}[{index}]"


def declare(kind, names):
    """Declarations of the testbench's nets for the pins, a bus as one
    vector over its bits' range, and the port connections."""
    ranges = {}
    for n in names:
        base, index = split_bit(n)
        lo, hi = ranges.get(base, (index, index))
        if index is not None:
            lo, hi = min(lo, index), max(hi, index)
        ranges[base] = (lo, hi)
    decls = [f"  {kind} {'' if lo is None else f'[{hi}:{lo}] '}{ident(b)};" for b, (lo, hi) in ranges.items()]
    return decls, [f".{ident(b)}({ident(b)})" for b in ranges]


def fail(msg):
    print("WGL:", msg)
    sys.exit(2)


def read_wgl(path):
    text = open(path).read()
    signals = dict(re.findall(r"^  \"([^\"]+)\" : (input|output|bidir);$", text, re.M))
    p = re.search(r"\npattern ALL_PATTERN \(\n((?:  \"[^\"]+\" ,\n)*  \"[^\"]+\") \)\n", text)
    if not p:
        fail("no pattern list")
    columns = re.findall(r"\"([^\"]+)\"", p.group(1))
    chains = {}
    sc = re.search(r"\nscanchain\n(.*?)\nend\n", text, re.S)
    if sc:
        for name, body in re.findall(r"\n  (\S+) \[\n(.*?) \];", sc.group(1), re.S):
            entries = [e.strip() for e in body.split(" ,\n")]
            cells = []
            for e in entries:
                m = re.fullmatch(r"(?:! , )?\"([^\"]+)\"", e)
                if not m:
                    fail(f"chain entry {e!r}")
                cells.append(m.group(1))
            # The first and last entries are the chain's ports, when the
            # signal block declares them.
            if cells and cells[0] in signals:
                cells = cells[1:]
            if cells and cells[-1] in signals:
                cells = cells[:-1]
            chains[name] = cells
    states = dict(re.findall(r"^ *(\w+) := \w+\(([01XZ]*)\);$", text, re.M))
    statements = []
    body = text[p.end():]
    for line in body.splitlines():
        if ":=[" not in line:
            continue
        m = re.fullmatch(r"(vector|  scan)\(\+,\S+\):=\[((?: [^\s\]]+)*)\]((?:, (?:input|output)\[\S+:\S+\])*);", line)
        if not m:
            fail(f"statement {line!r}")
        tokens = m.group(2).split()
        if len(tokens) != len(columns):
            fail(f"{len(tokens)} tokens for {len(columns)} columns: {line!r}")
        refs = re.findall(r"(input|output)\[(\S+?):(\S+?)\]", m.group(3))
        for _, chain, state in refs:
            if chain not in chains or state not in states or len(states[state]) != len(chains[chain]):
                fail(f"scan reference {chain}:{state}")
        statements.append((m.group(1).strip(), tokens, refs))
    return signals, columns, chains, states, statements


def main():
    args = sys.argv[1:]
    clocks = []
    while "--clock" in args:
        k = args.index("--clock")
        clocks.append(args[k + 1])
        del args[k:k + 2]
    path, top, work = args[:3]
    verilog = args[3:]
    signals, columns, chains, states, statements = read_wgl(path)
    inputs = [c for c in columns if signals.get(c) == "input"]
    outputs = [c for c in columns if signals.get(c) == "output"]
    if len(inputs) + len(outputs) != len(columns):
        fail("bidirectional or undeclared columns are not read")
    col = {c: k for k, c in enumerate(columns)}
    cells = [(c, cell) for c in chains for cell in chains[c]]
    in_decls, in_conns = declare("reg", inputs)
    out_decls, out_conns = declare("wire", outputs)
    lines = ["`timescale 1ns/1ns", "module tb;"] + in_decls + out_decls
    lines += ["  %s dut (%s);" % (top, ", ".join(in_conns + out_conns)), "  initial begin"]
    value = {"0": "1'b0", "1": "1'b1", "X": "1'bx", "Z": "1'bz"}
    out_fmt = "%b" * len(outputs)
    cell_fmt = "%b" * len(cells)
    for k, (kind, tokens, refs) in enumerate(statements, 1):
        drive = [(x, tokens[col[x]]) for x in inputs if tokens[col[x]] != "-"]
        for x, t in drive:
            if t not in value:
                fail(f"statement {k}: input token {t!r}")
        lines.append("    " + " ".join(f"{ref(x)} = {value[t]};" for x, t in drive if x not in clocks))
        lines.append("    #1 " + " ".join(f"{ref(x)} = {value[t]};" for x, t in drive if x in clocks))
        lines.append(f"    #8 $display(\"S {k} {out_fmt}\", {', '.join(map(ref, outputs))});")
        if kind == "scan":
            if cells:
                lines.append(f"    $display(\"C {k} {cell_fmt}\", {', '.join('dut.%s.Q' % cell for _, cell in cells)});")
            for direction, chain, state in refs:
                if direction != "input":
                    continue
                for cell, letter in zip(chains[chain], states[state]):
                    lines.append(f"    dut.{cell}.Q = {value[letter]};")
        lines.append("    #1;")
    lines += ["    $finish;", "  end", "endmodule", ""]
    os.makedirs(work, exist_ok=True)
    tb = os.path.join(work, "wgl_replay_tb.v")
    prim = os.path.join(work, "wgl_replay_kyp_dff1.v")
    open(tb, "w").write("\n".join(lines))
    open(prim, "w").write(KYP_DFF1)
    exe = os.path.join(work, "wgl_replay.vvp")
    r = subprocess.run(["iverilog", "-o", exe, tb, prim] + verilog, capture_output=True, text=True)
    if r.returncode != 0:
        fail("iverilog\n" + r.stdout + r.stderr)
    r = subprocess.run(["vvp", "-n", exe], capture_output=True, text=True)
    if r.returncode != 0:
        fail("vvp\n" + r.stdout + r.stderr)
    strobes, unloads = {}, {}
    for line in r.stdout.splitlines():
        f = line.split()
        if len(f) == 3 and f[0] == "S":
            strobes[int(f[1])] = f[2]
        elif len(f) == 3 and f[0] == "C":
            unloads[int(f[1])] = f[2]
    compared = bad = 0

    def check(k, what, want, got):
        nonlocal compared, bad
        if want in ("X", "-"):
            return
        compared += 1
        if got.upper() != want:
            bad += 1
            if bad <= 10:
                print(f"statement {k}: {what} expected {want}, Icarus {got}")

    for k, (kind, tokens, refs) in enumerate(statements, 1):
        got = strobes.get(k)
        if got is None or len(got) != len(outputs):
            fail(f"no strobe for statement {k}")
        for x, g in zip(outputs, got):
            check(k, x, tokens[col[x]], g)
        for direction, chain, state in refs:
            if direction != "output":
                continue
            got = unloads[k]
            at = [n for n, (c, _) in enumerate(cells) if c == chain]
            for n, letter in zip(at, states[state]):
                check(k, f"{chain} cell {cells[n][1]}", letter, got[n])
    loads = sum(1 for s in statements if s[0] == "scan")
    print(f"{len(statements)} statements, {loads} scan loads, {compared} expected values, {bad} differ")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
