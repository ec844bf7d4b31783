// A small DDE layer over Unix-domain stream sockets.
//
// Each process that registers a service listens on one socket,
// <dir>/dde-<pid>.sock (dir is the per-user directory of wp_dir.h). A client
// conversation is one stream connection to a server; its frames are
// requests (connect, wild connect, request an item, execute a command) and
// the server's answers. Servers run the instance's callback for every
// transaction, in the thread that calls on_readable() (the Tcl event loop),
// so a callback may evaluate Tcl. While a client waits for an answer it keeps
// serving its own socket, so two processes that call each other do not
// deadlock.
//
// Peers are checked first: every accepted connection's credentials
// (SO_PEERCRED) must carry this process's uid. A peer of another uid gets the
// connect answer 0 as soon as it is accepted (the callback is told so it can
// trace the refusal) and is dropped; nothing it sends is read. Frames of
// accepted peers are read without blocking as their bytes arrive, so a peer
// that sends half a frame never holds up the event loop; one that leaves a
// frame unfinished for longer than the stall limit is dropped (see
// sweep_stalled()). Clients check the server's uid
// the same way. Conversations with the process's own service are answered
// in-process by calling the callback directly.
//
// Frames: a native-endian uint32 payload length, then the payload as a
// sequence of fields, each a native-endian uint32 length and its bytes (both
// ends are on the same host).
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace wp::dde {

// Transaction types seen by the callback.
enum class Xtyp {
  Connect,
  ConnectConfirm,
  WildConnect,
  Request,
  Execute,
  Disconnect,
};

constexpr long kFack = 0x8000;   // execute acknowledged
constexpr int kCfText = 1;       // the text clipboard format

// Error codes kept by the instance (see last_error()).
enum DmlErr : int {
  kNoError = 0,
  kDataAckTimeout = 0x4002,
  kExecAckTimeout = 0x4005,
  kInvalidParameter = 0x4006,
  kNotProcessed = 0x4009,
  kNoConvEstablished = 0x400A,
  kServerDied = 0x400E,
  kSysError = 0x400F,
};

struct Transaction {
  Xtyp type = Xtyp::Connect;
  std::optional<std::string> hsz1;  // topic
  std::optional<std::string> hsz2;  // service, or item
  std::string data;                 // the command of an execute
  bool foreign_peer = false;        // connect from another uid: will be refused
  unsigned peer_uid = 0;
  unsigned long conversation = 0;   // serial number of the conversation (0: none yet)
};

struct Answer {
  long code = 0;                    // connect: 1 accept / 0 refuse; execute: kFack
  std::optional<std::string> data;  // request: the item's text, none when absent
  std::vector<std::pair<std::string, std::string>> pairs;  // wild connect: service, topic
};

using Callback = std::function<Answer(const Transaction&)>;

struct Conversation {
  int fd = -1;          // stream to the server; -1 for the in-process one
  bool self = false;    // answered by this process's own callback
  std::string service;  // partner service
  std::string topic;
  std::string item;     // item of the last request
  unsigned long serial = 0;  // the conversation's number, for in-process ones
};

class Instance {
 public:
  // An instance whose endpoints live in `dir`; `cb` serves transactions.
  Instance(std::string dir, Callback cb);
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;
  // Closes every connection and the listening socket without running the
  // callback. A connection whose execute is still running (the command
  // ended the process from inside the callback) is acknowledged first, so
  // the sender sees its command accepted and the end of the server, rather
  // than a time-out.
  ~Instance();

  // Called with (fd, true) for every descriptor the owner must watch for
  // reading and pass to on_readable(), and with (fd, false) when it goes.
  std::function<void(int fd, bool add)> watch;

  // Registers `service`: binds and listens on <dir>/dde-<pid>.sock (a stale
  // socket of this pid is replaced). False on failure; error_text() says why.
  bool register_service(const std::string& service);
  bool registered() const { return listen_fd_ >= 0; }

  // Serves one readable descriptor given by `watch`: accepts a connection,
  // or reads what a peer sent and serves every frame it completed.
  void on_readable(int fd);

  // Drops the peers whose unfinished frame is older than the stall limit.
  // Returns the milliseconds until the next peer could stall, -1 when no
  // frame is unfinished. The owner calls it again after that time (a timer
  // of its event loop); on_readable() also calls it.
  int sweep_stalled();

  // The time a peer may take to finish a frame it started (10 s by default).
  void set_stall_limit(int ms) { stall_limit_ms_ = ms; }

  // Connects to every server answering `service` and `topic` (none = every
  // one; both none = every pair a server offers), this process's own first.
  // An empty list sets kNoConvEstablished.
  std::vector<Conversation> connect_list(const std::optional<std::string>& service,
                                         const std::optional<std::string>& topic);

  // Requests `item` of a conversation; none when the server has no answer
  // (kNotProcessed), timed out (kDataAckTimeout) or closed the conversation
  // (kServerDied: it ended, for instance by exiting in the command it ran).
  std::optional<std::string> request(Conversation& conv, const std::string& item, int timeout_ms);

  // Sends a command; true when the server acknowledged it.
  bool execute(Conversation& conv, const std::string& command, int timeout_ms);

  // Ends every conversation of the list and clears it.
  void disconnect_list(std::vector<Conversation>& list);

  // Returns the last error code and clears it.
  int last_error();

  // A readable reason for the last failure of register_service/connect_list.
  const std::string& error_text() const { return error_text_; }

  // The socket path of this process (also when not registered).
  std::string socket_path() const;

 private:
  struct ServerConn {
    unsigned uid = 0;
    bool foreign = false;
    bool connected = false;
    bool busy = false;
    bool closing = false;
    char serving = 0;  // the kind of the frame being served ('E': an execute)
    unsigned long serial = 0;
    std::string service, topic;
    std::string input;  // bytes of frames not yet complete or not yet served
    std::chrono::steady_clock::time_point started;  // when the unfinished frame began
  };

  // Outcome of waiting for an answer.
  enum class Wait { Answer, TimedOut, Closed };

  Wait wait_frame(int fd, int timeout_ms, std::vector<std::string>* fields);
  void serve_input(int fd);
  void refuse_foreign(int fd, unsigned uid);
  void serve_frame(int fd, const std::vector<std::string>& fields);
  void close_conn(int fd);
  int dial(const std::string& path);
  // Dials the server socket `path`, sends `frame` and waits up to 10 s for
  // the answer in *reply. Returns the open connection, or -1 (nothing left
  // open) when the server cannot be reached or gives no answer.
  int dial_and_ask(const std::string& path, const std::vector<std::string>& frame, std::vector<std::string>* reply);
  // Sends `frame` on a conversation's connection and waits for the answer
  // in *reply; false with last_error_ kServerDied (connection closed) or
  // `timeout_error` (no answer in time).
  bool exchange(Conversation& conv, const std::vector<std::string>& frame, int timeout_ms, int timeout_error,
                std::vector<std::string>* reply);
  std::optional<Conversation> open_conversation(const std::string& path, const std::string& service,
                                                const std::string& topic);
  std::vector<std::string> server_paths();

  std::string dir_;
  Callback cb_;
  int listen_fd_ = -1;
  std::string service_;
  std::map<int, ServerConn> conns_;
  int last_error_ = kNoError;
  unsigned long next_serial_ = 1;
  int stall_limit_ms_ = 10000;
  std::string error_text_;
};

// Frame helpers, exposed for the tests. Each returns false on error/time-out.
bool write_frame(int fd, const std::vector<std::string>& fields, int timeout_ms);
bool read_frame(int fd, int timeout_ms, std::vector<std::string>* fields);

// Largest accepted socket path (sun_path holds 108 bytes with the NUL).
constexpr size_t kMaxSocketPath = 107;

}  // namespace wp::dde
