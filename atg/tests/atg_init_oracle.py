#!/usr/bin/env python3
"""Checks the initialisation phase of a non-scan kyp_atg run against an
independent 3-valued simulation of the ISCAS-89 netlist.

Usage: atg_init_oracle.py <circuit.bench> <circuit.v> <kyp_atg stdout>

The vectors printed before the uninitialised list (the -spt table) are the
initialising vectors. They are simulated from the power-up state (every
flip-flop X, no reset) with 0/1/X logic; a flip-flop captures its data at a
rising edge of CK (0 to 1 between two vectors), with the data as it settled
before the edge. The flip-flops still X must be exactly those the list
counts and names. Prints "ok ..." or the mismatch and exits 1.
"""
import re
import sys

X = 2


def ev(op, ins):
    if op in ('AND', 'NAND'):
        v = 0 if 0 in ins else (1 if all(i == 1 for i in ins) else X)
        return v if op == 'AND' or v == X else 1 - v
    if op in ('OR', 'NOR'):
        v = 1 if 1 in ins else (0 if all(i == 0 for i in ins) else X)
        return v if op == 'OR' or v == X else 1 - v
    if op == 'NOT':
        return X if ins[0] == X else 1 - ins[0]
    if op in ('BUFF', 'BUF'):
        return ins[0]
    if op in ('XOR', 'XNOR'):
        if X in ins:
            return X
        v = sum(ins) & 1
        return v if op == 'XOR' else 1 - v
    raise SystemExit('unknown gate ' + op)


def main():
    bench, verilog, out = sys.argv[1:4]
    gates, dffs, inputs = {}, {}, []
    for line in open(bench):
        line = line.split('#')[0].strip()
        if not line:
            continue
        m = re.match(r'INPUT\((\w+)\)', line)
        if m:
            inputs.append(m.group(1))
            continue
        if line.startswith('OUTPUT'):
            continue
        m = re.match(r'(\w+)\s*=\s*(\w+)\((.*)\)', line)
        lhs, op, args = m.group(1), m.group(2).upper(), [a.strip() for a in m.group(3).split(',')]
        if op == 'DFF':
            dffs[lhs] = args[0]
        else:
            gates[lhs] = (op, args)
    # Instance name -> Q net, from the Verilog ("dff NAME(CK,Q,D);").
    inst = {}
    for m in re.finditer(r'\bdff\s+(\w+)\s*\(([^)]*)\)', open(verilog).read()):
        pins = [p.strip() for p in m.group(2).split(',')]
        inst[m.group(1)] = pins[1] if len(pins) == 3 else pins[0]

    text = open(out).read()
    lines = text.split('\n')
    header = [l for l in lines if l.startswith('--') and not l.startswith('-- Vec#') and not l.startswith('-- s')]
    try:
        list_at = next(i for i, l in enumerate(lines) if 'UNINITIALIZED FLIP-FLOP LIST' in l or 'ALL FLIP-FLOPS INITIALIZED' in l)
    except StopIteration:
        raise SystemExit('no uninitialised list in the output')
    vec_re = re.compile(r'^\s+(\d+)\s+\d+ ')
    vectors = [l for l in lines[:list_at] if vec_re.match(l)]
    width = max(len(l) for l in header) if header else 0
    names = {}
    for col in range(width):
        s = ''.join(l[col] if col < len(l) else ' ' for l in header[:])
        s = s.replace('-', '').replace('.', '').strip()
        if s:
            names[col] = s
    state = {q: X for q in dffs}
    prev_ck = X
    values = {}

    def settle(inp):
        v = dict(inp)
        v.update(state)
        pending = dict(gates)
        while pending:
            progress = False
            for n, (op, args) in list(pending.items()):
                if all(a in v for a in args):
                    v[n] = ev(op, [v[a] for a in args])
                    del pending[n]
                    progress = True
            if not progress:
                raise SystemExit('combinational loop')
        return v

    for l in vectors:
        inp = {}
        for col, name in names.items():
            if name in inputs or name == 'CK':
                c = l[col] if col < len(l) else 'X'
                inp[name] = 0 if c == '0' else 1 if c == '1' else X
        ck = inp.get('CK', X)
        if prev_ck == 0 and ck == 1:
            new = {q: values[d] if d in values else X for q, d in dffs.items()}
            state.update(new)
        elif prev_ck != ck and (prev_ck == X or ck == X):
            # An edge that may or may not have happened: a changed value
            # becomes X.
            for q, d in dffs.items():
                dv = values.get(d, X)
                if dv != state[q]:
                    state[q] = X
        prev_ck = ck
        values = settle(inp)
    x_set = {q for q, v in state.items() if v == X}

    listed = []
    for l in lines[list_at:]:
        m = re.match(r'^\s*\d+\. (\S+) \(Element number \d+\)', l)
        if m:
            listed.append(m.group(1))
        elif listed and not l.startswith(' '):
            break
    m = re.search(r'There were an additional (\d+) uninitialized', text[text.find('\n', 0) if False else 0:])
    count = len(listed) + (int(m.group(1)) if m else 0)
    listed_q = set()
    for n in listed:
        q = inst.get(n.split('.')[0])
        if q is None:
            raise SystemExit('unknown element ' + n)
        listed_q.add(q)
    if count != len(x_set) or not listed_q <= x_set:
        print('vectors %d: simulation leaves X in %s; the list counts %d and names %s'
              % (len(vectors), sorted(x_set), count, sorted(listed_q)))
        return 1
    print('ok vectors %d uninitialised %d' % (len(vectors), count))
    return 0


if __name__ == '__main__':
    sys.exit(main())
