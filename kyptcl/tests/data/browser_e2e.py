"""End-to-end checks of libkyptcl (in a stock tclsh 8.6) and kyp_varezive on
vlcc-compiled designs, against browser_oracle.py.

usage: browser_e2e.py <scenario> <kyp root> <work dir> <sanitized 0|1>
Exits 0 when every check of the scenario passed; prints each failure."""
import os
import random
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import browser_oracle as O  # noqa: E402
from fltlib import Rec, read_flt, write_flt  # noqa: E402

FAILS = []


def check(cond, what):
    if not cond:
        FAILS.append(what)
        print("FAIL:", what)


def eq(got, want, what):
    check(got == want, "%s: got %r, want %r" % (what, got, want))


DESIGN = """
module leaf(o, a, b);
  output o; input a, b;
  wire p;
  nand g1(p, a, b);
  not g2(o, p);
endmodule
module mid(o, a, b);
  output o; input a, b;
  wire w1, w2;
  leaf l1(w1, a, b);
  leaf l2(w2, b, a);
  or g3(o, w1, w2);
endmodule
module top(o1, o2, o3, o4, a, b, c);
  output o1, o2, o3, o4; input a, b, c;
  wire t;
  buf g0(t, c);
  mid u1(o1, a, b);
  mid x(o2, t, c);
  leaf y(o3, a, t);
  and g9(o4, a, b);
endmodule
"""

UDP_DESIGN = """
primitive %(name)s(%(out)s, %(in1)s, %(in2)s);
  output %(out)s; input %(in1)s, %(in2)s;
  table
    0 0 : 0;
    0 1 : 1;
    1 0 : 1;
    1 1 : 0;
  endtable
endprimitive
module %(top)s(o, a, b);
  output o; input a, b;
  %(name)s u(o, a, b);
endmodule
"""


