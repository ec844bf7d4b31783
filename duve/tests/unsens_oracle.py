#!/usr/bin/env python3
"""Unsensitized faults of a fault list, by serial-style fault simulation.

usage: unsens_oracle.py <verilog> <top> <nnm> <flt> <vectors> [first]

Prints "element pin value" for every fault of the fault list (.flt) that
the vectors do not detect and whose effect never reaches the output net of
its own element at a strobe (good level 0 or 1, faulty level the opposite),
one line each, in list order. Effects count from vector `first` (1-based,
default 1) on; detections count at every vector.

The netlist is the ISCAS Verilog file (gate primitives and instances of
the dff module with ports CK, Q, D); the compiled circuit's element
numbers are mapped to its instances through the name file (.nnm): a gate
instance is the element of its own name (pin 1 the output, then the
inputs in order), a dff instance is the element "<instance>.ff", a DFF1
register with the pins Q, D, CK, set, clear (set and clear tied to 1,
active at 0). An output pin fault forces the net, an input pin fault only
that connection.

Every fault is its own machine; the machines run side by side as the bits
of Python integers (bit 0 the good machine), three-valued: a net is a pair
(may be 0, may be 1), X when both. Vectors are applied one per cycle in
port-list order: inputs change with CK at 0, then CK pulses (the register
takes D on a known 0 -> 1 change of its clock pin), then the outputs are
strobed. Registers start unknown; the clock's first value is no edge.
A fault is detected when at a strobe an output is 0 or 1 in the good
machine and the opposite level in the faulty one.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "programs", "kyp_vozo", "tests"))
import fault_injector  # noqa: E402  the same netlist rules and machines


def simulate(verilog, top, nnm, flt, vec_path, first):
    """Runs the vectors; returns (faults, insts, el_names, detected mask,
    per-net mask of fault effects seen from vector `first` on at every
    element output net, nets whose good value was X at such a strobe).
    Per net, simulate.stats holds [vectors at 0, vectors at 1, transitions
    from a known level to the other] of the good machine."""
    seen = {}
    x_nets = set()
    stats = {}
    prev = {}

    def observe(faults, insts, el_names):
        out_nets = sorted({nets[0] for _, nets in insts.values()})

        def step(number, get, nets):
            for net in nets:
                if net in ("0", "1"):
                    continue
                c0, c1 = get(net)
                g = 0 if (c0 & 1 and not c1 & 1) else 1 if (c1 & 1 and not c0 & 1) else 2
                st = stats.setdefault(net, [0, 0, 0])
                if g < 2:
                    st[g] += 1
                    if prev.get(net, 2) == 1 - g:
                        st[2] += 1
                prev[net] = g
            for net in (out_nets if number >= first else ()):
                c0, c1 = get(net)
                g0, g1 = c0 & 1, c1 & 1
                if g0 and not g1:
                    seen[net] = seen.get(net, 0) | (c1 & ~c0)
                elif g1 and not g0:
                    seen[net] = seen.get(net, 0) | (c0 & ~c1)
                else:
                    x_nets.add(net)
        return step

    faults, insts, el_names, detected = fault_injector.simulate(verilog, top, nnm, flt, vec_path, observe)
    simulate.stats = stats
    return faults, insts, el_names, detected, seen, x_nets


def open_faults(faults, insts, el_names, detected):
    """Bits of the faults that stay open: not detected, and not a pin tied
    to the constant it is stuck at (the loader marks those undetectable)."""
    mask = 0
    for i, (e, p, v) in enumerate(faults):
        nets = insts[el_names[e]][1]
        if not (p >= 2 and nets[p - 1] == str(v)) and not (detected >> (i + 1)) & 1:
            mask |= 1 << (i + 1)
    return mask


def main():
    verilog, top, nnm, flt, vec_path = sys.argv[1:6]
    first = int(sys.argv[6]) if len(sys.argv) > 6 else 1
    faults, insts, el_names, detected, seen, _ = simulate(verilog, top, nnm, flt, vec_path, first)
    open_mask = open_faults(faults, insts, el_names, detected)
    for i, fault in enumerate(faults):
        reached = seen.get(insts[el_names[fault[0]]][1][0], 0)
        if (open_mask >> (i + 1)) & 1 and not (reached >> (i + 1)) & 1:
            print(*fault)
    return 0


if __name__ == "__main__":
    sys.exit(main())
