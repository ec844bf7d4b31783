// Named pipes as FIFOs: see wp_fifo.h.
#include "winpipes/wp_fifo.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wp {

Fifo::~Fifo() { close_and_remove(); }

bool Fifo::make(const std::string& dir, const std::string& name) {
  std::string path = dir + "/" + name;
  if (mkfifo(path.c_str(), 0600) != 0) return false;
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    int e = errno;
    unlink(path.c_str());
    errno = e;
    return false;
  }
  path_ = std::move(path);
  fd_ = fd;
  return true;
}

bool Fifo::ready() const {
  if (fd_ < 0) return false;
  pollfd p{fd_, POLLIN, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

FifoState Fifo::read_some(char* buf, size_t size, size_t* got) {
  *got = 0;
  if (fd_ < 0) return FifoState::Ended;
  pollfd p{fd_, POLLIN, 0};
  int n = poll(&p, 1, 0);
  if (n < 0) return errno == EINTR ? FifoState::Idle : FifoState::Ended;
  if (n == 0) return FifoState::Idle;
  if ((p.revents & POLLIN) == 0) return FifoState::Ended;  // POLLHUP/POLLERR alone
  ssize_t r;
  do {
    r = read(fd_, buf, size);
  } while (r < 0 && errno == EINTR);
  if (r > 0) {
    *got = static_cast<size_t>(r);
    return FifoState::Data;
  }
  if (r < 0 && errno == EAGAIN) return FifoState::Idle;
  return FifoState::Ended;
}

void Fifo::close_and_remove() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!path_.empty()) {
    unlink(path_.c_str());
    path_.clear();
  }
}

}  // namespace wp
