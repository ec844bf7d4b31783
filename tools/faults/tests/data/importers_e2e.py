"""End-to-end checks of importz, importv and fusevec.

usage: importers_e2e.py <scenario> <bin dir> <work dir> <source data dir>
The importers run on fixture_cells.v compiled by vlcc; the expected records
are derived by hand from that Verilog (element names, pin order of each
gate) and compared through the fault-list reader of fltlib.py. fusevec is
checked by a JEDEC oracle that splits the files into fields at "*"."""
import os
import random
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fltlib import read_flt, run  # noqa: E402

FAILS = []


def check(cond, what):
    if not cond:
        FAILS.append(what)
        print("FAIL:", what)


class Env:
    def __init__(self, bindir, work, data):
        self.bin, self.work = bindir, work
        shutil.copy(os.path.join(data, "fixture_cells.v"), os.path.join(work, "top.v"))
        st, out, err = run([os.path.join(bindir, "vlcc"), "top.v"], work)
        assert st == 0, out + err
        self.elt = {}
        for line in open(os.path.join(work, "top.nnm")):
            parts = line.split()
            if len(parts) == 2:
                self.elt[parts[1]] = int(parts[0])

    def path(self, n):
        return os.path.join(self.work, n)

    def put(self, name, text, mode="w"):
        with open(self.path(name), mode) as fh:
            fh.write(text)

    def tool(self, name, *args):
        return run([os.path.join(self.bin, name)] + list(args), self.work)

    def recs(self, name):
        return [r.tup() for r in read_flt(self.path(name)).recs]


def stats(total, s0, s1, untr, mo, mi):
    return ("\tTotal Translated faults: %d\n\tTranslated Stuck at 0 faults: %d\n\tTranslated Stuck at 1 faults: %d\n\n"
            "\tUntranslated faults: %d\n\tMulti-output faults: %d\n\tMulti-input  faults: %d\n"
            % (total, s0, s1, untr, mo, mi))


FOG = """# fog list of the fixture
/n1/Out 0 o D
/n1/In_1 1 i C
/n1/In_0 1 i U
/t1/OE 0 i P more data
/s1/G 1 i I
/ff/CK b i O
/ff/Q 1 o H xyz
/n1/In_7 0 i D
/u1/n1 0 o N
@/u1
A 0 i D
Y 1 o U
Z
  b o H
@..
n1/Out 1 o D
^ subtree
/u1/Q 0 i D
/s1/G 1 i D
/n1/Out 0 o C
"""


