// The DDE layer over Unix-domain sockets: see wp_dde.h.
#include "winpipes/wp_dde.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace wp::dde {

namespace {

constexpr uint32_t kMaxFrame = 64u << 20;

using Clock = std::chrono::steady_clock;

int remaining_ms(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

// Reads exactly n bytes before the deadline.
bool read_exact(int fd, char* buf, size_t n, Clock::time_point deadline) {
  while (n > 0) {
    pollfd p{fd, POLLIN, 0};
    int r = poll(&p, 1, remaining_ms(deadline));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    ssize_t got = recv(fd, buf, n, 0);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) return false;
    buf += got;
    n -= static_cast<size_t>(got);
  }
  return true;
}

bool peer_uid(int fd, unsigned* uid) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  *uid = cred.uid;
  return true;
}

bool fill_addr(const std::string& path, sockaddr_un* addr) {
  if (path.size() > kMaxSocketPath) {
    errno = ENAMETOOLONG;
    return false;
  }
  std::memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  std::memcpy(addr->sun_path, path.data(), path.size());
  return true;
}

std::string opt_flag(const std::optional<std::string>& s) { return s ? "1" : "0"; }

}  // namespace

bool write_frame(int fd, const std::vector<std::string>& fields, int timeout_ms) {
  std::string buf(4, '\0');
  for (const auto& f : fields) {
    uint32_t len = static_cast<uint32_t>(f.size());
    buf.append(reinterpret_cast<const char*>(&len), 4);
    buf += f;
  }
  if (buf.size() - 4 > kMaxFrame) return false;
  uint32_t total = static_cast<uint32_t>(buf.size() - 4);
  std::memcpy(buf.data(), &total, 4);
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  size_t off = 0;
  while (off < buf.size()) {
    pollfd p{fd, POLLOUT, 0};
    int r = poll(&p, 1, remaining_ms(deadline));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    ssize_t put = send(fd, buf.data() + off, buf.size() - off, MSG_NOSIGNAL);
    if (put < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (put <= 0) return false;
    off += static_cast<size_t>(put);
  }
  return true;
}

// Splits a frame payload into its fields; false when it is malformed.
static bool split_fields(const std::string& payload, std::vector<std::string>* fields) {
  fields->clear();
  size_t off = 0;
  while (off < payload.size()) {
    if (payload.size() - off < 4) return false;
    uint32_t len = 0;
    std::memcpy(&len, payload.data() + off, 4);
    off += 4;
    if (payload.size() - off < len) return false;
    fields->emplace_back(payload, off, len);
    off += len;
  }
  return true;
}

bool read_frame(int fd, int timeout_ms, std::vector<std::string>* fields) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  uint32_t total = 0;
  if (!read_exact(fd, reinterpret_cast<char*>(&total), 4, deadline)) return false;
  if (total > kMaxFrame) return false;
  std::string payload(total, '\0');
  if (!read_exact(fd, payload.data(), total, deadline)) return false;
  return split_fields(payload, fields);
}

Instance::Instance(std::string dir, Callback cb) : dir_(std::move(dir)), cb_(std::move(cb)) {}

Instance::~Instance() {
  for (auto& [fd, conn] : conns_) {
    if (conn.busy && conn.serving == 'E' && !conn.closing)
      write_frame(fd, {"A", std::to_string(kFack)}, 1000);
    if (watch) watch(fd, false);
    close(fd);
  }
  conns_.clear();
  if (listen_fd_ >= 0) {
    if (watch) watch(listen_fd_, false);
    close(listen_fd_);
    unlink(socket_path().c_str());
  }
}

std::string Instance::socket_path() const { return dir_ + "/dde-" + std::to_string(getpid()) + ".sock"; }

bool Instance::register_service(const std::string& service) {
  if (listen_fd_ >= 0) {
    service_ = service;
    return true;
  }
  std::string path = socket_path();
  sockaddr_un addr{};
  if (!fill_addr(path, &addr)) {
    error_text_ = "DDE socket path too long (max " + std::to_string(kMaxSocketPath) + " bytes): " + path;
    return false;
  }
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    error_text_ = std::string("cannot make DDE socket: ") + std::strerror(errno);
    return false;
  }
  unlink(path.c_str());  // a socket left by an earlier process with this pid
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || chmod(path.c_str(), 0600) != 0 ||
      listen(fd, 64) != 0) {
    error_text_ = "cannot listen on " + path + ": " + std::strerror(errno);
    close(fd);
    unlink(path.c_str());
    return false;
  }
  listen_fd_ = fd;
  service_ = service;
  if (watch) watch(fd, true);
  return true;
}

