#!/usr/bin/env python3
"""Independent check of an SDF delay file written by vlcc.

Usage: sdf_check.py FILE

Cuts the file into tokens the way an SDF reader does (parentheses, quoted
strings, numbers, identifiers in which a backslash takes the next character,
operators), builds the nested parenthesised lists and checks them against
the SDF grammar subset the compiler writes: a DELAYFILE holding the header
entries DESIGN, DATE, VENDOR, PROGRAM, VERSION (quoted strings), DIVIDER,
VOLTAGE, PROCESS, TEMPERATURE, TIMESCALE (a number and a unit among s, ms,
us, ns, ps, fs), then CELLs of a CELLTYPE, an INSTANCE and a DELAY holding
ABSOLUTE entries; each entry is an IOPATH (port spec, port, delay values of
1, 2, 3, 6 or 12 triples) or a COND around one IOPATH.

Prints, for a valid file:
    timescale <picoseconds per unit>
    cell <celltype> <instance>
    iopath [cond <condition tokens joined by blanks>] [posedge|negedge] <source> <destination> <values>
where identifiers are printed with their escapes removed and the values
are the triples as written, joined by ",", each "min:typ:max" (empty for
"()"). Exits 1 with a message on the first violation.
"""
import re
import sys

UNITS = {"s": 1e12, "ms": 1e9, "us": 1e6, "ns": 1e3, "ps": 1.0, "fs": 1e-3}
OPERATORS = ["===", "!==", "==", "!=", "&&", "||", ">=", "<=", "<<", ">>", "~&", "~|", "~^", "^~"]


def fail(msg):
    print("invalid SDF: " + msg)
    sys.exit(1)


def tokens(text):
    i, out = 0, []
    while i < len(text):
        c = text[i]
        if c in " \t\n\f\b":
            i += 1
        elif c == "\r":
            fail("carriage return")
        elif c in "()":
            out.append(("P", c))
            i += 1
        elif c == '"':
            j = text.find('"', i + 1)
            if j < 0 or "\n" in text[i:j]:
                fail("unterminated string")
            out.append(("Q", text[i + 1:j]))
            i = j + 1
        else:
            m = re.match(r"[+-]?(\d*\.\d+([eE][+-]?\d+)?|\d+[eE][+-]?\d+|\d+)", text[i:])
            if m and (i + m.end() >= len(text) or not re.match(r"[A-Za-z_]", text[i + m.end()])):
                out.append(("N", m.group(0)))
                i += m.end()
                continue
            if re.match(r"[A-Za-z_\\]", c):
                j, word = i, ""
                while j < len(text) and re.match(r"[A-Za-z0-9_.\[\]/\\]", text[j]):
                    if text[j] == "\\":
                        if j + 1 >= len(text):
                            fail("backslash at end of file")
                        word += text[j + 1]
                        j += 2
                    else:
                        word += text[j]
                        j += 1
                out.append(("I", word))
                i = j
                continue
            for op in OPERATORS:
                if text.startswith(op, i):
                    out.append(("O", op))
                    i += len(op)
                    break
            else:
                out.append(("O", c))
                i += 1
    return out


def nest(toks):
    stack = [[]]
    for kind, val in toks:
        if (kind, val) == ("P", "("):
            stack.append([])
        elif (kind, val) == ("P", ")"):
            if len(stack) == 1:
                fail("unbalanced )")
            done = stack.pop()
            stack[-1].append(done)
        else:
            stack[-1].append((kind, val))
    if len(stack) != 1:
        fail("unbalanced (")
    return stack[0]


def text_of(nodes):
    """The tokens of a condition, parentheses put back, joined by blanks."""
    out = []
    for n in nodes:
        out.append("(" + text_of(n) + ")" if isinstance(n, list) else n[1])
    return " ".join(out)


def keyword(node):
    if not isinstance(node, list) or not node or isinstance(node[0], list) or node[0][0] != "I":
        fail("expected a keyword entry, got %r" % (node,))
    return node[0][1].upper()