def importz(env):
    e = env.elt
    env.put("top.fog", FOG)
    st, out, err = env.tool("importz", "top")
    check(st == 0, "importz status %d %s" % (st, err))
    # By hand from the Verilog: n1 = nand(w, a, c): pins Out 1, In_0 2, In_1 3;
    # t1 = bufif1(m, c, en): OE 3; s1 = nmos(m, b, en): G 3; ff = (Q, D, CK,
    # SET, CLR): CK 3; the cell's port A reaches g1, g2, g3 at pin 2; Y is
    # driven by g4 and g5 (through a wired element), Z by g3; net u1.n1 by g1.
    expect = sorted([
        (e["n1"], 1, 0, 1, 1, None), (e["n1"], 1, 1, 1, 1, None),
        (e["n1"], 2, 1, 0, 2, None),                       # one collapsed record before it
        (e["t1"], 3, 0, 2, 1, None),
        (e["s1"], 3, 1, 1, 1, None),                       # the later record replaces
        (e["ff"], 3, 0, 10, 1, None), (e["ff"], 3, 1, 10, 1, None),
        (e["ff"], 1, 1, 5, 1, None),
        (e["u1.g1"], 1, 0, 6, 1, None),
        (e["u1.g1"], 2, 0, 1, 1, None), (e["u1.g2"], 2, 0, 1, 1, None), (e["u1.g3"], 2, 0, 1, 1, None),
        (e["u1.g4"], 1, 1, 0, 1, None), (e["u1.g5"], 1, 1, 0, 1, None),
        (e["u1.g3"], 1, 0, 5, 1, None), (e["u1.g3"], 1, 1, 5, 1, None),
    ])
    got = env.recs("top.flt")
    check(got == expect, "importz records:\n got    %s\n expect %s" % (got, expect))
    check(out == "Fault not found: n1.In_7 0 i D (fog line 9)\n"
          "Port  not found: u1.Q 0 i D (fog line 19) (type cellA)\n\n"
          "Fault not found: u1.Q 0 i D (fog line 19) (type cellA)\n" + stats(16, 8, 8, 2, 1, 2),
          "importz report %r" % out)
    check("KYP/IMPORTZ <9999> ERROR: Extra data in fog file at line 8.\n" in err, "extra data message")
    check("KYP/IMPORTZ <9999> WARNING: Ignoring subtree record at line 18.\n" in err, "subtree warning")
    check("line 5" not in err, "P records may carry more data")
    # -no_multiple: only the first gate input of the cell port.
    st, out, err = env.tool("importz", "top", "-no_multiple", "-list_multiple", "-fault_file", "nm.flt")
    got = env.recs("nm.flt")
    check((e["u1.g1"], 2, 0, 1, 1, None) in got and (e["u1.g2"], 2, 0, 1, 1, None) not in got,
          "-no_multiple keeps the first gate input only")
    check("Multiple fanout" not in out, "-no_multiple stops before a second match")
    st, out, err = env.tool("importz", "top", "-list_multiple", "-fault_file", "lm.flt")
    check(out.count("Multiple fanout: u1.A 0 i D (fog line 12) (type cellA)\n") == 1, "-list_multiple once")

    # Errors inside the fog file: what was applied is written, status 99.
    env.put("err.fog", "/n1/Out 0 o D\n/n1/In_0 1 x U\n/s1/G 1 i I\n")
    st, out, err = env.tool("importz", "top", "-fog_file", "err.fog", "-fault_file", "err.flt")
    check(st == 99 and "KYP/IMPORTZ <9999> ERROR: Missing data (i/o) in fog file at line 2.\n" in err, "fog error")
    check(env.recs("err.flt") == [(e["n1"], 1, 0, 1, 1, None)], "records before the error written")
    for text, msg in (("/n1/Out\n", "Unexpected EOF in fog file at line 1.\n"),
                      ("/n1/Out\n  # nothing\n", "Missing data in fog file at line 2.\n"),
                      ("/n1/Out q o D\n", "Missing data (0/1/b) in fog file at line 1.\n"),
                      ("/n1/Out 0 o Q\n", "Missing data (fault status) in fog file at line 1.\n")):
        env.put("e.fog", text)
        st, out, err = env.tool("importz", "top", "-fog_file", "e.fog", "-fault_file", "e.flt")
        check(st == 99 and ("KYP/IMPORTZ <9999> ERROR: " + msg) in err, "fog error %r: %d %r" % (text, st, err))
    # A CR LF file stops at its first CR: not a short file.
    env.put("crlf.fog", "/n1/Out 0 o D\r\n/s1/G 1 i I\r\n")
    st, out, err = env.tool("importz", "top", "-fog_file", "crlf.fog", "-fault_file", "crlf.flt")
    check(st == 99, "CR LF fog file: status %d" % st)
    # Nothing to write is a failed import: the message, status 99, no file,
    # and a list left by an earlier run is not touched.
    env.put("none.fog", "# empty\n/nosuch/A 0 i D\n")
    st, out, err = env.tool("importz", "top", "-fog_file", "none.fog", "-fault_file", "none.flt")
    check(st == 99 and "No faults compiled, no output file written.\n" in err
          and not os.path.exists(env.path("none.flt")), "no faults compiled")
    env.put("old.flt", "old\n")
    st, out, err = env.tool("importz", "top", "-fog_file", "none.fog", "-fault_file", "old.flt")
    check(st == 99 and open(env.path("old.flt")).read() == "old\n", "no faults compiled: earlier list untouched")
    st, out, err = env.tool("importz", "top", "-fog_file", "missing.fog")
    check(st == 99 and "Can not open file missing.fog.\n" in err, "missing fog file")
    # Name-file numbers outside the circuit; names of any length.
    nnm = open(env.path("top.nnm")).read()
    shutil.copy(env.path("top.ckt"), env.path("bn.ckt"))
    env.put("bn.nnm", nnm.replace("    1  n1\n", "  999  n1\n"))
    st, out, err = env.tool("importz", "bn", "-fog_file", "top.fog", "-fault_file", "bn.flt")
    check(st == 99 and "Bad element line 1 in .nnm file.\n" in err, "element number outside: %d %r" % (st, err))
    env.put("bn.nnm", nnm.replace("    1  n1\n", "    1  " + "n" * 5000 + "\n"))
    env.put("long.fog", "/" + "n" * 5000 + "/Out 0 o D\n")
    st, out, err = env.tool("importz", "bn", "-fog_file", "long.fog", "-fault_file", "bn.flt")
    check(st == 0 and env.recs("bn.flt") == [(e["n1"], 1, 0, 1, 1, None)], "a 5000-character name")
    st, out, err = env.tool("importz", "nomodel")
    check(st == 99 and "Can not open file nomodel.ckt.\n" in err, "missing circuit")
    # An output that cannot be written leaves the old one.
    env.put("keep.flt", "old\n")
    os.chmod(env.work, 0o555)
    try:
        st, out, err = env.tool("importz", "top", "-fault_file", "keep.flt")
    finally:
        os.chmod(env.work, 0o755)
    if os.geteuid() != 0:
        check(st == 99 and open(env.path("keep.flt")).read() == "old\n", "unwritable output: old file kept")


