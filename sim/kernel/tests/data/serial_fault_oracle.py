#!/usr/bin/env python3
"""Serial stuck-at fault injection, the reference of the concurrent fault
simulation tests.

Usage: serial_fault_oracle.py NETLIST FAULTS VECTORS KERNEL MODE
       serial_fault_oracle.py NETLIST FAULTS VECTORS --detect NAMES DCT MODE
       serial_fault_oracle.py NETLIST FAULTS VECTORS --outflt OUTFLT

NETLIST  the probe's --dump lines ("in", "out", "supply", "el")
FAULTS   the fault list (.flt) the kernel loaded
VECTORS  the probe's vector file (input names, then one line per period)
KERNEL   the probe's --faults output ("strobe" lines, then "f" lines)
MODE     acc: every faulty value must equal the serial one;
         fast: the kernel may show x where the serial value is known,
         never another known value.

Independent of the simulator's code: three values (0, 1, X), a gate's output
from its inputs, a DFF1 element as an edge-triggered register with
active-low set and clear, a RAM element (DO, DI, WE, address pins from A0,
the least significant bit) as a memory of 2^n words, all X at the start:
with WE at 1 it stores DI at the address and shows it; with WE at X it
keeps a word equal to DI and makes any other X, showing the word; with WE
at 0 it shows the word; an MPRAM element (DO, DIA, WEA, DIB, WEB, REC, then
the address pins of write ports A and B and read port C) writes both ports
(X at one address written by both with different data; port B first when
only WEA is X) and then reads port C. Addresses with unknown bits are not
modelled (the vectors give none). A memory is evaluated in the gates' order as a node
whose output follows its inputs, so the vectors must change the address
and data pins and the write enable in different periods (no write
glitches). Every fault is its own machine: the netlist with
that pin stuck (an output pin: the whole net; an input pin: that one
connection). The machines are simulated together, one bit per machine in
Python integers (bit 0 the good machine): a net holds two masks, the
machines where it may be 0 and those where it may be 1 (both: X).

With --detect the same machines give the detected-fault list instead:
VECTORS' input columns are then in the order of the dump's "in" lines,
NAMES is the circuit's name file (.nnm) and DCT the simulator's list. A
fault is hard detected at the first vector where an output's good value is
a known level and the fault's value the opposite level; the outputs are
looked at in port order and the first such one names the line, formatted
like the simulator's normal form at debug level 0. MODE acc: the lines
must be equal; fast: the simulator's must be a subset (the difference is
printed).

With --outflt the faults hard detected by some vector must be exactly the
records of status DETECTED (1) in the simulator's output fault list OUTFLT
that were simulated (0 when they agree; the difference is printed).
"""
import sys

GATES = {"and", "nand", "or", "nor", "xor", "xnor", "not", "buf", "inv"}
RAMS = {"kyp_ram", "ram"}
MPRAMS = {"kyp_mpram", "mpram"}


