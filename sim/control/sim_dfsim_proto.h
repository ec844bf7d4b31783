// The message protocol of a distributed fault simulation. A worker (the
// simulator invoked as kyp_fsimslave) connects to its master over TCP and
// sends text messages ended by "##", without a zero byte:
//   "Slave_Ready <n> <host> <token>##"  once, right after connecting; the
//       token is the first of the two the master gave the worker's pass on
//       standard input
//   "Slave_Status <n> <vectors>##"      at most once a second while reading vectors
//   "Slave_Done <n> <status>##"         at the end (0 normal, 1 failed, 2 faults suspended)
// The master answers with text ended by a zero byte: to Slave_Ready the
// second token of the pass, a space and the argument line (or "NULL" when
// no faults are pending), so that the worker runs only what the master that
// started it sends; "bye" to Slave_Done. The argument line's words are
// separated by spaces, a word with blanks, quotes or backslashes in double
// quotes (sim_dfsim_args.h). Results travel as files in the shared working
// directory.
#pragma once

#include <cstddef>
#include <string>

// Longest master answer with its zero byte (the worker's receive limit).
inline constexpr size_t kDfsimAnswerMax = 1024;
// Longest worker message the master buffers before dropping the connection.
inline constexpr size_t kDfsimMessageMax = 1152;

// Sends all n bytes, repeating partial sends; no SIGPIPE. False on failure
// (errno set).
bool dfsim_send_all(int fd, const char* data, size_t n);

// Per-connection framing of worker messages: bytes in, complete messages
// out (the text before each "##").
class dfsim_framer {
 public:
  // Appends received bytes; false when the buffered text without "##"
  // reaches kDfsimMessageMax (the connection is to be closed).
  bool add(const char* data, size_t n);
  // Takes the next complete message; false when none is buffered.
  bool next(std::string& message);
  bool empty() const { return buffer_.empty(); }
  void clear() { buffer_.clear(); }

 private:
  std::string buffer_;
};

// ---- worker side (the simulator program) ----

// The handshake of a worker, run between its two option passes: reads the
// pass's two tokens from standard input, connects to -dfsimhost at -port,
// sends Slave_Ready with the first, receives the answer, refuses it unless
// it begins with the second, and runs the second option pass on the
// argument line; "NULL" ends the process with status 0. Every failure ends
// it with status 1.
void sim_slave_handshake();

// Sends Slave_Status with the vector count when the second changed since
// the last one (called at the start of every vector fetch of a worker).
void send_status_msg(int vector);

// Sends Slave_Done with the end status and waits for the answer (called
// just before a worker exits).
void send_done_msg(int status);

// Reads one answer up to its zero byte over as many receives as it takes;
// false on a receive error, end of file first, or an answer of
// kDfsimAnswerMax bytes without a zero byte.
bool dfsim_recv_answer(int fd, std::string& answer);
