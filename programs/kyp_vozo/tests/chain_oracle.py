#!/usr/bin/env python3
"""Independent checks of the simulator program's strobe print and VCD file.

usage: chain_oracle.py gen <verilog> <top> <count> <seed> <vectors>
       chain_oracle.py mult <verilog> <top>
       chain_oracle.py tb <top> <vectors> <work dir> <period> <verilog>...
       chain_oracle.py check <top> <vectors> <print file> <work dir> <period> <verilog>... [--vcd <file>]
                             [--icarus <vvp output>]

gen writes <count> seeded random vectors, one character per input port of
module <top> in its port-list order; a clock input CK is always 1 (the
timeplate turns it into a pulse inside the cycle).

mult writes a 16 x 16 array multiplier of NOR gates (module <top>, inputs
A0..A15 and B0..B15, outputs P0..P31): partial products as NORs of the
inverted inputs, fifteen rows of sixteen ripple-carry adders (a full adder
is nine two-input NORs, a half adder seven), about 2,400 gates without
delays, so that every vector glitches through long zero-delay paths.

tb only writes and compiles the Icarus testbench (<work dir>/chain_tb.vvp,
run by "vvp -n"), for timing.

check simulates the same vectors with Icarus Verilog: input k of a vector
is applied at the start of its cycle (period <period> time units), CK is 0
there, goes to the vector's value at 40% and back to 0 at 60% of the
period, and every output is sampled at the end of the cycle (P - 1). The
print file's header gives the columns (names written vertically after an
18-character prefix; inputs, a blank column, outputs); its line for a
vector must show the inputs applied and Icarus's outputs (X for x and z).

--vcd also reads the VCD file with a reader written here from IEEE 1364
section 18 (header sections, balanced scopes, identifier codes declared
before use, non-decreasing times, values 0 1 x z), finds the top scope's
output ports, and checks their values at every strobe time against Icarus.
--icarus takes Icarus's outputs from the saved standard output of a run of
the testbench that tb compiled, instead of simulating again.
Exit status 0 when everything matches."""
import os
import random
import re
import subprocess
import sys


def ports(verilog_files, top):
    """Input and output names of module <top> in port-list order."""
    for path in verilog_files:
        src = re.sub(r"//[^\n]*", "", open(path).read())
        m = re.search(r"module\s+" + re.escape(top) + r"\s*\(([^)]*)\)\s*;(.*?)endmodule", src, re.S)
        if not m:
            continue
        order = [p.strip() for p in m.group(1).split(",") if p.strip()]
        kind = {}
        for k in ("input", "output"):
            for decl in re.findall(r"\b" + k + r"\b([^;]*);", m.group(2)):
                for n in decl.split(","):
                    kind[n.strip()] = k
        return [p for p in order if kind.get(p) == "input"], [p for p in order if kind.get(p) == "output"]
    raise SystemExit(f"module {top} not found")


def generate(verilog, top, count, seed, path):
    inputs, _ = ports([verilog], top)
    rng = random.Random(int(seed))
    with open(path, "w") as f:
        for _ in range(int(count)):
            f.write("".join("1" if n == "CK" else rng.choice("01") for n in inputs) + "\n")
    return 0


def multiplier(path, top):
    gates = []

    def nor(*ins):
        out = f"n{len(gates)}"
        gates.append(f"  nor g{len(gates)} ({out}, {', '.join(ins)});")
        return out

    def xnor(a, b):
        x = nor(a, b)
        return x, nor(nor(a, x), nor(b, x))

    def full(a, b, c):
        x1, s1 = xnor(a, b)
        x2, s = xnor(s1, c)
        return s, nor(x1, x2)

    def half(a, b):
        x = nor(a, b)
        y, z = nor(a, x), nor(b, x)
        s = nor(y, z)
        return nor(s, s), nor(x, y, z)

    na = [nor(f"A{i}", f"A{i}") for i in range(16)]
    nb = [nor(f"B{j}", f"B{j}") for j in range(16)]
    acc = [nor(na[0], nb[j]) for j in range(16)]
    product = [acc[0]]
    for i in range(1, 16):
        row, carry = [], None
        for j in range(16):
            pp = nor(na[i], nb[j])
            upper = acc[j + 1] if j + 1 < len(acc) else None
            if upper is None:
                s, carry = half(pp, carry)
            elif carry is None:
                s, carry = half(pp, upper)
            else:
                s, carry = full(pp, upper, carry)
            row.append(s)
        acc = row + [carry]
        product.append(acc[0])
    product += acc[1:]
    ports = [f"A{i}" for i in range(16)] + [f"B{j}" for j in range(16)] + [f"P{k}" for k in range(32)]
    with open(path, "w") as f:
        f.write(f"module {top} ({', '.join(ports)});\n")
        f.write(f"  input {', '.join(ports[:32])};\n  output {', '.join(ports[32:])};\n")
        f.write(f"  wire {', '.join(f'n{k}' for k in range(len(gates)))};\n")
        f.write("\n".join(gates) + "\n")
        f.write("".join(f"  buf o{k} (P{k}, {product[k]});\n" for k in range(32)))
        f.write("endmodule\n")
    return 0