def main():
    netlist, flt, vec, kernel, mode = sys.argv[1:6]
    inputs, outputs, supply, els = [], [], {}, {}
    for line in open(netlist):
        w = line.split()
        if not w:
            continue
        if w[0] == "in":
            inputs.append(int(w[1]))
        elif w[0] == "out":
            outputs.append(int(w[1]))
        elif w[0] == "supply":
            supply[int(w[1])] = int(w[2])
        elif w[0] == "el":
            els[int(w[1])] = (w[2].lower(), [int(x) for x in w[3:]])

    faults = []  # (element, pin, stuck value) of each record, in file order
    with open(flt) as f:
        header = False
        for line in f:
            if line.startswith("--") or line.startswith("//") or not line.strip():
                continue
            w = line.split("\t")
            if not header:
                header = True
                continue
            faults.append((int(w[0]), int(w[1]), int(w[2]), int(w[3])))
    # Only faults the kernel simulates: UNDETECTED and not tied to a supply.
    simulated = []
    for i, (e, p, v, s) in enumerate(faults):
        net = els[e][1][p - 1]
        if s != 0 or supply.get(net) == v:
            continue
        simulated.append(i)
    width = len(faults) + 1
    ALL = (1 << width) - 1

    # Forcing masks: per net (output faults) and per (element, pin).
    out_force, pin_force = {}, {}
    for i in simulated:
        e, p, v, _ = faults[i]
        bit = 1 << (i + 1)
        target = out_force.setdefault(els[e][1][0], [0, 0]) if p == 1 else pin_force.setdefault((e, p), [0, 0])
        target[v] |= bit

    def force(val, m):
        c0, c1 = val
        return ((c0 & ~m[1]) | m[0], (c1 & ~m[0]) | m[1])

    vec_lines = open(vec).read().split("\n")
    vec_names = vec_lines[0].split()
    vectors = [l for l in vec_lines[1:] if l.strip()]
    names = {}
    for line in open(kernel) if not kernel.startswith("--") else []:
        w = line.split()
        if w and w[0] in ("inputs", "outputs"):
            names[w[0]] = w[1:]
    detect = kernel in ("--detect", "--outflt")
    if detect:
        vec_nets = inputs[:len(vec_names)]
    else:
        in_by_name = dict(zip(names["inputs"], inputs))
        vec_nets = [in_by_name[n] for n in vec_names]

    value = {}
    X = (ALL, ALL)
    for n in supply:
        value[n] = (0, ALL) if supply[n] else (ALL, 0)

    def get(n):
        return value.get(n, X)

    def pin(e, p):
        v = get(els[e][1][p - 1])
        m = pin_force.get((e, p))
        return force(v, m) if m else v

    def put(n, v):
        m = out_force.get(n)
        value[n] = force(v, m) if m else v

    combs = [e for e in sorted(els) if els[e][0] in GATES or els[e][0] in RAMS or els[e][0] in MPRAMS]
    mems = {e: {} for e in combs if els[e][0] in RAMS or els[e][0] in MPRAMS}
    flops = [e for e in sorted(els) if "dff" in els[e][0]]
    others = [els[e][0] for e in els if e not in combs and e not in flops]
    if others:
        sys.exit("unsupported element types: %s" % sorted(set(others)))
    # Levelize the gates: sources are inputs, supplies and flip-flop outputs.
    driver = {els[e][1][0]: e for e in combs}
    order, state = [], {}

    def visit(e):
        stack = [(e, 0)]
        while stack:
            x, k = stack.pop()
            if state.get(x) == 2:
                continue
            ins = els[x][1][1:]
            if k < len(ins):
                stack.append((x, k + 1))
                d = driver.get(ins[k])
                if d is not None and state.get(d) != 2:
                    if state.get(d) == 1:
                        sys.exit("combinational loop")
                    state[d] = 1
                    stack.append((d, 0))
            else:
                state[x] = 2
                order.append(x)

    for e in combs:
        if state.get(e) != 2:
            state[e] = 1
            visit(e)

    def selections(bits):
        """Per address, the machines whose address pins give it."""
        for b0, b1 in bits:
            if b0 & b1:
                sys.exit("unknown address bits are not modelled")
        sels = []
        for a in range(1 << len(bits)):
            sel = ALL
            for i, (b0, b1) in enumerate(bits):
                sel &= (b1 & ~b0) if (a >> i) & 1 else (b0 & ~b1)
            sels.append(sel)
        return sels

    def write_port(mem, sels, machines, w, d):
        """One write port in the given machines: WE 1 stores the data, WE X
        keeps a word equal to the data and makes any other X."""
        (w0, w1), (d0, d1) = w, d
        we1, wx = w1 & ~w0 & machines, w0 & w1 & machines
        for a, sel in enumerate(sels):
            if not sel & (we1 | wx):
                continue
            m0, m1 = mem.get(a, X)
            c = sel & we1
            m0, m1 = (m0 & ~c) | (d0 & c), (m1 & ~c) | (d1 & c)
            u = sel & wx & ((m0 ^ d0) | (m1 ^ d1))
            mem[a] = ((m0 | u) & ALL, (m1 | u) & ALL)

    def read_port(mem, sels):
        o0 = o1 = 0
        for a, sel in enumerate(sels):
            m0, m1 = mem.get(a, X)
            o0, o1 = o0 | (sel & m0), o1 | (sel & m1)
        return o0, o1

    def ram_eval(e):
        # DO, DI, WE, address pins: the word after the write is shown.
        nets = els[e][1]
        sels = selections([pin(e, p) for p in range(4, len(nets) + 1)])
        write_port(mems[e], sels, ALL, pin(e, 3), pin(e, 2))
        put(nets[0], read_port(mems[e], sels))

    def mpram_eval(e):
        # DO, DIA, WEA, DIB, WEB, REC (not read), then n address pins of
        # port A, n of port B, n of port C. Both writes at one address with
        # different data write X; port B goes first when only port A's
        # enable is X; port C reads after the writes.
        nets = els[e][1]
        n = (len(nets) - 6) // 3
        sa = selections([pin(e, 7 + i) for i in range(n)])
        sb = selections([pin(e, 7 + n + i) for i in range(n)])
        sc = selections([pin(e, 7 + 2 * n + i) for i in range(n)])
        (a0, a1), wa, (b0, b1), wb = pin(e, 2), pin(e, 3), pin(e, 4), pin(e, 5)
        same = 0
        for x, y in zip(sa, sb):
            same |= x & y
        both = wa[1] & ~wa[0] & wb[1] & ~wb[0] & same & ((a0 ^ b0) | (a1 ^ b1))
        da = (a0 | both, a1 | both)
        db = (b0 | both, b1 | both)
        b_first = wa[0] & wa[1] & ~(wb[0] & wb[1])
        mem = mems[e]
        write_port(mem, sa, ALL & ~b_first, wa, da)
        write_port(mem, sb, ALL, wb, db)
        write_port(mem, sa, b_first, wa, da)
        put(nets[0], read_port(mem, sc))

    def evaluate():
        for e in order:
            t, nets = els[e]
            if t in RAMS:
                ram_eval(e)
                continue
            if t in MPRAMS:
                mpram_eval(e)
                continue
            ins = [pin(e, p) for p in range(2, len(nets) + 1)]
            if t in ("not", "inv", "buf"):
                c0, c1 = ins[0]
                r = (c1, c0) if t != "buf" else (c0, c1)
            else:
                base = t[1:] if t in ("nand", "nor", "xnor") else t
                c0, c1 = ins[0]
                for d0, d1 in ins[1:]:
                    if base == "and":
                        c0, c1 = c0 | d0, c1 & d1
                    elif base == "or":
                        c0, c1 = c0 & d0, c1 | d1
                    else:
                        c0, c1 = (c0 & d0) | (c1 & d1), (c1 & d0) | (c0 & d1)
                r = (c1, c0) if t in ("nand", "nor", "xnor") else (c0, c1)
            put(nets[0], r)

    # Flip-flops: Q, previous clock level per machine (X at the start,
    # the stuck level for a machine whose clock pin is stuck).
    q = {e: X for e in flops}
    prev_clk = {}
    for e in flops:
        c = X
        m = pin_force.get((e, 3))
        prev_clk[e] = force(c, m) if m else c
    for e in flops:
        put(els[e][1][0], q[e])

    def clock_flops(first):
        # Every flip-flop samples its pins before any output changes: a
        # flip-flop whose D is another's Q takes that Q's old value.
        sampled = {e: (pin(e, 2), pin(e, 3), pin(e, 4), pin(e, 5)) for e in flops}
        for e in flops:
            d, ck, s, r = sampled[e]
            p0, p1 = prev_clk[e]
            k0, k1 = ck
            known_p0 = p0 & ~p1
            known_k1 = k1 & ~k0
            edge = known_p0 & known_k1
            maybe = 0 if first else (((p0 & k1) | (p1 & k1 & k0) | (p0 & p1 & k1)) & ~edge)
            q0, q1 = q[e]
            d0, d1 = d
            n0 = (q0 & ~edge) | (d0 & edge)
            n1 = (q1 & ~edge) | (d1 & edge)
            # A possible edge keeps Q only where D and Q agree.
            agree0 = q0 & ~q1 & d0 & ~d1
            agree1 = q1 & ~q0 & d1 & ~d0
            keep = agree0 | agree1
            n0 = (n0 & ~maybe) | (maybe & (n0 | ~keep) & ALL)
            n1 = (n1 & ~maybe) | (maybe & (n1 | ~keep) & ALL)
            # Asynchronous set and clear, active at 0.
            s0, s1 = s
            r0, r1 = r
            set_on, clr_on = s0 & ~s1, r0 & ~r1
            set_x, clr_x = s0 & s1, r0 & r1
            both = set_on & clr_on
            n0, n1 = (n0 & ~set_on) | both, (n1 | set_on)
            n1 = (n1 & ~(clr_on & ~both))
            n0 = n0 | clr_on
            unknown = (set_x & ~clr_on) | (clr_x & ~set_on)
            n0, n1 = n0 | unknown, n1 | unknown
            q[e] = (n0 & ALL, n1 & ALL)
            prev_clk[e] = ck
        for e in flops:
            put(els[e][1][0], q[e])

    def char(v, bit):
        c0, c1 = (v[0] >> bit) & 1, (v[1] >> bit) & 1
        return "x" if c0 and c1 else ("1" if c1 else "0")

    trace = int(sys.argv[6]) if len(sys.argv) > 6 and not kernel.startswith("--") else None
    traces = []
    max_net = max(max(nets) for _, nets in els.values())
    serial = []
    for k, line in enumerate(vectors):
        for n, ch in zip(vec_nets, line):
            value[n] = (0, ALL) if ch == "1" else (ALL, 0) if ch == "0" else X
        evaluate()
        clock_flops(k == 0)
        evaluate()
        serial.append([get(n) for n in outputs])
        if trace is not None:
            bit = trace + 1
            traces.append("".join(char(get(n), bit) for n in range(1, max_net + 1)))

    if kernel == "--outflt":
        return compare_out_flt(sys.argv[5], faults, simulated, serial)
    if detect:
        return compare_detected(sys.argv[5], sys.argv[6], sys.argv[7], faults, simulated, outputs, serial, els)
    if trace is not None:
        ktr = [l.split()[2] for l in open(kernel) if l.startswith("trace ")]
        for k, (a, b) in enumerate(zip(ktr, traces)):
            diff = [n + 1 for n in range(min(len(a), len(b))) if a[n] != b[n]]
            if diff:
                print("vector %d nets differing:" % (k + 1), " ".join("%d:k%s/s%s" % (n, a[n - 1], b[n - 1]) for n in diff[:30]))
                break
    kern, cur = [], None
    for line in open(kernel):
        w = line.split()
        if not w:
            continue
        if w[0] == "strobe":
            cur = {"good": w[3] if len(w) > 3 else ""}
            kern.append(cur)
        elif w[0] == "f" and cur is not None:
            cur[int(w[1])] = w[2]
    if len(kern) != len(serial):
        sys.exit("strobes: kernel %d, serial %d" % (len(kern), len(serial)))
    checked = mismatches = xdiff = good_diff = 0
    shown = 0
    SIM = 0
    for i in simulated:
        SIM |= 1 << (i + 1)
    nsim = len(simulated)
    to0 = bytes.maketrans(b"01xz", b"1000")
    to1 = bytes.maketrans(b"01xz", b"0100")
    tox = bytes.maketrans(b"01xz", b"0011")
    for k, (ks, ss) in enumerate(zip(kern, serial)):
        good = "".join(char(v, 0) for v in ss)
        if good != ks["good"]:
            good_diff += 1
            if good_diff <= 5:
                print("vector %d good: kernel %s serial %s" % (k + 1, ks["good"], good))
        flines = [(i, c) for i, c in ks.items() if i != "good"]
        for j, v in enumerate(ss):
            # The kernel's value of every machine on output j, as masks.
            arr = bytearray(ks["good"][j].encode() * width)
            for i, c in flines:
                arr[i + 1] = ord(c[j])
            rev = bytes(arr[::-1])
            k0 = int(rev.translate(to0), 2)
            k1 = int(rev.translate(to1), 2)
            kx = int(rev.translate(tox), 2)
            c0, c1 = v
            s0, s1, sx = c0 & ~c1, c1 & ~c0, c0 & c1
            checked += nsim
            if mode == "fast":
                bad = ((k0 & ~s0) | (k1 & ~s1)) & SIM
                xdiff += bin(kx & ~sx & SIM).count("1")
            else:
                bad = ((k0 ^ s0) | (k1 ^ s1) | (kx ^ sx)) & SIM
            if bad:
                mismatches += bin(bad).count("1")
                while bad and shown < 20:
                    low = bad & -bad
                    i = low.bit_length() - 2
                    e, p, sv, _ = faults[i]
                    print("vector %d output %d fault %d (element %d pin %d SA%d): kernel %s serial %s" %
                          (k + 1, j, i, e, p, sv, chr(arr[i + 1]), char(v, i + 1)))
                    shown += 1
                    bad ^= low
    print("strobes %d faults %d values %d mismatches %d x-differences %d good-differences %d" %
          (len(serial), len(simulated), checked, mismatches, xdiff, good_diff))
    return 1 if mismatches or good_diff else 0


