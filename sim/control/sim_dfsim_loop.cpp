// The distributed master's event loop: connections, messages, time-outs,
// the end of every worker pass, merging and the end of the run (see
// sim_dfsim_master.h).
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <algorithm>
#include <vector>

#include "lib/xpt/xpt_sf.h"
#include "sim/control/sim_dfsim_args.h"
#include "sim/control/sim_dfsim_master.h"

namespace fs = std::filesystem;

namespace {

std::string pass_dir(int n, int pass) {
  return dfsim.runId + "slave_" + std::to_string(n) + "_" + std::to_string(pass);
}

// Closed unidentified connections are reported one by one up to this
// count, then only counted, so that a flood does not flood the output too.
constexpr int kStrangersReported = 20;

void close_temp(int t, const char* why) {
  dfsim_temp_conn& c = dfsim.sd_temp[static_cast<size_t>(t)];
  if (c.fd < 0) return;
  if (why != nullptr && ++dfsim.strangers_closed <= kStrangersReported)
    std::fprintf(stderr, "Connection closed: %s\n", why);
  ::close(c.fd);
  c.fd = -2;
  c.framer.clear();
}

void close_worker_socket(slave_record& s) {
  if (s.sock >= 0) ::close(s.sock);
  s.sock = -2;
  s.partial.clear();
}

// Gives the ranges of worker n's assignment back to the pending list.
void return_ranges(slave_record& s) {
  for (const dfsim_range& r : s.ranges) dfsim.pendingFaults.push_back(r);
  dfsim.FaultsSelected -= s.assigned;
  s.ranges.clear();
  s.assigned = 0;
}

// Idle hosts that are not given up take up pending faults.
void offer_work() {
  if (dfsim_pending_count() == 0) return;
  for (size_t i = 0; i < dfsim.Slaves.size(); ++i) {
    slave_record& s = dfsim.Slaves[i];
    if (s.pid == 0 && !s.retired) spawn_slave(static_cast<int>(i), 0);
  }
}

void remove_tree(const std::string& path) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return;
  if (dfsim.Verbose) std::printf("[local] rm -rf %s\n", path.c_str());
  fs::remove_all(path, ec);
  if (ec) std::fprintf(stderr, "Failed to remove %s: %s\n", path.c_str(), ec.message().c_str());
}

void remove_file(const std::string& path) {
  if (dfsim.Verbose) std::printf("[local] rm %s\n", path.c_str());
  if (std::remove(path.c_str()) != 0 && errno != ENOENT)
    std::fprintf(stderr, "Failed to rm %s : %s\n", path.c_str(), std::strerror(errno));
}

void status_report() {
  if (dfsim.ReportStatus && dfsim.StatusFp != nullptr) {
    std::fprintf(dfsim.StatusFp, "STATUS  %d %d %d\n", static_cast<int>(dfsim.FltIndex.size()) - dfsim.FaultsSelected,
                 dfsim.simulated, static_cast<int>(dfsim.Slaves.size()));
    for (size_t i = 0; i < dfsim.Slaves.size(); ++i)
      std::fprintf(dfsim.StatusFp, "%d %s %d %s 1\n", static_cast<int>(i), dfsim.Slaves[i].host.c_str(),
                   dfsim.Slaves[i].pass, dfsim.Slaves[i].status.c_str());
    std::fflush(dfsim.StatusFp);
  } else if (dfsim.Verbose) {
    for (const slave_record& s : dfsim.Slaves) std::printf("%s:%s   ", s.host.c_str(), s.status.c_str());
    std::printf("       \r");
    std::fflush(stdout);
  }
}

// How long a new connection is safe from being closed for room: it has
// been read at least once and its first message had this long to arrive
// (a worker's Slave_Ready comes in its first send, right after connecting).
// Short, because while every slot is within it no connection is accepted:
// a flood must not slow the turnover that lets a worker's connection in.
constexpr double kFirstReadGrace = 0.5;

bool within_first_read(const dfsim_temp_conn& c, double now) {
  return !c.read_once || now - c.opened < std::min<double>(kFirstReadGrace, dfsim.temp_timeout);
}

