// The distributed master's set-up: settings, worker hosts, fault database,
// shares, listening socket and worker start (see sim_dfsim_master.h).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "lib/xpt/xpt_fileguard.h"
#include "lib/xpt/xpt_syscalls.h"
#include "lib/xpt/xpt_util.h"
#include "sim/control/sim_dfsim_args.h"
#include "sim/control/sim_dfsim_master.h"
#include "sim/control/sim_options.h"

namespace fs = std::filesystem;

// Turns the settings and input files into the shared state in dfsim, then starts the workers and
// hands control to the event loop. Set-up steps communicate through that one object and depend on
// their order: the command line gives the names, the names give the database, the database gives
// the shuffled FltIndex, and pendingFaults holds ranges of FltIndex. When a worker reports ready,
// assign_work cuts ranges off pendingFaults, select_faults turns them into a list file, and the
// answer goes out on the worker's socket. Set-up failures that cannot be worked around leave
// through dfsim_exit, which also stops workers already running.
dfsim_state dfsim;
// Written from a signal handler, hence volatile sig_atomic_t: other types give no guarantee when a
// handler interrupts the code that reads them.
volatile sig_atomic_t abort_run = 0;
int aborted = 0;

namespace {

// Leaves through dfsim_exit rather than std::exit, because select_faults and assign_work can fail
// while workers are running, and those must be killed and reaped.
[[noreturn]] void fatal(const std::string& text) {
  std::fputs(text.c_str(), stderr);
  dfsim_exit(1);
}

// Call it directly after the failing call: errno is read here, and a library call in between could
// change it.
[[noreturn]] void fatal_errno(const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", what.c_str(), std::strerror(errno));
  dfsim_exit(1);
}

bool readable(const std::string& path) { return xpt_read_access(path.c_str()) == 1; }

// Eight 32-bit draws of eight hex digits give 64 characters, lowest digit first: a draw of
// 0x12345678 becomes "87654321". dfsim_check_line_length counts on this length, so change both
// together.
std::string fresh_token() {
  std::random_device rd;
  std::string t;
  static const char hex[] = "0123456789abcdef";
  for (int i = 0; i < 8; ++i) {
    const unsigned v = rd();
    for (int k = 0; k < 8; ++k) t += hex[(v >> (4 * k)) & 15];
  }
  return t;
}

// The environment variable `name`, when set, as a whole number from lo to
// hi into *out; false (*out unchanged) when it is set to anything else.
bool env_number(const char* name, long lo, long hi, int* out) {
  const char* t = std::getenv(name);
  // An unset variable is a success: the caller's default stays and no message is printed.
  if (t == nullptr) return true;
  char* end = nullptr;
  const long v = std::strtol(t, &end, 10);
  // The end == t test refuses an empty value, and the '\0' test refuses trailing text such as
  // "20s". A number too large for long comes back from strtol clamped to the limit of long, so the
  // range test refuses it as well.
  if (end == t || *end != '\0' || v < lo || v > hi) return false;
  *out = static_cast<int>(v);
  return true;
}

// PROBABLE faults count in full towards the percentage: 30 detected and 10 probable of 80 print
// 50.00%. A total of 0 prints 0 instead of dividing by it.
void print_coverage(const char* label, int detected, int probable, int total) {
  const float pct = total == 0 ? 0.0f
                               : static_cast<float>(detected + probable) * 100.0f / static_cast<float>(total);
  std::printf("%s %5d det + %5d prob / %5d = %5.2f%%\n", label, detected, probable, total, static_cast<double>(pct));
}

}  // namespace

