#!/usr/bin/env python3
"""Reads a scan file as the suite's scan-file reader takes it (joined
continuation lines, ";" cuts a line, "--" starts a comment, keywords without
regard to case) and prints its chains as JSON: name, type, scan-mode pin
(polarity, net), clauses and elements. Exits 1 with a message on an error:
a chain defined twice, an LSSD chain, a missing net, an element of an
unknown chain.

usage: scn_reader.py file.sout"""
import json
import sys

CLAUSES = {"DATA_IN", "CLOCK", "CONTROL", "DATA_OUT"}


def lines(text):
    joined, cur = [], ""
    for raw in text.split("\n"):
        if raw.endswith("\\"):
            cur += raw[:-1] + " "
            continue
        joined.append(cur + raw)
        cur = ""
    if cur:
        joined.append(cur)
    for line in joined:
        line = line.split(";")[0]
        if "--" in line:
            line = line[:line.index("--")]
        line = line.rstrip()
        if line.strip():
            yield line.split()


def fail(msg):
    print(msg)
    sys.exit(1)


def main():
    chains = {}
    order = []
    for words in lines(open(sys.argv[1]).read()):
        kw = words[0].upper()
        if kw == "SCN_CHAIN":
            name, ctype = words[1], words[2].upper()
            if name in chains:
                fail("chain %s defined twice" % name)
            if ctype == "LSSD":
                fail("LSSD refused")
            if ctype not in ("MD", "MUX_DATA", "MSCD"):
                fail("bad chain type %s" % ctype)
            pol, net = words[3], (words[4] if len(words) > 4 else None)
            if pol not in ("0", "1") or net is None or net.upper() in CLAUSES:
                fail("chain %s: scan-mode pin needs a polarity and a net" % name)
            c = {"type": ctype, "mode": [int(pol), net], "clauses": {}, "elements": []}
            rest = words[5:]
            i = 0
            while i < len(rest):
                clause = rest[i].upper()
                if clause not in CLAUSES:
                    fail("chain %s: unknown clause %s" % (name, rest[i]))
                i += 1
                p = 1
                if i < len(rest) and rest[i] in ("0", "1"):
                    p = int(rest[i])
                    i += 1
                if i >= len(rest) or rest[i].upper() in CLAUSES:
                    fail("chain %s: clause %s without net" % (name, clause))
                c["clauses"][clause] = [p, rest[i]]
                i += 1
            chains[name] = c
            order.append(name)
        elif kw == "SCN_CHAIN_EL":
            if words[1] not in chains:
                fail("element of unknown chain %s" % words[1])
            if len(words) != 4 or words[2] not in ("0", "1"):
                fail("bad element line %s" % " ".join(words))
            chains[words[1]]["elements"].append([int(words[2]), words[3]])
        elif kw in ("SCN", "SCN_OUT", "TM", "TPO", "SAFE", "UNSAFE", "SUPPRESS"):
            pass
        else:
            fail("unknown keyword %s" % words[0])
    print(json.dumps([dict(name=n, **chains[n]) for n in order], sort_keys=True))


main()
