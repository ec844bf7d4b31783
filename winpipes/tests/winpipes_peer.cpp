// A peer program for the winpipes Tcl tests.
//
//   winpipes_peer write <fifo> text <string>     writes the string, closes
//   winpipes_peer write <fifo> hex <hex bytes>   writes the bytes, closes
//   winpipes_peer write <fifo> count <n>         writes n bytes of the pattern
//                                                "0123456789abcdefghijklmnopqrstuvwxyz" repeated
//   winpipes_peer dde <socket> <topic> <command>
//                                                connects to a DDE server socket, sends
//                                                a connect for service "Tcl" and the
//                                                topic and, without waiting, an execute;
//                                                prints the connect answer, then
//                                                "closed" when the server dropped it
//   winpipes_peer stall <socket> <ms>           connects to a DDE server socket, sends
//                                                two bytes of a frame and nothing more;
//                                                exits when the server drops it or
//                                                after ms milliseconds
//   winpipes_peer watch <record file>            starts a child that leads its own
//                                                process group, records the signals it
//                                                receives, and prints its pid; then
//                                                waits for it and prints "exit N" or
//                                                "signal N"
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "winpipes/wp_dde.h"

namespace {

int g_record = -1;

void on_signal(int sig) {
  const char* text = sig == SIGINT ? "INT\n" : sig == SIGTERM ? "TERM\n" : "OTHER\n";
  ssize_t ignored = write(g_record, text, std::strlen(text));
  (void)ignored;
  _exit(64 + sig);
}

int write_mode(const char* path, const std::string& kind, const char* arg) {
  std::string data;
  if (kind == "text") {
    data = arg;
  } else if (kind == "hex") {
    for (size_t i = 0; arg[i] && arg[i + 1]; i += 2) data += static_cast<char>(std::stoi(std::string(arg + i, 2), nullptr, 16));
  } else if (kind == "count") {
    static const char kPattern[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    long n = std::atol(arg);
    for (long i = 0; i < n; ++i) data += kPattern[i % 36];
  } else {
    return 2;
  }
  int fd = open(path, O_WRONLY);
  if (fd < 0) {
    std::perror(path);
    return 1;
  }
  size_t off = 0;
  while (off < data.size()) {
    ssize_t n = write(fd, data.data() + off, data.size() - off);
    if (n <= 0) return 1;
    off += static_cast<size_t>(n);
  }
  return close(fd) == 0 ? 0 : 1;
}

// Connects a stream socket to the DDE server socket `path`. Returns the
// descriptor, -2 for a path too long for a socket address, or -1 after
// printing why the connection failed.
int connect_to_server(const char* path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (std::strlen(path) >= sizeof addr.sun_path) return -2;
  std::strcpy(addr.sun_path, path);
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    std::perror(path);
    if (fd >= 0) close(fd);
    return -1;
  }
  return fd;
}

int dde_mode(const char* path, const char* topic, const char* command) {
  int fd = connect_to_server(path);
  if (fd < 0) return fd == -2 ? 2 : 1;
  std::vector<std::string> reply;
  wp::dde::write_frame(fd, {"C", "Tcl", topic}, 5000);
  wp::dde::write_frame(fd, {"E", command}, 5000);
  if (!wp::dde::read_frame(fd, 5000, &reply) || reply.empty()) return 1;
  std::printf("%s\n", reply[0].c_str());
  if (!wp::dde::read_frame(fd, 5000, &reply)) std::printf("closed\n");
  return 0;
}

int stall_mode(const char* path, const char* ms) {
  int fd = connect_to_server(path);
  if (fd < 0) return fd == -2 ? 2 : 1;
  if (write(fd, "\x10\x00", 2) != 2) return 1;
  pollfd p{fd, POLLIN, 0};
  poll(&p, 1, std::atoi(ms));
  close(fd);
  return 0;
}

int watch_mode(const char* record) {
  std::fflush(stdout);
  pid_t child = fork();
  if (child < 0) return 1;
  if (child == 0) {
    setpgid(0, 0);
    g_record = open(record, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    std::printf("%d\n", static_cast<int>(getpid()));
    std::fflush(stdout);
    for (int i = 0; i < 600; ++i) sleep(1);  // bounded: the test ends it long before
    _exit(3);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  if (WIFSIGNALED(status)) {
    std::printf("signal %d\n", WTERMSIG(status));
  } else {
    std::printf("exit %d\n", WEXITSTATUS(status));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "write") == 0) return write_mode(argv[2], argv[3], argv[4]);
  if (argc == 3 && std::strcmp(argv[1], "watch") == 0) return watch_mode(argv[2]);
  if (argc == 4 && std::strcmp(argv[1], "stall") == 0) return stall_mode(argv[2], argv[3]);
  if (argc == 5 && std::strcmp(argv[1], "dde") == 0) return dde_mode(argv[2], argv[3], argv[4]);
  std::fprintf(stderr, "usage: winpipes_peer write <fifo> text|hex|count <arg> | dde <socket> <topic> <command> | stall <socket> <ms> | watch <record>\n");
  return 2;
}