def read_print_file(path):
    rows, data, header = [], [], True
    for line in open(path).read().split("\n"):
        if header:
            if line.startswith("-- Vec#"):
                header = False
            elif line.startswith("--") and len(line) > 18:
                rows.append(line[18:])
            continue
        if line.strip():
            m = re.match(r"^\s*(\d+)\s+(\d+) (.*)$", line)
            if not m:
                raise SystemExit(f"print file line not understood: {line!r}")
            data.append((int(m.group(1)), m.group(3)))
    width = max(len(r) for r in rows)
    names = ["".join(r[c] if c < len(r) else " " for r in rows).replace(".", "").strip() for c in range(width)]
    return names, data


def icarus(verilog_files, top, inputs, outputs, vectors, period, work, run=True):
    """Output values (strings of 0 1 x z) at every strobe, by vvp."""
    mem = os.path.join(work, "chain_tb.mem")
    with open(mem, "w") as f:
        f.write("".join(v + "\n" for v in vectors))
    rise, fall = period * 4 // 10, period * 6 // 10
    w = len(inputs)
    tb = os.path.join(work, "chain_tb.v")
    with open(tb, "w") as f:
        f.write("`timescale 1ns/1ns\nmodule chain_tb;\n")
        f.write(f"  reg [{w - 1}:0] vec [0:{len(vectors) - 1}];\n  reg [{w - 1}:0] v;\n  integer k;\n")
        f.write("".join(f"  reg r_{n};\n" for n in inputs))
        f.write("".join(f"  wire w_{n};\n" for n in outputs))
        conns = [f".{n}(r_{n})" for n in inputs] + [f".{n}(w_{n})" for n in outputs]
        f.write(f"  {top} dut({', '.join(conns)});\n  initial begin\n")
        f.write(f'    $readmemb("{mem}", vec);\n')
        f.write(f"    for (k = 0; k < {len(vectors)}; k = k + 1) begin\n      v = vec[k];\n")
        for i, n in enumerate(inputs):
            f.write(f"      r_{n} = {'1' + chr(39) + 'b0' if n == 'CK' else f'v[{w - 1 - i}]'};\n")
        if "CK" in inputs:
            f.write(f"      #{rise}; r_CK = v[{w - 1 - inputs.index('CK')}];\n")
            f.write(f"      #{fall - rise}; r_CK = 1'b0;\n      #{period - 1 - fall};\n")
        else:
            f.write(f"      #{period - 1};\n")
        f.write("      #0; #0; #0; #0;\n")
        f.write('      $display("S %b", {' + ", ".join(f"w_{n}" for n in outputs) + "});\n      #1;\n")
        f.write("    end\n    $finish;\n  end\nendmodule\n")
    exe = os.path.join(work, "chain_tb.vvp")
    subprocess.run(["iverilog", "-o", exe, "-s", "chain_tb", tb] + verilog_files, check=True)
    if not run:
        return []
    out = subprocess.run(["vvp", "-n", exe], check=True, capture_output=True, text=True).stdout
    return [l[2:].lower() for l in out.splitlines() if l.startswith("S ")]


class VcdError(Exception):
    pass


def read_vcd(path, outputs):
    """The VCD's timescale factor (in ps), its changes of the top scope's
    output ports as (time, name, value), after the structural checks."""
    tokens = open(path).read().split()
    i, depth, seen_scope, codes, top_codes = 0, 0, False, {}, {}
    timescale = None
    scopes_at_top = 0

    def section_end(j):
        while j < len(tokens) and tokens[j] != "$end":
            j += 1
        if j == len(tokens):
            raise VcdError("section without $end")
        return j

    # Declarations.
    while i < len(tokens) and tokens[i] != "$enddefinitions":
        t = tokens[i]
        if t in ("$date", "$version", "$comment"):
            i = section_end(i + 1) + 1
        elif t == "$timescale":
            j = section_end(i + 1)
            text = "".join(tokens[i + 1:j])
            m = re.fullmatch(r"(1|10|100)(s|ms|us|ns|ps|fs)", text)
            if not m:
                raise VcdError(f"bad timescale {text}")
            timescale = int(m.group(1)) * {"s": 10**12, "ms": 10**9, "us": 10**6, "ns": 1000, "ps": 1,
                                           "fs": 0.001}[m.group(2)]
            i = j + 1
        elif t == "$scope":
            if tokens[i + 1] not in ("module", "task", "function", "begin", "fork") or tokens[i + 3] != "$end":
                raise VcdError("bad $scope")
            depth += 1
            if depth == 1:
                scopes_at_top += 1
            seen_scope = True
            i += 4
        elif t == "$upscope":
            if tokens[i + 1] != "$end" or depth == 0:
                raise VcdError("unbalanced $upscope")
            depth -= 1
            i += 2
        elif t == "$var":
            j = section_end(i + 1)
            words = tokens[i + 1:j]
            if depth == 0 or len(words) < 4:
                raise VcdError(f"bad $var {words}")
            vtype, size, code, ref = words[0], words[1], words[2], words[3]
            if vtype not in ("event", "integer", "parameter", "real", "reg", "supply0", "supply1", "time", "tri",
                             "triand", "trior", "trireg", "tri0", "tri1", "wand", "wire", "wor"):
                raise VcdError(f"bad var type {vtype}")
            if size != "1" or not all(33 <= ord(c) <= 126 for c in code):
                raise VcdError(f"bad var {words}")
            codes[code] = ref
            if depth == 1 and ref in outputs and len(words) == 4:
                top_codes[code] = ref
            i = j + 1
        else:
            raise VcdError(f"unexpected {t} in the declarations")
    if i == len(tokens) or tokens[i + 1] != "$end":
        raise VcdError("no $enddefinitions $end")
    if depth != 0 or not seen_scope or scopes_at_top != 1 or timescale is None:
        raise VcdError("scopes unbalanced, missing, or no timescale")
    if sorted(top_codes.values()) != sorted(outputs):
        raise VcdError(f"top scope outputs {sorted(top_codes.values())} differ from {sorted(outputs)}")
    i += 2
    changes, now, last = [], None, -1
    while i < len(tokens):
        t = tokens[i]
        if t.startswith("#"):
            now = int(t[1:])
            if now < last:
                raise VcdError(f"time {now} after {last}")
            last = now
        elif t in ("$dumpvars", "$dumpall", "$dumpon", "$dumpoff", "$end"):
            pass
        elif t[0] in "01xzXZ":
            code = t[1:]
            if now is None:
                raise VcdError("value before the first time")
            if code not in codes:
                raise VcdError(f"code {code!r} used but not declared")
            if code in top_codes:
                changes.append((now, top_codes[code], t[0].lower()))
        else:
            raise VcdError(f"unexpected {t!r} in the value changes")
        i += 1
    return timescale, changes


