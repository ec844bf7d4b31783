#!/usr/bin/env python3
"""Random structural VHDL designs for the port-binding oracle.

Usage: gen_structural.py FIRST LAST MODE DIR
For each seed FIRST..LAST writes DIR/<MODE><seed>.vhd and DIR/<MODE><seed>.exp.
MODE "good": a design GHDL accepts; the .exp file holds the instance lines
the compiler's instance printer must give (label component [generics]
actuals, named associations as actual=formal), one per line, in statement
order.
MODE "bad": a design with one faulty instance; the .exp file holds the text
of the error the compiler must report (GHDL refuses the design too).

How actuals bind, as the expected lines have it: positional actuals are split into their
element signals in written order and bound to the formal elements in
declaration order (a vector port's elements from its left bound to its right
bound); when every association of an instance is named the actuals are
listed as actual=formal pairs in formal order, otherwise as plain actuals;
'0' and '1' become the supply nets KYP_SUPPLY0 and KYP_SUPPLY1; integer
generic maps are written positionally and give their values (a named
generic association is an error of its own).
"""
import random
import sys


def indices(left, right):
    step = 1 if left <= right else -1
    return list(range(left, right + step, step))


class Vec:
    def __init__(self, name, left, right):
        self.name, self.left, self.right = name, left, right

    def elements(self):
        return [f"{self.name}({i})" for i in indices(self.left, self.right)]

    def decl(self):
        d = "downto" if self.left > self.right else "to"
        return f"bit_vector({self.left} {d} {self.right})"

    def slice(self, r, width):
        """A slice text of `width` elements in the vector's direction and its elements."""
        idx = indices(self.left, self.right)
        start = r.randint(0, len(idx) - width)
        part = idx[start:start + width]
        d = "downto" if self.left > self.right else "to"
        text = self.name if width == len(idx) and r.random() < 0.5 else f"{self.name}({part[0]} {d} {part[-1]})"
        if width == 1:  # a single formal element takes a single element
            text = f"{self.name}({part[0]})"
            return text, [f"{self.name}({part[0]})"], True
        return text, [f"{self.name}({i})" for i in part], False


def generate(seed):
    r = random.Random(seed)
    comps = []
    for ci in range(r.randint(1, 3)):
        ports = []
        for pi in range(r.randint(1, 4)):
            mode = r.choice(["in", "out"])
            if r.random() < 0.5:
                ports.append(dict(name=f"p{pi}", mode=mode, vec=None))
            else:
                w = r.randint(2, 4)
                lo = r.randint(0, 2)
                left, right = (lo + w - 1, lo) if r.random() < 0.5 else (lo, lo + w - 1)
                ports.append(dict(name=f"p{pi}", mode=mode, vec=Vec(f"p{pi}", left, right)))
        comps.append(dict(name=f"c{ci}", ports=ports, generics=[f"g{k}" for k in range(r.randint(0, 2))]))
    bits = [f"t{k}" for k in range(6)]
    vecs = [Vec("u0", 7, 0), Vec("u1", 0, 7), Vec("u2", 3, 0)]
    return r, comps, bits, vecs


def formal_elements(port):
    return port["vec"].elements() if port["vec"] else [port["name"]]


def scalar_actual(r, mode, bits, vecs):
    choice = r.random()
    if mode == "in" and choice < 0.15:
        v = r.choice(["0", "1"])
        return f"'{v}'", "KYP_SUPPLY" + v
    if mode == "out" and choice < 0.15:
        return "open", "open"
    if choice < 0.6:
        b = r.choice(bits)
        return b, b
    v = r.choice(vecs)
    i = r.choice(indices(v.left, v.right))
    return f"{v.name}({i})", f"{v.name}({i})"


def vector_actual(r, width, vecs):
    cands = [v for v in vecs if abs(v.left - v.right) + 1 >= width]
    v = r.choice(cands)
    text, elems, _ = v.slice(r, width)
    return text, elems