def triple(node):
    if not isinstance(node, list):
        fail("delay value is not parenthesised: %r" % (node,))
    parts = [v for _, v in node]
    text = "".join(parts)
    if text and not re.fullmatch(r"[+-]?[\d.eE+-]*(:[+-]?[\d.eE+-]*){0,2}", text):
        fail("bad triple %r" % text)
    if any(k not in ("N", "O") for k, _ in node):
        fail("bad triple %r" % text)
    return text


def port(node):
    if isinstance(node, list):
        fail("expected a port, got %r" % (node,))
    if node[0] != "I":
        fail("port is not an identifier: %r" % (node,))
    return node[1]


def iopath(node, cond, lines):
    if keyword(node) != "IOPATH":
        fail("expected IOPATH")
    rest = node[1:]
    edge = ""
    if isinstance(rest[0], list):
        edge = keyword(rest[0]).lower()
        if edge not in ("posedge", "negedge") or len(rest[0]) != 2:
            fail("bad port spec %r" % (rest[0],))
        source = port(rest[0][1])
    else:
        source = port(rest[0])
    dest = port(rest[1])
    values = [triple(v) for v in rest[2:]]
    if len(values) not in (1, 2, 3, 6, 12):
        fail("%d delay values" % len(values))
    words = []
    if cond is not None:
        words += ["cond", cond]
    if edge:
        words.append(edge)
    words += [source, dest, ",".join(values)]
    lines.append("iopath " + " ".join(words))


def main():
    top = nest(tokens(open(sys.argv[1]).read()))
    if len(top) != 1 or keyword(top[0]) != "DELAYFILE":
        fail("not one DELAYFILE")
    entries = top[0][1:]
    lines = []
    header = ["DESIGN", "DATE", "VENDOR", "PROGRAM", "VERSION", "DIVIDER", "VOLTAGE", "PROCESS",
              "TEMPERATURE", "TIMESCALE"]
    for name in header:
        if not entries or keyword(entries[0]) != name:
            fail("header entry %s missing" % name)
        e = entries.pop(0)
        if name in ("DESIGN", "DATE", "VENDOR", "PROGRAM", "VERSION", "PROCESS"):
            if len(e) != 2 or e[1][0] != "Q":
                fail("%s needs one quoted string" % name)
        elif name == "DIVIDER":
            if len(e) != 2 or e[1][1] not in (".", "/"):
                fail("bad DIVIDER")
        elif name in ("VOLTAGE", "TEMPERATURE"):
            if len(e) != 1:
                fail("%s should be empty" % name)
        elif name == "TIMESCALE":
            if len(e) != 3 or e[1][0] != "N" or e[2][0] != "I" or e[2][1].lower() not in UNITS:
                fail("bad TIMESCALE %r" % (e,))
            scale = float(e[1][1]) * UNITS[e[2][1].lower()]
            if scale <= 0:
                fail("TIMESCALE of zero")
            lines.append("timescale %g" % scale)
    for cell in entries:
        if keyword(cell) != "CELL" or len(cell) != 4:
            fail("bad CELL %r" % (cell[:2],))
        ct, inst, delay = cell[1], cell[2], cell[3]
        if keyword(ct) != "CELLTYPE" or len(ct) != 2 or ct[1][0] != "Q":
            fail("bad CELLTYPE")
        if keyword(inst) != "INSTANCE" or len(inst) != 2:
            fail("bad INSTANCE")
        name = inst[1][1]
        if inst[1][0] not in ("I", "O") or (inst[1][0] == "O" and name != "*"):
            fail("bad instance name %r" % (inst[1],))
        lines.append("cell %s %s" % (ct[1][1], name))
        if keyword(delay) != "DELAY" or len(delay) != 2 or keyword(delay[1]) != "ABSOLUTE":
            fail("bad DELAY")
        for entry in delay[1][1:]:
            if keyword(entry) == "COND":
                cond = text_of(entry[1:-1])
                iopath(entry[-1], cond, lines)
            else:
                iopath(entry, None, lines)
    print("\n".join(lines))


if __name__ == "__main__":
    main()
