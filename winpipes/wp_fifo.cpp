// Named pipes as FIFOs: see wp_fifo.h.
#include "winpipes/wp_fifo.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wp {

Fifo::~Fifo() { close_and_remove(); }

namespace {

// Opens the read end of the FIFO at `path` and takes the server's lock.
// The descriptor, or -1 with errno set (EEXIST when another process holds
// the lock, or when the name is not a FIFO of this user).
int open_locked(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return -1;
  struct stat st {};
  int err = 0;
  if (fstat(fd, &st) != 0)
    err = errno;
  else if (!S_ISFIFO(st.st_mode) || st.st_uid != geteuid())
    err = EEXIST;
  else if (flock(fd, LOCK_EX | LOCK_NB) != 0)
    err = errno == EWOULDBLOCK ? EEXIST : errno;
  if (err != 0) {
    ::close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

}  // namespace

bool Fifo::make(const std::string& dir, const std::string& name) {
  std::string path = dir + "/" + name;
  int fd = -1;
  if (mkfifo(path.c_str(), 0600) == 0) {
    fd = open_locked(path);
    // Only a FIFO this call made is removed on failure (and not when a
    // server that raced for the name holds it already).
    if (fd < 0 && errno != EEXIST) {
      int e = errno;
      unlink(path.c_str());
      errno = e;
    }
  } else if (errno == EEXIST) {
    // A name in use: taken over only when it is a FIFO of this user that
    // no server holds (its server was killed before it could remove it).
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISFIFO(st.st_mode) || st.st_uid != geteuid()) {
      errno = EEXIST;
      return false;
    }
    fd = open_locked(path);
  }
  if (fd < 0) return false;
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
  if (!path_.empty()) {
    unlink(path_.c_str());
    path_.clear();
  }
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

}  // namespace wp