PIN_NAMES = "ABCDEFGHIJKLMNOPQRSTUVWXY"
DFF_PINS = ["Q", "D", "CK", "SET", "CLR"]


def compare_out_flt(out_flt, faults, simulated, serial):
    """Compares the DETECTED records of the output fault list with the
    simulated faults that some vector hard detects; 0 when they agree."""
    want = set()
    for values in serial:
        for c0, c1 in values:
            g0, g1 = c0 & ~c1 & 1, c1 & ~c0 & 1
            if g0 or g1:
                hard = (c1 & ~c0) if g0 else (c0 & ~c1)
                want.update(faults[i][:3] for i in simulated if (hard >> (i + 1)) & 1)
    keys = {faults[i][:3] for i in simulated}
    got, header = set(), False
    for line in open(out_flt):
        if line.startswith("--") or line.startswith("//") or not line.strip():
            continue
        w = line.rstrip("\n").split("\t")
        if not header:
            header = True
            continue
        key = (int(w[0]), int(w[1]), int(w[2]))
        if int(w[3]) == 1 and key in keys:
            got.add(key)
    missing, extra = sorted(want - got), sorted(got - want)
    print("faults %d serial %d simulator %d missing %d extra %d" % (len(simulated), len(want), len(got),
                                                                     len(missing), len(extra)))
    for k in missing[:10]:
        print("missing: element %d pin %d SA%d" % k)
    for k in extra[:10]:
        print("extra:   element %d pin %d SA%d" % k)
    return 1 if missing or extra else 0