// The unidentified connection to close for room: among those past their
// first-read time, the one open longest of those that sent nothing, else
// the one open longest (a worker whose Slave_Ready is under way is the last
// to go); -1 when every open one is still within its first-read time.
int oldest_temp() {
  int oldest = -1;
  const double now = dfsim_now();
  const auto before = [](const dfsim_temp_conn& a, const dfsim_temp_conn& b) {
    if (a.framer.empty() != b.framer.empty()) return a.framer.empty();
    return a.opened < b.opened;
  };
  for (int t = 0; t <= dfsim.MaxTempSockUsed; ++t) {
    const dfsim_temp_conn& c = dfsim.sd_temp[static_cast<size_t>(t)];
    if (c.fd < 0 || within_first_read(c, now)) continue;
    if (oldest < 0 || before(c, dfsim.sd_temp[static_cast<size_t>(oldest)])) oldest = t;
  }
  return oldest;
}

int free_temp_slot() {
  for (size_t t = 0; t < dfsim.sd_temp.size(); ++t)
    if (dfsim.sd_temp[t].fd < 0) return static_cast<int>(t);
  return -1;
}

// Accepts waiting connections, a bounded number per listener and call so
// that what the accepted ones sent is read before a flood can push them
// out. A full table makes room by closing the connection open longest past
// its first-read time; when there is none, the new connections wait in the
// listen queue. Running out of descriptors is transient: the connection
// waits in the queue until one is free.
void accept_connections() {
  dfsim.accept_starved = false;
  dfsim.accept_full = false;
  for (const dfsim_listener& l : dfsim.listeners)
    for (int k = 0; k < 32; ++k) {
      int slot = free_temp_slot();
      if (slot < 0) {
        slot = oldest_temp();
        if (slot < 0) {
          dfsim.accept_full = true;
          return;
        }
      }
      const int fd = ::accept4(l.fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
          if (!dfsim.accept_starved && oldest_temp() >= 0)
            close_temp(oldest_temp(), "out of file descriptors; the oldest unnamed connection makes room");
          dfsim.accept_starved = true;
          break;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED ||
            errno == EPROTO || errno == EPERM)
          break;
        std::perror("accept");
        dfsim_exit(1);
      }
      if (dfsim.sd_temp[static_cast<size_t>(slot)].fd >= 0)
        close_temp(slot, "every connection slot is taken; the oldest unnamed connection makes room");
      dfsim.MaxTempSockUsed = std::max(dfsim.MaxTempSockUsed, slot);
      dfsim_temp_conn& c = dfsim.sd_temp[static_cast<size_t>(slot)];
      c.fd = fd;
      c.opened = dfsim_now();
      c.read_once = false;
    }
}