double dfsim_now() {
  // The monotonic clock is not moved by changes to the time of day, so differences between two
  // readings can serve as timeouts. The value itself is no calendar time.
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

int dfsim_pending_count() {
  int n = 0;
  for (const dfsim_range& r : dfsim.pendingFaults) n += r.count;
  return n;
}

// The table size is a power of two and at least twice the record count, so there are always empty
// slots to end a probe. shift_ falls by one per doubling, so that slot_of keeps just as many top
// bits as the size needs: 100 records give 256 slots and shift 56.
void dfsim_key_index::build(const std::vector<xpt_flt_rec>& db, std::vector<int>& first_pos) {
  size_t size = 16;
  shift_ = 60;
  while (size < 2 * db.size()) {
    size *= 2;
    --shift_;
  }
  keys_.assign(size, 0);
  // The position, not the key, marks an empty slot, because 0 is itself a possible key value.
  pos_.assign(size, -1);
  first_pos.resize(db.size());
  for (size_t i = 0; i < db.size(); ++i) {
    const uint64_t key = dfsim_key(db[i]);
    size_t s = slot_of(key);
    while (pos_[s] >= 0 && keys_[s] != key) s = (s + 1) & (size - 1);
    // Only the first record with a key enters the table. A later duplicate finds that slot and
    // gets the earlier position in first_pos, so records 4 and 9 with equal keys both map to 4.
    if (pos_[s] < 0) {
      keys_[s] = key;
      pos_[s] = static_cast<int>(i);
    }
    first_pos[i] = pos_[s];
  }
}

int dfsim_key_index::find(uint64_t key) const {
  // An index not yet built has no slots, and the mask below would be computed from size 0.
  if (pos_.empty()) return -1;
  // Must probe as build does: the same start slot, one step at a time, wrapping at the end.
  // Entries are not removed, so the first empty slot proves that the key is absent.
  for (size_t s = slot_of(key);; s = (s + 1) & (pos_.size() - 1)) {
    if (pos_[s] < 0) return -1;
    if (keys_[s] == key) return pos_[s];
  }
}

bool dfsim_write_flt(const std::string& name, const std::vector<const xpt_flt_rec*>& recs) {
  // The temporary name lies in the same directory as the final one, so the rename stays within one
  // file system and a reader sees either the old list or the complete new one.
  const std::string temp = name + ".tmp";
  FILE* out = std::fopen(temp.c_str(), "w");
  if (out == nullptr) return false;
  // Whole lists of a large circuit go out in few writes.
  std::vector<char> buffer(size_t{1} << 18);
  // The stream uses this buffer until fclose, so the vector must outlive that call.
  std::setvbuf(out, buffer.data(), _IOFBF, buffer.size());
  char* no_words[] = {nullptr};
  xpt_put_flt_topline(out, 0, no_words);
  xpt_put_flt_header(out, static_cast<int>(recs.size()));
  bool ok = true;
  for (const xpt_flt_rec* r : recs)
    if (xpt_put_flt(out, r, 1) != 1) ok = false;
  // Buffered output may fail only when it reaches the disk, so the flush, the stream's error flag
  // and the fclose below are all checked before the rename. A full disk thus leaves the previous
  // list in place.
  ok = std::fflush(out) == 0 && !std::ferror(out) && ok;
  if (std::fclose(out) != 0) ok = false;
  if (ok && std::rename(temp.c_str(), name.c_str()) == 0) return true;
  std::remove(temp.c_str());
  return false;
}

void dfsim_write_cumulative() {
  if (!dfsim.cumul_dirty) return;
  // Cleared before the write, not after it: on failure dfsim_exit calls this function again, and
  // the cleared flag makes that second call return at once instead of recursing.
  dfsim.cumul_dirty = false;
  std::vector<const xpt_flt_rec*> all;
  all.reserve(dfsim.db.size());
  for (const xpt_flt_rec& d : dfsim.db) all.push_back(&d);
  const std::string cumul = dfsim.runId + ".out.flt";
  if (!dfsim_write_flt(cumul, all)) {
    std::fprintf(stderr, "Error writing fault file %s.\n", cumul.c_str());
    dfsim_exit(1);
  }
}

void parse_command_line(int argc, char** argv) {
  // One byte less than the array is offered to gethostname, so the zero-filled last byte ends the
  // string even when a long name is cut.
  char host[128] = {};
  if (::gethostname(host, sizeof host - 1) != 0) fatal_errno("gethostname");
  dfsim.DfsimHost = host;
  // $PWD keeps the name the user sees (an automounted path), but only when
  // it still names the working directory.
  const char* pwd = std::getenv("PWD");
  struct stat a{}, b{};
  const bool pwd_ok = pwd != nullptr && pwd[0] == '/' && ::stat(pwd, &a) == 0 && ::stat(".", &b) == 0 &&
                      a.st_dev == b.st_dev && a.st_ino == b.st_ino;
  std::error_code ec;
  dfsim.NetPath = pwd_ok ? pwd : fs::current_path(ec).string();
  if (dfsim.NetPath.empty()) fatal_errno("getcwd");
  if (dfsim.NetPath.rfind("/tmp_mnt", 0) == 0) dfsim.NetPath.erase(0, 8);

  // The option layer has read the command line (any case, unambiguous
  // prefixes): the master's own settings come from its values.
  for (bool& f : dfsim.no_dist_stati) f = false;
  dfsim.no_dist_stati[DETECTED] = true;
  if (config_file_name != nullptr) dfsim.CfgFile = config_file_name;
  if (sim_cmd_noresim_selected) {
    // With a no-resimulation list the default of holding back DETECTED faults is dropped, and
    // parse_dist_opt sets the flags later. An empty list leaves all flags false, so faults of
    // every status are distributed.
    for (bool& f : dfsim.no_dist_stati) f = false;
    dfsim.NoDistOpt = no_resim_list != nullptr ? no_resim_list : "";
  }
  if (sim_cmd_net_path_selected && net_path != nullptr) dfsim.NetPath = net_path;
  if (modelname != nullptr) dfsim.ModelName = modelname;
  if (sim_cmd_flt_file_selected && fault_file_name != nullptr)
    dfsim.FltInFile = fault_file_name;
  else if (!dfsim.ModelName.empty())
    dfsim.FltInFile = dfsim.ModelName + ".flt";
  if (sim_cmd_outmodel_selected && out_modelname != nullptr) {
    dfsim.OutModel = out_modelname;
    dfsim.OutModelSpecified = 1;
  }
  if (sim_cmd_statuspipe_selected && status_pipe != nullptr) {
    // "=" sends the status reports to standard error. A file that cannot be opened only turns
    // reporting off, and the run continues.
    if (std::strcmp(status_pipe, "=") == 0) {
      dfsim.StatusFp = stderr;
      dfsim.ReportStatus = true;
    } else if ((dfsim.StatusFp = std::fopen(status_pipe, "w")) == nullptr) {
      std::fputs("Error opening status pipe. Status reporting disabled...\n", stderr);
    } else {
      dfsim.ReportStatus = true;
    }
  }
  if (sim_verbose_selected) {
    if (verbose == nullptr) fatal("ERROR: missing argument ('0' or '1') to switch -verbose\n");
    if (std::strcmp(verbose, "0") != 0 && std::strcmp(verbose, "1") != 0)
      fatal("ERROR: switch -verbose takes an argument '0' or '1'\n");
    dfsim.Verbose = verbose[0] - '0';
  }
  // The options the workers receive: only those of their second pass.
  std::vector<std::string> words(argv + 1, argv + argc), options;
  std::string error;
  bool saw_i = false;
  if (!dfsim_worker_options(words, options, error, &saw_i))
    fatal("ERROR: " + error + ": not an option the workers can take.\n");
  if (saw_i) std::fputs("Distributed mode of kyp_vozo does not support the -i option. Ignored ...\n", stderr);
  if (dfsim.ModelName.empty()) fatal("ERROR: no model name given.\n");
  // The model name must stay the first word: work_answer copies this vector and appends the list
  // and output names of the pass.
  dfsim.VozoCmdOpts.assign(1, dfsim.ModelName);
  dfsim.VozoCmdOpts.insert(dfsim.VozoCmdOpts.end(), options.begin(), options.end());
  // runId prefixes the cumulative list, the worker directories and the logs, while the input lists
  // of the workers are named after ModelName.
  dfsim.runId = dfsim.OutModelSpecified ? dfsim.OutModel : dfsim.ModelName;
}

// When the program was called with a path, its own directory is tried first. If joinfaults is not
// there, an error is printed but the search goes on through PATH. A missing reporter only gives a
// warning.
void findExecutables(char** argv) {
  const std::string self = argv[0] != nullptr ? argv[0] : "";
  const size_t slash = self.rfind('/');
  if (slash != std::string::npos) {
    const std::string dir = self.substr(0, slash);
    if (readable(dir + "/joinfaults")) {
      dfsim.utils_dir = dir;
      if (!readable(dir + "/reporter"))
        std::fprintf(stderr, "WARNING: Can't locate reporter adjacent to %s\n", self.c_str());
      if (dfsim.Verbose) std::printf("[local] Will use KYP utilities from %s\n", dir.c_str());
      return;
    }
    std::fprintf(stderr, "ERROR: Can't locate joinfaults at %s at %s\n", (dir + "/joinfaults").c_str(), dir.c_str());
  }
  const char* path = std::getenv("PATH");
  if (path == nullptr) fatal("Please set $PATH.  Can't continue without it!\n");
  std::stringstream entries(path);
  for (std::string dir; std::getline(entries, dir, ':');) {
    // The first PATH entry with a readable kyp_vozo decides. If joinfaults is missing beside it
    // the run ends, so that utilities are not picked from a different installation further along.
    // Empty entries are skipped, not taken as the current directory.
    if (dir.empty() || !readable(dir + "/kyp_vozo")) continue;
    if (!readable(dir + "/joinfaults")) fatal("ABORT: Can't locate joinfaults in " + dir + "/\n");
    if (!readable(dir + "/reporter")) std::fprintf(stderr, "WARNING: Can't locate reporter in %s/\n", dir.c_str());
    if (dfsim.Verbose) std::printf("[local] will use kyp utilities from %s\n", dir.c_str());
    dfsim.utils_dir = dir;
    return;
  }
  fatal(std::string("ABORT: Can't locate kyp_vozo in the path: ") + path + "\n");
}

void parse_config_file() {
  // A device or a FIFO (/dev/zero) would be read without end.
  std::string why;
  if (xpt_not_regular(dfsim.CfgFile, &why))
    fatal("ERROR: config file " + dfsim.CfgFile + " " + why + "\n");
  std::ifstream in(dfsim.CfgFile);
  if (!in) fatal_errno(dfsim.CfgFile);
  int line_no = 0;
  for (std::string line; std::getline(in, line);) {
    ++line_no;
    if (!line.empty() && line[0] == '#') continue;
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    std::istringstream w(line);
    slave_record s;
    std::string share;
    // A line holds host, share, root and optionally bin, separated by blanks: "hostA 200 /opt/kyp"
    // gives hostA 200 faults per assignment and the program directory /opt/kyp/bin. A carriage
    // return counts as a blank here, so files with CRLF line ends are read too.
    w >> s.host >> share >> s.root >> s.bin;
    std::string extra;
    char* end = nullptr;
    const long v = share.empty() ? 0 : std::strtol(share.c_str(), &end, 10);
    // The share must be a whole number from 1 to 1000000000, which fits an int, and a fifth word
    // makes the line invalid. A bad line is reported and skipped; only a file that leaves no host
    // at all ends the run.
    const bool ok = !s.host.empty() && !s.root.empty() && end != nullptr && *end == '\0' && v >= 1 &&
                    v <= 1000000000 && !(w >> extra) && dfsim_valid_host(s.host);
    if (!ok) {
      std::fprintf(stderr, "Error parsing line number %d in config file %s. Skipping ...\n", line_no,
                   dfsim.CfgFile.c_str());
      continue;
    }
    s.share = static_cast<int>(v);
    if (s.bin.empty()) s.bin = "$KYP_ROOT/bin";
    // The prefix "$KYP_ROOT" is 9 characters long, and the rest is appended to the root:
    // "$KYP_ROOT/bin" under /opt/kyp becomes /opt/kyp/bin. The variable is expanded only at the
    // start of the word, and from the root on this line, not from the master's environment.
    if (s.bin.rfind("$KYP_ROOT", 0) == 0) s.bin = s.root + s.bin.substr(9);
    s.local = dfsim_local_host(s.host);
    dfsim.Slaves.push_back(std::move(s));
    if (dfsim.Slaves.size() == 1024) {
      std::fprintf(stderr, "Kyp_dfsim supports a maximum of %d slaves...\n", 1024);
      std::fprintf(stderr, "Ignoring remaining specifications in file '%s'.\n", dfsim.CfgFile.c_str());
      break;
    }
  }
  if (dfsim.Slaves.empty()) fatal("ERROR: no worker hosts in config file " + dfsim.CfgFile + "\n");
}

void read_fault_database() {
  xpt_set_ckt_stamp(-1, 0, 0);
  FILE* in = std::fopen(dfsim.FltInFile.c_str(), "r");
  if (in == nullptr) {
    // The name is tried as given first, then with ".flt" added, so "-fault_file c" can find c.flt.
    // FltInFile then keeps the name that was opened, for later messages.
    const std::string alt = dfsim.FltInFile + ".flt";
    in = std::fopen(alt.c_str(), "r");
    if (in == nullptr)
      fatal("Error in opening fault file '" + dfsim.FltInFile + "' or '" + alt + "'.\n");
    dfsim.FltInFile = alt;
  }
  const int count = xpt_read_flt_header(in, nullptr);
  if (count < 0) {
    std::fclose(in);
    fatal("Error reading fault file '" + dfsim.FltInFile + "'.\n");
  }
  // Sized once here: FltIndex, first_pos and the merge arrays refer to records by position, so the
  // order of db must not change after the read.
  dfsim.db.assign(static_cast<size_t>(count), xpt_flt_rec{});
  for (int i = 0; i < count; ++i)
    if (xpt_read_flt(in, &dfsim.db[static_cast<size_t>(i)], 1) != 1) {
      std::fclose(in);
      fatal("Error reading fault file " + dfsim.FltInFile + " at line " + std::to_string(i) + "\n");
    }
  std::fclose(in);
  if (count == 0) fatal("ERROR: no faults in input file\n");
  int det = 0, prob = 0;
  for (const xpt_flt_rec& r : dfsim.db) {
    if (r.status == DETECTED) ++det;
    if (r.status == PROBABLE) ++prob;
  }
  dfsim.cum_det = det;
  dfsim.cum_prob = prob;
  // The comparison is strict, so two records with equal keys also make this false. select_faults
  // then sorts its shares instead of reading them back in database order.
  dfsim.db_in_key_order = true;
  for (size_t i = 1; i < dfsim.db.size() && dfsim.db_in_key_order; ++i)
    dfsim.db_in_key_order = dfsim_key(dfsim.db[i - 1]) < dfsim_key(dfsim.db[i]);
  std::printf("======================\n");
  print_coverage("Initial coverage:", det, prob, count);
  std::printf("======================\n");
  // The cumulative result starts as a copy of the input list.
  std::vector<const xpt_flt_rec*> all;
  all.reserve(dfsim.db.size());
  for (const xpt_flt_rec& r : dfsim.db) all.push_back(&r);
  if (dfsim.Verbose) std::printf("[local] copy %s to %s.out.flt\n", dfsim.FltInFile.c_str(), dfsim.runId.c_str());
  if (!dfsim_write_flt(dfsim.runId + ".out.flt", all))
    fatal("Error writing fault file " + dfsim.runId + ".out.flt.\n");
  std::fflush(stdout);
}

void parse_dist_opt() {
  // Without a list the flags set by parse_command_line stand, which hold back DETECTED faults
  // unless the option was given.
  if (dfsim.NoDistOpt.empty()) return;
  for (bool& f : dfsim.no_dist_stati) f = false;
  if (xpt_strcaseeq(dfsim.NoDistOpt.c_str(), "none") == 1) return;
  std::stringstream words(dfsim.NoDistOpt);
  for (std::string w; std::getline(words, w, ',');) {
    // A word may be any case-insensitive prefix of a status name, but must match exactly one. Two
    // matches are ambiguous and none is unknown, and either ends the run; so does an empty word,
    // as between the commas of "a,,b".
    int hit = -1, hits = 0;
    for (int s = 0; s < XPT_FLT_STATUS_COUNT; ++s)
      if (!w.empty() && xpt_strncaseeq(flt_status_value_strings[s], w.c_str(), static_cast<int>(w.size())) == 1) {
        hit = s;
        ++hits;
      }
    if (hits > 1) fatal("ERROR: Ambiguous fault status '" + w + "'\n");
    if (hits == 0) fatal("ERROR: Non-existant fault status '" + w + "'\n");
    dfsim.no_dist_stati[hit] = true;
  }
}

void randomize_fault_database() {
  parse_dist_opt();
  dfsim.FltIndex.clear();
  for (size_t i = 0; i < dfsim.db.size(); ++i) {
    const int s = dfsim.db[i].status;
    // A status outside 0 to 12 has no flag to look up, so the range test comes first and such a
    // fault is distributed.
    if (s < 0 || s > 12 || !dfsim.no_dist_stati[s]) dfsim.FltIndex.push_back(static_cast<int>(i));
  }
  const int n = static_cast<int>(dfsim.FltIndex.size());
  if (n == 0) fatal("ERROR: no undetected faults in input file\n");
  // Seeded with a constant, not with the clock or the process id.
  xpt_srand(12345678);
  int* const f = dfsim.FltIndex.data();
  for (int k = 0; k < n; ++k) {
    const int a = static_cast<int>(xpt_rand() % n);
    const int b = static_cast<int>(xpt_rand() % n);
    if (a == b) continue;
    // Up to 100 swaps, lo rising and hi falling by 3, while lo < hi.
    int* lo = f + std::min(a, b);
    int* hi = f + std::max(a, b);
    // The count is the distance divided by 6, rounded up, because the two ends approach by 6 per
    // swap. For a = 0 and b = 20 it is 4: (0,20), (3,17), (6,14), (9,11). Only swaps are made, so
    // each position stays in FltIndex exactly once.
    for (int t = std::min(100, (std::abs(a - b) + 5) / 6); t > 0; --t, lo += 3, hi -= 3) std::swap(*lo, *hi);
  }
  // The whole shuffled index starts as one pending range. assign_work cuts shares off its front,
  // so a share is a run of the shuffle and not a run of the database.
  dfsim.pendingFaults.assign(1, dfsim_range{0, n});
}

// Stores positions in db, so it must run after the read and again if db were ever reordered or
// resized.
void build_merge_index() {
  dfsim.index.build(dfsim.db, dfsim.first_pos);
  dfsim.seen_in.assign(dfsim.db.size(), 0);
  dfsim.seen_status.assign(dfsim.db.size(), 0);
}

void build_merge_table() {
  // Priorities by status code; EQUIVALENT (11) counts as low as a
  // nameless code: any worker result replaces it.
  static const int priority[13] = {2, 8, 7, 8, 4, 5, 1, 9, 10, 3, 6, 0, 0};
  // The status with the higher priority wins, and on a tie the column j does. Row 11 has priority
  // 0 and so yields the column in every case. Codes 0 and 6, with priorities 2 and 1, give 0 in
  // either order.
  for (int i = 0; i < 13; ++i)
    for (int j = 0; j < 13; ++j) dfsim.merge[i][j] = priority[i] > priority[j] ? i : j;
  // Results that contradict each other, one finding the fault and the other calling it
  // undetectable, become UNEXPECTED in both orders. These entries must follow the loop, which
  // would overwrite them.
  dfsim.merge[DETECTED][UNDETECTABLE] = UNEXPECTED;
  dfsim.merge[UNDETECTABLE][DETECTED] = UNEXPECTED;
  dfsim.merge[PROBABLE][UNDETECTABLE] = UNEXPECTED;
  dfsim.merge[UNDETECTABLE][PROBABLE] = UNEXPECTED;
}

void select_faults(int n, const std::vector<dfsim_range>& ranges, const std::string& name) {
  // Every worker's list is in element order, whatever the shuffle; equal
  // keys keep their order in the share.
  std::vector<const xpt_flt_rec*> recs;
  if (dfsim.db_in_key_order) {
    // Database order is key order: the share's positions, marked and read
    // back in order.
    std::vector<uint8_t>& mark = dfsim.share_mark;
    // The marks are cleared for each share, because the vector is kept in dfsim between calls to
    // reuse its memory. If a share covers positions 7, 2 and 5, the scan below emits 2, 5, 7
    // without a sort.
    mark.assign(dfsim.db.size(), 0);
    size_t count = 0;
    for (const dfsim_range& r : ranges) {
      for (int k = r.start; k < r.start + r.count; ++k)
        mark[static_cast<size_t>(dfsim.FltIndex[static_cast<size_t>(k)])] = 1;
      count += static_cast<size_t>(r.count);
    }
    recs.reserve(count);
    for (size_t i = 0; i < mark.size(); ++i)
      if (mark[i] != 0) recs.push_back(&dfsim.db[i]);
  } else {
    std::vector<std::pair<uint64_t, const xpt_flt_rec*>> keyed;
    for (const dfsim_range& r : ranges)
      for (int k = r.start; k < r.start + r.count; ++k) {
        const xpt_flt_rec& d = dfsim.db[static_cast<size_t>(dfsim.FltIndex[static_cast<size_t>(k)])];
        keyed.emplace_back(dfsim_key(d), &d);
      }
    // stable_sort, not sort: records with equal keys must keep the order in which the share's
    // ranges list them.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    recs.reserve(keyed.size());
    for (const auto& k : keyed) recs.push_back(k.second);
  }
  if (!dfsim_write_flt(name, recs)) fatal("Error writing fault file " + name + ".\n");
  slave_record& s = dfsim.Slaves[static_cast<size_t>(n)];
  // The ranges are kept with the worker, since they are what must return to the pending list if
  // the pass fails.
  s.ranges = ranges;
  s.assigned = static_cast<int>(recs.size());
}

namespace {

// The name of worker n's input list for pass `pass`.
std::string input_list_name(int n, int pass) {
  return dfsim.ModelName + "_" + dfsim.Slaves[static_cast<size_t>(n)].host + "_" + std::to_string(n) + "_" +
         std::to_string(pass) + ".in.flt";
}

// The answer that hands worker n the list `list`: the master's token, then
// the argument line.
std::string work_answer(int n, const std::string& token, const std::string& list) {
  std::vector<std::string> words = dfsim.VozoCmdOpts;
  words.insert(words.end(), {"-fault_file", list, "-outmodel",
                             dfsim.runId + "slave_" + std::to_string(n) + "/" + dfsim.ModelName});
  return token + " " + dfsim_join_argument_line(words);
}

}  // namespace

// Takes ranges from the front until the share is full, splitting the last one if needed. With
// share 100 and pending {0,30} and {500,400}, the worker gets {0,30} and {500,70}, and {570,330}
// stays at the front. If fewer faults are pending, it gets what is left.
void assign_work(int n) {
  slave_record& s = dfsim.Slaves[static_cast<size_t>(n)];
  std::vector<dfsim_range> take;
  int want = s.share;
  while (want > 0 && !dfsim.pendingFaults.empty()) {
    dfsim_range& front = dfsim.pendingFaults.front();
    if (front.count <= want) {
      take.push_back(front);
      // front refers into the deque, so its count must be read before pop_front destroys the
      // element.
      want -= front.count;
      dfsim.pendingFaults.pop_front();
    } else {
      take.push_back({front.start, want});
      front.start += want;
      front.count -= want;
      want = 0;
    }
  }
  std::string answer;
  if (take.empty()) {
    s.state = DF_NO_WORK;
    // Even the refusal begins with the token, because the worker checks that before it looks at
    // the rest of the answer.
    answer = s.master_token + " NULL";
  } else {
    const std::string list = input_list_name(n, s.pass);
    select_faults(n, take, list);
    answer = work_answer(n, s.master_token, list);
    dfsim.FaultsSelected += s.assigned;
    // Checked at the start for every worker (dfsim_check_line_length).
    if (answer.size() > kDfsimAnswerMax - 1)
      fatal("ERROR: the argument line for the workers is longer than 1023 characters.\n");
  }
  // The token is good for one answer per pass. It can be cleared here because the answer already
  // holds a copy.
  s.master_token.clear();
  // The extra byte is the string's terminating zero, which the worker reads up to.
  if (!dfsim_send_all(s.sock, answer.c_str(), answer.size() + 1)) {
    // The worker's connection failed: its share goes back, the pass fails.
    std::fprintf(stderr, "send to slave %d (%s): %s\n", n, s.host.c_str(), std::strerror(errno));
    s.state = DF_FAILED;
    s.status = "FAILED";
    // A negative id addresses the whole process group, which the worker leads. The test for pid >
    // 0 is essential: kill with 0 would strike the master's own group.
    if (s.pid > 0) ::kill(-s.pid, SIGKILL);
  }
}

namespace {

// Every worker's answer, with the longest pass number it could reach, must
// fit the worker's receive buffer: a run that cannot is refused before any
// worker starts.
void dfsim_check_line_length() {
  // Stands in for a token of fresh_token's length, since the real ones do not exist before a
  // worker is started.
  const std::string token(64, 'x');
  for (size_t i = 0; i < dfsim.Slaves.size(); ++i) {
    const int n = static_cast<int>(i);
    const std::string answer = work_answer(n, token, input_list_name(n, 999999));
    // One byte of the 1024 is the terminating zero. Of the remaining 1023, the token takes 64 and
    // the space after it 1, which leaves 958 for the argument line, the limit named in the
    // message.
    if (answer.size() > kDfsimAnswerMax - 1)
      fatal("ERROR: the argument line for the workers would be longer than " +
            std::to_string(kDfsimAnswerMax - 1 - token.size() - 1) + " characters.\n");
  }
}

// The local address that packets to `host` leave from (a UDP socket
// connected to it sends nothing); empty with `why` when the host has no
// IPv4 address or no route.
std::string route_address(const std::string& host, std::string& why) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  // The port only completes the address for connect, as nothing is sent to it. Restricting the
  // lookup to IPv4 matches the AF_INET listeners.
  if (const int e = ::getaddrinfo(host.c_str(), "9", &hints, &found); e != 0 || found == nullptr) {
    why = ::gai_strerror(e);
    return "";
  }
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in local{};
  socklen_t len = sizeof local;
  const bool ok = fd >= 0 && ::connect(fd, found->ai_addr, found->ai_addrlen) == 0 &&
                  ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) == 0;
  // errno is turned into text before freeaddrinfo and close, either of which could change it.
  why = ok ? "" : std::strerror(errno);
  ::freeaddrinfo(found);
  if (fd >= 0) ::close(fd);
  if (!ok) return "";
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &local.sin_addr, text, sizeof text);
  return text;
}

}  // namespace