def instance(r, label, comp, bits, vecs, style):
    """The instantiation text and its expected line."""
    gens = ""
    gen_vals = []
    if comp["generics"]:
        vals = [r.randint(0, 40) for _ in comp["generics"]]
        r.random()  # the draw that once chose a named map: the designs stay as they were
        gens = " generic map (" + ", ".join(map(str, vals)) + ")"
        gen_vals = [str(v) for v in vals]
    assoc = []
    bound = {}  # formal element -> actual element
    ports = comp["ports"]
    npos = len(ports) if style == "pos" else 0 if style == "named" else r.randint(1, len(ports))
    for k, port in enumerate(ports):
        fel = formal_elements(port)
        if k < npos:
            if port["vec"]:
                text, elems = vector_actual(r, len(fel), vecs)
            else:
                text, e = scalar_actual(r, port["mode"], bits, vecs)
                elems = [e]
            assoc.append(text)
            bound.update(zip(fel, elems))
            continue
        if not port["vec"]:
            text, e = scalar_actual(r, port["mode"], bits, vecs)
            assoc.append(f"{port['name']} => {text}")
            bound[port["name"]] = e
            continue
        how = r.choice(["whole", "elements", "halves"])
        idx = indices(port["vec"].left, port["vec"].right)
        if how == "whole":
            text, elems = vector_actual(r, len(idx), vecs)
            assoc.append(f"{port['name']} => {text}")
            bound.update(zip(fel, elems))
        elif how == "elements":
            order = list(range(len(idx)))
            r.shuffle(order)
            for j in order:
                text, e = scalar_actual(r, "in" if port["mode"] == "in" else "x", bits, vecs)
                if text in ("open",):
                    text, e = bits[0], bits[0]
                assoc.append(f"{port['name']}({idx[j]}) => {text}")
                bound[fel[j]] = e
        else:
            cut = r.randint(1, len(idx) - 1)
            d = "downto" if port["vec"].left > port["vec"].right else "to"
            for part in (idx[:cut], idx[cut:]):
                text, elems = vector_actual(r, len(part), vecs)
                ftext = f"{port['name']}({part[0]})" if len(part) == 1 else f"{port['name']}({part[0]} {d} {part[-1]})"
                assoc.append(f"{ftext} => {text}")
                bound.update(zip([f"{port['name']}({i})" for i in part], elems))
    pm = " port map (" + ", ".join(assoc) + ")"
    text = f"  {label} : {comp['name']}{gens}{pm};\n"
    order = [e for p in ports for e in formal_elements(p)]
    if style == "named":
        acts = [f"{bound[f]}={f}" for f in order]
    else:
        acts = [bound[f] for f in order]
    line = " ".join([label, comp["name"], "[" + " ".join(gen_vals) + "]"] + acts)
    return text, line, assoc


def design(seed, mode):
    r, comps, bits, vecs = generate(seed)
    out = ["entity top is\nend top;\n", "architecture s of top is\n"]
    for c in comps:
        out.append(f"  component {c['name']}\n")
        if c["generics"]:
            out.append("    generic (" + "; ".join(f"{g} : integer" for g in c["generics"]) + ");\n")
        plist = "; ".join(f"{p['name']} : {p['mode']} " + (p["vec"].decl() if p["vec"] else "bit") for p in c["ports"])
        out.append(f"    port ({plist});\n  end component;\n")
    for b in bits:
        out.append(f"  signal {b} : bit;\n")
    for v in vecs:
        out.append(f"  signal {v.name} : {v.decl()};\n")
    out.append("begin\n")
    lines = []
    n = r.randint(1, 4)
    bad_at = r.randint(0, n - 1)
    error = ""
    for k in range(n):
        comp = r.choice(comps)
        style = r.choice(["pos", "named", "mixed"])
        label = f"i{k}"
        if mode == "bad" and k == bad_at:
            text, error = faulty(r, label, comp, bits, vecs)
            out.append(text)
            continue
        text, line, _ = instance(r, label, comp, bits, vecs, style)
        out.append(text)
        lines.append(line)
    out.append("end s;\n")
    return "".join(out), lines, error


def faulty(r, label, comp, bits, vecs):
    ports = comp["ports"]
    kinds = ["twice", "unknown", "after_named", "too_many"]
    if any(p["mode"] == "in" for p in ports):
        kinds.append("missing_in")
    kind = r.choice(kinds)
    gens = " generic map (" + ", ".join("1" for _ in comp["generics"]) + ")" if comp["generics"] else ""
    text, _, assoc = instance(r, label, comp, bits, vecs, "named" if kind != "too_many" else "pos")
    if kind == "twice":
        assoc = assoc + [assoc[0]]
        formal = assoc[0].split(" =>")[0]
        message = f"Formal port `{formal}' has been associated with more than one actual"
    elif kind == "unknown":
        assoc = assoc + [f"zz => {bits[0]}"]
        message = "Port name `zz' is not defined in the component"
    elif kind == "after_named":
        assoc = assoc + [bits[1]]
        message = "Positional associations must precede all named associations"
    elif kind == "too_many":
        assoc = assoc + [bits[2]]
        message = "Too many actual port(s)"
    else:
        port = next(p for p in ports if p["mode"] == "in")
        assoc = [a for a in assoc if not a.startswith(port["name"] + " ") and not a.startswith(port["name"] + "(")]
        first = formal_elements(port)[0]
        message = f"Formal port `{first}' is NOT associated with any actual port"
        if not assoc:
            assoc = []
    pm = " port map (" + ", ".join(assoc) + ")" if assoc else ""
    if not pm:
        return f"  {label} : {comp['name']}{gens};\n", "does not have a port map aspect"
    return f"  {label} : {comp['name']}{gens}{pm};\n", message


if __name__ == "__main__":
    first, last, mode, folder = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4]
    for seed in range(first, last + 1):
        text, lines, error = design(seed, mode)
        with open(f"{folder}/{mode}{seed}.vhd", "w") as f:
            f.write(text)
        with open(f"{folder}/{mode}{seed}.exp", "w") as f:
            f.write("\n".join(lines) + "\n" if mode == "good" else error + "\n")
