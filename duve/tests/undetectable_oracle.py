#!/usr/bin/env python3
"""Proves, independently of the advisor's code, every fault that kyp_duve's
"identify undetectables" lists as marked undetectable.

    undetectable_oracle.py <circuit.v> <kyp_duve output>

The circuit is a gate-level Verilog module (constants as 1'b0/1'b1). Each
listed fault ("  N. <instance>.<pin>   SA<v>"; pin Z is the output, A, B,
C... the inputs in order) is injected into a copy of the module and Yosys
proves the copy equivalent to the original (a miter whose trigger can never
be 1): no input vector tells the faulty circuit apart. Prints "proven <n>"
and every fault that is not proven; exits 1 when there is one."""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "atg", "tests"))
from atg_dalg_oracle import GATES, parse, proven_untestable  # noqa: E402


def instance_names(path):
    text = re.sub(r"//[^\n]*", "", open(path).read())
    return [g.group(2) for g in re.finditer(r"\b(" + "|".join(GATES) + r")\s+(\w+)?\s*\(([^)]*)\)\s*;", text)]


def main():
    path, output = sys.argv[1:3]
    circuit = parse(path)
    names = instance_names(path)
    listed = re.findall(r"^\s*\d+\. (\w+)\.([A-Z])\s+SA([01])\s*$", open(output).read(), flags=re.M)
    bad = []
    for inst, pin, stuck in listed:
        gi = names.index(inst)
        _, out, _ = circuit[4][gi]
        site = (out, None, int(stuck), None) if pin == "Z" else (out, ord(pin) - ord("A"), int(stuck), gi)
        if not proven_untestable(path, circuit, site):
            bad.append(f"{inst}.{pin} SA{stuck}")
    print("proven", len(listed) - len(bad))
    for b in bad:
        print("not undetectable:", b)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