void Instance::close_conn(int fd) {
  auto it = conns_.find(fd);
  if (it == conns_.end()) return;
  if (it->second.busy) {
    it->second.closing = true;  // closed by the dispatch that holds it
    return;
  }
  bool connected = it->second.connected;
  std::string topic = it->second.topic, service = it->second.service;
  conns_.erase(it);
  if (watch) watch(fd, false);
  close(fd);
  if (connected) {
    Transaction t;
    t.type = Xtyp::Disconnect;
    t.hsz1 = topic;
    t.hsz2 = service;
    cb_(t);
  }
}

void Instance::refuse_foreign(int fd, unsigned uid) {
  Transaction t;
  t.type = Xtyp::Connect;
  t.foreign_peer = true;
  t.peer_uid = uid;
  cb_(t);  // told only so that it can trace the refusal
  write_frame(fd, {"0"}, 100);
  // Kept only until its first bytes arrive (read and dropped unseen), so
  // that a peer that writes its connect after the answer is not cut off
  // mid-write; dropped by the stall sweep when it sends nothing.
  ServerConn conn;
  conn.uid = uid;
  conn.foreign = true;
  conn.started = Clock::now();
  conns_[fd] = conn;
  if (watch) watch(fd, true);
}

void Instance::on_readable(int fd) {
  if (fd == listen_fd_) {
    int c = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (c < 0) return;
    ServerConn conn;
    if (!peer_uid(c, &conn.uid)) {
      close(c);
      return;
    }
    if (conn.uid != geteuid()) {
      refuse_foreign(c, conn.uid);
      return;
    }
    conns_[c] = conn;
    if (watch) watch(c, true);
    return;
  }
  auto it = conns_.find(fd);
  if (it == conns_.end() || it->second.busy) return;
  char buf[65536];
  ssize_t got = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
  if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return;
  if (got <= 0 || it->second.foreign) {
    close_conn(fd);  // a refused peer's bytes are never looked at
    return;
  }
  if (it->second.input.empty()) it->second.started = Clock::now();
  it->second.input.append(buf, static_cast<size_t>(got));
  serve_input(fd);
  sweep_stalled();
}

// Serves every complete frame buffered for a connection, in order.
void Instance::serve_input(int fd) {
  for (;;) {
    auto it = conns_.find(fd);
    if (it == conns_.end() || it->second.busy || it->second.closing) return;
    std::string& in = it->second.input;
    if (in.size() < 4) return;
    uint32_t total = 0;
    std::memcpy(&total, in.data(), 4);
    if (total > kMaxFrame) {
      close_conn(fd);
      return;
    }
    if (in.size() - 4 < total) return;
    std::vector<std::string> fields;
    bool ok = split_fields(in.substr(4, total), &fields);
    in.erase(0, 4 + static_cast<size_t>(total));
    if (!in.empty()) it->second.started = Clock::now();
    if (!ok) {
      close_conn(fd);
      return;
    }
    serve_frame(fd, fields);
  }
}

int Instance::sweep_stalled() {
  const auto now = Clock::now();
  const auto limit = std::chrono::milliseconds(stall_limit_ms_);
  std::vector<int> stalled;
  int next = -1;
  for (auto& [fd, conn] : conns_) {
    if ((conn.input.empty() && !conn.foreign) || conn.busy) continue;
    auto age = now - conn.started;
    if (age >= limit) {
      stalled.push_back(fd);
      continue;
    }
    int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(limit - age).count()) + 1;
    if (next < 0 || left < next) next = left;
  }
  for (int fd : stalled) close_conn(fd);
  return next;
}

