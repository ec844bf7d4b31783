#!/usr/bin/env python3
"""A stand-in master for the worker's tests: listens on 127.0.0.1, starts
the worker program (argv[1]) as "-slavenum 0 -dfsimhost 127.0.0.1 -port P
-model MODEL" (argv[2]) with the tokens "tok123 mtok456" on standard input,
reads its Slave_Ready, answers with the token TOKEN (argv[4], "mtok456"
when absent), a space and ANSWER (argv[3]), split over two sends, then
answers a Slave_Done with "bye". The answer "EOF" closes the connection
without a zero byte. Prints the Slave_Ready text, the worker's exit status
and its standard error."""
import socket
import subprocess
import sys
import time


class Messages:
    """Worker messages of one connection, framed at "##"."""

    def __init__(self, conn):
        self.conn, self.data = conn, b""

    def next(self):
        while b"##" not in self.data:
            part = self.conn.recv(4096)
            if not part:
                return None
            self.data += part
        message, self.data = self.data.split(b"##", 1)
        return message.decode()


def main():
    program, model, answer = sys.argv[1:4]
    token = sys.argv[4] if len(sys.argv) > 4 else "mtok456"
    srv = socket.socket()
    srv.bind(("127.0.0.1", 0))
    srv.listen(1)
    port = srv.getsockname()[1]
    err_file = open("worker.err", "w+b")
    worker = subprocess.Popen([program, "-slavenum", "0", "-dfsimhost", "127.0.0.1", "-port", str(port), "-model",
                               model], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=err_file)
    worker.stdin.write(b"tok123 mtok456\n")
    worker.stdin.close()
    srv.settimeout(60)
    conn, _ = srv.accept()
    messages = Messages(conn)
    print("ready: %s" % messages.next())
    if answer == "EOF":
        conn.sendall(b"c17 -fault")
        conn.close()
    else:
        data = (token + " " + answer).encode() + b"\0"
        conn.sendall(data[:5])
        time.sleep(0.2)
        conn.sendall(data[5:])
        while True:  # status messages, then Slave_Done
            message = messages.next()
            if message is None:
                break
            if message.startswith("Slave_Done"):
                print("done: %s" % message)
                conn.sendall(b"bye\0")
                break
    worker.wait(timeout=120)
    print("exit %d" % worker.returncode)
    err_file.seek(0)
    sys.stdout.write(err_file.read().decode(errors="replace"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
