#!/usr/bin/env python3
"""Runs a distributed master (the command after "--") and disturbs it, for
the master's tests. The master must be given "-status status.txt".

  dfsim_driver.py kill N SIGNAL -- MASTER ARGS...
      once worker N has sent its first Slave_Status (a number in its
      status line), sends SIGNAL (KILL or STOP) to that worker's process
  dfsim_driver.py term [SIGNAL] -- MASTER ARGS...
      once every share is handed out (the STATUS line counts no faults
      left), sends SIGNAL (TERM when absent; INT, HUP) to the master
  dfsim_driver.py wait SECONDS PIDFILE -- MASTER ARGS...
      only waits for the master, at most SECONDS (then it is killed);
      afterwards kills the process whose pid the master's command wrote
      into PIDFILE (a child the master did not start)

Prints "exit <status>" of the master; its output goes to master.out and
master.err. Gives up (status 2) after 300 seconds.
"""
import os
import signal
import subprocess
import sys
import time


def status_lines():
    try:
        return open("status.txt").read().splitlines()
    except OSError:
        return []


def worker_pid(master, n):
    """The process of worker N: a child of the master running -slavenum N."""
    for p in os.listdir("/proc"):
        if not p.isdigit():
            continue
        try:
            stat = open("/proc/%s/stat" % p).read()
            ppid = int(stat.rsplit(")", 1)[1].split()[1])
            argv = open("/proc/%s/cmdline" % p, "rb").read().split(b"\0")
        except OSError:
            continue
        if ppid == master and b"-slavenum" in argv and argv[argv.index(b"-slavenum") + 1] == str(n).encode():
            return int(p)
    return None


def main():
    what = sys.argv[1]
    cmd = sys.argv[sys.argv.index("--") + 1:]
    with open("master.out", "w") as out, open("master.err", "w") as err:
        master = subprocess.Popen(cmd, stdout=out, stderr=err)
    deadline = time.time() + (int(sys.argv[2]) if what == "wait" else 300)
    done = what == "wait"
    while master.poll() is None and time.time() < deadline:
        time.sleep(0.1)
        if done:
            continue
        lines = status_lines()
        # The last complete report: "STATUS left simulated workers", then one line per worker.
        starts = [i for i, l in enumerate(lines) if l.startswith("STATUS")]
        if not starts:
            continue
        head = lines[starts[-1]].split()
        workers = lines[starts[-1] + 1:starts[-1] + 1 + int(head[3])]
        if len(workers) < int(head[3]):
            continue
        if what == "kill":
            n, sig = int(sys.argv[2]), getattr(signal, "SIG" + sys.argv[3])
            w = workers[n].split()
            if w[3].isdigit():
                pid = worker_pid(master.pid, n)
                if pid:
                    os.kill(pid, sig)
                    print("signalled worker %d (%s) at vector %s" % (n, sys.argv[3], w[3]))
                    done = True
        elif what == "term":
            if int(head[1]) == 0 and all(l.split()[3].isdigit() for l in workers):
                name = sys.argv[2] if sys.argv[2] != "--" else "TERM"
                master.send_signal(getattr(signal, "SIG" + name))
                print("terminated the master (%s)" % name)
                done = True
    timed_out = master.poll() is None
    if timed_out:
        master.kill()
        master.wait()
    if what == "wait":
        try:
            os.kill(int(open(sys.argv[3]).read()), signal.SIGKILL)
        except (OSError, ValueError):
            pass
    if timed_out:
        print("timeout")
        return 2
    print("exit %d" % master.returncode)
    return 0


if __name__ == "__main__":
    sys.exit(main())