def detection_lines(dct):
    """The detection lines of a detected-fault list: the lines that are not
    comments, up to the end-of-run fault lists and coverage summary (their
    lines begin with "-------" or "NUMBER OF")."""
    got = set()
    for l in open(dct):
        if l.startswith("-------") or l.startswith("NUMBER OF"):
            break
        if l.strip() and not l.startswith("--"):
            got.add(l.rstrip("\n"))
    return got


def compare_detected(nnm, dct, mode, faults, simulated, outputs, serial, els):
    """Compares the simulator's detected-fault list DCT with the first hard
    detection of every simulated fault in the serial values; 0 when they
    agree as MODE asks."""
    net_name, el_name = {}, {}
    for line in open(nnm):
        if "\t" in line:
            parts = line.rstrip("\n").split("\t")
            net_name[int(parts[0])] = parts[-1]
        elif line.strip():
            w = line.split()
            el_name[int(w[0])] = w[1]

    def fault_name(i):
        e, p, v, _ = faults[i]
        if "dff" in els[e][0]:
            pin = DFF_PINS[p - 1]
        else:
            pin = "Z" if p == 1 else PIN_NAMES[p - 2]
        return "%s SA%d" % ("%s%c%-3s" % (el_name[e], ".", pin), v)

    want = set()
    pending = set(simulated)
    for k, values in enumerate(serial, start=1):
        if not pending:
            break
        for j, (c0, c1) in enumerate(values):
            g0, g1 = c0 & ~c1 & 1, c1 & ~c0 & 1
            if not (g0 or g1):
                continue
            # Machines at the level opposite to the good one.
            hard = (c1 & ~c0) if g0 else (c0 & ~c1)
            for i in [i for i in pending if (hard >> (i + 1)) & 1]:
                pending.discard(i)
                name = fault_name(i)
                want.add("%27s v:%-6d g:%s f:%s d:%-8s" % (name, k, "A1" if g1 else "A0", "A0" if g1 else "A1",
                                                           net_name[outputs[j]]))
    got = detection_lines(dct)
    missing, extra = sorted(want - got), sorted(got - want)
    print("faults %d serial %d simulator %d missing %d extra %d" % (len(simulated), len(want), len(got),
                                                                     len(missing), len(extra)))
    if mode == "acc":
        for l in extra[:10]:
            print("extra:   " + l)
        for l in missing[:10]:
            print("missing: " + l)
        return 1 if missing or extra else 0
    # Fast mode: every line must still be a hard detection of the serial
    # machines at its vector and output, never before the first one.
    index = {fault_name(i): i for i in simulated}
    out_index = {net_name[n]: j for j, n in enumerate(outputs)}
    first = {l[:27].strip(): int(l[27:].split("v:")[1].split()[0]) for l in want}
    later = 0
    for l in extra:
        w = l.split()
        i = index.get(l[:27].strip())
        k = int(l[27:].split("v:")[1].split()[0])
        j = out_index.get(l.rsplit(" d:", 1)[1].strip())
        ok = i is not None and j is not None and 1 <= k <= len(serial)
        if ok:
            c0, c1 = serial[k - 1][j]
            g1 = w[-3] == "g:A1"
            bad = (c0 & ~c1) if g1 else (c1 & ~c0)
            good_ok = ((c1 & ~c0) if g1 else (c0 & ~c1)) & 1
            ok = bool(good_ok and (bad >> (i + 1)) & 1 and k >= first.get(l[:27].strip(), k + 1))
        if ok:
            later += 1
        else:
            print("not a serial detection: " + l)
            return 1
    print("fast: %d lines name a later strobe than the first hard detection" % later)
    return 0


if __name__ == "__main__":
    sys.exit(main())