// Reads what one connection has; false when it is to be closed (error,
// end of file).
bool drain(int fd, int conn, bool worker_socket) {
  char buf[1024];
  for (;;) {
    const ssize_t k = ::recv(fd, buf, sizeof buf, 0);
    if (k > 0) {
      get_message(buf, static_cast<size_t>(k), conn, worker_socket);
      // The message may have closed or moved this connection.
      if (worker_socket ? dfsim.Slaves[static_cast<size_t>(conn)].sock != fd
                        : dfsim.sd_temp[static_cast<size_t>(conn)].fd != fd)
        return true;
      continue;
    }
    if (k < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    if (k < 0 && errno == EINTR) continue;
    return false;
  }
}

void receive_messages() {
  for (int t = 0; t <= dfsim.MaxTempSockUsed; ++t) {
    const int fd = dfsim.sd_temp[static_cast<size_t>(t)].fd;
    if (fd < 0) continue;
    dfsim.sd_temp[static_cast<size_t>(t)].read_once = true;
    if (!drain(fd, t, false)) close_temp(t, "a new connection ended before it named its worker");
  }
  for (size_t i = 0; i < dfsim.Slaves.size(); ++i) {
    slave_record& s = dfsim.Slaves[i];
    if (!s.connected || s.sock < 0) continue;
    if (!drain(s.sock, static_cast<int>(i), true)) {
      // The worker's connection ended (only this one is closed): the end of
      // its process ends the pass.
      if (s.state == DF_WORKING)
        std::fprintf(stderr, "recv: connection of slave %d (%s) ended\n", static_cast<int>(i), s.host.c_str());
      close_worker_socket(s);
    }
  }
}

void check_delinquents() {
  const double now = dfsim_now();
  for (size_t i = 0; i < dfsim.Slaves.size(); ++i) {
    slave_record& s = dfsim.Slaves[i];
    if (s.pid <= 0 || s.timed_out) continue;
    // Working workers by their last message; started ones that never
    // reported ready by their start.
    const double since = s.connected ? now - s.last_msg : now - s.started;
    if (since <= dfsim.timeoutPeriod) continue;
    if (s.connected || s.state == DF_STARTED) {
      std::printf("Timeout on slave number %d running on %s after %d seconds inactivity.\n"
                  "Killing Process.  Timeout period in seconds can be changed\n"
                  "by setting environment variable KYP_VOZO_TIMEOUT\n",
                  static_cast<int>(i), s.host.c_str(), dfsim.timeoutPeriod);
      std::fflush(stdout);
      s.status = "TIMEOUT";
      s.timed_out = 1;
      if (::kill(-s.pid, SIGKILL) != 0)
        std::fprintf(stderr, "Failed to kill timed-out slave process %d (on %s): %s\n", static_cast<int>(s.pid),
                     s.host.c_str(), std::strerror(errno));
    }
  }
  // New connections that stay silent.
  for (int t = 0; t <= dfsim.MaxTempSockUsed; ++t) {
    dfsim_temp_conn& c = dfsim.sd_temp[static_cast<size_t>(t)];
    if (c.fd >= 0 && now - c.opened > dfsim.temp_timeout) close_temp(t, "no Slave_Ready in time");
  }
  // A worker still starting when no share is left would only be told
  // "NULL": it is not waited for.
  if (dfsim_pending_count() == 0 && !abort_run && !aborted)
    for (slave_record& s : dfsim.Slaves)
      if (s.pid > 0 && s.state == DF_STARTED && !s.connected && !s.unneeded) {
        s.unneeded = true;
        ::kill(-s.pid, SIGKILL);
      }
}

void wait_for_activity() {
  std::vector<pollfd> fds;
  // Listeners out of descriptors are not polled (they would stay ready).
  if (!dfsim.accept_starved && !dfsim.accept_full)
    for (const dfsim_listener& l : dfsim.listeners) fds.push_back({l.fd, POLLIN, 0});
  for (int t = 0; t <= dfsim.MaxTempSockUsed; ++t)
    if (dfsim.sd_temp[static_cast<size_t>(t)].fd >= 0) fds.push_back({dfsim.sd_temp[static_cast<size_t>(t)].fd, POLLIN, 0});
  for (const slave_record& s : dfsim.Slaves)
    if (s.connected && s.sock >= 0) fds.push_back({s.sock, POLLIN, 0});
  // The end of a worker process wakes the wait through the SIGCHLD
  // handler's pipe, also when it came just before the poll.
  if (dfsim.child_pipe[0] >= 0) fds.push_back({dfsim.child_pipe[0], POLLIN, 0});
  ::poll(fds.data(), fds.size(), 100);
  if (dfsim.child_pipe[0] >= 0) {
    char buf[64];
    while (::read(dfsim.child_pipe[0], buf, sizeof buf) > 0) {
    }
  }
}

// Frees the texts the fault-list reader gave the records.
void release_texts(std::vector<xpt_flt_rec>& recs) {
  for (xpt_flt_rec& r : recs) {
    sf_free(r.text);
    r.text = nullptr;
  }
}

void print_duration(const char* what, double seconds) {
  const long s = static_cast<long>(seconds);
  if (s >= 2000)
    std::printf("%s %ld minutes\n", what, s / 60);
  else
    std::printf("%s %ld seconds\n", what, s);
}

}  // namespace

void handle_interrupt(int) { abort_run = 1; }

void handle_child_end(int) {
  const int saved = errno;
  if (dfsim.child_pipe[1] >= 0) {
    const char c = 0;
    [[maybe_unused]] ssize_t k = ::write(dfsim.child_pipe[1], &c, 1);
  }
  errno = saved;
}

void get_message(const char* data, size_t n, int conn, bool worker_socket) {
  dfsim_framer& f = worker_socket ? dfsim.Slaves[static_cast<size_t>(conn)].partial
                                  : dfsim.sd_temp[static_cast<size_t>(conn)].framer;
  if (!f.add(data, n)) {
    std::fputs("Message buffer Overflow.\n", stderr);
    if (worker_socket)
      close_worker_socket(dfsim.Slaves[static_cast<size_t>(conn)]);
    else
      close_temp(conn, "message too long");
    return;
  }
  std::string message;
  while (f.next(message)) {
    const int fd = worker_socket ? dfsim.Slaves[static_cast<size_t>(conn)].sock
                                 : dfsim.sd_temp[static_cast<size_t>(conn)].fd;
    consume_message(message, conn, worker_socket);
    // A consumed message may have closed or moved the connection.
    if ((worker_socket ? dfsim.Slaves[static_cast<size_t>(conn)].sock : dfsim.sd_temp[static_cast<size_t>(conn)].fd) !=
        fd)
      return;
  }
}