LST = """// verifault list
iteration 1
fault net sa0 tb.w
fault port sa1 tb.n1.1;  // index 1 = pin 2
Fault InTerminal sa0 tb.u1.A
fault outterminal sa1 tb.u1.Y
fault net sa0 tb.q
fault net sa1 tb.clk
fault net sa1 tb.nonet
fault port sa0 tb.U1.A
fault port sa0 tb.s1.5
fault port sa0 tb.n1.0
fault port sa1 tb.t1.in
fault net sa0 tb
fault wire sa0 tb.w
fault net sa1 tb.w
"""


def importv(env):
    e = env.elt
    env.put("top.lst", LST)
    st, out, err = env.tool("importv", "top", "-delete_name", "tb", "-list_overlap")
    check(st == 99, "importv ends with the syntax error: %d" % st)
    expect = sorted([
        (e["n1"], 1, 0, 0, 1, None), (e["n1"], 2, 1, 0, 1, None),
        (e["u1.g1"], 2, 0, 0, 1, None), (e["u1.g2"], 2, 0, 0, 1, None), (e["u1.g3"], 2, 0, 0, 1, None),
        (e["u1.g4"], 1, 1, 0, 1, None), (e["u1.g5"], 1, 1, 0, 1, None),
        (e["ff"], 1, 0, 0, 1, None), (e["t1"], 2, 1, 0, 1, None),
    ])
    got = env.recs("top.flt")
    check(got == expect, "importv records:\n got    %s\n expect %s" % (got, expect))
    check(out == "Fault not found:  net sa1 nonet (lst line 9)\n"
          "Fault not found: port sa0 U1.A (lst line 10)\n"
          "Fault not found: port sa0 s1.5 (lst line 11)\n"
          "Overlap  faults: port sa0 n1.0 (lst line 12)\n"
          "Fault not found:  net sa0  (lst line 14)\n" + stats(9, 5, 4, 4, 1, 2), "importv report %r" % out)
    check("KYP/IMPORTV <9999> ERROR: Unexpected data (no '.' after tb) in lst file at line 14.\n" in err,
          "name equal to the deleted module")
    check("KYP/IMPORTV <9999> ERROR: Missing data (net/port) in lst file at line 15.\n" in err, "lst syntax error")
    # Two modules deleted in order; names compare exactly.
    env.put("two.lst", "fault port sa0 tb.top.u1.A\nfault port sa1 tb.top.n1.Out\n")
    st, out, err = env.tool("importv", "top", "-lst_file", "two.lst", "-delete_name", "tb", "top",
                            "-fault_file", "two.flt", "-no_multiple")
    check(st == 0 and env.recs("two.flt") == sorted([(e["u1.g1"], 2, 0, 0, 1, None), (e["n1"], 1, 1, 0, 1, None)]),
          "-delete_name tb top, -no_multiple: %r" % (env.recs("two.flt") if st == 0 else err))
    for text, msg in (("fault port sa2 a.b\n", "Missing data (sa0/sa1) in lst file at line 1.\n"),
                      ("fault port sa0 \n", "Missing data (name) in lst file at line 1.\n"),
                      ("flt port sa0 a.b\n", "Missing data (fault) in lst file at line 1.\n")):
        env.put("e.lst", text)
        st, out, err = env.tool("importv", "top", "-lst_file", "e.lst", "-fault_file", "e.flt")
        check(st == 99 and ("KYP/IMPORTV <9999> ERROR: " + msg) in err, "lst error %r: %r" % (text, err))


