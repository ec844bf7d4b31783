// Named pipes as FIFOs in the per-user directory (wp_dir.h).
//
// A pipe named N is the FIFO <user dir>/N with mode 0600. The server end is
// opened for reading without blocking, so it never waits for a client; a
// client is any process that opens the FIFO for writing. Linux reports the
// end of data (poll gives POLLHUP, read gives 0) only after a writer has
// opened and closed the FIFO, so a server waiting for its first client sees
// nothing at all.
//
// The server holds an exclusive flock on its end for as long as it has the
// pipe. A FIFO of the name that no process holds locked was left by a
// server that was killed outright; the next server takes it over instead of
// failing on the name. A live server is never disturbed: the lock is tried
// on a second read end, which a writer or reader of the pipe does not see.
#pragma once

#include <string>
#include <sys/types.h>

namespace wp {

// The outcome of one poll of the server end.
enum class FifoState {
  Idle,   // no client yet, or a client with nothing written
  Data,   // bytes were read into the caller's buffer
  Ended,  // the client closed its end, or the read failed
};

class Fifo {
 public:
  Fifo() = default;
  Fifo(const Fifo&) = delete;
  Fifo& operator=(const Fifo&) = delete;
  ~Fifo();

  // Makes the FIFO <dir>/<name> and opens its server end, or takes over a
  // FIFO of that name that no live server holds. False with errno set on
  // failure (EEXIST: a live server has the name, or the name is not a FIFO
  // of this user); a FIFO this call made is removed then, anything else
  // under the name is left alone.
  bool make(const std::string& dir, const std::string& name);

  // Reads what is available, at most `size` bytes, without blocking. On
  // Data, `*got` holds the count. A read error (other than EAGAIN) ends the
  // pipe like a closed client.
  FifoState read_some(char* buf, size_t size, size_t* got);

  // True when a poll would not block (data or end of data waiting).
  bool ready() const;

  // Removes the FIFO and closes the server end (in that order, so that a new
  // server never takes over a name about to be removed), so the name can be
  // used again.
  void close_and_remove();

  const std::string& path() const { return path_; }
  int fd() const { return fd_; }

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace wp