void consume_message(const std::string& message, int conn, bool worker_socket) {
  if (abort_run || aborted) return;
  auto drop_temp = [&](const char* why) {
    if (!worker_socket) close_temp(conn, why);
  };
  if (message.find('\0') != std::string::npos) {
    std::fputs("Illegal message with a zero byte. Ignored...\n", stderr);
    return drop_temp("illegal message");
  }
  std::vector<std::string> w;
  for (const std::string& piece : dfsim_split_words(message)) {
    size_t i = 0;
    while (i < piece.size()) {
      const size_t nl = piece.find_first_of("\r\n", i);
      const std::string part = piece.substr(i, nl == std::string::npos ? std::string::npos : nl - i);
      if (!part.empty()) w.push_back(part);
      if (nl == std::string::npos) break;
      i = nl + 1;
    }
  }
  if (w.empty()) {
    std::fputs("Illegal empty message. Ignored...\n", stderr);
    return drop_temp("empty message");
  }
  const std::string& type = w[0];
  if (type != "Slave_Ready" && type != "Slave_Status" && type != "Slave_Done") {
    std::fprintf(stderr, "Illegal message received: type=%s\n", type.c_str());
    return drop_temp("illegal message");
  }
  char* end = nullptr;
  const long n = w.size() > 1 ? std::strtol(w[1].c_str(), &end, 10) : -1;
  if (w.size() < 2 || end == w[1].c_str()) {
    std::fprintf(stderr, "Slave number not found in %s message.\n", type.c_str());
    return drop_temp("no worker number");
  }
  if (n < 0 || n >= static_cast<long>(dfsim.Slaves.size())) {
    std::fprintf(stderr, "Slave number %ld in %s message is not a configured worker.\n", n, type.c_str());
    if (!worker_socket) return drop_temp("foreign worker number");
    return;
  }
  slave_record& s = dfsim.Slaves[static_cast<size_t>(n)];
  if (type == "Slave_Ready") {
    if (w.size() < 3) {
      std::fprintf(stderr, "Slave host not found in %s message.\n", type.c_str());
      return drop_temp("no host");
    }
    if (worker_socket) {
      std::fprintf(stderr, "Slave_Ready on the connection of slave %d ignored.\n", conn);
      return;
    }
    if (w.size() < 4 || w[3] != s.token || s.token.empty()) {
      std::fprintf(stderr, "Slave_Ready for slave %ld with a wrong token refused.\n", n);
      return drop_temp("wrong token");
    }
    if (s.unneeded) {
      // Killed while starting because no share was left: the pass is over.
      if (!worker_socket) close_temp(conn, nullptr);
      return;
    }
    if (s.pid <= 0 || s.connected || s.state != DF_STARTED) {
      std::fprintf(stderr, "Slave_Ready for slave %ld, which is not waiting to start, refused.\n", n);
      return drop_temp("worker not waiting to start");
    }
    if (w[2].rfind(s.host, 0) != 0 && !s.local)
      std::fprintf(stderr, "Host name in %s message wrong: Expected %s, received %s\n", type.c_str(), s.host.c_str(),
                   w[2].c_str());
    // The connection becomes the worker's; its token is spent.
    dfsim_temp_conn& c = dfsim.sd_temp[static_cast<size_t>(conn)];
    s.sock = c.fd;
    s.partial = c.framer;
    c.fd = -2;
    c.framer.clear();
    s.token.clear();
    s.connected = 1;
    s.last_msg = dfsim_now();
    s.state = DF_WORKING;
    assign_work(static_cast<int>(n));
    return;
  }
  // Slave_Status and Slave_Done count only on the worker's own connection.
  if (!worker_socket || conn != n) {
    std::fprintf(stderr, "%s for slave %ld on another connection ignored.\n", type.c_str(), n);
    return drop_temp("message before Slave_Ready");
  }
  if (w.size() < 3) {
    std::fprintf(stderr, type == "Slave_Status" ? "Vector number not found in %s message.\n"
                                                : "Slave exit status not found in %s message.\n",
                 type.c_str());
    return;
  }
  if (type == "Slave_Status") {
    s.status = w[2].substr(0, 19);
    s.last_msg = dfsim_now();
    return;
  }
  const long status = std::strtol(w[2].c_str(), &end, 10);
  if (end == w[2].c_str()) {
    std::fprintf(stderr, "Slave exit status not found in %s message.\n", type.c_str());
    return;
  }
  if (s.state != DF_WORKING) {
    std::fprintf(stderr, "Slave_Done of slave %ld, which is not working, ignored.\n", n);
    return;
  }
  process_slave_done(static_cast<int>(n), static_cast<int>(status));
}

