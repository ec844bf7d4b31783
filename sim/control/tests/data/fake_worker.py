#!/usr/bin/env python3
"""A stand-in worker of a distributed fault simulation, installed as
<dir>/kyp_fsimslave for the master's tests. It is started by the master
like the real worker (-slavenum N -dfsimhost H -port P -model M, the pass
token on standard input) and acts by FAKE_MODE:

  fail      reports ready, takes its share, then exits with status 1
            (with FAKE_RMDIR set, after removing its output folder)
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
  flood     as record without the record, once a thread holds FAKE_FLOOD
            (default 300) connections to the master open that say nothing;
            the thread opens a new one for each the master closes; with
            FAKE_FLOOD_TEXT each connection sends that text first (half a
            Slave_Ready, say)

Standard input holds the pass's two tokens: the first goes into
Slave_Ready, the master's answer must begin with the second.
"""
import os
import resource
import shutil
import socket
import subprocess
import sys
import threading
import time


def split_line(line):
    """The words of an argument line: blanks separate them; a word in
    double quotes may hold blanks, with \\ and \" escaped."""
    words, i = [], 0
    while i < len(line):
        if line[i] in " \t":
            i += 1
            continue
        if line[i] != '"':
            j = i
            while j < len(line) and line[j] not in " \t":
                j += 1
            words.append(line[i:j])
            i = j
            continue
        w, i = "", i + 1
        while line[i] != '"':
            if line[i] == "\\":
                i += 1
            w += line[i]
            i += 1
        words.append(w)
        i += 1
    return words


def flood(host, port, count, stop, full, text=b""):
    """Keeps `count` connections open until `stop` is set, each having sent
    `text` (nothing when empty); sets `full` once they were all open at one
    time."""
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    conns = []
    while not stop.is_set():
        alive = []
        for c in conns:
            try:
                c.setblocking(False)
                if c.recv(1) == b"":
                    c.close()
                    continue
            except BlockingIOError:
                pass
            except OSError:
                c.close()
                continue
            alive.append(c)
        conns = alive
        while len(conns) < count and not stop.is_set():
            try:
                c = socket.create_connection((host, port), timeout=2)
                conns.append(c)
                if text:
                    c.sendall(text)
            except OSError:
                break
        if len(conns) >= count:
            full.set()
        time.sleep(0.05)
    for c in conns:
        c.close()


def main():
    args = sys.argv[1:]
    opt = {args[i]: args[i + 1] for i in range(0, len(args) - 1, 2)}
    n, host, port = int(opt["-slavenum"]), opt["-dfsimhost"], int(opt["-port"])
    token, master_token = sys.stdin.readline().split()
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

    stop, full = threading.Event(), threading.Event()
    if mode == "flood":
        threading.Thread(target=flood, args=(host, port, int(os.environ.get("FAKE_FLOOD", "300")), stop, full,
                                             os.environ.get("FAKE_FLOOD_TEXT", "").encode()),
                         daemon=True).start()
        full.wait(60)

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
    if not line.startswith(master_token + " "):
        sys.exit("answer without the master's token")
    line = line[len(master_token) + 1:]
    if line == "NULL":
        return 0
    if mode == "fail":
        if os.environ.get("FAKE_RMDIR"):
            # The pass's folder gone: the master cannot move it into place.
            words = split_line(line)
            shutil.rmtree(os.path.dirname(words[words.index("-outmodel") + 1]), ignore_errors=True)
        return 1
    if mode == "record":
        with open(os.environ["FAKE_RECORD"], "a") as f:
            f.write(line + "\n")
    r = subprocess.run([os.environ["FAKE_VOZO"]] + split_line(line), stdin=subprocess.DEVNULL)
    stop.set()
    if mode == "truncate":
        words = split_line(line)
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
