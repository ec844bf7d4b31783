#!/usr/bin/env python3
"""Benchmark of kyp_atg's sequential search on ISCAS-89 circuits without
scan (flip-flops from X, no reset). Prints one table: per circuit the
faults (vlcc's uncollapsed pin faults), detected, untestable, aborted
('S' frame limit, 'T' time limit, ATG_WONT give-ups), fault coverage
(detected / faults), fault efficiency ((detected + untestable) / faults),
vectors and CPU seconds, and whether kyp_vozo's replay of the vectors
detects every fault the run marked DETECTED.

    atg_seq_bench.py [--build build/release] [--circuits DIR] [--time T] [circuit ...]
"""
import argparse
import os
import re
import resource
import subprocess
import sys
import tempfile

DEFAULT = ["s27", "s208", "s298", "s344", "s349", "s382", "s386", "s400", "s420", "s444", "s510", "s526",
           "s641", "s713", "s820", "s832", "s838", "s953", "s1196", "s1238", "s1423", "s1488"]
DFF_CLOCKED = "module dff (CK, Q, D);\n  input CK, D;\n  output Q;\n  kyp_dff1 ff (Q, D, CK, 1'b1, 1'b1);\nendmodule\n"
DFF_PLAIN = "module dff (Q, D);\n  input D;\n  output Q;\n  kyp_dff1 ff (Q, D, 1'b1, 1'b1, 1'b1);\nendmodule\n"


def statuses(path):
    out = {}
    with open(path) as f:
        lines = f.read().splitlines()[2:]
    for line in lines:
        w = line.split()
        if len(w) >= 4:
            out[(w[0], w[1], w[2])] = int(w[3])
    return out


def compile_circuit(bin_dir, env, src, work, name):
    text = open(src).read()
    extra = []
    b = text.find("module dff ")
    if b >= 0:
        text = text[:b] + text[text.find("endmodule", b) + 9:]
    use = text.find(" dff ")
    if use >= 0:
        commas = text[text.find("(", use):text.find(")", use)].count(",")
        with open(os.path.join(work, "dff_lib.v"), "w") as f:
            f.write(DFF_CLOCKED if commas == 2 else DFF_PLAIN)
        extra = ["-v", "dff_lib.v"]
    with open(os.path.join(work, name + ".v"), "w") as f:
        f.write(text)
    subprocess.run([os.path.join(bin_dir, "vlcc"), name + ".v"] + extra, cwd=work, env=env, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def run_one(build, circuits, name, time_limit):
    bin_dir = os.path.join(build, "kyp", "bin")
    with tempfile.TemporaryDirectory() as work:
        env = dict(os.environ, KYP_ROOT=os.path.join(build, "kyp"), HOME=work,
                   PATH=bin_dir + ":" + os.environ.get("PATH", ""))
        compile_circuit(bin_dir, env, os.path.join(circuits, name + ".v"), work, name)
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        r = subprocess.run([os.path.join(bin_dir, "kyp_atg"), name, "-time", str(time_limit)], cwd=work, env=env,
                           capture_output=True, text=True)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        if r.returncode != 0:
            return None
        got = statuses(os.path.join(work, name + ".out.flt"))
        out = r.stdout
        vectors = re.search(r"NUMBER OF VECTORS\s*=\s*(\d+)", out)
        frames = re.search(r"Sequential frames exceeded:\s*(\d+)", out)
        times = re.search(r"Cpu time limit exceeded:\s*(\d+)", out)
        subprocess.run([os.path.join(bin_dir, "kyp_vozo"), name, "-vector_file", name + ".tvc", "-outmodel",
                        "replay", "-spt", "null", "-hypertrophic", "0", "-hyperactive", "0"], cwd=work, env=env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        replay = statuses(os.path.join(work, "replay.out.flt")) if os.path.exists(
            os.path.join(work, "replay.out.flt")) else {}
        detected = [k for k, s in got.items() if s == 1]
        replay_ok = all(replay.get(k) == 1 for k in detected)
        return {
            "faults": len(got), "detected": len(detected),
            "untestable": sum(1 for s in got.values() if s == 3),
            "wont": sum(1 for s in got.values() if s in (4, 9)),
            "S": int(frames.group(1)) if frames else 0, "T": int(times.group(1)) if times else 0,
            "vectors": int(vectors.group(1)) if vectors else 0,
            "cpu": (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime),
            "replay": "ok" if replay_ok else "MISSED",
        }


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default="build/release")
    ap.add_argument("--circuits", default=os.path.join(os.path.dirname(__file__), "..", "..", "..", "shared",
                                                        "circuits", "iscas89"))
    ap.add_argument("--time", type=int, default=50)
    ap.add_argument("names", nargs="*")
    a = ap.parse_args()
    names = a.names or DEFAULT
    print("%-7s %6s %6s %5s %4s %4s %5s %7s %7s %6s %8s %s" % ("circuit", "faults", "det", "untst", "S", "T",
                                                               "gaveup", "cover%", "effic%", "vecs", "cpu s",
                                                               "replay"))
    for n in names:
        if not os.path.exists(os.path.join(a.circuits, n + ".v")):
            continue
        r = run_one(os.path.abspath(a.build), os.path.abspath(a.circuits), n, a.time)
        if r is None:
            print("%-7s run failed" % n)
            continue
        f = max(r["faults"], 1)
        print("%-7s %6d %6d %5d %4d %4d %5d %7.2f %7.2f %6d %8.1f %s" % (
            n, r["faults"], r["detected"], r["untestable"], r["S"], r["T"], r["wont"], 100.0 * r["detected"] / f,
            100.0 * (r["detected"] + r["untestable"]) / f, r["vectors"], r["cpu"], r["replay"]))
        sys.stdout.flush()


if __name__ == "__main__":
    main()
