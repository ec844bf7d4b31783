#!/usr/bin/env python3
"""A stand-in worker of a distributed fault simulation, installed as
<dir>/kyp_fsimslave for the master's tests. It is started by the master
like the real worker (-slavenum N -dfsimhost H -port P -model M, the pass
token on standard input) and acts by FAKE_MODE:

  fail      reports ready, takes its share, then exits with status 1
  mischief  first opens side connections that must change nothing (a wrong
            token, a foreign worker number, Slave_Done and Slave_Status
            before Slave_Ready, an oversized message, a message with a
            zero byte), then reports ready in two pieces, runs the real
            fault simulator (FAKE_VOZO) on the argument line it received,
            sends Slave_Done 0 and waits for "bye"
  record    as mischief without the side connections; appends every
            argument line received to FAKE_RECORD
  silent    never connects (sleeps until it is killed)
  truncate  as record, but drops the last fault of its result list
"""
import os
import socket
import subprocess
import sys
import time


def main():
    args = sys.argv[1:]
    opt = {args[i]: args[i + 1] for i in range(0, len(args) - 1, 2)}
    n, host, port = int(opt["-slavenum"]), opt["-dfsimhost"], int(opt["-port"])
    token = sys.stdin.readline().strip()
    mode = os.environ.get("FAKE_MODE", "fail")
    if mode == "silent":
        time.sleep(3600)
        return 0

    def connect():
        return socket.create_connection((host, port))

    if mode == "mischief":
        side = []
        for text in [b"Slave_Ready %d %s wrongtoken##" % (n, socket.gethostname().encode()),
                     b"Slave_Ready 9999 h %s##" % token.encode(),
                     b"Slave_Ready -1 h %s##" % token.encode(),
                     b"Slave_Done %d 0##" % n,
                     b"Slave_Status %d 17##" % n,
                     b"Hello 1 2##",
                     b"Slave_Ready %d h\0%s##" % (n, token.encode()),
                     b"x" * 5000]:
            s = connect()
            try:
                s.sendall(text)
            except OSError:
                pass
            side.append(s)
        time.sleep(0.5)
        for s in side:
            s.close()

    s = connect()
    ready = b"Slave_Ready %d %s %s##" % (n, socket.gethostname().encode(), token.encode())
    if mode == "fail":
        s.sendall(ready)
    else:
        s.sendall(ready[:7])
        time.sleep(0.3)
        s.sendall(ready[7:])
    answer = b""
    while b"\0" not in answer:
        part = s.recv(1024)
        if not part:
            sys.exit("connection closed before the answer")
        answer += part
    line = answer.split(b"\0")[0].decode()
    if line == "NULL":
        return 0
    if mode == "fail":
        return 1
    if mode == "record":
        with open(os.environ["FAKE_RECORD"], "a") as f:
            f.write(line + "\n")
    r = subprocess.run([os.environ["FAKE_VOZO"]] + line.split(), stdin=subprocess.DEVNULL)
    if mode == "truncate":
        words = line.split()
        result = words[words.index("-outmodel") + 1] + ".out.flt"
        lines = open(result).read().splitlines(True)[:-1]
        for i, l in enumerate(lines):
            if not l.startswith("--"):  # the header: one record fewer
                w = l.rstrip("\n").split("\t")
                lines[i] = "\t".join(w[:2] + [str(int(w[2]) - 1)]) + "\n"
                break
        open(result, "w").write("".join(lines))
    s.sendall(b"Slave_Done %d %d##" % (n, 0 if r.returncode == 0 else 1))
    answer = b""
    while b"\0" not in answer:
        part = s.recv(1024)
        if not part:
            break
        answer += part
    return 0 if r.returncode == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
