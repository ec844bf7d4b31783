#!/usr/bin/env python3
"""Independent matcher of the simulator's object expressions with wildcards.

Reads the model as the control probe's "models" command prints it (nets and
elements by number with their pins, then the vectors, buses and timeplates in
the symbol table's order) and a list of expressions "<wanted kind> <text>",
and prints what parse_exp must return for each, in the probe's "objects"
form ("<kind> <name>" or "pin <element> <pin>"), one block per expression
ended by "--".

How the command arguments' wildcards match:
  * "*" matches any text without ".", "~" any text, "#" one or more digits;
    every other character stands for itself; the whole name must match.
  * Net and element names compare exactly (circuits compiled from Verilog);
    pin labels and vector/bus/timeplate names ignore case.
  * Without a cast the search visits nets by number, elements by number, pins
    (only for a pattern element.pin, split at the last "." when that is not
    the first or last character: the pins 1..n of every element whose name
    matches the element part, labelled by number when the pin part is made of
    digits and "#" only, else by pin name), then vectors, buses, timeplates.
  * A cast restricts the search to its kind.
  * A net or element match gives the object itself when the wanted kind is 0
    or its own kind, else the symbol of the wanted kind with the same name
    (none: passed over). A pin match wanted as a net gives the net on the pin;
    else the pin itself. Vectors, buses and timeplates need the wanted kind
    to be 0 or their own.
"""
import re
import sys

NET, ELEMENT, PIN, VECTOR, BUS, TIMEPLATE = 9, 8, 7, 21, 22, 23
CASTS = [("NET", NET), ("ELEMENT", ELEMENT), ("PIN", PIN), ("VECTOR", VECTOR), ("BUS", BUS),
         ("TIMEPLATE", TIMEPLATE), ("PORT", PIN), ("SIGNAL", NET), ("WIRE", NET), ("PROCESS", ELEMENT),
         ("GATE", ELEMENT), ("COMPONENT", ELEMENT)]


def compile_wild(pattern, ignore_case):
    out = []
    for c in pattern:
        if c == "\\":
            continue
        out.append({"*": "[^.]*", "~": ".*", "#": "[0-9]+"}.get(c, re.escape(c)))
    return re.compile("".join(out) + r"\Z", re.IGNORECASE if ignore_case else 0)


def read_model(path):
    nets, elements, symbols = [], [], []
    with open(path) as f:
        for line in f:
            w = line.split()
            if not w:
                continue
            if w[0] == "net":
                nets.append(w[2])
            elif w[0] == "element":
                pins = [tuple(p.rsplit(":", 1)) for p in w[3:]]
                elements.append((w[2], pins))
            elif w[0] == "symbol":
                symbols.append((int(w[1]), w[2]))
    return nets, elements, symbols


def cast_kind(word):
    for name, kind in CASTS:
        if name.startswith(word.upper()):
            return kind
    return 0


def expand_all(nets, elements, symbols, wanted, text):
    """Every expression of the text (optional cast, then a name) in turn."""
    result = []
    for m in re.finditer(r"(?:\(\s*([A-Za-z]+)\s*\)\s*)?(\S+)", text):
        cast = cast_kind(m.group(1)) if m.group(1) else 0
        result += expand(nets, elements, symbols, wanted, cast, m.group(2))
    return result


def expand(nets, elements, symbols, wanted, cast, pattern):
    net_names, el_names = set(nets), {e[0] for e in elements}
    full = compile_wild(pattern, False)
    anycase = compile_wild(pattern, True)
    kinds = [cast] if cast else [NET, ELEMENT, PIN, VECTOR, BUS, TIMEPLATE]
    result = []

    def same_name(name, own_kind):
        if wanted in (0, own_kind):
            return (own_kind, name)
        if wanted == NET and name in net_names:
            return (NET, name)
        if wanted == ELEMENT and name in el_names:
            return (ELEMENT, name)
        return None

    for kind in kinds:
        if kind == NET:
            for n in nets:
                if full.match(n):
                    r = same_name(n, NET)
                    if r:
                        result.append("%d %s" % r)
        elif kind == ELEMENT:
            for name, _ in elements:
                if full.match(name):
                    r = same_name(name, ELEMENT)
                    if r:
                        result.append("%d %s" % r)
        elif kind == PIN:
            dot = pattern.rfind(".")
            if dot <= 0 or dot == len(pattern) - 1:
                continue
            el_re = compile_wild(pattern[:dot], False)
            pin_part = pattern[dot + 1:]
            pin_re = compile_wild(pin_part, True)
            by_number = all(c in "0123456789#" for c in pin_part)
            for name, pins in elements:
                if not el_re.match(name):
                    continue
                for i, (pin_name, net) in enumerate(pins, start=1):
                    label = str(i) if by_number else pin_name
                    if not pin_re.match(label):
                        continue
                    if wanted == NET:
                        result.append("%d %s" % (NET, net))
                    else:
                        result.append("pin %s %d" % (name, i))
        else:
            if wanted not in (0, kind):
                continue
            for k, name in symbols:
                if k == kind and anycase.match(name):
                    result.append("%d %s" % (k, name))
    return result


def main():
    nets, elements, symbols = read_model(sys.argv[1])
    with open(sys.argv[2]) as f:
        for line in f:
            if not line.strip():
                continue
            wanted, text = line.split(None, 1)
            for r in expand_all(nets, elements, symbols, int(wanted), text):
                print(r)
            print("--")


if __name__ == "__main__":
    main()
