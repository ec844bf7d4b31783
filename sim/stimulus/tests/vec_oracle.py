#!/usr/bin/env python3
"""Independent oracle for the vector file reader.

Reads a combinational Verilog module, draws random input vectors, simulates
them with Icarus Verilog and writes:
  in.txt  the IN vector of the probe: a hex bus of the first inputs, the
          other inputs as nets, a jedec bus of the first outputs, the other
          outputs as nets;
  t.vec   one line per vector: the input columns (hex digits, then state
          letters) and the outputs Icarus computed as expected values
          (jedec letters H, L, X for the bus; 0, 1, X for nets).
Usage: vec_oracle.py <verilog> <module> <count> <seed> [--flip K]
--flip K inverts the first plain output net's expected value of vector K
(counted from 1) and prints "flipped <net>".
"""
import random
import re
import subprocess
import sys


def ports(text, kind):
    names = []
    for m in re.finditer(r'\b%s\b([^;]*);' % kind, text):
        names += [n.strip() for n in m.group(1).split(',') if n.strip()]
    return names


def main():
    src, module, count, seed = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    flip = int(sys.argv[6]) if len(sys.argv) > 6 and sys.argv[5] == '--flip' else 0
    text = open(src).read()
    text = re.sub(r'//[^\n]*', '', text)
    ins, outs = ports(text, 'input'), ports(text, 'output')
    hex_w = min(7, len(ins) - 1)
    jed_w = min(3, len(outs) - 1)
    rng = random.Random(seed)
    vecs = [[rng.randint(0, 1) for _ in ins] for _ in range(count)]

    tb = ['module tb;']
    tb.append('  reg [%d:0] i;' % (len(ins) - 1))
    tb.append('  wire [%d:0] o;' % (len(outs) - 1))
    conns = ['.%s(i[%d])' % (n, k) for k, n in enumerate(ins)] + ['.%s(o[%d])' % (n, k) for k, n in enumerate(outs)]
    tb.append('  %s dut(%s);' % (module, ', '.join(conns)))
    tb.append('  initial begin')
    for v in vecs:
        bits = ''.join(str(b) for b in reversed(v))
        tb.append("    i = %d'b%s; #10 $display(\"%%b\", o);" % (len(ins), bits))
    tb.append('    $finish;\n  end\nendmodule')
    open('tb.v', 'w').write('\n'.join(tb) + '\n')
    subprocess.run(['iverilog', '-o', 'tb.vvp', 'tb.v', src], check=True)
    res = subprocess.run(['vvp', '-n', 'tb.vvp'], check=True, capture_output=True, text=True).stdout
    rows = [l.strip() for l in res.splitlines() if re.fullmatch(r'[01xzXZ]+', l.strip())]
    assert len(rows) == count, res

    with open('in.txt', 'w') as f:
        f.write('bus hex HB %s\n' % ' '.join(ins[:hex_w]))
        for n in ins[hex_w:]:
            f.write('net %s\n' % n)
        f.write('bus jedec JB %s\n' % ' '.join(outs[:jed_w]))
        for n in outs[jed_w:]:
            f.write('net %s\n' % n)

    with open('t.vec', 'w') as f:
        f.write('! random vectors and their expected outputs\n')
        for k, (v, row) in enumerate(zip(vecs, rows), start=1):
            out = list(reversed(row))  # o[0] first
            value = 0
            for b in v[:hex_w]:
                value = value * 2 + b
            digits = (hex_w + 3) // 4
            hexpart = format(value, '0%dX' % digits)
            netpart = ''.join(str(b) for b in v[hex_w:])
            jed = ''.join({'0': 'L', '1': 'H'}.get(c, 'X') for c in out[:jed_w])
            rest = [{'0': '0', '1': '1'}.get(c, 'X') for c in out[jed_w:]]
            if k == flip and rest:
                rest[0] = {'0': '1', '1': '0'}.get(rest[0], rest[0])
                print('flipped %s' % outs[jed_w])
            f.write('%s %s %s %s\n' % (hexpart, netpart, jed, ''.join(rest)))


main()