// Opens one socket per distinct address, so all local workers share the loopback listener, and
// remote hosts reached from the same local address share another. A host without a route is
// retired, and the others go on.
void dfsim_listen() {
  for (slave_record& s : dfsim.Slaves) {
    std::string address = "127.0.0.1", why;
    if (!s.local) address = route_address(s.host, why);
    if (address.empty()) {
      std::fprintf(stderr, "Can't find a route to host %s: %s\nSlave node %s disabled.\n", s.host.c_str(),
                   why.c_str(), s.host.c_str());
      s.status = "NO-START";
      s.retired = true;
      continue;
    }
    size_t k = 0;
    while (k < dfsim.listeners.size() && dfsim.listeners[k].address != address) ++k;
    // If no listener has the address, k equals the current size, which is the index the new
    // listener gets from push_back below.
    s.listener = static_cast<int>(k);
    if (k < dfsim.listeners.size()) continue;
    dfsim_listener l;
    l.address = address;
    l.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (l.fd < 0) fatal_errno("socket");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    ::inet_pton(AF_INET, address.c_str(), &addr.sin_addr);
    // Each listener searches upwards from the configured port by itself, so ports can differ
    // between listeners, and l.port records the one obtained: with 10001 taken, 10002 is tried.
    // Any bind error moves on to the next port, and 65535 is the last, before the 16-bit number
    // would wrap.
    for (int port = dfsim.port;; ++port) {
      addr.sin_port = htons(static_cast<uint16_t>(port));
      if (::bind(l.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        l.port = port;
        break;
      }
      if (port >= 65535) fatal_errno("bind");
    }
    // A longer queue than the classic 5: a burst of strangers must not keep
    // a worker's connection waiting.
    if (::listen(l.fd, 64) != 0) fatal_errno("listen");
    dfsim.listeners.push_back(l);
  }
  // Room for unidentified connections within the descriptor limit, keeping
  // enough for the listeners, every worker's socket and pipe, the fault
  // lists and the standard streams.
  rlimit lim{};
  size_t room = 1024;
  if (::getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY) {
    const size_t reserve = 32 + dfsim.listeners.size() + 3 * dfsim.Slaves.size();
    // The limit is compared before the subtraction, because unsigned arithmetic would wrap when
    // the reserve exceeds it. With 1024 descriptors, 1 listener and 10 workers the reserve is 63
    // and 961 remain. A tight limit still leaves 8 slots.
    room = lim.rlim_cur > reserve + 8 ? static_cast<size_t>(lim.rlim_cur) - reserve : 8;
  }
  dfsim.temp_cap = std::min<size_t>(room, 1024);
  dfsim.sd_temp.assign(dfsim.temp_cap, dfsim_temp_conn{});
}

// Resets what the previous pass left in the record before the launch. A retired worker is left
// alone, so callers need not test for that.
void spawn_slave(int n, int delay) {
  slave_record& s = dfsim.Slaves[static_cast<size_t>(n)];
  if (s.retired) return;
  // Must precede the log name and the later input list name, which both carry the pass number;
  // otherwise a new pass would reuse the files of the one before.
  ++s.pass;
  const std::string dir = dfsim.runId + "slave_" + std::to_string(n);
  // An existing directory is accepted, because later passes of the worker use the same one.
  if (::mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST)
    fatal("ERROR: Can't create temporary directory " + dir + ": " + std::strerror(errno) + "\n");
  const std::string log = dfsim.runId + "slave_" + std::to_string(n) + "_" + std::to_string(s.pass) + ".log";
  s.state = DF_STARTED;
  s.status = "STARTING";
  s.timed_out = 0;
  s.connected = 0;
  s.done_status = -1;
  s.unneeded = false;
  s.token = fresh_token();
  s.master_token = fresh_token();
  // Both times lie in the future by the delay, so waiting for its turn is not counted as silence
  // of the worker.
  s.started = s.last_msg = dfsim_now() + delay;
  const pid_t pid = dfsim_launch(s, n, delay, log);
  // Failing to make a process costs only this host: it is retired and the run goes on with the
  // others. pid keeps its old value, as there is no new process to reap.
  if (pid < 0) {
    std::fprintf(stderr, "Unable to start slave %d on %s: %s\nSlave node %s disabled.\n", n, s.host.c_str(),
                 std::strerror(errno), s.host.c_str());
    s.status = "NO-START";
    s.retired = true;
    return;
  }
  s.pid = pid;
}

// All groups are killed first, then pending merges are written, and only then are the processes
// reaped, so that no worker keeps running during the write.
[[noreturn]] void dfsim_exit(int status) {
  for (slave_record& s : dfsim.Slaves)
    if (s.pid > 0) ::kill(-s.pid, SIGKILL);
  // Merged passes are kept, unless writing them is what failed.
  dfsim_write_cumulative();
  for (slave_record& s : dfsim.Slaves)
    if (s.pid > 0) {
      int st = 0;
      // A signal can interrupt the wait, so it is repeated on EINTR; otherwise the worker would be
      // left unreaped.
      while (::waitpid(s.pid, &st, 0) < 0 && errno == EINTR) {
      }
      s.pid = 0;
    }
  std::fflush(nullptr);
  std::exit(status);
}

void dfsim_main(int argc, char** argv) {
  dfsim.start_time = dfsim_now();
  ::signal(SIGPIPE, SIG_IGN);
  parse_command_line(argc, argv);
  findExecutables(argv);
  parse_config_file();
  std::remove((dfsim.runId + ".out.flt").c_str());
  std::remove("./reportSpec");
  read_fault_database();
  randomize_fault_database();
  build_merge_table();
  // A value that is refused leaves the default in place, and the message quotes it. The stagger
  // below may be 0, which starts all remote hosts together.
  if (!env_number("KYP_VOZO_TIMEOUT", 1, 100000000, &dfsim.timeoutPeriod))
    std::printf("KYP_VOZO_TIMEOUT value of <%s> not recognized as an integer - ignored\n",
                std::getenv("KYP_VOZO_TIMEOUT"));
  if (!env_number("KYP_DFSIM_STAGGER", 0, 3600, &dfsim.stagger))
    std::printf("KYP_DFSIM_STAGGER value of <%s> not recognized as seconds - ignored\n",
                std::getenv("KYP_DFSIM_STAGGER"));
  // Needs the worker hosts and the complete option list, and comes before any socket is opened or
  // process started.
  dfsim_check_line_length();
  dfsim_listen();
  struct sigaction sa{};
  // sa_flags is still 0 for these three signals, so a blocking call they interrupt returns with
  // EINTR rather than resuming, and the caller can look at abort_run.
  sa.sa_handler = handle_interrupt;
  sigemptyset(&sa.sa_mask);
  for (const int sig : {SIGTERM, SIGINT, SIGHUP})
    if (::sigaction(sig, &sa, nullptr) != 0) std::perror("signal");
  // The pipe must exist before the SIGCHLD handler is installed, and the handler before the first
  // worker starts, or an early end would go unnoticed. O_NONBLOCK keeps the handler from hanging
  // on a full pipe, and O_CLOEXEC keeps the pipe out of the worker programs.
  if (::pipe2(dfsim.child_pipe, O_CLOEXEC | O_NONBLOCK) != 0) fatal_errno("pipe");
  sa.sa_handler = handle_child_end;
  sa.sa_flags = SA_NOCLDSTOP | SA_RESTART;  // poll is interrupted all the same
  ::sigaction(SIGCHLD, &sa, nullptr);
  // fork copies unwritten stdio buffers, so pending output is flushed before the first worker is
  // started.
  std::fflush(stdout);
  // Local workers start at once; remote hosts one stagger apart, so that
  // the remote-shell servers (often a shared one for many hosts) do not
  // meet every start in the same second.
  int remote = 0;
  for (size_t i = 0; i < dfsim.Slaves.size(); ++i) {
    slave_record& s = dfsim.Slaves[i];
    // Only remote hosts advance the counter: for one local host followed by three remote ones and
    // a stagger of 4, the delays are 0, 0, 4 and 8 seconds. The loop itself does not sleep, as the
    // delay is passed on to the launch.
    spawn_slave(static_cast<int>(i), s.local ? 0 : remote * dfsim.stagger);
    if (!s.local) ++remote;
  }
  // The merge index is first needed when a pass ends: it is built while
  // the workers start.
  build_merge_index();
  dfsim_event_loop();
}