void Instance::serve_frame(int fd, const std::vector<std::string>& f) {
  ServerConn& conn = conns_[fd];
  conn.busy = true;
  conn.serving = f.empty() || f[0].empty() ? 0 : f[0][0];
  std::vector<std::string> reply;
  bool drop = false;
  Transaction t;
  t.peer_uid = conn.uid;
  t.foreign_peer = conn.foreign;
  t.conversation = conn.serial;
  if (f.size() == 3 && f[0] == "C") {
    t.type = Xtyp::Connect;
    t.hsz1 = f[2];
    t.hsz2 = f[1];
    long code = cb_(t).code;
    if (conn.foreign) code = 0;  // whatever the callback said
    reply = {code ? "1" : "0"};
    if (code) {
      conn.connected = true;
      conn.serial = next_serial_++;
      conn.service = f[1];
      conn.topic = f[2];
    } else {
      drop = true;
    }
  } else if (f.size() == 5 && f[0] == "W") {
    t.type = conn.foreign ? Xtyp::Connect : Xtyp::WildConnect;
    if (f[1] == "1") t.hsz2 = f[2];
    if (f[3] == "1") t.hsz1 = f[4];
    Answer a = cb_(t);
    reply = {"P"};
    if (!conn.foreign) {
      for (auto& [s, tp] : a.pairs) {
        reply.push_back(s);
        reply.push_back(tp);
      }
    }
    drop = true;
  } else if (conn.connected && f.size() == 2 && f[0] == "R") {
    t.type = Xtyp::Request;
    t.hsz1 = conn.topic;
    t.hsz2 = f[1];
    Answer a = cb_(t);
    reply = a.data ? std::vector<std::string>{"A", *a.data} : std::vector<std::string>{"N"};
  } else if (conn.connected && f.size() == 2 && f[0] == "E") {
    t.type = Xtyp::Execute;
    t.hsz1 = conn.topic;
    t.data = f[1];
    Answer a = cb_(t);
    reply = {"A", std::to_string(a.code)};
  } else {
    drop = true;  // unknown frame, or a transaction before a connect
  }
  // The callback may have run a nested event loop: look the record up again.
  auto it = conns_.find(fd);
  if (!reply.empty() && !it->second.closing) write_frame(fd, reply, 10000);
  it->second.busy = false;
  it->second.serving = 0;
  if (drop || it->second.closing) {
    it->second.connected = it->second.connected && !drop;
    close_conn(fd);
  }
}

Instance::Wait Instance::wait_frame(int fd, int timeout_ms, std::vector<std::string>* fields) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    std::vector<pollfd> fds{{fd, POLLIN, 0}};
    if (listen_fd_ >= 0) fds.push_back({listen_fd_, POLLIN, 0});
    for (auto& [cfd, conn] : conns_) {
      if (!conn.busy) fds.push_back({cfd, POLLIN, 0});
    }
    int r = poll(fds.data(), fds.size(), remaining_ms(deadline));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return Wait::TimedOut;
    if (fds[0].revents != 0) {
      char probe;
      ssize_t n = recv(fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return Wait::Closed;
      if (read_frame(fd, remaining_ms(deadline) + 1, fields)) return Wait::Answer;
      n = recv(fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
      return n == 0 ? Wait::Closed : Wait::TimedOut;
    }
    for (size_t i = 1; i < fds.size(); ++i) {
      if (fds[i].revents != 0) on_readable(fds[i].fd);
    }
  }
}

int Instance::dial(const std::string& path) {
  sockaddr_un addr{};
  if (!fill_addr(path, &addr)) return -1;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    int e = errno;
    close(fd);
    if (e == ECONNREFUSED) unlink(path.c_str());  // its process has gone
    return -1;
  }
  unsigned uid = 0;
  if (!peer_uid(fd, &uid) || uid != geteuid()) {
    close(fd);
    return -1;
  }
  return fd;
}

int Instance::dial_and_ask(const std::string& path, const std::vector<std::string>& frame,
                           std::vector<std::string>* reply) {
  int fd = dial(path);
  if (fd < 0) return -1;
  if (!write_frame(fd, frame, 10000) || wait_frame(fd, 10000, reply) != Wait::Answer) {
    close(fd);
    return -1;
  }
  return fd;
}

bool Instance::exchange(Conversation& conv, const std::vector<std::string>& frame, int timeout_ms, int timeout_error,
                        std::vector<std::string>* reply) {
  if (!write_frame(conv.fd, frame, timeout_ms)) {
    last_error_ = kServerDied;
    return false;
  }
  if (Wait w = wait_frame(conv.fd, timeout_ms, reply); w != Wait::Answer) {
    last_error_ = w == Wait::Closed ? kServerDied : timeout_error;
    return false;
  }
  return true;
}

std::optional<Conversation> Instance::open_conversation(const std::string& path, const std::string& service,
                                                        const std::string& topic) {
  std::vector<std::string> reply;
  int fd = dial_and_ask(path, {"C", service, topic}, &reply);
  if (fd < 0) return std::nullopt;
  if (reply.size() != 1 || reply[0] != "1") {
    close(fd);
    return std::nullopt;
  }
  Conversation c;
  c.fd = fd;
  c.service = service;
  c.topic = topic;
  return c;
}

