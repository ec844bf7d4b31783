// The master of a distributed fault simulation (the fault simulator started
// with -distconfig): it never reads the circuit. It reads the worker hosts
// from a configuration file and the input fault list, shuffles the faults
// to simulate, listens on a TCP port, starts one worker (kyp_fsimslave) per
// host and hands each worker that reports ready a share of the faults as a
// fault-list file and an argument line (sim_dfsim_proto.h). The end of a
// worker process ends its pass: a finished pass's result list is merged
// into the cumulative list <runId>.out.flt, the faults of a failed pass go
// back to the pending list, and idle hosts take up pending faults. The run
// exits 0 only when every distributed fault was simulated.
//
// Workers on the local host (localhost, 127.0.0.1 or the master's host
// name) are started by fork/exec at once; on another host through
// `ssh -o BatchMode=yes --` with a line that a Bourne or a C shell runs
// alike, KYP_DFSIM_STAGGER seconds apart (default 4) so that a host's
// remote-shell server is not met by every start at the same moment.
// Every pass gets two fresh random tokens on its standard input: its
// Slave_Ready must carry the first, and the master's answer begins with
// the second, so neither side takes the other's word without the secret.
//
// The master listens only on the addresses its workers reach it by: the
// loopback address for local workers, for a remote host the local address
// its route leaves from. A connection that does not name its worker within
// a few seconds is closed, and when the table of such connections is full
// the oldest one makes room, so strangers cannot starve the workers; a
// connection still within its first-read time (not read yet, or open for
// less than half a second) is never the one to go: new connections then
// wait in the listen queue until a slot is free.
#pragma once

#include <sys/types.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "lib/xpt/xpt_fltio.h"
#include "sim/control/sim_dfsim_proto.h"

// A run of positions in FltIndex.
struct dfsim_range {
  int start = 0;
  int count = 0;
};

// The (element, pin, type) index of the fault database: an open-address
// table of database positions, built once after the database is read.
class dfsim_key_index {
 public:
  // Indexes db; first_pos[i] becomes the first position whose record has
  // the key of record i.
  void build(const std::vector<xpt_flt_rec>& db, std::vector<int>& first_pos);
  // The first database position with the key, -1 none.
  int find(uint64_t key) const;

 private:
  size_t slot_of(uint64_t key) const { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_); }
  std::vector<uint64_t> keys_;
  std::vector<int> pos_;  // -1 for an empty slot
  int shift_ = 63;
};

// Worker states.
enum dfsim_slave_state : int { DF_STARTED = 0, DF_WORKING = 1, DF_FINISHED = 2, DF_FAILED = 3, DF_NO_WORK = 4 };

// One configured worker host.
struct slave_record {
  std::string host;
  std::string root;         // installation root there (KYP_ROOT)
  std::string bin;          // program directory there, "$KYP_ROOT" expanded
  bool local = true;        // started by fork/exec rather than ssh
  pid_t pid = 0;            // the pass's process (group leader), 0 none
  int connected = 0;        // 1 after Slave_Ready
  int timed_out = 0;
  int state = DF_STARTED;
  int sock = -2;
  int share = 0;            // faults per assignment
  double started = 0;       // when the pass's program starts (after its stagger)
  int listener = 0;         // which listening socket it connects to
  double last_msg = 0;
  int pass = 0;
  int failures = 0;
  int assigned = 0;
  std::vector<dfsim_range> ranges;
  std::string status = "-";
  dfsim_framer partial;
  std::string token;        // the current pass's token (carried by Slave_Ready)
  std::string master_token; // the master's token of the pass (heads its answer)
  int done_status = -1;     // the status of its Slave_Done, -1 none
  bool retired = false;     // given up or never started: not started again
  bool unneeded = false;    // killed while starting because no share was left
};

// A listening socket and the address workers connect to.
struct dfsim_listener {
  int fd = -1;
  std::string address;  // numeric IPv4 address
  int port = 0;
};

// A connection that has not yet identified itself.
struct dfsim_temp_conn {
  int fd = -2;
  double opened = 0;
  bool read_once = false;  // the event loop has read it at least once
  dfsim_framer framer;
};

