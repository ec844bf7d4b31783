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
from fault_injector import simulate  # noqa: E402  the same netlist rules and machines


def main():
    verilog, top, nnm, flt, vec_path = sys.argv[1:6]
    first = int(sys.argv[6]) if len(sys.argv) > 6 else 1
    reached = 0

    def observe(faults, insts, el_names):
        # Output net of each fault's element, and the fault bits per net.
        by_net = {}
        for i, (e, p, v) in enumerate(faults):
            net = insts[el_names[e]][1][0]
            by_net[net] = by_net.get(net, 0) | (1 << (i + 1))

        def step(number, get):
            nonlocal reached
            for net, mask in (by_net.items() if number >= first else ()):
                c0, c1 = get(net)
                g0, g1 = c0 & 1, c1 & 1
                if g0 and not g1:
                    reached |= c1 & ~c0 & mask
                elif g1 and not g0:
                    reached |= c0 & ~c1 & mask
        return step

    faults, insts, el_names, detected = simulate(verilog, top, nnm, flt, vec_path, observe)
    for i, fault in enumerate(faults):
        e, p, v = fault
        nets = insts[el_names[e]][1]
        # A pin tied to the constant it is stuck at: the loader marks the
        # fault undetectable, so it is no open fault.
        tied = p >= 2 and nets[p - 1] == str(v)
        if not tied and not (detected >> (i + 1)) & 1 and not (reached >> (i + 1)) & 1:
            print(*fault)
    return 0


if __name__ == "__main__":
    sys.exit(main())
