// The worker's side of a distributed fault simulation and the shared
// transport (see sim_dfsim_proto.h).
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <string>
#include <vector>

#include "lib/xpt/xpt_arg.h"
#include "lib/xpt/xpt_syscalls.h"
#include "sim/control/sim_dfsim_args.h"
#include "sim/control/sim_dfsim_proto.h"
#include "sim/control/sim_options.h"
#include "sim/control/sim_startup.h"

bool dfsim_send_all(int fd, const char* data, size_t n) {
  while (n > 0) {
    const ssize_t k = ::send(fd, data, n, MSG_NOSIGNAL);
    if (k < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += k;
    n -= static_cast<size_t>(k);
  }
  return true;
}

bool dfsim_framer::add(const char* data, size_t n) {
  buffer_.append(data, n);
  const size_t end = buffer_.rfind("##");
  const size_t open = end == std::string::npos ? buffer_.size() : buffer_.size() - (end + 2);
  return open < kDfsimMessageMax;
}

bool dfsim_framer::next(std::string& message) {
  const size_t end = buffer_.find("##");
  if (end == std::string::npos) return false;
  message = buffer_.substr(0, end);
  buffer_.erase(0, end + 2);
  return true;
}

bool dfsim_recv_answer(int fd, std::string& answer) {
  answer.clear();
  char buf[kDfsimAnswerMax];
  while (answer.size() < kDfsimAnswerMax) {
    const ssize_t k = ::recv(fd, buf, kDfsimAnswerMax - answer.size(), 0);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) {
      if (k == 0) errno = ECONNRESET;
      return false;
    }
    const char* zero = static_cast<const char*>(std::memchr(buf, '\0', static_cast<size_t>(k)));
    if (zero != nullptr) {
      answer.append(buf, static_cast<size_t>(zero - buf));
      return true;
    }
    answer.append(buf, static_cast<size_t>(k));
  }
  errno = EMSGSIZE;
  return false;
}

namespace {

int worker_sock = -1;       // the connection to the master
time_t last_status_sec = 0;  // second of the last Slave_Status
// The second-pass argument vector (kept for the process).
std::vector<std::string> second_words;
std::vector<char*> second_argv;

[[noreturn]] void fail(const char* what) {
  std::perror(what);
  std::fflush(stdout);
  std::exit(1);
}

void send_msg(int fd, const std::string& text) {
  const std::string m = text + "##";
  if (!dfsim_send_all(fd, m.data(), m.size())) fail("send");
}

}  // namespace

void sim_slave_handshake() {
  // 0. The pass's tokens from standard input, which the master's start
  // wrote: ours for Slave_Ready, the master's that must head its answer.
  std::string stdin_line;
  for (int c = std::getchar(); c != EOF && c != '\n' && stdin_line.size() < 512; c = std::getchar())
    stdin_line += static_cast<char>(c);
  const std::vector<std::string> tokens = dfsim_split_words(stdin_line);
  if (tokens.size() != 2) {
    std::fputs("The worker's standard input does not hold the two tokens of its pass.\n", stderr);
    std::fflush(stdout);
    std::exit(1);
  }
  // 1. The master's address (IPv4).
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (sim_dfsim_host == nullptr || ::getaddrinfo(sim_dfsim_host, nullptr, &hints, &found) != 0 || found == nullptr) {
    errno = EHOSTUNREACH;
    fail("gethostbyname");
  }
  sockaddr_in addr{};
  std::memcpy(&addr, found->ai_addr, sizeof addr);
  ::freeaddrinfo(found);
  addr.sin_port = htons(static_cast<uint16_t>(sim_comm_port));
  // 2. Connect (blocking).
  worker_sock = ::socket(AF_INET, SOCK_STREAM, 0);
  if (worker_sock < 0) fail("socket");
  if (::connect(worker_sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) fail("connect");
  // 3. The local host name.
  char host[128] = {};
  if (::gethostname(host, sizeof host - 1) != 0) fail("gethostname");
  // 4. Slave_Ready with our token.
  send_msg(worker_sock, "Slave_Ready " + std::to_string(sim_slave_number) + " " + host + " " + tokens[0]);
  // 5. The answer, which only the master that started us can begin with
  // its token.
  std::string answer;
  if (!dfsim_recv_answer(worker_sock, answer)) fail("recv");
  if (answer.compare(0, tokens[1].size() + 1, tokens[1] + " ") != 0) {
    std::fputs("Answer refused: it does not come from the master that started this worker.\n", stderr);
    std::fflush(stdout);
    std::exit(1);
  }
  const std::string line = answer.substr(tokens[1].size() + 1);
  // 6. No work.
  if (line == "NULL") {
    std::fputs("Slave terminated upon request from Master Controller.\n", stderr);
    xpt_exit(0);
  }
  // 7. The second option pass on the received line, once it is one a worker
  // may run.
  std::vector<std::string> words;
  std::string error;
  xpt_clear_args();
  slave_args_received = 1;
  sim_declare_args();
  const bool ok = dfsim_split_argument_line(line, words, error) && words.size() <= 127 &&
                  dfsim_check_worker_line(words, error);
  xpt_clear_args();
  if (!ok) {
    std::fprintf(stderr, "Argument line from the master refused (%s): %s\n",
                 error.empty() ? "more than 127 words" : error.c_str(), line.c_str());
    std::fflush(stdout);
    std::exit(1);
  }
  second_words.assign(1, progname != nullptr ? progname : "kyp_fsimslave");
  second_words.insert(second_words.end(), words.begin(), words.end());
  second_argv.clear();
  for (std::string& w : second_words) second_argv.push_back(w.data());
  second_argv.push_back(nullptr);
  sim_parse_args(static_cast<int>(second_words.size()), second_argv.data());
}

void send_status_msg(int vector) {
  if (worker_sock < 0) return;
  const time_t now = std::time(nullptr);
  if (now <= last_status_sec) return;
  last_status_sec = now;
  send_msg(worker_sock, "Slave_Status " + std::to_string(sim_slave_number) + " " + std::to_string(vector));
}

void send_done_msg(int status) {
  if (worker_sock < 0) return;
  send_msg(worker_sock, "Slave_Done " + std::to_string(sim_slave_number) + " " + std::to_string(status));
  std::string answer;
  if (!dfsim_recv_answer(worker_sock, answer))
    std::perror("Failed to recv done confirmation");
  else if (answer != "bye")
    std::printf("Unexpected done response <%s>\n", answer.c_str());
  std::fflush(stdout);
}