void process_slave_done(int n, int status) {
  slave_record& s = dfsim.Slaves[static_cast<size_t>(n)];
  if (!dfsim_send_all(s.sock, "bye", 4)) std::fprintf(stderr, "send to slave %d: %s\n", n, std::strerror(errno));
  s.last_msg = dfsim_now();
  if (status == 1) {
    std::fprintf(stderr, "Slave %d (%s) failed.  See %sslave_%d_%d.log\n", n, s.host.c_str(), dfsim.runId.c_str(), n,
                 s.pass);
    s.state = DF_FAILED;
    s.status = "FAILED";
    return;
  }
  s.state = DF_FINISHED;
  s.done_status = status;
  s.status = "FINISHED";
  std::printf("**** Pass number %d on host %d (%s) complete. ****\n", s.pass, n, s.host.c_str());
  std::fflush(stdout);
}

void process_slave_finish(pid_t pid, int wait_status) {
  int n = -1;
  for (size_t i = 0; i < dfsim.Slaves.size(); ++i)
    if (dfsim.Slaves[i].pid == pid) n = static_cast<int>(i);
  if (n < 0) {
    std::printf("Don't know anything about slave process %d - ignored\n", static_cast<int>(pid));
    return;
  }
  slave_record& s = dfsim.Slaves[static_cast<size_t>(n)];
  // The group may still hold processes the worker started.
  ::kill(-pid, SIGKILL);
  s.pid = 0;
  if (aborted) {
    // Faults of a pass cut short stay pending.
    return_ranges(s);
    close_worker_socket(s);
    s.connected = 0;
    cleanup_after_slave(n);
    return;
  }
  if (s.unneeded && s.state == DF_STARTED) {
    // Killed while starting because no share was left: no failure.
    s.state = DF_NO_WORK;
    if (dfsim.Verbose) std::printf("[local] job on %s was not needed\n", s.host.c_str());
    process_slave_died(n);
    return;
  }
  // A normal end that left faults suspended exits 9 after Slave_Done 2.
  const bool suspended_end = WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 9 && s.state == DF_FINISHED &&
                             s.done_status == 2;
  const bool failed = wait_status != 0 && !suspended_end;
  if (dfsim.Verbose || failed) {
    std::printf("[local] job on %s exited", s.host.c_str());
    if (wait_status != 0) std::printf(" with code %d", wait_status);
    const double secs = dfsim_now() - s.started;
    const long whole = secs < 0 ? 0 : static_cast<long>(secs);
    if (whole >= 2000)
      std::printf(" after %ld minutes\n", whole / 60);
    else
      std::printf(" after %ld seconds\n", whole);
    std::fflush(stdout);
  }
  if (failed && s.state != DF_STARTED) s.state = DF_FAILED;
  process_slave_died(n);
}