def jedec_fields(data):
    """Splits JEDEC text into fields at "*": (stripped field text) list, STX/ETX apart."""
    stx = data.find("\x02")
    etx = data.find("\x03")
    body = data[stx + 1 if stx >= 0 else 0:etx if etx >= 0 else len(data)]
    fields = [f.strip() for f in body.split("*")]
    if fields and fields[-1] == "":
        fields.pop()
    return fields, stx >= 0, etx >= 0, data[etx + 1:] if etx >= 0 else None


def fusevec(env):
    jed = ("\x02Design spec text*\nQP6*\nQF16*\nL0000 0101010101010101*\nV0001 010101*\nQV2*\nC1234*\n"
           "V0002 111111*\nN note*\n\x03ABCD\n")
    vec = "! comment\n01HLxz @100\n-- a comment line\nSCAN_IN 010101\nfnZXhl\n  1 0 1 0 1 0\n"
    env.put("m.jed", jed)
    env.put("m.vec", vec)
    env.put("m.tvc", "000000\n")
    st, out, err = env.tool("fusevec", "m")
    check(st == 0, "fusevec: %d %s" % (st, err))
    check(err == "KYP/FUSEVEC <401101> WARNING: SCAN_IN vectors skipped in 'm.vec'.\n", "warnings %r" % err)
    outj = open(env.path("m.jvc")).read()
    fin, _, _, _ = jedec_fields(jed)
    fout, stx, etx, after = jedec_fields(outj)
    keep = lambda fs: [f for f in fs if not f.startswith("V") and not f.startswith("QV")]  # noqa: E731
    check(keep(fout) == keep(fin), "fields other than V and QV kept in order: %r" % fout)
    check([f for f in fout if f.startswith("QV")] == ["QV3"], "the new QV")
    check([f for f in fout if f.startswith("V")] == ["V0001 01HLxz", "V0002 fnZXhl", "V0003 101010"],
          "V fields from the vector file (lower case kept): %r" % fout)
    check(stx and etx and after == "0000\n", "ETX then 0000")
    # Without STX no ETX is added.
    env.put("x.jed", "QP6*\nL0000 01*\nC0001*\n")
    st, out, err = env.tool("fusevec", "m", "-jedec_in_file", "x.jed", "-jedec_out_file", "x.jvc")
    x = open(env.path("x.jvc")).read()
    check(st == 0 and x.startswith("QP6*\nL0000 01*\nC0001*\n")
          and "V0003 101010*" in x and "\x03" not in x, "no STX: %r" % x)
    cases = [
        ("m.jed", jed, "01Q0xx\n", 205, "<401101> ERROR: Invalid jedec vector state Q in v.vec at line 1.\n"
         "Please run 'fusevec -help' for information on how to format the vector input file.\n"),
        ("m.jed", jed, "0101\n", 205, "<401101> ERROR: Unexpected number of jedec vector states in v.vec at line 1.\n"
         "Found 4, but expecting 6.\nPlease run 'fusevec -help' for information on how to format the vector "
         "input file.\n"),
        ("m.jed", "\x02X*\nQP6*\nP 1 2*\n\x03", "010101\n", 205, "<401101> ERROR: Jedec P field not supported in "
         "m.jed at line 3.\n"),
        ("m.jed", "\x02X*\nQP1*\n\x03", "010101\n", 205, "<401101> ERROR: Unexpected QP value (1) in m.jed at "
         "line 2.\n"),
        ("m.jed", "\x02X*\nQP6*\nQV1*\nQV2*\n\x03", "010101\n", 205, "<401101> ERROR: Multiple QV jedec fields "
         "in m.jed at line 4.\n"),
        ("m.jed", "\x02X*\nL0000 01*\n\x03", "010101\n", 205, "<401101> ERROR: Unexpected number of jedec vector "
         "states in v.vec at line 1.\nFound 6, but expecting 0.\nPlease run 'fusevec -help' for information on "
         "how to format the vector input file.\n"),
        ("m.jed", "\x02X*\nQP6*\n\x02Y*\n\x03", "010101\n", 205, "<401101> ERROR: Invalid jedec field in m.jed "
         "at line 3.\n"),
        ("m.jed", "\x02X*\nQP6*\nL0000 01*\r\n\x03", "010101\n", 205, "ERROR: Invalid jedec field in m.jed"),
        ("m.jed", jed, "", 208, "<401104> ERROR: No data in 'v.vec'.\n"),
        ("m.jed", jed, "! only a comment\n", 208, "<401104> ERROR: No vectors in 'v.vec'.\n"),
        ("m.jed", "\x02X*\n", "010101\n", 208, "<401104> ERROR: No data in 'm.jed'.\n"),
    ]
    for jname, jtext, vtext, status, msg in cases:
        env.put(jname, jtext)
        env.put("v.vec", vtext)
        env.put("o.jvc", "previous\n")
        st, out, err = env.tool("fusevec", "m", "-vector_file", "v.vec", "-jedec_out_file", "o.jvc")
        check(st == status and msg in err, "fusevec %r %r: %d %r" % (jtext[:30], vtext, st, err))
        check(open(env.path("o.jvc")).read() == "previous\n", "failed run leaves the old output (%r)" % jtext[:20])
    # Without V fields the end of text closes the head; it still ends the output.
    env.put("n.jed", "\x02S*\nQP6*\nL0000 01*\n\x03AB12\n")
    env.put("v.vec", "010101\n")
    st, out, err = env.tool("fusevec", "m", "-jedec_in_file", "n.jed", "-vector_file", "v.vec", "-jedec_out_file",
                            "n.jvc")
    check(st == 0 and open(env.path("n.jvc")).read() == "\x02S*\nQP6*\nL0000 01*\nQV1*\n\nV0001 010101*\n\n\x030000\n",
          "JEDEC without V fields: %d %r" % (st, open(env.path("n.jvc")).read() if st == 0 else err))
    os.remove(env.path("m.vec"))
    env.put("m.jed", jed)
    st, out, err = env.tool("fusevec", "m")
    check(st == 0 and "V0001 000000*" in open(env.path("m.jvc")).read(), "the .tvc when there is no .vec")
    os.remove(env.path("m.tvc"))
    st, out, err = env.tool("fusevec", "m")
    check(st == 208 and "<401104> ERROR: Cannot access 'm.vec' or 'm.tvc'.\n" in err, "no vector file: %r" % err)


