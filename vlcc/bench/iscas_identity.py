#!/usr/bin/env python3
"""Compiles every ISCAS netlist with two vlcc programs and compares the files
they write byte for byte: the model files (.ckt, .nnm, .nam, .flt, .ins) and
vlcc.log. The first line of the fault file holds the time of the run and is
skipped. Each program runs with KYP_ROOT set to the installation it lies in
(the folder above its bin/). Use it to show that a change of the compiler keeps its outputs.

    iscas_identity.py NEW_VLCC OLD_VLCC CIRCUITS_DIR

Netlists whose flip-flop module is behavioural compile, as in the compiler's
ISCAS tests, from a copy without that module and a library that maps the
flip-flop onto the suite's D flip-flop. Exit status 0 when every circuit
compiles in both runs and gives the same files, 1 otherwise.
"""
import os
import pathlib
import re
import subprocess
import sys
import tempfile

DFF = ("module dff (CK, Q, D);\n  input CK, D;\n  output Q;\n"
       "  kyp_dff1 ff (Q, D, CK, 1'b1, 1'b1);\nendmodule\n")
DFF_QD = ("module dff (Q, D);\n  input D;\n  output Q;\n"
          "  kyp_dff1 ff (Q, D, 1'b1, 1'b1, 1'b1);\nendmodule\n")
KEPT = (".ckt", ".nnm", ".nam", ".flt", ".ins")


def prepare(netlist, folder):
    """Writes the netlist (and a flip-flop library when needed) into folder;
    returns the vlcc arguments."""
    text = netlist.read_text()
    name = netlist.name
    if netlist.parent.name == "iscas85" or "module dff" in text and "always" not in text:
        (folder / name).write_text(text)
        return [name]
    text = re.sub(r"module dff .*?endmodule", "", text, count=1, flags=re.S)
    first = re.search(r"\n  dff [^(]*\(([^)]*)\)", text)
    two_pins = first is not None and first.group(1).count(",") == 1
    (folder / name).write_text(text)
    (folder / "dff_lib.v").write_text(DFF_QD if two_pins else DFF)
    return [name, "-v", "dff_lib.v"]


def outputs(folder):
    files = {}
    for f in sorted(folder.iterdir()):
        if f.suffix in KEPT or f.name == "vlcc.log":
            data = f.read_bytes()
            files[f.name] = data.split(b"\n", 1)[-1] if f.suffix == ".flt" else data
    return files


def compile_with(vlcc, netlist, root):
    folder = pathlib.Path(tempfile.mkdtemp(dir=root))
    args = prepare(netlist, folder)
    # Each program reads the library of its own installation.
    env = dict(os.environ, KYP_ROOT=str(pathlib.Path(vlcc).parent.parent))
    status = subprocess.run([vlcc] + args, cwd=folder, env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL).returncode
    return status, outputs(folder)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    new, old = (str(pathlib.Path(p).resolve()) for p in sys.argv[1:3])
    circuits = pathlib.Path(sys.argv[3])
    netlists = sorted(circuits.glob("iscas8[59]/*.v"))
    if not netlists:
        sys.exit(f"no ISCAS netlists under {circuits}")
    failed = 0
    with tempfile.TemporaryDirectory() as root:
        for netlist in netlists:
            new_status, new_files = compile_with(new, netlist, root)
            old_status, old_files = compile_with(old, netlist, root)
            same = new_status == old_status == 0 and new_files == old_files
            differing = sorted(n for n in set(new_files) | set(old_files)
                               if new_files.get(n) != old_files.get(n))
            print(f"{netlist.stem:8} status {new_status}/{old_status} files {len(new_files)} "
                  + ("identical" if same else "DIFFER " + " ".join(differing)))
            failed += not same
    print(f"{len(netlists) - failed} of {len(netlists)} circuits identical")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