// The master's settings and state (process-wide).
struct dfsim_state {
  std::string CfgFile = ".kyp_dfsim.config";
  std::string ModelName;
  std::string FltInFile;
  std::string OutModel;
  int OutModelSpecified = 0;
  std::string runId;
  std::string NetPath;
  std::string DfsimHost;
  std::string NoDistOpt;
  bool no_dist_stati[13] = {};
  std::vector<std::string> VozoCmdOpts;  // the model name, then the options passed on
  FILE* StatusFp = nullptr;
  bool ReportStatus = false;
  int Verbose = 0;
  int timeoutPeriod = 1200;
  int port = 10001;
  int temp_timeout = 10;    // seconds a new connection may stay silent
  int stagger = 4;          // seconds between the first starts of remote hosts
  size_t temp_cap = 1024;   // unidentified connections held at most
  std::string utils_dir;    // where joinfaults was found
  std::vector<slave_record> Slaves;
  std::vector<xpt_flt_rec> db;      // the fault database, in file order
  std::vector<int> FltIndex;        // positions of the faults to distribute, shuffled
  std::deque<dfsim_range> pendingFaults;
  int FaultsSelected = 0;
  int simulated = 0;                // faults of merged passes
  int not_simulated = 0;            // faults a merged pass left SUSPENDED
  dfsim_key_index index;            // (element, pin, type) -> first position
  std::vector<int> first_pos;       // per position: the first position with its key
  std::vector<int> seen_in;         // per position: the last merge whose result holds its key
  std::vector<uint8_t> seen_status; // the status of that key's first record in that result
  int merge_serial = 0;
  int cum_det = 0, cum_prob = 0;    // DETECTED and PROBABLE faults of the database
  bool cumul_dirty = false;         // the database holds merges <runId>.out.flt lacks
  bool db_in_key_order = false;     // every record's key is above the one before
  std::vector<uint8_t> share_mark;  // select_faults' marks, per position
  int merge[13][13] = {};
  std::vector<dfsim_temp_conn> sd_temp;
  int MaxTempSockUsed = -1;
  std::vector<dfsim_listener> listeners;
  double start_time = 0;
  bool accept_starved = false;      // the last accept ran out of descriptors
  bool accept_full = false;         // every connection slot holds one within its first-read time
  int strangers_closed = 0;         // unidentified connections closed
  int child_pipe[2] = {-1, -1};     // written by the SIGCHLD handler, polled by the event loop
};

extern dfsim_state dfsim;
extern volatile sig_atomic_t abort_run;
extern int aborted;

// The distributed master's whole run; never returns (status 0 or 1).
[[noreturn]] void dfsim_main(int argc, char** argv);

// Set-up steps, in the order dfsim_main calls them.
void parse_command_line(int argc, char** argv);
void findExecutables(char** argv);
void parse_config_file();
void read_fault_database();
void parse_dist_opt();
void randomize_fault_database();
void build_merge_table();
// Builds the (element, pin, type) index of the fault database that
// merge_results uses (after read_fault_database, before the first merge).
void build_merge_index();

// Hands worker n its share (or "NULL") on its socket.
void assign_work(int n);
// Writes worker n's input fault list (element order) under `name`.
void select_faults(int n, const std::vector<dfsim_range>& ranges, const std::string& name);
// Starts worker n's next pass; its program starts after `delay` seconds.
void spawn_slave(int n, int delay);
// Opens the listening sockets (loopback for local workers, the route's
// local address for each remote host) and assigns each worker its own.
void dfsim_listen();

// The event loop and its steps (sim_dfsim_loop.cpp).
[[noreturn]] void dfsim_event_loop();
void get_message(const char* data, size_t n, int conn, bool worker_socket);
void consume_message(const std::string& message, int conn, bool worker_socket);
void process_slave_done(int n, int status);
void process_slave_finish(pid_t pid, int wait_status);
void process_slave_died(int n);
bool merge_results(int n);
void cleanup_after_slave(int n);
// The handler of SIGTERM, SIGINT and SIGHUP: sets abort_run, nothing else.
void handle_interrupt(int sig);
// The handler of SIGCHLD: writes a byte to dfsim.child_pipe, so that a
// worker's end wakes the event loop's wait at once.
void handle_child_end(int sig);

// The number of faults pending (not handed out).
int dfsim_pending_count();
// Kills (SIGKILL to each process group) and reaps every worker process,
// then exits with `status`.
[[noreturn]] void dfsim_exit(int status);
// Monotonic seconds.
double dfsim_now();
// The key of a record's (element, pin, type), the merge index's key; keys
// are ordered as those three are as signed numbers.
inline uint64_t dfsim_key(const xpt_flt_rec& r) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(r.element) ^ 0x80000000u) << 24) |
         (static_cast<uint64_t>(static_cast<uint16_t>(r.pin) ^ 0x8000u) << 8) | r.type;
}
// Writes a fault list (top line, header, records) under a temporary name
// and renames it into place; false on any failure (nothing left behind).
bool dfsim_write_flt(const std::string& name, const std::vector<const xpt_flt_rec*>& recs);
// Writes the whole database as the cumulative list <runId>.out.flt when a
// merge changed it since the last write: the event loop calls it before it
// waits, so that passes ending together cost one rewrite, and at the end of
// the run. A failure ends the master with status 1.
void dfsim_write_cumulative();

// Starts worker n's program: local fork/exec, or ssh for a remote host; the
// token goes to its standard input, its output and errors into `log`, its
// working directory is NetPath and it leads its own process group. Returns
// the process id, or -1 (errno set) when no process could be made.
pid_t dfsim_launch(const slave_record& s, int n, int delay_seconds, const std::string& log);
// The word quoted for a remote shell, Bourne or C family alike: in single
// quotes, with ' and ! outside them behind a backslash. Empty for a word
// holding a line break or another control character, which no C shell can
// take in quotes.
std::string dfsim_shell_quote(const std::string& word);
// The command line a remote shell runs for a worker: cd to `dir`, then exec
// env with KYP_ROOT and PATH (bin, root/pub, then the remote $PATH) and the
// program with its words. Empty when a word cannot be quoted.
std::string dfsim_remote_line(const std::string& dir, const std::string& root, const std::string& bin,
                              const std::vector<std::string>& command);
// True for a host name made of letters, digits, ".", "-", "_" that does not
// begin with "-".
bool dfsim_valid_host(const std::string& host);
// True when the host is this machine (localhost, 127.0.0.1, our name).
bool dfsim_local_host(const std::string& host);