def fuzz(env):
    """Truncations and seeded byte flips of every input; defined statuses only."""
    from concurrent.futures import ThreadPoolExecutor
    env.put("top.fog", FOG)
    env.put("top.lst", LST)
    jed = "\x02Spec*\nQP6*\nL0000 0101*\nV0001 010101*\nQV1*\nC1234*\n\x03ABCD\n"
    vec = "010101 @5\nSCAN_IN 01\nHLHLxz\n"
    env.put("top.jed", jed)
    env.put("top.vec", vec)
    originals = {n: open(env.path(n), "rb").read() for n in ("top.fog", "top.lst", "top.nnm", "top.ckt",
                                                              "top.nam", "top.jed", "top.vec")}
    rng = random.Random(99)
    variants = []
    for name, data in originals.items():
        if name == "top.nam":
            continue
        step = 1 if len(data) < 400 else 5
        for n in range(0, len(data), step):
            variants.append((name, data[:n]))
        for _ in range(60):
            d = bytearray(data)
            for _ in range(rng.randint(1, 3)):
                d[rng.randrange(len(d))] = rng.randrange(256)
            variants.append((name, bytes(d)))
    allowed = {"importz": {0, 99}, "importv": {0, 99}, "fusevec": {0, 205, 208}}
    tools = {"top.fog": ["importz"], "top.lst": ["importv"], "top.nnm": ["importz", "importv"],
             "top.ckt": ["importz", "importv"], "top.jed": ["fusevec"], "top.vec": ["fusevec"]}

    def one(k_v):
        k, (name, data) = k_v
        d = env.path("fz%d" % k)
        os.mkdir(d)
        for n, orig in originals.items():
            with open(os.path.join(d, n), "wb") as fh:
                fh.write(data if n == name else orig)
        bad = []
        for tool in tools[name]:
            args = ["top", "-delete_name", "tb"] if tool == "importv" else ["top"]
            st, out, err = run([os.path.join(env.bin, tool)] + args, d)
            if st < 0 or st not in allowed[tool] or "Sanitizer" in err or "runtime error" in err:
                bad.append("%s on %s variant %d: %d %s" % (tool, name, k, st, err[-400:]))
        if os.path.exists(os.path.join(d, "top.flt")):
            try:
                read_flt(os.path.join(d, "top.flt"))
            except AssertionError as e:
                bad.append("%s: %s" % (name, e))
        shutil.rmtree(d)
        return bad

    with ThreadPoolExecutor(max_workers=4) as pool:
        for bad in pool.map(one, enumerate(variants)):
            for b in bad:
                check(False, b)


