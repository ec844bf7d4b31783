// The POSIX layer of winpipes: the private directory check, FIFOs, process
// signalling and the DDE layer over Unix sockets, with real processes.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "tests/support/kyp_test.h"
#include "winpipes/wp_dde.h"
#include "winpipes/wp_dir.h"
#include "winpipes/wp_fifo.h"
#include "winpipes/wp_proc.h"

namespace fs = std::filesystem;

namespace {

// A private directory under /tmp (short enough for socket paths).
struct PrivateDir {
  std::string path;
  PrivateDir() {
    char tmpl[] = "/tmp/wp-gtest-XXXXXX";
    path = mkdtemp(tmpl);
  }
  ~PrivateDir() { fs::remove_all(path); }
};

TEST(WinpipesDir, AcceptsOnlyAPrivateDirectoryOfTheUser) {
  PrivateDir d;
  EXPECT_TRUE(wp::check_private_dir(d.path));
  chmod(d.path.c_str(), 0750);
  errno = 0;
  EXPECT_FALSE(wp::check_private_dir(d.path));
  EXPECT_EQ(errno, EPERM);
  chmod(d.path.c_str(), 0700);
  std::string link = d.path + "-link";
  ASSERT_EQ(symlink(d.path.c_str(), link.c_str()), 0);
  EXPECT_FALSE(wp::check_private_dir(link));
  EXPECT_EQ(errno, ENOTDIR);
  unlink(link.c_str());
  if (geteuid() == 0) {
    ASSERT_EQ(chown(d.path.c_str(), 65534, 65534), 0);
    EXPECT_FALSE(wp::check_private_dir(d.path));
    EXPECT_EQ(errno, EPERM);
    ASSERT_EQ(chown(d.path.c_str(), 0, 0), 0);
  }
  // user_dir() honours WINPIPES_DIR and makes a missing one private.
  std::string sub = d.path + "/made";
  setenv("WINPIPES_DIR", sub.c_str(), 1);
  EXPECT_EQ(wp::user_dir(), sub);
  struct stat st {};
  ASSERT_EQ(stat(sub.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  chmod(sub.c_str(), 0777);
  EXPECT_EQ(wp::user_dir(), "");
  unsetenv("WINPIPES_DIR");
}

TEST(WinpipesFifo, IdleUntilAWriterThenDataThenEnd) {
  PrivateDir d;
  wp::Fifo f;
  ASSERT_TRUE(f.make(d.path, "p"));
  wp::Fifo again;
  EXPECT_FALSE(again.make(d.path, "p"));
  EXPECT_EQ(errno, EEXIST);
  char buf[4096];
  size_t got = 0;
  EXPECT_EQ(f.read_some(buf, sizeof buf, &got), wp::FifoState::Idle);  // no client yet
  int w = open(f.path().c_str(), O_WRONLY);
  ASSERT_GE(w, 0);
  EXPECT_EQ(f.read_some(buf, sizeof buf, &got), wp::FifoState::Idle);  // client, no data
  std::string data(5000, 'x');
  ASSERT_EQ(write(w, data.data(), data.size()), 5000);
  close(w);
  EXPECT_EQ(f.read_some(buf, sizeof buf, &got), wp::FifoState::Data);
  EXPECT_EQ(got, 4096u);
  EXPECT_EQ(f.read_some(buf, sizeof buf, &got), wp::FifoState::Data);
  EXPECT_EQ(got, 904u);
  EXPECT_EQ(f.read_some(buf, sizeof buf, &got), wp::FifoState::Ended);
  std::string path = f.path();
  f.close_and_remove();
  EXPECT_FALSE(fs::exists(path));
  wp::Fifo reused;
  EXPECT_TRUE(reused.make(d.path, "p"));
}

TEST(WinpipesProc, RunningZombieAndRefusedPids) {
  EXPECT_TRUE(wp::process_running(getpid()));
  EXPECT_FALSE(wp::process_running(0));
  EXPECT_FALSE(wp::process_running(-1));
  pid_t child = fork();
  if (child == 0) _exit(0);
  ASSERT_GT(child, 0);
  for (int i = 0; i < 200; ++i) {  // wait until it is a zombie
    if (!wp::process_running(child)) break;
    usleep(10000);
  }
  EXPECT_FALSE(wp::process_running(child));
  int status = 0;
  waitpid(child, &status, 0);
  for (pid_t bad : {0, -1, -5}) {
    errno = 0;
    EXPECT_FALSE(wp::signal_group(bad, 0));
    EXPECT_EQ(errno, ESRCH);
    EXPECT_FALSE(wp::kill_process(bad));
  }
}

TEST(WinpipesProc, KillIsSeenByTheWaiter) {
  pid_t child = fork();
  if (child == 0) {
    pause();
    _exit(0);
  }
  ASSERT_TRUE(wp::kill_process(child));
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
}

TEST(WinpipesDde, FramesRoundTripAndOversizedFramesAreRefused) {
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  std::vector<std::string> out{"E", std::string("a\0b", 3), "", std::string(100000, 'z')};
  std::thread writer([&] { EXPECT_TRUE(wp::dde::write_frame(sv[0], out, 5000)); });
  std::vector<std::string> in;
  EXPECT_TRUE(wp::dde::read_frame(sv[1], 5000, &in));
  writer.join();
  EXPECT_EQ(in, out);
  uint32_t huge = 0xFFFFFFF0u;
  ASSERT_EQ(write(sv[0], &huge, 4), 4);
  EXPECT_FALSE(wp::dde::read_frame(sv[1], 1000, &in));
  close(sv[0]);
  EXPECT_FALSE(wp::dde::read_frame(sv[1], 1000, &in));  // end of stream
  close(sv[1]);
}

// Serves an instance's descriptors until `stop` says so or `ms` pass.
void serve(wp::dde::Instance& inst, std::set<int>& fds, const std::function<bool()>& stop, int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!stop() && std::chrono::steady_clock::now() < end) {
    std::vector<pollfd> p;
    for (int fd : fds) p.push_back({fd, POLLIN, 0});
    if (poll(p.data(), p.size(), 20) <= 0) continue;
    for (auto& e : p) {
      if (e.revents) inst.on_readable(e.fd);
    }
  }
}

// A callback of a server with the topic "calc": executes remember the
// command, requests of "Result" answer it back.
struct CalcServer {
  std::vector<wp::dde::Transaction> seen;
  std::string last;
  wp::dde::Answer operator()(const wp::dde::Transaction& t) {
    seen.push_back(t);
    wp::dde::Answer a;
    switch (t.type) {
      case wp::dde::Xtyp::Connect:
        a.code = !t.foreign_peer && t.hsz1 == "calc";
        break;
      case wp::dde::Xtyp::WildConnect:
        a.pairs = {{"Tcl", "calc"}, {"Tcl", "System"}};
        break;
      case wp::dde::Xtyp::Execute:
        last = t.data;
        a.code = wp::dde::kFack;
        break;
      case wp::dde::Xtyp::Request:
        if (t.hsz2 == "Result") a.data = "echo:" + last;
        break;
      default:
        break;
    }
    return a;
  }
};

TEST(WinpipesDde, ConversationsWithAnotherProcess) {
  PrivateDir d;
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t server = fork();
  if (server == 0) {
    CalcServer calc;
    wp::dde::Instance inst(d.path, std::ref(calc));
    std::set<int> fds;
    inst.watch = [&](int fd, bool add) { add ? (void)fds.insert(fd) : (void)fds.erase(fd); };
    if (!inst.register_service("Tcl")) _exit(2);
    char c = 'r';
    if (write(ready[1], &c, 1) != 1) _exit(3);
    serve(inst, fds, [] { return false; }, 20000);
    _exit(0);
  }
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);

  wp::dde::Instance client(d.path, [](const wp::dde::Transaction&) { return wp::dde::Answer{}; });
  auto list = client.connect_list(std::string("Tcl"), std::string("calc"));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_TRUE(client.execute(list[0], "set x {1 2}", 5000));
  EXPECT_EQ(client.request(list[0], "Result", 5000).value_or("<none>"), "echo:set x {1 2}");
  EXPECT_FALSE(client.request(list[0], "Other", 5000).has_value());
  EXPECT_EQ(client.last_error(), wp::dde::kNotProcessed);
  EXPECT_EQ(client.last_error(), wp::dde::kNoError);  // reading clears it
  client.disconnect_list(list);

  EXPECT_TRUE(client.connect_list(std::string("Tcl"), std::string("nosuch")).empty());
  EXPECT_EQ(client.last_error(), wp::dde::kNoConvEstablished);

  auto wild = client.connect_list(std::nullopt, std::nullopt);
  std::set<std::string> topics;
  for (auto& conv : wild) topics.insert(conv.topic);
  // the wild pair "System" is refused by this server's connect rule
  EXPECT_EQ(topics, (std::set<std::string>{"calc"}));
  client.disconnect_list(wild);

  kill(server, SIGKILL);
  int status = 0;
  waitpid(server, &status, 0);
  // A dead server's socket is refused and removed from the directory.
  EXPECT_TRUE(client.connect_list(std::string("Tcl"), std::string("calc")).empty());
  EXPECT_FALSE(fs::exists(d.path + "/dde-" + std::to_string(server) + ".sock"));
}

TEST(WinpipesDde, OwnServiceIsAnsweredInProcess) {
  PrivateDir d;
  CalcServer calc;
  wp::dde::Instance inst(d.path, std::ref(calc));
  EXPECT_TRUE(inst.connect_list(std::string("Tcl"), std::string("calc")).empty());  // not registered yet
  ASSERT_TRUE(inst.register_service("Tcl"));
  auto list = inst.connect_list(std::string("Tcl"), std::string("calc"));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_TRUE(list[0].self);
  EXPECT_TRUE(inst.execute(list[0], "cmd", 1000));
  EXPECT_EQ(inst.request(list[0], "Result", 1000).value_or(""), "echo:cmd");
  inst.disconnect_list(list);
}

TEST(WinpipesDde, SocketPathLongerThanSunPathFailsClearly) {
  PrivateDir d;
  std::string deep = d.path + "/" + std::string(100, 'd');
  ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
  wp::dde::Instance inst(deep, [](const wp::dde::Transaction&) { return wp::dde::Answer{}; });
  EXPECT_FALSE(inst.register_service("Tcl"));
  EXPECT_NE(inst.error_text().find("DDE socket path too long"), std::string::npos) << inst.error_text();
}

// A peer that leaves a frame unfinished does not hold up the others and is
// dropped after the stall limit; one that sends its frame byte by byte is
// served.
TEST(WinpipesDde, StalledPeerIsDroppedAndOthersAreServed) {
  PrivateDir d;
  CalcServer calc;
  std::set<int> fds;
  wp::dde::Instance inst(d.path, std::ref(calc));
  inst.watch = [&](int fd, bool add) { add ? (void)fds.insert(fd) : (void)fds.erase(fd); };
  inst.set_stall_limit(1000);
  ASSERT_TRUE(inst.register_service("Tcl"));
  auto dial = [&] {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, inst.socket_path().c_str(), inst.socket_path().size());
    EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    return fd;
  };
  int stalled = dial();
  ASSERT_EQ(write(stalled, "\x10\x00", 2), 2);
  serve(inst, fds, [] { return false; }, 100);
  EXPECT_EQ(fds.size(), 2u);  // listening socket and the stalled peer