class Env:
    def __init__(self, root, work, sanitized):
        self.root, self.work, self.sanitized = root, work, sanitized
        self.bin = os.path.join(root, "bin")
        self.lib = os.path.join(root, "lib", "libkyptcl.so")
        self.env = dict(os.environ)
        self.env["KYP_ROOT"] = root
        if sanitized:
            asan = subprocess.run(["g++", "-print-file-name=libasan.so"], stdout=subprocess.PIPE,
                                  text=True).stdout.strip()
            ubsan = subprocess.run(["g++", "-print-file-name=libubsan.so"], stdout=subprocess.PIPE,
                                   text=True).stdout.strip()
            self.tcl_env = dict(self.env, LD_PRELOAD=asan + " " + ubsan, ASAN_OPTIONS="detect_leaks=0")
        else:
            self.tcl_env = self.env

    def path(self, name):
        return os.path.join(self.work, name)

    def vlcc(self, name, text):
        with open(self.path(name + ".v"), "w") as fh:
            fh.write(text)
        p = subprocess.run([os.path.join(self.bin, "vlcc"), name + ".v"], cwd=self.work, env=self.env,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        assert p.returncode == 0, p.stderr + p.stdout

    def tcl(self, script):
        """Runs a script in tclsh after loading the library; (status, out, err)."""
        self.scripts = getattr(self, "scripts", 0) + 1
        name = self.path("script%d.tcl" % self.scripts)
        with open(name, "w") as fh:
            fh.write("load %s Kyp\n%s\n" % (self.lib, script))
        p = subprocess.run(["tclsh8.6", name], cwd=self.work, env=self.tcl_env, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, text=True, errors="replace")
        check("Sanitizer" not in p.stderr and "runtime error" not in p.stderr,
              "sanitizer report: " + p.stderr[-3000:])
        return p.returncode, p.stdout, p.stderr

    def console(self, args, text):
        p = subprocess.run([os.path.join(self.bin, "kyp_varezive")] + args, input=text, cwd=self.work,
                           env=self.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                           errors="replace")
        return p.returncode, p.stdout, p.stderr


def make_design(env):
    """The three-level design with statuses and weights of every kind."""
    env.vlcc("design", DESIGN)
    base = read_flt(env.path("top.flt"))
    rng = random.Random(5)
    recs = [Rec(r.e, r.p, r.t, rng.randrange(11), rng.choice([1, 1, 2, 5]), None) for r in base.recs]
    write_flt(env.path("top.flt"), recs, base.stamp)
    ckt = O.Ckt(env.path("top.ckt"))
    netnames, elems = O.read_nnm(env.path("top.nnm"), ckt.nets, ckt.elements)
    return ckt, netnames, elems, recs, base.stamp


def tcl_list_lines(out):
    res = {}
    for ln in out.split("\n"):
        if "\t" in ln:
            k, _, v = ln.partition("\t")
            res[k] = v
    return res


def tree_checks(env, model, flt, elems, recs, what):
    """Every block of the oracle's tree: children, gate counts, fault counts."""
    top, by = O.file_blocks(elems)
    script = ["set c [kyp circuit load %s]" % model, "set f [kyp faultfile load %s -circuit $c]" % flt]
    for b in O.walk(top):
        p = "{%s}" % b.path
        script.append('puts "CH|%s\\t[join [$c children %s] ,]"' % (b.path, p))
        script.append('puts "GC|%s\\t[$c gatecount %s] [$c gatecount -deep %s]"' % (b.path, p, p))
        script.append('puts "FO|%s\\t[$f faults %s]"' % (b.path, p))
        script.append('puts "FD|%s\\t[$f faults -deep %s]"' % (b.path, p))
        script.append('puts "FE|%s\\t[$f faults -deep -equivalent %s]"' % (b.path, p))
    st, out, err = env.tcl("\n".join(script))
    eq(st, 0, what + " tclsh status " + err)
    got = tcl_list_lines(out)
    for b in O.walk(top):
        eq(got.get("CH|" + b.path), ",".join(c.path for c in b.children), "%s children of <%s>" % (what, b.path))
        eq(got.get("GC|" + b.path), "%d %d" % (b.end - b.start + 1, b.deep - b.start + 1),
           "%s gatecount <%s>" % (what, b.path))
        for key, hi, equiv in (("FO", b.end, False), ("FD", b.deep, False), ("FE", b.deep, True)):
            total, et, c, w = O.counts(recs, b.start, hi)
            want = " ".join(str(x) for x in ([et] + w if equiv else [total] + c))
            eq(got.get(key + "|" + b.path), want, "%s %s <%s>" % (what, key, b.path))
    return top


# Name files for the filing rules (padded to the element count with
# top-level names).
NAME_CASES = [
    ("nested", ["u1.g1", "u1.g2", "u1.u2.g3", "u1.g4"]),
    ("inner_first", ["aa.bb.g1", "aa.g2"]),
    ("x_y_x", ["x.g1", "y.g2", "x.g3"]),
    ("top_gap", ["g1", "g2", "g3", "h.g4", "g5"]),
    ("one_letter", ["a.b.c.g1", "a.b.c.g2", "a.d.g3", "q.g4"]),
    ("deep", [".".join("L%d" % i for i in range(130)) + ".g1", ".".join("L%d" % i for i in range(130)) + ".g2"]),
    ("long", ["p" * 600 + ".q.g1", "p" * 600 + ".g2"]),
]


def scenario_tree(env):
    ckt, netnames, elems, recs, stamp = make_design(env)
    top = tree_checks(env, "top", "top.flt", elems, recs, "vlcc design")
    eq([c.path for c in top.children], ["u1", "x", "y"], "design top block")
    # Elements, nets, entry lists, lookups.
    entries = ckt.net_entries()
    script = ["set c [kyp circuit load top]"]
    for k in range(1, ckt.elements + 1):
        script.append('puts "G%d\\t[$c gatename %d]|[$c gatepins %d]"' % (k, k, k))
    for n in range(1, ckt.nets + 1):
        script.append('puts "N%d\\t[$c netname %d]|[$c netpins %d]|[$c netisprimaryinput %d]|'
                      '[$c netisprimaryoutput %d]|[$c findnet [$c netname %d]]"' % (n, n, n, n, n, n))
    st, out, err = env.tcl("\n".join(script))
    got = tcl_list_lines(out)
    for k in range(1, ckt.elements + 1):
        eq(got.get("G%d" % k), "%s|%s" % (elems[k - 1][1], " ".join(map(str, ckt.pins[k]))), "element %d" % k)
    for n in range(1, ckt.nets + 1):
        e = entries[n]
        first = netnames.index(netnames[n])
        want = "%s|%s|%d|%d|%d" % (netnames[n], " ".join(map(str, e)), int(e[0] == 0), int(0 in e[1:]), first)
        eq(got.get("N%d" % n), want, "net %d" % n)
    # The filing rules on name files of our own over the same circuit.
    for case, names in NAME_CASES:
        names = names + ["pad%d" % i for i in range(len(names), ckt.elements)]
        model = "case_" + case
        shutil.copy(env.path("top.ckt"), env.path(model + ".ckt"))
        O.write_nnm(env.path(model + ".nnm"), netnames, names)
        t = tree_checks(env, model, "top.flt", list(enumerate(names, 1)), recs, case)
        # The module index round trip keeps every block.
        st, out, err = env.tcl("set c [kyp circuit load %s]\n$c dumptree %s.mi\n$c loadtree %s.mi\n"
                               "$c dumptree %s.mi2\nputs [$c children]" % (model, model, model, model))
        eq(st, 0, case + " dumptree/loadtree " + err)
        check(open(env.path(model + ".mi")).read() == open(env.path(model + ".mi2")).read(),
              case + ": reloaded index dumps differently")
        eq(out.strip(), " ".join("{%s}" % c.path if " " in c.path else c.path for c in t.children),
           case + " children after loadtree")
        lines = open(env.path(model + ".mi")).read().split("\n")
        eq(lines[0], "preorder modules 1.0 %d" % sum(1 for _ in O.walk(t)), case + " index header")
        eq(lines[1], "0 -1 %d %d %d %d " % (len(t.children), t.start, t.end, t.deep), case + " index top line")
    # Expected tree shapes of small hand-worked examples.
    _, by = O.file_blocks([(1, "u1.g1"), (2, "u1.g2"), (3, "u1.u2.g3"), (4, "u1.g4")])
    eq((by["u1"].start, by["u1"].end, by["u1"].deep), (1, 2, 3), "oracle u1")
    eq((by["u1.u2"].start, by["u1.u2"].end, by["u1.u2"].deep), (3, 3, 3), "oracle u1.u2")
    _, by = O.file_blocks([(1, "aa.bb.g1"), (2, "aa.g2")])
    eq((by["aa"].start, by["aa"].end, by["aa"].deep), (1, 2, 2), "oracle aa")


def scenario_udp_names(env):
    """Type and pin names follow the circuit asked about."""
    env.vlcc("ua", UDP_DESIGN % dict(name="xora", out="qa", in1="ia", in2="ib", top="ua"))
    env.vlcc("ub", UDP_DESIGN % dict(name="xorb", out="zz", in1="k1", in2="k2", top="ub"))
    env.vlcc("design", DESIGN)
    # A copy of the design whose header lacks the Verilog bit (VHDL-style names).
    data = bytearray(open(env.path("top.ckt"), "rb").read())
    data[0] &= ~0x01
    open(env.path("vh.ckt"), "wb").write(bytes(data))
    shutil.copy(env.path("top.nnm"), env.path("vh.nnm"))
    shutil.copy(env.path("top.flt"), env.path("vh.flt"))
    script = """
set a [kyp circuit load ua]
set b [kyp circuit load ub]
set v [kyp circuit load vh]
set t [kyp circuit load top]
proc names {} {
  global a b v t
  return [list [$a gatetypename 1] [$a gatepinname 1 0] [$a gatepinname 1 2] \\
               [$b gatetypename 1] [$b gatepinname 1 0] [$b gatepinname 1 1] \\
               [$v gatetypename 1] [$t gatetypename 1]]
}
puts [names]
kyp faultfile load ua.flt -circuit $a
puts [names]
kyp faultfile load vh.flt -circuit $v
puts [names]
$b destroy
puts [$a gatetypename 1]
"""
    st, out, err = env.tcl(script)
    eq(st, 0, "udp names status " + err)
    lines = out.split("\n")
    want = "xora qa ib xorb zz k1 BUF buf"
    for i in range(3):
        eq(lines[i] if i < len(lines) else None, want, "names round %d" % i)
    eq(lines[3] if len(lines) > 3 else None, "xora", "names after destroying the other circuit")


MESSAGES = [
    ("kyp circuit", "kyp - missing subcommand"),
    ("kyp", "kyp - missing subcommand"),
    ("kyp circuit load", "kyp circuit load - missing circuit name\n"),
    ("kyp circuit load top x", "kyp circuit load argument x not recognized"),
    ("kyp circuit frob", "kyp circuit - unknown subcommand frob"),
    ("kyp faultfile load top.flt -circuit", "usage: kyp faultfile load <filename> -circuit <cktId>"),
    ("kyp faultfile load top.flt anything a", "kyp faultfile load - circuit a not known"),
    ("kyp faultfile frob", "kyp faultfile - unknown subcommand frob"),
    ("kyp vcd load", "kyp circuit load - missing circuit name\n"),
    ("kyp vcd frob", "kyp vcd subcommand <frob> not recognised"),
    ("kyp vcd load nosuch.vcd", "Can't open nosuch.vcd for read"),
    ("kyp vcd load top.nnm", "Can't find start of event data"),
    ("kyp frob x", "kyp - unknown subcommand frob"),
    ("kyp circuit load nosuch", "Can't read nosuch.ckt: No such file or directory\n"),
    ("$c", "ckt_top - missing subcommand"),
    ("$c frob", "ckt_top - unknown subcommand frob"),
    ("$c children zz", "ckt_top has no sub-block zz"),
    ("$c gatecount -dep", "ckt_top faults - qualifier -dep not recognized"),
    ("$c gatecount zz", "gatecount - unknown block <zz>"),
    ("$c gatename", "ckt_top gatename - missing ordinal"),
    ("$c gatename x", "gate -1 out of range (1..14)"),
    ("$c gatename 0", "gate 0 out of range (1..14)"),
    ("$c gatename 15", "gate 15 out of range (1..14)"),
    ("$c netname 0", "net 0 out of range (1..%(nets)d)"),
    ("$c netpins 99999", "net 99999 out of range (1..%(nets)d)"),
    ("$c gatepinname", "ckt_top gatepinname - missing ordinal"),
    ("$c gatepinname 5", "ckt_top gatepinname - missing pin number"),
    ("$c gatepinname 5 q", "invalid pin number <q>"),
    ("$c gatepinname 5 -1", "pin -1 out of range"),
    ("$c findnet", "ckt_top findnet - missing name"),
    ("$c findnet nosuch", "nosuch - no such net"),
    ("$c dumptree", "ckt_top dumptree - missing filename"),
    ("$c dumptree nodir/x.mi", "Can't write nodir/x.mi: No such file or directory"),
    ("$c loadtree", "ckt_top loadtree - missing filename"),
    ("$c loadtree top.flt", "file top.flt is not a Module index or is corrupted"),
    ("$f faults -deepest", "ff_top.flt faults - qualifier -deepest not recognized"),
    ("$f faults zz", "faults - unknown block <zz>"),
    ("$f dump", "ff_top.flt dump - missing filename"),
    ("$f dump nodir/x.flt", "Error opening fault file nodir/x.flt.\n"),
    ("$f merge", "ff_top.flt merge - missing filename"),
    ("$f merge nosuch.flt", "Can't read nosuch.flt: No such file or directory\n"),
    ("$f frob", "ff_top.flt - unknown subcommand frob"),
    ("$r extract 1", "extract - missing parameters"),
    ("$r extract -1 x.flt", "extract - fault count -1 is negative"),
    ("$r extract 3 nodir/x.flt", "extract - Error opening fault file nodir/x.flt.\n"),
    ("$r frob", "rff_1 - unknown subcommand frob"),
    ("$w", "vcd_w.vcd - missing subcommand"),
    ("$w lookup k", "vcd_w.vcd lookup - missing argument(s) (<net> <time>)"),
    ("$w lookup k abc", "vcd_w.vcd lookup - time (abc) should be numerical"),
    ("$w lookup ! 5", "No event on <!> before 5"),
    ("$w seek", "vcd_w.vcd seek - missing argument (<time>)"),
    ("$w seek abc", "vcd_w.vcd seek - time (abc) should be numerical"),
    ("$w seek 21", "Can't locate time 21"),
    ("$w next", "vcd_w.vcd next - missing argument (<key>)"),
]


SMALL_VCD = "$timescale 1ns $end\n$var wire 1 ! a $end\n$enddefinitions $end\n#10\n1!\n#20\n0!\n"


def scenario_messages(env):
    ckt, netnames, elems, recs, stamp = make_design(env)
    open(env.path("w.vcd"), "w").write(SMALL_VCD)
    lines = ["set c [kyp circuit load top]", "set f [kyp faultfile load top.flt -circuit $c]",
             "set r [$f randomized]", "set w [kyp vcd load w.vcd]"]
    for i, (cmd, _) in enumerate(MESSAGES):
        lines.append("set st [catch {%s} m]; puts -nonewline \"M%d\\t$st\\t[string map {\\n <NL>} $m]\\n\"" % (cmd, i))
    # Results of the odd forms that succeed.
    lines += ['puts "OK1\\t[kyp circuit load top -notree extra words]"',
              'puts "OK2\\t[kyp faultfile load top.flt anything ckt_top]"',
              'puts "OK3\\t[$c children x y]"', 'puts "OK4\\t[$c gatecount y x]"',
              'puts "OK5\\t[kyp circuit ids]|[kyp faultfile ids]"',
              'puts "OK6\\t[$w lookup ! 15]|[$w lookup ! 20]|[$w seek 15]|[$w next !]"',
              'catch {$w next !} m; puts "OK7\\t$m"',
              'puts "OK8\\t[$f faults -equivalent]"']
    st, out, err = env.tcl("\n".join(lines))
    eq(st, 0, "messages script " + err)
    got = tcl_list_lines(out)
    for i, (cmd, want) in enumerate(MESSAGES):
        want = want % dict(nets=ckt.nets) if "%(" in want else want
        eq(got.get("M%d" % i), "1\t" + want.replace("\n", "<NL>"), "message of " + cmd)
    _, by = O.file_blocks(elems)
    eq(got.get("OK1"), "ckt_top", "load with -notree and extra words")
    eq(got.get("OK2"), "ff_top.flt", "faultfile load ignores the fifth word")
    eq(got.get("OK3"), "u1 x y", "children with four words")
    eq(got.get("OK4"), str(by["x"].end - by["x"].start + 1), "gatecount: last block word wins")
    eq(got.get("OK5"), "ckt_top|ff_top.flt", "ids after reloading the same names")
    eq(got.get("OK6"), "1 10|0 20|20|0 20", "vcd lookup/seek/next")
    eq(got.get("OK7"), "No event found after 20", "vcd next at the end")
    _, et, _, w = O.counts(recs, by[""].start, by[""].end)
    eq(got.get("OK8"), " ".join(map(str, [et] + w)), "faults -equivalent of the top block")
    # Built against the stubs: the library does not depend on a libtcl.
    p = subprocess.run(["readelf", "-d", env.lib], stdout=subprocess.PIPE, text=True)
    check("(NEEDED)" in p.stdout and "libtcl" not in p.stdout, "NEEDED entries: " + p.stdout)
    # Loading by package require, the package index in the installation tree.
    p = subprocess.run(["tclsh8.6"], input="lappend auto_path %s\nputs [package require kyp]\nputs [info commands kyp]\n"
                       % os.path.dirname(env.lib), cwd=env.work, env=env.tcl_env, stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, text=True)
    eq(p.stdout, "1.0\nkyp\n", "package require kyp " + p.stderr)
    p = subprocess.run(["tclsh8.6"], input="puts [load %s Kyp]\n" % env.lib, cwd=env.work, env=env.tcl_env,
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    eq((p.returncode, p.stdout), (0, "Loaded Demo library\n"), "load " + p.stderr)


LIFETIMES = [
    ("ckt before ff", "set c [kyp circuit load top]\nset f [kyp faultfile load top.flt -circuit $c]\n"
     "$c destroy\nputs [llength [$f faults -deep]]\nputs [kyp circuit ids]\n$f destroy\nputs [info commands ff_*]",
     "13\n\n\n"),
    ("ff before rff", "set c [kyp circuit load top]\nset f [kyp faultfile load top.flt -circuit $c]\n"
     "set r [$f randomized]\n$f destroy\n$c destroy\nputs [$r extract 3 s.flt]\nputs [$r count]\n$r destroy\n"
     "puts [info commands rff_*]", "3\n%(left)d\n\n"),
    ("rename to empty", "set c [kyp circuit load top]\nset f [kyp faultfile load top.flt -circuit $c]\n"
     "set r [$f randomized]\nrename $r {}\nrename $f {}\nrename $c {}\nputs [kyp circuit ids]|[kyp faultfile ids]",
     "|\n"),
    ("reload replaces", "set c [kyp circuit load top]\nset f [kyp faultfile load top.flt -circuit $c]\n"
     "kyp faultfile load top.flt -circuit $c\nkyp circuit load top\nputs [kyp circuit ids]|[kyp faultfile ids]\n"
     "puts [llength [ff_top.flt faults]]", "ckt_top|ff_top.flt\n13\n"),
    ("child interpreter", "interp create k\nload %(lib)s Kyp k\nk eval {set c [kyp circuit load top]; "
     "set f [kyp faultfile load top.flt -circuit $c]; set r [$f randomized]; set w [kyp vcd load w.vcd]}\n"
     "interp delete k\nputs [kyp circuit ids]|[kyp faultfile ids]", "|\n"),
    ("rff numbers", "set c [kyp circuit load top]\nset f [kyp faultfile load top.flt -circuit $c]\n"
     "set g [kyp faultfile load top2.flt -circuit $c]\nputs [$f randomized]\nputs [$g randomized]\n"
     "$c destroy\n$f destroy\n$g destroy", "rff_1\nrff_2\n"),
]


def scenario_lifetimes(env):
    ckt, netnames, elems, recs, stamp = make_design(env)
    shutil.copy(env.path("top.flt"), env.path("top2.flt"))
    open(env.path("w.vcd"), "w").write(SMALL_VCD)
    for name, script, want in LIFETIMES:
        st, out, err = env.tcl(script % dict(lib=env.lib))
        eq(st, 0, name + " status " + err[-2000:])
        eq(out, want % dict(left=len(recs) - 3), name)


def scenario_samples(env):
    ckt, netnames, elems, recs, stamp = make_design(env)
    n = len(recs)
    perm = O.permutation(n)
    portions = [5, 0, 7, 1000, 3]  # the last one from an empty pool
    script = ["set c [kyp circuit load top]", "set f [kyp faultfile load top.flt -circuit $c]",
              "set r [$f randomized]", "set r2 [$f randomized]"]
    for i, k in enumerate(portions):
        script.append('puts "P%d\\t[$r extract %d p%d.flt] [$r count] [$r2 extract %d q%d.flt]"' % (i, k, i, k, i))
    # A failed extract keeps the pool; an empty pool writes an empty list.
    script.append("set r3 [$f randomized]")
    script.append('catch {$r3 extract 4 nodir/x.flt}; puts "F\\t[$r3 count] [$r3 extract 4 f.flt]"')
    st, out, err = env.tcl("\n".join(script))
    eq(st, 0, "samples status " + err)
    got = tcl_list_lines(out)
    pos = 0
    for i, k in enumerate(portions):
        take = perm[pos:pos + k]
        pos += len(take)
        want = [recs[j] for j in sorted(take)]
        eq(got.get("P%d" % i), "%d %d %d" % (len(want), n - pos, len(want)), "portion %d result" % i)
        for name in ("p%d.flt" % i, "q%d.flt" % i):
            f = read_flt(env.path(name))
            eq([r.tup() for r in f.recs], [r.tup() for r in want], "portion %s records" % name)
            eq(f.count, len(want), "portion %s header" % name)
    eq(got.get("F"), "%d 4" % n, "failed extract keeps the pool")
    eq([r.tup() for r in read_flt(env.path("f.flt")).recs], [recs[j].tup() for j in sorted(perm[:4])],
       "extract after a failure takes the same faults")


def scenario_mends(env):
    ckt, netnames, elems, recs, stamp = make_design(env)
    # Weight-0 records are not written; the header counts what is.
    recs0 = [Rec(r.e, r.p, r.t, r.s, 0 if i % 4 == 0 else r.w) for i, r in enumerate(recs)]
    write_flt(env.path("w0.flt"), recs0, stamp)
    # Element numbers that go down somewhere.
    down = list(recs)
    down[10], down[20] = down[20], down[10]
    write_flt(env.path("down.flt"), down, stamp)
    write_flt(env.path("short.flt"), recs[:5], stamp, count=len(recs))
    write_flt(env.path("huge.flt"), recs[:5], stamp, count=2147483647)
    write_flt(env.path("zero.flt"), [], stamp)
    # Merge: statuses of the last record only; then a record that is missing.
    last = recs[-1]
    write_flt(env.path("last.flt"), [Rec(last.e, last.p, last.t, 8)], stamp)
    write_flt(env.path("miss.flt"), [Rec(recs[0].e, recs[0].p, recs[0].t, 9), Rec(9999, 1, 0, 1)], stamp)
    open(env.path("keep.flt"), "w").write("do not touch\n")
    os.mkdir(env.path("adir"))
    script = """
set c [kyp circuit load top]
set f [kyp faultfile load w0.flt -circuit $c]
$f dump w0out.flt
foreach bad {down.flt short.flt huge.flt zero.flt} {
  catch {kyp faultfile load $bad -circuit $c} m
  puts "L$bad\\t$m"
}
set g [kyp faultfile load top.flt -circuit $c]
$g merge last.flt
catch {$g merge miss.flt} m
puts "MISS\\t$m"
$g dump merged.flt
catch {$g dump adir} m
puts "DIR\\t[string range $m 0 25]"
puts "IDS\\t[kyp faultfile ids]"
"""
    st, out, err = env.tcl(script)
    eq(st, 0, "mends status " + err)
    got = tcl_list_lines(out)
    w = read_flt(env.path("w0out.flt"))
    eq([r.tup() for r in w.recs], [r.tup() for r in recs0 if r.w != 0], "weight-0 records left out of the dump")
    check("element numbers go down at line" in got.get("Ldown.flt", ""), "down: " + got.get("Ldown.flt", ""))
    line_no = got.get("Ldown.flt", "").split("at line ")[-1].split(" ")[0]
    eq(open(env.path("down.flt")).read().split("\n")[int(line_no) - 1].split("\t")[0] if line_no.isdigit() else None,
       str(down[20].e), "the line named holds the element that goes down")
    eq(got.get("Lshort.flt"), "Declared fault count not satisfied by faults found", "short list")
    eq(got.get("Lhuge.flt"), "Declared fault count not satisfied by faults found", "huge header count")
    eq(got.get("Lzero.flt"), "No faults found", "zero records")
    eq(got.get("MISS"), "Block 9999 pin 1 flt_type 0 missing", "merge of a missing record")
    merged = read_flt(env.path("merged.flt"))
    want = [r.tup() for r in recs]
    want[-1] = (last.e, last.p, last.t, 8, last.w, None)
    want[0] = (recs[0].e, recs[0].p, recs[0].t, 9, recs[0].w, None)
    eq([r.tup() for r in merged.recs], want, "merged statuses (the ones before the failure stay)")
    eq(got.get("DIR"), "Error writing fault file a", "dump onto a folder fails")
    check(os.path.isdir(env.path("adir")) and not os.listdir(env.path("adir")), "the folder is untouched")
    eq(got.get("IDS"), "ff_w0.flt ff_top.flt", "failed loads enter nothing")
    # Corrupt circuits and indexes: a problem report, never a crash.
    nnm = open(env.path("top.nnm")).read().split("\n")
    cases = {
        "shortnnm": ("\n".join(nnm[:ckt.nets + 3]) + "\n", "ends at line"),
        "outside": ("\n".join(nnm[:ckt.nets] + ["   99  q.g1"] + nnm[ckt.nets + 1:]), "outside 1..14"),
    }
    script = []
    for name, (text, _) in cases.items():
        shutil.copy(env.path("top.ckt"), env.path(name + ".ckt"))
        open(env.path(name + ".nnm"), "w").write(text)
        script.append('catch {kyp circuit load %s} m; puts "C%s\\t$m"' % (name, name))
    # The driving pin of element 1 on a net beyond the count.
    data = bytearray(open(env.path("top.ckt"), "rb").read())
    outs, ins = struct_unpack_ports(data)
    off = 28 + 8 * (outs + ins) + 12 + 4
    data[off:off + 4] = (ckt.nets + 5).to_bytes(4, "big")
    open(env.path("badpin.ckt"), "wb").write(bytes(data))
    shutil.copy(env.path("top.nnm"), env.path("badpin.nnm"))
    script.append('catch {kyp circuit load badpin} m; puts "Cbadpin\\t[string map {\\n {}} $m]"')
    # Module index: a parent that is no earlier line, a line without path,
    # a path longer than any fixed buffer.
    open(env.path("p.mi"), "w").write("preorder modules 1.0 2\n0 -1 1 1 1 14 \n1 5 0 2 2 2 u1\n")
    open(env.path("np.mi"), "w").write("preorder modules 1.0 2\n0 -1 1 1 1 14 \n1 0 0 2 2 2\n")
    open(env.path("lp.mi"), "w").write("preorder modules 1.0 2\n0 -1 1 1 1 14 \n1 0 0 2 2 2 %s\n" % ("z" * 5000))
    open(env.path("pe.mi"), "w").write("preorder modules 1.0 3\n0 -1 1 1 1 14 \n")
    script += ["set c [kyp circuit load top]",
               'catch {$c loadtree p.mi} m; puts "Ip\\t$m"; puts "Ipc\\t[$c children]"',
               'catch {$c loadtree pe.mi} m; puts "Ipe\\t$m"',
               '$c loadtree np.mi; puts "Inp\\t[llength [$c children]] [$c gatecount {}]"',
               '$c loadtree lp.mi; puts "Ilp\\t[string length [$c children]]"']
    st, out, err = env.tcl("\n".join(script))
    eq(st, 0, "corrupt inputs status " + err)
    got = tcl_list_lines(out)
    for name, (_, want) in cases.items():
        check(want in got.get("C" + name, ""), "%s: %r" % (name, got.get("C" + name)))
    check("element 1 drives net %d" % (ckt.nets + 5) in got.get("Cbadpin", ""), "badpin: %r" % got.get("Cbadpin"))
    eq(got.get("Ip"), "Module index p.mi at line 3: parent 5 is no earlier entry", "index parent")
    eq(got.get("Ipc"), "u1 x y", "failed loadtree keeps the tree")
    eq(got.get("Ipe"), "Premature end of module index pe.mi at line 3 (expected 2 more entries)", "index ends early")
    eq(got.get("Inp"), "1 1", "index line without path")
    eq(got.get("Ilp"), "5000", "index path of 5000 characters")


def scenario_unbounded(env):
    """Inputs without a bound: a device or a FIFO given as a VCD file is
    refused at once, a module index whose parent chain is a million blocks
    deep loads, dumps and is freed, and names of any length are read."""
    ckt, netnames, elems, recs, stamp = make_design(env)
    os.mkfifo(env.path("fifo.vcd"))
    nnm = open(env.path("top.nnm")).read().split("\n")
    longnet, longel = "w" * 5000, "u1." + "g" * 5000
    nnm[0] = nnm[0].rsplit(None, 1)[0] + "\t" + longnet
    nnm[ckt.nets] = "    1  " + longel
    shutil.copy(env.path("top.ckt"), env.path("long.ckt"))
    open(env.path("long.nnm"), "w").write("\n".join(nnm))
    depth = 1000000
    with open(env.path("deep.mi"), "w") as fh:
        fh.write("preorder modules 1.0 %d\n0 -1 1 1 1 14 \n" % depth)
        fh.write("".join("%d %d %d 1 1 14 b%d\n" % (i, i - 1, 1 if i < depth - 1 else 0, i)
                         for i in range(1, depth)))
    script = ['catch {kyp vcd load /dev/zero} m; puts "Vzero\t$m"',
              'catch {kyp vcd load fifo.vcd} m; puts "Vfifo\t$m"',
              'set l [kyp circuit load long]',
              'puts "Glong\t[string length [$l gatename 1]]"',
              'puts "Nlong\t[$l findnet %s]"' % longnet,
              'set c [kyp circuit load top]',
              '$c loadtree deep.mi; puts "Ddeep\t[$c children] [$c children b%d]"' % (depth - 2),
              '$c dumptree again.mi', '$c destroy', 'puts "Xdone\t1"']
    st, out, err = env.tcl("\n".join(script))
    eq(st, 0, "status " + err[-2000:])
    got = tcl_list_lines(out)
    eq(got.get("Vzero"), "Can't open /dev/zero for read: is not a regular file", "a device as VCD file")
    eq(got.get("Vfifo"), "Can't open fifo.vcd for read: is not a regular file", "a FIFO as VCD file")
    eq(got.get("Glong"), str(len(longel)), "element name of 5000 characters")
    eq(got.get("Nlong"), "1", "net name of 5000 characters")
    eq(got.get("Ddeep"), "b1 b%d" % (depth - 1), "the deep chain's first and last blocks")
    check(open(env.path("again.mi")).read() == open(env.path("deep.mi")).read(), "deep index dumped as read")
    eq(got.get("Xdone"), "1", "the deep tree is freed")


def scenario_limits(env):
    """Outputs that cannot be written completely (a file-size limit of 100
    bytes) fail with a message and leave the existing file as it was."""
    ckt, netnames, elems, recs, stamp = make_design(env)
    keep = "do not touch\n"
    for name in ("keep.flt", "keep.mi"):
        open(env.path(name), "w").write(keep)
    script = r"""
set c [kyp circuit load top]
set f [kyp faultfile load top.flt -circuit $c]
set r [$f randomized]
catch {$f dump keep.flt} m; puts "D\t[string map {\n <NL>} $m]"
catch {$c dumptree keep.mi} m; puts "T\t[string range $m 0 18]"
catch {$r extract 50 keep.flt} m; puts "X\t[string map {\n <NL>} $m] [$r count]"
"""
    before = sorted(os.listdir(env.work))
    import resource

    import signal

    def limit():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)  # a write beyond the limit fails instead
        resource.setrlimit(resource.RLIMIT_FSIZE, (100, 100))
    name = env.path("limits.tcl")
    open(name, "w").write("load %s Kyp\n%s\n" % (env.lib, script))
    before = sorted(os.listdir(env.work))
    p = subprocess.run(["tclsh8.6", name], cwd=env.work, env=env.tcl_env, stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, text=True, preexec_fn=limit)
    eq(p.returncode, 0, "limits script " + p.stderr)
    got = tcl_list_lines(p.stdout)
    eq(got.get("D"), "Error writing fault file keep.flt.<NL>", "dump under the limit")
    eq(got.get("T"), "Can't write keep.mi", "dumptree under the limit")
    eq(got.get("X"), "extract - Error writing fault file keep.flt.<NL> %d" % len(recs), "extract under the limit")
    p = subprocess.run([os.path.join(env.bin, "kyp_varezive"), "top", "top.flt"], input="list keep.flt\n",
                       cwd=env.work, env=env.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                       preexec_fn=limit)
    eq(p.returncode, 0, "console under the limit")
    check("\n> Error writing fault file keep.flt.\n\n> " in p.stdout, "console list message: %r" % p.stdout[-200:])
    for name in ("keep.flt", "keep.mi"):
        eq(open(env.path(name)).read(), keep, name + " untouched")
    eq(sorted(os.listdir(env.work)), before, "no temporary file left behind")


def struct_unpack_ports(data):
    return int.from_bytes(data[2:4], "big"), int.from_bytes(data[4:6], "big")


VCD_TB = """
module tb;
  reg a, b, c, once;
  reg [3:0] v;
  integer i;
  initial begin
    $dumpfile("big.vcd");
    $dumpvars(0, tb);
    a = 0; b = 0; c = 0; v = 0; once = 0;
    #3 once = 1;
    for (i = 0; i < 100000; i = i + 1) begin
      #7 a = $random; v = $random;
      if (i %% 3 == 0) b = $random;
      if (i == 75000) c = 1;
    end
    $finish;
  end
endmodule
"""


def scenario_vcd(env):
    vcd_piece_files(env)
    open(env.path("tb.v"), "w").write(VCD_TB % ())
    p = subprocess.run(["iverilog", "-o", "tb.vvp", "tb.v"], cwd=env.work, stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, text=True)
    assert p.returncode == 0, p.stderr
    subprocess.run(["vvp", "-n", "tb.vvp"], cwd=env.work, stdout=subprocess.DEVNULL, check=True)
    size = os.path.getsize(env.path("big.vcd"))
    check(size > 3000000, "VCD of %d bytes is not above 3 MB" % size)
    vcd = O.Vcd(env.path("big.vcd"))
    keys = sorted({k for _, k, _ in vcd.changes if len(k) == 1 and k not in "\\{}"})
    check(len(keys) == 4, "scalar keys of the dump: %r" % keys)
    last = vcd.times[-1][0]
    rng = random.Random(3)
    times = [0, 1, 3, 4, 7, last, last + 5] + [rng.randrange(last) for _ in range(40)]
    script = ["set w [kyp vcd load big.vcd]"]
    queries = []
    for t in times:
        for k in keys:
            queries.append(("L", k, t))
            script.append('if {[catch {$w lookup {%s} %d} m]} {set m "-"}; puts "L|%d|%d\\t$m"' % (k, t, keys.index(k), t))
    for t in times[:20]:
        for k in keys:
            script.append('if {[catch {list [$w seek %d] [$w next {%s}] [$w next {%s}]} m]} {set m "-"}; '
                          'puts "S|%d|%d\\t$m"' % (t, k, k, keys.index(k), t))
    st, out, err = env.tcl("\n".join(script))
    eq(st, 0, "vcd status " + err)
    got = tcl_list_lines(out)
    for t in times:
        for k in keys:
            b = vcd.before(k, t)
            eq(got.get("L|%d|%d" % (keys.index(k), t)), "-" if b is None else "%s %d" % b, "lookup %s at %d" % (k, t))
    for t in times[:20]:
        for k in keys:
            s = vcd.seek(t)
            if s is None:
                want = "-"
            else:
                tt, idx = s
                n1 = vcd.next_after(idx, k, tt)
                if n1 is None:
                    want = "-"
                else:
                    i1 = vcd.changes.index((n1[1], k, n1[0]), idx)
                    n2 = vcd.next_after(i1 + 1, k, tt)
                    want = "-" if n2 is None else "%d {%s %d} {%s %d}" % (tt, n1[0], n1[1], n2[0], n2[1])
            eq(got.get("S|%d|%d" % (keys.index(k), t)), want, "seek %d then next %s twice" % (t, k))


def vcd_piece_files(env):
    """Two files on which a reader that takes pieces of lines for lines goes
    wrong: lines longer than 500 characters whose tail looks like a change
    or a time line, and an index landing point inside the line "1#5" (a
    change of the identifier "#5") 1,000,000 bytes after the first stamp."""
    long_lines = "#10\n0!\n#20\nb" + "0" * 498 + "1!\nb" + "0" * 498 + "#25\n#30\n"
    open(env.path("long.vcd"), "w").write(long_lines)
    head = "$var wire 1 ! a $end\n$var wire 1 #5 b $end\n$enddefinitions $end\n#0\n0!\n"
    land = len(head) - 3 + 1000000  # 1,000,000 bytes after the end of the "#0" line
    # as many "0?" lines as fit before the last filler line (built at once:
    # adding them one by one copies the growing text every time)
    body = head + "0?\n" * max(0, -(-(land - 7 - len(head)) // 3))
    body += "0" + "?" * (land - 1 - len(body) - 2) + "\n"
    assert len(body) == land - 1  # "1#5" starts just before the landing point
    body += "1#5\n#100\n1!\n#200\n0!\n"
    open(env.path("land.vcd"), "w").write(body)
    script = ["set l [kyp vcd load long.vcd]", "set d [kyp vcd load land.vcd]",
              'puts "V\\t[$l lookup ! 25] [$l seek 21] [$d seek 5] [$d lookup ! 150] [$d seek 101]"']
    st, out, err = env.tcl("\n".join(script))
    eq(tcl_list_lines(out).get("V"), "0 10 30 100 1 100 200", "no piece of a line taken for a line " + err)


CONSOLE_CMDS = ["su", "c x", "s", "b", "f", "cd l1", "summary", "cd ..", "cd ..", "cd zz", "sx", "cdx", "e", "ex",
                "list", "l top_all.flt", "cd u1", "li u1.flt", "list nodir/u1.flt", "full", "cd", "blocks", "exi",
                "cd " + "z" * 3000, "summary"]


def console_expect(top, by, recs, cmds, ckt):
    help_text = ("Commands are:\n\tcd <block_name>\n\tsummary\n\tblocks\n\tfull\n\tlist <file_name>\n\texit\n"
                 "\t-- cd without an argument takes you to the top block\n")
    top.deep = ckt.elements
    # After each report: the list counted and what its figures are of.
    counted = ("Counted: fault list top.flt; coverage = (detected + probable) / (all - undetectable - ignore), "
               "shares of all faults\n")
    out = "\n\n*** Top Block ***\n \n" + O.sub_listing(top)
    cur = ""

    def deep_counts(b):
        return O.counts(recs, b.start, b.deep)

    def print3(b, indent):
        s = O.count_lines(b.path, deep_counts(b), indent) + " " * indent
        for c in b.children:
            s += print3(c, indent + 3)
        return s

    for line in cmds:
        out += "\n> "
        word = line.split(" ")[0]
        parts = line.split()
        arg = parts[1] if len(parts) > 1 else ""
        b = by[cur]

        def is_cmd(full, least=1):
            return least <= len(word) <= len(full) and full.startswith(word)
        if is_cmd("cd"):
            path = arg
            if arg == "..":
                path = cur[:cur.rfind(".")] if "." in cur else ""
            if path == "":
                out += "\n*** Top Block ***"
            found = by.get(path)
            if found is None:
                rel = cur + "." + arg
                found = by.get(rel)
                if found is None:
                    out += ("Couldn't find sub-block <top>%s\n" if cur == "" else "Couldn't find sub-block %s\n") % rel
            if found is not None:
                out += "\n\n*** List of Sub-blocks ***\n%s \n" % found.path + O.sub_listing(found)
                cur = found.path
        elif is_cmd("summary"):
            out += O.report(cur, deep_counts(b), False, 0) + counted
        elif is_cmd("blocks"):
            out += O.report(cur, deep_counts(b), True, 0) + counted + "   "
            for c in b.children:
                out += O.count_lines(c.path, deep_counts(c), 3)
        elif is_cmd("full"):
            out += O.report(cur, deep_counts(b), True, 0) + counted
            for c in b.children:
                out += print3(c, 3)
        elif is_cmd("list"):
            if not arg:
                out += "Warning: list command requires a filename -- ignored\n"
            elif arg.startswith("nodir/"):
                out += "Error opening fault file %s.\n" % arg
        elif is_cmd("exit", 3):
            return out
        else:
            out += help_text
    return out + "\n> "


def scenario_console(env):
    ckt, netnames, elems, recs, stamp = make_design(env)
    top, by = O.file_blocks(elems)
    st, out, err = env.console(["top", "top.flt"], "\n".join(CONSOLE_CMDS) + "\n")
    eq(st, 0, "console status " + err)
    want = console_expect(top, by, recs, CONSOLE_CMDS, ckt)
    if out != want:
        for i, (a, b) in enumerate(zip(out, want)):
            if a != b:
                print("first difference at %d:\n--- got\n%s\n--- want\n%s" % (i, out[max(0, i - 200):i + 200],
                                                                             want[max(0, i - 200):i + 200]))
                break
    eq(len(out), len(want), "console transcript length")
    check(out == want, "console transcript")
    eq([r.tup() for r in read_flt(env.path("top_all.flt")).recs], [r.tup() for r in recs], "list of the top block")
    u1 = by["u1"]
    eq([r.tup() for r in read_flt(env.path("u1.flt")).recs],
       [r.tup() for r in recs if u1.start <= r.e <= u1.deep], "list of block u1")
    check(read_flt(env.path("u1.flt")).history[0].endswith(" KYP"), "list history line")
    # End of input ends the program as exit does.
    st, out, err = env.console(["top", "top.flt"], "summary\n")
    eq(st, 0, "status at end of input")
    check(out.endswith("\n> "), "prompt before the end of input")
    # Start failures and usage.
    eq(env.console(["nosuch", "top.flt"], ""), (1, "Can't read circuit nosuch\n", ""), "missing circuit")
    # A list that cannot be read or counted is refused before the block tree is shown.
    eq(env.console(["top", "nosuch.flt"], ""), (1, "Can't read fault file nosuch.flt\n", ""), "missing fault list")
    # A device or a FIFO is no list: it could be read without end.
    os.mkfifo(env.path("pipe.flt"))
    for name in ("/dev/zero", "pipe.flt"):
        eq(env.console(["top", name], ""), (1, "Can't read fault file %s\n" % name, ""), "fault list " + name)
    eq(env.console(["top"], ""), (1, "", "Usage:  fault <circuit-name> <fault-file>\n"), "usage")
    # A list of another circuit: an element or a pin this one does not have.
    last = recs[-1].e
    for bad, why in ((Rec(ckt.elements + 1, 1, 0, 0), "it has no element %d" % (ckt.elements + 1)),
                     (Rec(last, 999, 0, 0), "element %d has no pin 999" % last)):
        write_flt(env.path("foreign.flt"), recs + [bad], stamp)
        st, out, err = env.console(["top", "foreign.flt"], "summary\n")
        eq((st, out), (1, "Fault file foreign.flt is not a list of circuit top: %s\n" % why),
           "foreign fault list " + why + " " + out[-300:])
    # Under a pseudo-terminal the prompt is out before the input is read.
    import pty
    import select
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(env.work)
        os.execve(os.path.join(env.bin, "kyp_varezive"), ["kyp_varezive", "top", "top.flt"], env.env)
    seen = b""
    while not seen.endswith(b"\n> "):
        r, _, _ = select.select([fd], [], [], 10)
        if not r:
            break
        seen += os.read(fd, 4096)
    check(seen.endswith(b"\n> "), "prompt shown on the terminal before any input")
    os.write(fd, b"exi\n")
    _, status = os.waitpid(pid, 0)
    eq(os.waitstatus_to_exitcode(status), 0, "exit status under a terminal")


SCENARIOS = {"tree": scenario_tree, "udp_names": scenario_udp_names, "messages": scenario_messages,
             "lifetimes": scenario_lifetimes, "samples": scenario_samples, "mends": scenario_mends,
             "vcd": scenario_vcd, "limits": scenario_limits, "unbounded": scenario_unbounded, "console": scenario_console}

if __name__ == "__main__":
    name, root, work, sanitized = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4] == "1"
    SCENARIOS[name](Env(root, work, sanitized))
    sys.exit(1 if FAILS else 0)