def hostile(env):
    """Outputs that name an input and inputs that are not files: each run
    refuses before writing (status 99 importers, 208 fusevec) and every file
    stays as it was."""
    env.put("top.fog", "/n1/Out 0 o D\n")
    env.put("top.lst", "fault net sa0 top.n1\n")
    env.put("m.jed", "\x02QP6*\nL0000 01*\n\x030000\n")
    env.put("m.vec", "010101\n")
    os.mkfifo(env.path("fifo"))
    os.mkdir(env.path("dir"))
    os.symlink("top.nnm", env.path("link.flt"))
    cases = [
        (["importz", "top", "-fault_file", "top.ckt"], 99, "is the input file"),
        (["importz", "top", "-fault_file", "link.flt"], 99, "is the input file"),
        (["importz", "top", "-fault_file", "top.fog"], 99, "is the input file"),
        (["importv", "top", "-fault_file", "./top.lst"], 99, "is the input file"),
        (["importz", "top", "-fog_file", "fifo", "-fault_file", "o.flt"], 99, "is not a regular file"),
        (["importv", "top", "-lst_file", "dir", "-fault_file", "o.flt"], 99, "is a directory"),
        (["fusevec", "m", "-jedec_out_file", "m.jed"], 208, "is the input file"),
        (["fusevec", "m", "-jedec_out_file", "./m.vec"], 208, "is the input file"),
        (["fusevec", "m", "-vector_file", "/dev/zero", "-jedec_out_file", "o.jvc"], 208, "is not a regular file"),
        (["fusevec", "m", "-vector_file", "fifo", "-jedec_out_file", "o.jvc"], 208, "is not a regular file"),
        (["fusevec", "m", "-jedec_in_file", "dir", "-jedec_out_file", "o.jvc"], 208, "is a directory"),
    ]
    def files():
        return {n: open(env.path(n), "rb").read() for n in os.listdir(env.work) if os.path.isfile(env.path(n))
                and n != "fifo"}
    for args, status, text in cases:
        before = files()
        try:
            st, out, err = run([os.path.join(env.bin, args[0])] + args[1:], env.work, timeout=20)
        except subprocess.TimeoutExpired as e:
            check(False, "%s: %s" % (args, e))
            continue
        check(st == status and text in err, "%s: %d %r" % (args, st, err))
        check(files() == before and not [n for n in os.listdir(env.work) if n.startswith(".")],
              "%s: files unchanged" % (args,))


def main():
    scenario, bindir, work, data = sys.argv[1:5]
    env = Env(bindir, work, data)
    {"importz": importz, "importv": importv, "fusevec": fusevec, "fuzz": fuzz, "hostile": hostile}[scenario](env)
    if FAILS:
        print("%d check(s) failed" % len(FAILS))
        sys.exit(1)


if __name__ == "__main__":
    main()