void process_slave_died(int n) {
  slave_record& s = dfsim.Slaves[static_cast<size_t>(n)];
  const std::string p = pass_dir(n, s.pass);
  remove_tree(p);
  const std::string dir = dfsim.runId + "slave_" + std::to_string(n);
  if (dfsim.Verbose) std::printf("[local] mv %s %s\n", dir.c_str(), p.c_str());
  std::error_code ec;
  fs::rename(dir, p, ec);
  if (ec) std::fprintf(stderr, "mv %s %s: %s\n", dir.c_str(), p.c_str(), ec.message().c_str());
  // The pass's logs and result are read from P from here on.
  if (::access(p.c_str(), R_OK) != 0) std::printf("Failed to shift to %s\n", p.c_str());
  std::fflush(stdout);
  s.connected = 0;
  close_worker_socket(s);
  bool failure = false;
  switch (s.state) {
    case DF_STARTED:
      // A pass that never started (its connection lost, or its worker
      // silent) is a failure like any other: the host is tried again
      // until its fourth failure.
      failure = true;
      std::printf("[local] It appears that host %s is not correctly configured (simulation never started).  See "
                  "%sslave_%d_%d.log.\n",
                  s.host.c_str(), dfsim.runId.c_str(), n, s.pass);
      s.status = "NO-START";
      break;
    case DF_WORKING:
      failure = true;
      std::printf("[local] Simulation on host %s failed before completion.  See %sslave_%d_%d.log.\n", s.host.c_str(),
                  dfsim.runId.c_str(), n, s.pass);
      if (!s.timed_out) s.status = "NO-FINISH";
      std::fflush(stdout);
      break;
    case DF_FINISHED:
      if (merge_results(n)) {
        cleanup_after_slave(n);
      } else {
        failure = true;
        s.status = "FAILED";
      }
      break;
    case DF_FAILED: failure = true; break;
    case DF_NO_WORK:
      cleanup_after_slave(n);
      s.status = "-";
      break;
    default: std::fprintf(stderr, "Unexpected status (%d) of slave %d in case statement\n", s.state, n); break;
  }
  if (failure) {
    ++s.failures;
    return_ranges(s);
    if (s.failures > 3 && dfsim_pending_count() > 0) {
      std::printf("[local] Host %s has had %d failures - giving up on it\n", s.host.c_str(), s.failures);
      s.retired = true;
    }
  }
  std::fflush(stdout);
  offer_work();
}

bool merge_results(int n) {
  slave_record& s = dfsim.Slaves[static_cast<size_t>(n)];
  const std::string file = pass_dir(n, s.pass) + "/" + dfsim.ModelName + ".out.flt";
  xpt_set_ckt_stamp(-1, 0, 0);
  FILE* in = std::fopen(file.c_str(), "r");
  if (in == nullptr) {
    std::fprintf(stderr, "Error in opening fault file '%s'.\n", file.c_str());
    return false;
  }
  const int count = xpt_read_flt_header(in, nullptr);
  std::vector<xpt_flt_rec> recs(count > 0 ? static_cast<size_t>(count) : 0);
  bool ok = count >= 0;
  for (int i = 0; ok && i < count; ++i)
    if (xpt_read_flt(in, &recs[static_cast<size_t>(i)], 1) != 1) ok = false;
  std::fclose(in);
  if (!ok) {
    std::fprintf(stderr, "Error reading fault file '%s'.\n", file.c_str());
    release_texts(recs);
    return false;
  }
  // Every fault of the assignment must be in the result: each result
  // record marks the first database position of its key (the first record
  // of a key gives its status), which every fault of that key shares.
  const int serial = ++dfsim.merge_serial;
  std::vector<int> at(recs.size());  // each result record's database position, -1 none
  for (size_t i = 0; i < recs.size(); ++i) {
    const xpt_flt_rec& r = recs[i];
    const int p = at[i] = dfsim.index.find(dfsim_key(r));
    if (p < 0 || dfsim.seen_in[static_cast<size_t>(p)] == serial) continue;
    dfsim.seen_in[static_cast<size_t>(p)] = serial;
    dfsim.seen_status[static_cast<size_t>(p)] = r.status;
  }
  int missing = 0, suspended = 0;
  for (const dfsim_range& r : s.ranges)
    for (int k = r.start; k < r.start + r.count; ++k) {
      const size_t i = static_cast<size_t>(dfsim.FltIndex[static_cast<size_t>(k)]);
      const size_t p = static_cast<size_t>(dfsim.first_pos[i]);
      if (dfsim.seen_in[p] != serial)
        ++missing;
      else if (dfsim.seen_status[p] == SUSPENDED)
        ++suspended;
    }
  if (missing > 0) {
    std::fprintf(stderr, "Fault file '%s' lacks %d faults of the assignment.\n", file.c_str(), missing);
    release_texts(recs);
    return false;
  }
  int det = 0, prob = 0;
  for (const xpt_flt_rec& r : recs) {
    if (r.status == DETECTED) ++det;
    if (r.status == PROBABLE) ++prob;
  }
  std::printf("======================\n");
  const float pass_pct = count == 0 ? 0.0f : static_cast<float>(det + prob) * 100.0f / static_cast<float>(count);
  std::printf("Pass coverage:    %5d det + %5d prob / %5d = %5.2f%%\n", det, prob, count, static_cast<double>(pass_pct));
  for (size_t i = 0; i < recs.size(); ++i) {
    const xpt_flt_rec& r = recs[i];
    if (at[i] < 0) continue;
    xpt_flt_rec& d = dfsim.db[static_cast<size_t>(at[i])];
    if (r.status > 12 || d.status > 12) continue;
    const int now = dfsim.merge[r.status][d.status];
    dfsim.cum_det += (now == DETECTED) - (d.status == DETECTED);
    dfsim.cum_prob += (now == PROBABLE) - (d.status == PROBABLE);
    d.status = static_cast<uint8_t>(now);
  }
  release_texts(recs);
  // The cumulative list is rewritten before the master next waits: passes
  // that end together are written once.
  dfsim.cumul_dirty = true;
  const int total = static_cast<int>(dfsim.db.size());
  const int covered = dfsim.cum_det + dfsim.cum_prob;
  const float pct = total == 0 ? 0.0f : static_cast<float>(covered) * 100.0f / static_cast<float>(total);
  std::printf("Cumul. coverage:  %5d det + %5d prob / %5d = %5.2f%%\n", dfsim.cum_det, dfsim.cum_prob, total,
              static_cast<double>(pct));
  std::printf("======================\n");
  // Faults the pass left suspended were not simulated to completion.
  dfsim.not_simulated += suspended;
  dfsim.simulated += s.assigned;
  s.ranges.clear();
  s.assigned = 0;
  std::fflush(stdout);
  return true;
}

