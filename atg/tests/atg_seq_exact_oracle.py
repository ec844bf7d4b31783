#!/usr/bin/env python3
"""Decides every fault of a small sequential circuit exactly, and checks the
verdicts of a non-scan kyp_atg run against it.

    atg_seq_exact_oracle.py <circuit.v> <model.out.flt> <atg stdout>

The model is the three-valued simulator of atg_seq_oracle.py (flip-flops
from X, no reset, capture on a 0-to-1 clock change between two vectors).
A breadth-first search runs over the (good state, faulty state) pairs
reachable from all X, one binary input vector per step (an X input never
helps: three-valued evaluation with binary clocks is monotone); a fault is
detectable when some reachable pair and vector give a good 0/1 at an output
and the faulty opposite, undetectable when the reachable pairs are
exhausted without that.

Elements are the gate instances in source order, then the flip-flops
("<instance>.ff"); every "Fault origin:" line of the run must agree.
Checks:
  - no fault the run marks DETECTED (1) is undetectable in the model;
  - no fault the run marks UNDETECTABLE (3) is detectable in the model
    (a false proof), with the shortest detecting sequence printed.
Prints "exact detectable <n> undetectable <n> run-detected <n>
run-undetectable <n> model-only <n>" (model-only: detectable here, not
DETECTED by the run - the search is heuristic, a number, not a failure),
then every mismatch; exits 1 when there is one.
"""
import itertools
import os
import sys
from collections import deque

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atg_seq_oracle import Circuit, check_origins, detects, elements_of, read_faults  # noqa: E402


def decide(c, fault, vectors):
    """Shortest detecting sequence of `fault`, or None when undetectable."""
    start = (c.start(), c.start())
    parent = {start: None}
    todo = deque([start])
    while todo:
        pair = todo.popleft()
        for vec in vectors:
            go, _, gs = c.step(pair[0], vec)
            bo, _, bs = c.step(pair[1], vec, fault)
            if detects(go, bo):
                seq, p = [vec], pair
                while parent[p] is not None:
                    p, v = parent[p]
                    seq.append(v)
                return list(reversed(seq))
            nxt = (gs, bs)
            if nxt not in parent:
                parent[nxt] = (pair, vec)
                todo.append(nxt)
    return None


def main():
    vpath, flt, out = sys.argv[1:4]
    elements = elements_of(vpath)
    c = Circuit(vpath, elements)
    errors = []
    check_origins(elements, out, errors)
    faults = read_faults(flt)
    vectors = ["".join(v) for v in itertools.product("01", repeat=len(c.inputs))]
    n_det = n_undet = run_det = run_undet = model_only = 0
    for el, pin, v, status in faults:
        if el not in elements:
            errors.append(f"element {el} unknown")
            continue
        name = f"{elements[el]} pin {pin} SA{v}"
        seq = decide(c, (el, pin, v), vectors)
        n_det += seq is not None
        n_undet += seq is None
        if status == 1:
            run_det += 1
            if seq is None:
                errors.append(f"{name}: DETECTED by the run, undetectable in the exact model")
        elif status == 3:
            run_undet += 1
            if seq is not None:
                errors.append(f"{name}: UNDETECTABLE by the run (a false proof), detected by {' '.join(seq)}")
        if seq is not None and status != 1:
            model_only += 1
    print(f"exact detectable {n_det} undetectable {n_undet} run-detected {run_det} "
          f"run-undetectable {run_undet} model-only {model_only}")
    for e in errors:
        print(e)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