def main():
    if sys.argv[1] == "gen":
        return generate(*sys.argv[2:7])
    if sys.argv[1] == "mult":
        return multiplier(*sys.argv[2:4])
    if sys.argv[1] == "tb":
        top, vectors_path, work, period = sys.argv[2:6]
        inputs, outputs = ports(sys.argv[6:], top)
        vectors = [v.strip() for v in open(vectors_path) if v.strip()]
        icarus(sys.argv[6:], top, inputs, outputs, vectors, int(period), work, run=False)
        return 0
    args = sys.argv[2:]
    vcd, saved = None, None
    if "--icarus" in args:
        saved = args[args.index("--icarus") + 1]
        args = args[:args.index("--icarus")] + args[args.index("--icarus") + 2:]
    if "--vcd" in args:
        vcd = args[args.index("--vcd") + 1]
        args = args[:args.index("--vcd")]
    top, vectors_path, spt, work, period = args[:5]
    verilog = args[5:]
    period = int(period)
    inputs, outputs = ports(verilog, top)
    vectors = [v.strip() for v in open(vectors_path) if v.strip()]
    if saved is not None:
        expected = [l[2:].lower() for l in open(saved).read().splitlines() if l.startswith("S ")]
    else:
        expected = icarus(verilog, top, inputs, outputs, vectors, period, work)
    names, data = read_print_file(spt)
    gap = names.index("")
    if names[:gap] != inputs or names[gap + 1:] != outputs:
        print(f"print columns {names} differ from inputs {inputs} and outputs {outputs}")
        return 1
    bad = 0
    if len(data) != len(vectors) or len(expected) != len(vectors):
        print(f"lines: print file {len(data)}, vectors {len(vectors)}, icarus {len(expected)}")
        return 1
    for k, ((number, cols), v, exp) in enumerate(zip(data, vectors, expected)):
        got_in, got_out = cols[:gap], cols[gap + 1:gap + 1 + len(outputs)]
        want_out = "".join("X" if c in "xz" else c for c in exp)
        if number != k + 1 or got_in != v or got_out != want_out:
            bad += 1
            if bad <= 5:
                print(f"vector {k + 1}: line {number} inputs {got_in} want {v}; outputs {got_out} want {want_out}")
    print(f"print file: {len(vectors)} vectors, {len(outputs)} outputs, {bad} mismatching lines")
    if vcd is not None:
        try:
            scale, changes = read_vcd(vcd, outputs)
        except VcdError as e:
            print(f"VCD: {e}")
            return 1
        # The simulator's time unit against the period in ns.
        unit = 1000 / scale
        value = {n: "x" for n in outputs}
        at, vbad = 0, 0
        for k, exp in enumerate(expected):
            strobe = round((k * period + period - 1) * unit)
            while at < len(changes) and changes[at][0] <= strobe:
                value[changes[at][1]] = changes[at][2]
                at += 1
            got = "".join(value[n] for n in outputs)
            want = "".join("x" if c == "z" else c for c in exp)
            got = got.replace("z", "x")
            if got != want:
                vbad += 1
                if vbad <= 5:
                    print(f"VCD at {strobe}: outputs {got} want {want}")
        print(f"VCD: {len(changes)} output changes, {vbad} mismatching strobes")
        bad += vbad
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