void cleanup_after_slave(int n) {
  slave_record& s = dfsim.Slaves[static_cast<size_t>(n)];
  remove_tree(pass_dir(n, s.pass));
  if (s.state != DF_NO_WORK)
    remove_file(dfsim.ModelName + "_" + s.host + "_" + std::to_string(n) + "_" + std::to_string(s.pass) + ".in.flt");
  remove_tree(dfsim.runId + "slave_" + std::to_string(n));
}

void dfsim_event_loop() {
  long passes = 0;
  for (;;) {
    accept_connections();
    receive_messages();
    check_delinquents();
    if (++passes % 4 == 0) status_report();
    if (abort_run && !aborted) {
      std::printf("Interrupt received - aborting simulation\n");
      for (slave_record& s : dfsim.Slaves)
        if (s.pid > 0) {
          ::kill(-s.pid, SIGKILL);
          s.status = "KILLED";
        }
      status_report();
      aborted = 1;
    }
    // Only the workers' own processes are waited for: a child the master
    // did not start (one it inherited through exec) is none of its business.
    int st = 0;
    pid_t pid = 0;
    bool running = false;
    for (const slave_record& s : dfsim.Slaves) {
      if (s.pid <= 0) continue;
      running = true;
      pid_t r;
      while ((r = ::waitpid(s.pid, &st, WNOHANG)) < 0 && errno == EINTR) {
      }
      if (r == s.pid) {
        pid = r;
        break;
      }
      if (r < 0) {
        // Reaped elsewhere or never ours: treated as an end of unknown cause.
        st = -1;
        pid = s.pid;
        break;
      }
    }
    if (!running) break;  // no worker process left
    if (pid == 0) {
      dfsim_write_cumulative();
      wait_for_activity();
      continue;
    }
    process_slave_finish(pid, st);
  }
  // The end of the run.
  dfsim_write_cumulative();
  status_report();
  print_duration("Composite simulation took", dfsim_now() - dfsim.start_time);
  if (dfsim.ReportStatus && dfsim.StatusFp != nullptr) {
    std::fputs("FINISHED\n", dfsim.StatusFp);
    std::fflush(dfsim.StatusFp);
  }
  for (dfsim_temp_conn& c : dfsim.sd_temp)
    if (c.fd >= 0) ::close(c.fd);
  for (slave_record& s : dfsim.Slaves) close_worker_socket(s);
  for (dfsim_listener& l : dfsim.listeners) ::close(l.fd);
  if (dfsim.strangers_closed > kStrangersReported)
    std::fprintf(stderr, "%d connections that named no worker were closed in all.\n", dfsim.strangers_closed);
  if (dfsim.StatusFp != nullptr && dfsim.StatusFp != stderr) std::fclose(dfsim.StatusFp);
  std::fflush(stdout);
  const int never = dfsim_pending_count() + dfsim.not_simulated;
  if (never == 0) std::exit(0);
  std::fprintf(stderr, "FAILED:  %d faults were never simulated to completion\n", never);
  dfsim_exit(1);
}