std::vector<std::string> Instance::server_paths() {
  std::vector<std::pair<long, std::string>> found;
  std::string own = socket_path();
  if (DIR* d = opendir(dir_.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name.size() < 10 || name.compare(0, 4, "dde-") != 0 || name.compare(name.size() - 5, 5, ".sock") != 0)
        continue;
      std::string digits = name.substr(4, name.size() - 9);
      if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
        continue;
      std::string path = dir_ + "/" + name;
      if (path == own) continue;
      found.emplace_back(std::stol(digits), path);
    }
    closedir(d);
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> paths;
  for (auto& p : found) paths.push_back(p.second);
  return paths;
}

std::vector<Conversation> Instance::connect_list(const std::optional<std::string>& service,
                                                 const std::optional<std::string>& topic) {
  std::vector<Conversation> list;
  bool wild = !service || !topic;
  if (registered()) {
    Transaction t;
    t.hsz1 = topic;
    t.hsz2 = service;
    std::vector<std::pair<std::string, std::string>> pairs;
    if (wild) {
      t.type = Xtyp::WildConnect;
      pairs = cb_(t).pairs;
    } else {
      t.type = Xtyp::Connect;
      if (cb_(t).code) pairs.emplace_back(*service, *topic);
    }
    for (auto& [s, tp] : pairs) {
      Conversation c;
      c.self = true;
      c.serial = next_serial_++;
      c.service = s;
      c.topic = tp;
      Transaction confirm;
      confirm.type = Xtyp::ConnectConfirm;
      confirm.hsz1 = tp;
      confirm.hsz2 = s;
      cb_(confirm);
      list.push_back(std::move(c));
    }
  }
  for (const std::string& path : server_paths()) {
    if (!wild) {
      if (auto c = open_conversation(path, *service, *topic)) list.push_back(std::move(*c));
      continue;
    }
    std::vector<std::string> reply;
    int fd = dial_and_ask(
        path, {"W", opt_flag(service), service.value_or(""), opt_flag(topic), topic.value_or("")}, &reply);
    if (fd < 0) continue;
    close(fd);
    if (reply.empty() || reply[0] != "P") continue;
    for (size_t i = 1; i + 1 < reply.size(); i += 2) {
      if (auto c = open_conversation(path, reply[i], reply[i + 1])) list.push_back(std::move(*c));
    }
  }
  if (list.empty()) last_error_ = kNoConvEstablished;
  return list;
}

std::optional<std::string> Instance::request(Conversation& conv, const std::string& item, int timeout_ms) {
  conv.item = item;
  if (conv.self) {
    Transaction t;
    t.type = Xtyp::Request;
    t.hsz1 = conv.topic;
    t.hsz2 = item;
    t.conversation = conv.serial;
    Answer a = cb_(t);
    if (!a.data) last_error_ = kNotProcessed;
    return a.data;
  }
  std::vector<std::string> reply;
  if (!exchange(conv, {"R", item}, timeout_ms, kDataAckTimeout, &reply)) return std::nullopt;
  if (reply.size() == 2 && reply[0] == "A") return reply[1];
  last_error_ = kNotProcessed;
  return std::nullopt;
}

bool Instance::execute(Conversation& conv, const std::string& command, int timeout_ms) {
  long code = 0;
  if (conv.self) {
    Transaction t;
    t.type = Xtyp::Execute;
    t.hsz1 = conv.topic;
    t.data = command;
    t.conversation = conv.serial;
    code = cb_(t).code;
  } else {
    std::vector<std::string> reply;
    if (!exchange(conv, {"E", command}, timeout_ms, kExecAckTimeout, &reply)) return false;
    if (reply.size() == 2 && reply[0] == "A") code = std::strtol(reply[1].c_str(), nullptr, 10);
  }
  if ((code & kFack) == 0) {
    last_error_ = kNotProcessed;
    return false;
  }
  return true;
}

void Instance::disconnect_list(std::vector<Conversation>& list) {
  for (Conversation& c : list) {
    if (c.self) {
      Transaction t;
      t.type = Xtyp::Disconnect;
      t.hsz1 = c.topic;
      t.hsz2 = c.service;
      cb_(t);
    } else if (c.fd >= 0) {
      close(c.fd);
      c.fd = -1;
    }
  }
  list.clear();
}

int Instance::last_error() {
  int e = last_error_;
  last_error_ = kNoError;
  return e;
}

}  // namespace wp::dde