  // A second peer sends a connect one byte at a time and gets its answer.
  int slow = dial();
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  std::thread framer([&] { wp::dde::write_frame(sv[0], {"C", "Tcl", "calc"}, 1000); });
  framer.join();
  char byte;
  while (recv(sv[1], &byte, 1, MSG_DONTWAIT) == 1) {
    ASSERT_EQ(write(slow, &byte, 1), 1);
    serve(inst, fds, [] { return false; }, 1);
  }
  std::vector<std::string> reply;
  std::thread reader([&] { EXPECT_TRUE(wp::dde::read_frame(slow, 2000, &reply)); });
  serve(inst, fds, [] { return false; }, 100);
  reader.join();
  EXPECT_EQ(reply, std::vector<std::string>{"1"});

  // Past the limit the stalled peer is dropped; the connected one stays.
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  EXPECT_EQ(inst.sweep_stalled(), -1);
  pollfd p{stalled, POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 1000), 1);
  EXPECT_EQ(recv(stalled, &byte, 1, 0), 0);  // end of stream
  EXPECT_EQ(fds.size(), 2u);                 // listening socket and the connected peer
  for (int fd : {stalled, slow, sv[0], sv[1]}) close(fd);
}

// A connection of another uid is refused at connect, and an execute sent on
// it anyway never reaches the callback.
TEST(WinpipesDde, PeerOfAnotherUidIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run a peer as another uid";
  PrivateDir d;
  chmod(d.path.c_str(), 0755);  // let the other user reach the socket
  CalcServer calc;
  std::set<int> fds;  // outlives the instance, which reports closes into it
  wp::dde::Instance inst(d.path, std::ref(calc));
  inst.watch = [&](int fd, bool add) { add ? (void)fds.insert(fd) : (void)fds.erase(fd); };
  ASSERT_TRUE(inst.register_service("Tcl"));
  const std::string path = inst.socket_path();  // of this process
  ASSERT_EQ(chmod(path.c_str(), 0777), 0);

  pid_t child = fork();
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(10);
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size());
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) _exit(11);
    std::vector<std::string> reply;
    // connect, then an execute without waiting for the answer
    if (!wp::dde::write_frame(fd, {"C", "Tcl", "calc"}, 5000)) _exit(12);
    wp::dde::write_frame(fd, {"E", "evil"}, 5000);
    if (!wp::dde::read_frame(fd, 5000, &reply)) _exit(13);
    _exit(reply == std::vector<std::string>{"0"} ? 0 : 14);
  }
  int status = -1;
  serve(inst, fds, [&] { return waitpid(child, &status, WNOHANG) == child; }, 10000);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ASSERT_FALSE(calc.seen.empty());
  EXPECT_TRUE(calc.seen[0].foreign_peer);
  EXPECT_EQ(calc.seen[0].peer_uid, 65534u);
  for (auto& t : calc.seen) EXPECT_NE(t.type, wp::dde::Xtyp::Execute);
  EXPECT_EQ(calc.last, "");
}

}  // namespace
