// wdb2kyp: converts a tester waveform database (a directory) into the
// suite's vector file (<prefix>.vec), its scan file (<prefix>.scn, only when
// the database has scan cells) and a run report "report" in the working
// directory. The database is read through the handle interface only and is
// opened read-only (mode 0): nothing in its directory is written.
//
// Every inquiry whose failure would put wrong data into an output, and
// every write and close, is checked; a failure prints a fatal message (the
// interface's status text or the path) and ends with status 255. The .vec
// and .scn files are written under a temporary name and renamed into place,
// so they are complete or absent.
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tester/pif/pi_channel.h"
#include "tester/pif/pi_database.h"
#include "tester/pif/pi_generic.h"
#include "tester/pif/pi_iterate.h"
#include "tester/pif/pi_member.h"
#include "tester/pif/pi_names.h"
#include "tester/pif/pi_pattern.h"
#include "tester/pif/pi_scan.h"
#include "tester/pif/pi_subroutine.h"
#include "tester/pif/pi_timeplate.h"
#include "tester/pif/pif.h"
#include "tester/util/pb_error.h"
#include "tester/util/qrb_time.h"
#include "tester/wdb/wdb.h"
#include "lib/xpt/xpt_tempfiles.h"
#include "lib/xpt/xpt_env.h"

namespace {

// ---- message tables (indexed by entry position) ----

const char* const info_table[] = {
    "KYP/WDB2KYP     WDB to KYP vector convertor %s\n",
    "...Accessing WDB timeplate information.\n",
    "...Accessing WDB signal information and categorizing signals.\n",
    "...Accessing WDB scan information.\n",
    "...Accessing WDB pattern data.\n",
    "...Writing KYP pattern data to file \"%s\".\n",
    "...Writing KYP scan data to file \"%s\".\n",
    "Reading from WDB database \"%s\".\n",
};

enum ErrEntry { ERR_MUX = 0, ERR_REPORT = 1, ERR_OUTPUT = 2, ERR_READ = 3, ERR_WRITE = 4 };

const char* const error_table[] = {
    "Error 00: Unsupported type mux found in user WDB for signal %s.",
    "Error 60: Unable to open report file:\n          %s\n          Verify that directory + file are writable and "
    "re-run WDB2KYP.\n",
    "Error 62: Unable to open output file:\n          %s\n          Verify directory/file is write-able, and re-run "
    "WDB2KYP.\n",
    "Error 63: Unable to read the WDB database:\n          %s\n          Verify the database is intact, and re-run "
    "WDB2KYP.\n",
    "Error 64: Unable to write output file:\n          %s\n          Verify directory/file is write-able and the "
    "disk has room, and re-run WDB2KYP.\n",
};

const char* const closing_text =
    "\n\nYou will need to correct this problem and re-run the Tarnlink.\nProgram Exiting with ERROR status.\nTest "
    "Program NOT generated.";

const char* const release_text = "KYP Release 7.0 06/29/07 - sun4 SunOS5";

// ---- process-wide tables ----

PIFdbHandle wdb_db = nullptr;
FILE* report_file = nullptr;
std::string wdb_path;

std::vector<PIFobjId> pif_signal;      // members of "ALL" in member order
std::vector<PIFobjId> pif_signallist;  // per column: scalar signal id
std::vector<int> pif_signaldir;        // per column: 0 input, 1 output, 2 bidirectional
std::string pif_signalstate;           // per column: state of the row being written

struct TimePlate {
  PIFobjId id = -1;
  TIME period{};
  std::vector<PIFchannel*> channel[3];  // per direction, per column (null: none)
};
std::vector<TimePlate> pif_tplate;
std::vector<PIFchannel*> all_channels;  // every channel read, freed at the end

std::vector<PIFobjId> pif_scancell;
std::string pif_scancell_instate, pif_scancell_outstate;
int pif_rowcount = 0, pif_cyclecount = 0;

std::string format(const char* fmt, const char* text) {
  if (!text) return fmt;
  int n = std::snprintf(nullptr, 0, fmt, text);
  std::string s(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(s.data(), s.size(), fmt, text);
  s.resize(static_cast<size_t>(n));
  return s;
}

// A fatal end closes a database that is open: it is open read-only, so this
// only removes the store's working copies from the temporary directory.
std::string pending_output;  // temporary name of the output being written

[[noreturn]] void fatal_exit() {
  if (!pending_output.empty()) std::remove(pending_output.c_str());
  if (wdb_db) {
    PIFdbHandle db = wdb_db;
    wdb_db = nullptr;
    PIFdataBaseClose(db);
  }
  std::exit(255);
}

[[noreturn]] void stderror_display(int entry, const char* text) {
  std::fprintf(stderr, "\n%s%s\n", format(error_table[entry], text).c_str(), closing_text);
  fatal_exit();
}

[[noreturn]] void new_error_display(int entry, const char* text) {
  std::string msg = format(error_table[entry], text);
  std::fprintf(report_file, "\n%s\n", msg.c_str());
  std::fprintf(stderr, "%s%s\n", msg.c_str(), closing_text);
  // The report is a product too: a failed write of it is reported beside.
  if (std::fflush(report_file) != 0 || std::ferror(report_file))
    std::fprintf(stderr, "\n%s%s\n", format(error_table[ERR_WRITE], "report").c_str(), closing_text);
  fatal_exit();
}

// A failed write of the report ends the run (the report cannot carry it).
void check_report() {
  if (std::ferror(report_file)) stderror_display(ERR_WRITE, "report");
}

void informative_display(int entry, const char* text) {
  std::string msg = format(info_table[entry], text);
  std::fputs(msg.c_str(), stderr);
  std::fputs(msg.c_str(), report_file);
  std::fflush(report_file);  // a full disk shows at once, not at the end
  check_report();
}

// A failed inquiry: names what was asked and the interface's status text.
[[noreturn]] void read_failure(const char* what) {
  const char* status = nullptr;
  PIFerrorStatus(wdb_db, &status);
  std::string text = std::string(what) + " of database " + wdb_path + ": " + (status ? status : "unknown error");
  new_error_display(ERR_READ, text.c_str());
}

// The object's name (the interface's copy is freed here).
std::string obj_name(PIFobjId id) {
  char* n = PIFobjName(wdb_db, id);
  if (!n) read_failure("name inquiry");
  std::string s = n;
  std::free(n);
  return s;
}

int member_count(PIFobjId id) {
  int n = PIFmemberInqCount(wdb_db, id, 0);
  if (n < 0) read_failure("member count");
  return n;
}

PIFobjId member_at(PIFobjId id, int pos) {
  PIFobjId m = PIFmemberInqByPos(wdb_db, id, pos, 0);
  if (m == -1) read_failure("member inquiry");
  return m;
}

int direction_of(PIFobjId id) { return PIFobjInqDirection(wdb_db, id); }

// Direction of a column's signal or bus; a failed inquiry is fatal.
int column_direction(PIFobjId id) {
  int d = direction_of(id);
  if (d < 0) read_failure("direction inquiry");
  return d;
}

// ---- output file: temporary name, renamed into place on success ----

// Removes the temporary files "<name>.tmp<pid>" of `path` that a run killed
// before it could clean up left behind (their process no longer runs).
void remove_leftovers(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".tmp";
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  std::vector<std::string> dead;
  while (const dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    std::string digits = name.substr(prefix.size());
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    pid_t pid = static_cast<pid_t>(std::stol(digits));
    if (pid > 0 && pid != getpid() && ::kill(pid, 0) != 0 && errno == ESRCH) dead.push_back(dir + "/" + name);
  }
  ::closedir(d);
  for (const std::string& f : dead) ::unlink(f.c_str());
}

class OutFile {
 public:
  explicit OutFile(std::string path) : path_(std::move(path)) {
    remove_leftovers(path_);
    tmp_ = path_ + ".tmp" + std::to_string(getpid());
    // The name is known to the signal handler before the file exists.
    xpt_signal_hold hold;
    // Created exclusively and never through a link planted under the name.
    int fd = ::open(tmp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    f_ = fd >= 0 ? ::fdopen(fd, "w") : nullptr;
    if (!f_) {
      if (fd >= 0) {
        ::close(fd);
        std::remove(tmp_.c_str());
      }
      stderror_display(ERR_OUTPUT, path_.c_str());
    }
    pending_output = tmp_;
  }
  ~OutFile() {
    if (f_) {
      std::fclose(f_);
      std::remove(tmp_.c_str());
    }
  }
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;

  void put(const std::string& s) {
    if (std::fwrite(s.data(), 1, s.size(), f_) != s.size()) fail();
  }
  void put(const char* s) { put(std::string(s)); }
  void put(char c) {
    if (std::fputc(c, f_) == EOF) fail();
  }
  // Flush, close and rename; any failure is fatal (no file is left).
  void commit() {
    bool ok = std::fflush(f_) == 0 && !std::ferror(f_) && fsync(fileno(f_)) == 0;
    ok = (std::fclose(f_) == 0) && ok;
    f_ = nullptr;
    bool renamed;
    {
      xpt_signal_hold hold;
      renamed = ok && std::rename(tmp_.c_str(), path_.c_str()) == 0;
      pending_output.clear();
    }
    if (!renamed) {
      std::remove(tmp_.c_str());
      new_error_display(ERR_WRITE, path_.c_str());
    }
  }
  const std::string& path() const { return path_; }

 private:
  [[noreturn]] void fail() {
    std::fclose(f_);
    f_ = nullptr;
    std::remove(tmp_.c_str());
    new_error_display(ERR_WRITE, path_.c_str());
  }
  std::string path_, tmp_;
  FILE* f_ = nullptr;
};

// ---- gathering ----

// Runs the checker's damage checks over the whole database before anything
// is gathered: a database whose structure they show to be wrong (key trees
// not reached whole from their roots, a row page named twice, a row state,
// channel or predefined group no valid database holds) is refused, not
// converted in part. The checker's findings about contents (a missing slot,
// an unused time plate) are no reason to refuse, and checks that cannot run
// for another reason leave the conversion to its own checked inquiries. The
// files carry no checksum: damage that leaves a valid structure (another
// valid state, time or name) is not seen.
void check_structure() {
  if (PIFdataBaseCheckStructure(wdb_db) == 0)
    new_error_display(ERR_READ, ("consistency check of database " + wdb_path + ": corrupt data detected").c_str());
}

void Signals() {
  informative_display(2, nullptr);
  PIFobjId all = WDBidtoPIFid(wdb_db, 100000, 2);
  int count = member_count(all);
  std::fprintf(stderr, "......Found %d signals in WDB\n", count);
  for (int i = 0; i < count; ++i) {
    PIFobjId m = member_at(all, i);
    int cls = PIFobjInqClass(wdb_db, m);
    if (cls == PIF_MUX || cls == PIF_MUXBUS) new_error_display(ERR_MUX, obj_name(m).c_str());
    pif_signal.push_back(m);
  }
  for (PIFobjId m : pif_signal) {
    int cls = PIFobjInqClass(wdb_db, m);
    if (cls == PIF_SIGNAL) {
      pif_signallist.push_back(m);
      pif_signaldir.push_back(column_direction(m));
    } else if (cls == PIF_BUS) {
      int dir = column_direction(m);
      int n = member_count(m);
      for (int k = 0; k < n; ++k) {
        pif_signallist.push_back(member_at(m, k));
        pif_signaldir.push_back(dir);
      }
    }
  }
  pif_signalstate.assign(pif_signallist.size(), '-');
}

// Stores the channel for every column of the object (a scalar signal, or
// each member of a bus or group, recursively).
void AttachChannel(std::vector<PIFchannel*>& cols, PIFchannel* ch, PIFobjId obj, int depth) {
  int cls = PIFobjInqClass(wdb_db, obj);
  if (cls == PIF_SIGNAL) {
    for (size_t c = 0; c < pif_signallist.size(); ++c)
      if (pif_signallist[c] == obj) {
        cols[c] = ch;
        break;
      }
  } else if ((cls == PIF_BUS || cls == PIF_GROUP) && depth < 1000) {
    int n = member_count(obj);
    for (int k = 0; k < n; ++k) AttachChannel(cols, ch, member_at(obj, k), depth + 1);
  }
}

void TimePlates() {
  informative_display(1, nullptr);
  PIFiterator* it = PIFiteratorCreate(wdb_db, PIF_TIMEPLATE, 0);
  if (!it) read_failure("time-plate iterator");
  int count = PIFiteratorCount(wdb_db, it);
  if (count < 0) read_failure("time-plate count");
  std::fprintf(stderr, "......Found %d timeplates in WDB\n", count);
  for (PIFobjId tp = PIFiteratorFirst(wdb_db, it); tp != -1; tp = PIFiteratorNext(wdb_db, it)) {
    TimePlate rec;
    rec.id = tp;
    rec.period = PIFtimePlateInqPeriod(wdb_db, tp);
    for (auto& a : rec.channel) a.assign(pif_signallist.size(), nullptr);
    int nch = PIFtimePlateInqChannelCount(wdb_db, tp);
    if (nch < 0) read_failure("channel count");
    for (int c = 0; c < nch; ++c) {
      PIFchannel* ch = PIFtimePlateInqChannel(wdb_db, tp, c);
      if (!ch) read_failure("channel inquiry");
      int dir = ChannelInqDirection(wdb_db, ch);
      std::vector<PIFchannel*>& cols = rec.channel[dir == 0 ? 0 : dir == 1 ? 1 : 2];
      int ns = ChannelInqSigCount(wdb_db, ch);
      if (ns < 0) read_failure("channel signal count");
      for (int s = 0; s < ns; ++s) AttachChannel(cols, ch, ChannelInqSigByPos(wdb_db, ch, s), 0);
      all_channels.push_back(ch);
    }
    pif_tplate.push_back(std::move(rec));
  }
  PIFiteratorDelete(wdb_db, it);
}

void Scan() {
  informative_display(3, nullptr);
  PIFobjId allscan = WDBidtoPIFid(wdb_db, 200000, 7);
  int count = member_count(allscan);
  std::fprintf(stderr, "......Found %d scan cells in WDB.\n", count);
  for (int i = 0; i < count; ++i) pif_scancell.push_back(member_at(allscan, i));
}

void Patterns() {
  informative_display(4, nullptr);
  pif_rowcount = PIFsubroutineInqRowCount(wdb_db, -1);
  if (pif_rowcount < 0) read_failure("row count");
  pif_cyclecount = PIFsubroutineInqCycleCount(wdb_db, -1);
  if (pif_cyclecount < 0) read_failure("cycle count");
  std::fprintf(stderr, "......Found %d pattern rows in WDB.\n", pif_rowcount);
  std::fprintf(stderr, "......Found %d cycles in WDB.\n", pif_cyclecount);
}

// ---- writing ----

void genScan(OutFile& out) {
  out.put("-- Scan elements derived from GROUP_ALLSCAN\n\n");
  for (PIFobjId c : pif_scancell) out.put("SCN " + obj_name(c) + "\n");
  out.put("\n");
}

// Nanoseconds when exact, else picoseconds ("100nS", "12500pS").
std::string time_text(TIME t) {
  std::string buf(64, '\0');  // PBformatTIME needs decimals + 27 bytes; a TIME has at most 18 digits
  int n = PBformatTIME(buf.data(), 'n', -1, -1, &t);
  std::string s = n < 0 ? std::string() : std::string(buf.c_str());
  if (s.find('.') != std::string::npos) {
    n = PBformatTIME(buf.data(), 'p', -1, -1, &t);
    s = n < 0 ? std::string() : std::string(buf.c_str());
  }
  return s;
}

void printGrpMembers(OutFile& out, PIFobjId grp, bool& first, int depth) {
  int n = member_count(grp);
  for (int k = 0; k < n; ++k) {
    PIFobjId m = member_at(grp, k);
    if (PIFobjInqClass(wdb_db, m) == PIF_GROUP && depth < 1000) {
      printGrpMembers(out, m, first, depth + 1);
      continue;
    }
    if (!first) out.put(" \\\n");
    first = false;
    out.put("    " + obj_name(m));
  }
}

void genSigBus(OutFile& out, PIFobjId bus) {
  std::string name = obj_name(bus);
  out.put(direction_of(bus) == 2 ? "\nbus " + name + " bidir \\\n" : "\nbus " + name + " binary \\\n");
  bool first = true;
  printGrpMembers(out, bus, first, 0);
  out.put("\n");
}

void channel_line(OutFile& out, PIFchannel* ch, const std::string& sig, bool output) {
  out.put("\t" + sig + (output ? " := output[" : " := input["));
  int strobe = output ? ChannelInqStrobe(wdb_db, ch) : 1;
  int n = ChannelInqEventCount(wdb_db, ch);
  if (n < 0) read_failure("event count");
  for (int e = 0; e < n; ++e) {
    TIME t{};
    char ev = 0;
    if (!ChannelInqEventByPos(wdb_db, ch, e, &t, &ev)) read_failure("event inquiry");
    if (e > 0) out.put(", ");
    out.put(time_text(t) + ":");
    out.put(ev);
    if (output && strobe == 0 && (ev == 'Q' || ev == 'R')) out.put("'edge");
  }
  out.put("];\n");
}

void genTimePlates(OutFile& out) {
  for (const TimePlate& tp : pif_tplate) {
    std::string name = obj_name(tp.id);
    if (name == "KYP_DEFAULT_TIMEPLATE") continue;
    out.put("\ntimeplate " + name + " period " + time_text(tp.period) + "\n");
    for (size_t c = 0; c < pif_signallist.size(); ++c) {
      if (!tp.channel[1][c] && !tp.channel[0][c]) continue;
      std::string sig = obj_name(pif_signallist[c]);
      if (tp.channel[1][c]) channel_line(out, tp.channel[1][c], sig, true);
      if (tp.channel[0][c]) channel_line(out, tp.channel[0][c], sig, false);
    }
    out.put("end\n\n");
  }
}

void genSignals(OutFile& out) {
  out.put("\nvector in ");
  for (size_t i = 0; i < pif_signal.size(); ++i) {
    if (i > 0) out.put(" ");
    if (i > 0 && i % 12 == 0) out.put(" \\\n\t");
    PIFobjId m = pif_signal[i];
    std::string name = obj_name(m);
    if (PIFobjInqClass(wdb_db, m) == PIF_SIGNAL && direction_of(m) == 2) name = "\\" + name + "___B";
    out.put(name);
  }
  out.put("\n");
}

char map_state(int code) {
  switch (code) {
    case 1: return '0';
    case 2: return '1';
    case 3: return 'Z';
    case 4: return 'X';
    default: return '-';
  }
}

char read_state(WDBkey& key, int method, PIFobjId sig, int side) {
  int code = PIFpatternRowInqState(wdb_db, -1, &key, method, -1, sig, side);
  if (code < 0) read_failure("state inquiry");
  // Codes 0 to 4 and 8 are the states a row holds; any other is damage that
  // would read as "no state".
  int state = code & 0xF;
  if (state > 4 && state != 8) {
    std::string text = "row state of database " + wdb_path + ": code " + std::to_string(state) + " is no state";
    new_error_display(ERR_READ, text.c_str());
  }
  return map_state(state);
}

void scan_line(OutFile& out, PIFobjId row) {
  pif_scancell_instate.assign(pif_scancell.size(), 'X');
  pif_scancell_outstate.assign(pif_scancell.size(), 'X');
  PIFiterator* it = PIFscanRunIteratorCreate(wdb_db, row);
  if (!it) read_failure("scan-run iterator");
  std::vector<unsigned char> values;
  for (PIFobjId run = PIFiteratorFirst(wdb_db, it); run != -1; run = PIFiteratorNext(wdb_db, it)) {
    int type = PIFscanRunInqType(wdb_db, run);
    if (type != 0 && type != 1) continue;
    PIFobjId state = PIFscanRunInqScanState(wdb_db, run);
    if (state == -1) read_failure("scan-state inquiry");
    std::string& dest = type == 0 ? pif_scancell_instate : pif_scancell_outstate;
    for (size_t c = 0; c < pif_scancell.size(); ++c) {
      // One byte per cell of the element (a register holds several).
      int cls = PIFobjInqClass(wdb_db, pif_scancell[c]);
      size_t cells = 1;
      if (cls == PIF_SCANREGISTER || cls == PIF_SCANGROUP) {
        int n = PIFmemberInqCount(wdb_db, pif_scancell[c], 0);
        if (n > 1) cells = static_cast<size_t>(n);
      }
      values.assign(cells, 0);
      if (PIFscanStateInqValue(wdb_db, state, pif_scancell[c], values.data()) != 1) continue;
      char ch = map_state(values[0] & 0xF);
      if (ch != 'X' && ch != '-') dest[c] = ch;
    }
  }
  PIFiteratorDelete(wdb_db, it);
  out.put("SCAN_IN " + pif_scancell_instate + "  " + pif_scancell_outstate + "\n");
}

void genPatterns(OutFile& out) {
  out.put("${\n");
  bool decl_open = true;
  for (PIFobjId m : pif_signal)
    if (PIFobjInqClass(wdb_db, m) == PIF_SIGNAL && direction_of(m) == 2) {
      std::string n = obj_name(m);
      out.put("\nbus \\" + n + "___B bidir " + n + "\n");
    }
  for (PIFobjId m : pif_signal)
    if (PIFobjInqClass(wdb_db, m) == PIF_BUS) genSigBus(out, m);
  PIFiterator* git = PIFiteratorCreate(wdb_db, PIF_GROUP, 0);
  if (!git) read_failure("group iterator");
  for (PIFobjId g = PIFiteratorFirst(wdb_db, git); g != -1; g = PIFiteratorNext(wdb_db, git)) genSigBus(out, g);
  PIFiteratorDelete(wdb_db, git);
  genTimePlates(out);
  genSignals(out);

  using clock = std::chrono::steady_clock;
  auto last = clock::now();
  WDBkey key = zeroKey;
  PIFobjId prev_plate = -1;
  int32_t prev_row = -1;
  for (int c = 0; c < pif_cyclecount; ++c) {
    if (clock::now() - last > std::chrono::seconds(600)) {
      std::fprintf(stderr, "......%d cycles (%d%%) completed.\n", c,
                   static_cast<int>(static_cast<long long>(c) * 100 / pif_cyclecount));
      last = clock::now();
    }
    key = zeroKey;
    key.cycles = c;
    PIFobjId row = PIFpatternRowInq(wdb_db, &key, 1, -1);
    if (row == -1) read_failure("row inquiry");
    int type = key.type;
    bool scan = type == 7;
    bool repeat_scan = scan && key.rows == prev_row;
    prev_row = key.rows;
    if (type == 6 || repeat_scan) continue;
    pifStatus(wdb_db, 0);
    PIFobjId plate = PIFpatternRowInqTimePlate(wdb_db, -1, &key, 1, -1);
    if (plate == -1 && PIFerrorStatus(wdb_db, nullptr) != 0) read_failure("time-plate inquiry");
    int method = scan ? 0 : 1;
    for (size_t col = 0; col < pif_signallist.size(); ++col) {
      PIFobjId sig = pif_signallist[col];
      char s;
      if (pif_signaldir[col] == 0) {
        s = read_state(key, method, sig, 0);
        if (s == '-') s = 'Z';
      } else if (pif_signaldir[col] == 1) {
        s = read_state(key, method, sig, 1);
        if (s == '-') s = 'X';
      } else {
        char i = read_state(key, method, sig, 0);
        char o = read_state(key, method, sig, 1);
        if (o == '-' || o == 'X') {
          s = i == '-' ? 'Z' : i;
        } else if (i != '-') {
          std::fputs("Both sides defined. Using only input side\n", stderr);
          s = i;
        } else {
          s = o == '1' ? 'H' : o == '0' ? 'L' : 'Z';
        }
      }
      pif_signalstate[col] = s;
    }
    if (plate != prev_plate) {
      if (decl_open) {
        out.put("\n$}\n");
        decl_open = false;
      }
      out.put("$" + obj_name(plate) + "    ");
      prev_plate = plate;
    } else {
      out.put("    ");
    }
    out.put(pif_signalstate + "\n");
    if (scan) scan_line(out, row);
  }
}

void print_usage() {
  std::fputs(
      "Command-line options:\n        -wdb <wdb>        Name of WDB (directory)\n        -out <name>       Name "
      "prefix for output files\n        -h | -help        Print help message\n\n",
      stderr);
}

// Opens the run report "report" in the working directory for writing. A
// symbolic link or a second hard link under that name is removed first, so
// the report never writes into the file such a name points at.
FILE* open_report() {
  const char* name = "report";
  struct stat st {};
  if (::lstat(name, &st) == 0 && (S_ISLNK(st.st_mode) || (S_ISREG(st.st_mode) && st.st_nlink > 1)))
    ::unlink(name);
  int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  FILE* f = ::fdopen(fd, "w");
  if (!f) ::close(fd);
  return f;
}

// On an interrupting signal: the temporary output and the store's working
// copies go, then the program ends as the signal would have ended it.
extern "C" void remove_temporaries_on_signal(int sig) {
  if (!pending_output.empty()) ::unlink(pending_output.c_str());
  WDBremoveWorkCopies();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void install_signal_cleanup() { xpt_install_cleanup_handler(remove_temporaries_on_signal); }

// The reasons the store gave for a failed open, joined; "" when none.
std::string open_failure_reason() {
  std::string why;
  for (int row = 0; row < PBinqNumErrors(); ++row) {
    const PBerrorEntry* e = PBerrorAt(row);
    if (!e || !e->detail || !*e->detail) continue;
    if (!why.empty()) why += "; ";
    why += e->detail;
  }
  return why;
}

}  // namespace

int main(int argc, char** argv) {
  install_signal_cleanup();
  // The options are read before the report is opened: a run that only
  // prints its help or stops at a wrong option leaves an existing report
  // alone. The banner comes first on standard error all the same.
  const std::string banner = format(info_table[0], release_text);
  auto usage_end = [&](int status) {
    std::fputs(banner.c_str(), stderr);
    print_usage();
    return status;
  };
  std::string out_prefix;
  bool have_wdb = false, have_out = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "-wdb" || a == "-out") {
      if (i + 1 >= argc) return usage_end(1);
      (a == "-wdb" ? wdb_path : out_prefix) = argv[++i];
      (a == "-wdb" ? have_wdb : have_out) = true;
    } else if (a == "-h" || a == "-help") {
      return usage_end(0);
    } else {
      std::fputs(banner.c_str(), stderr);
      std::fprintf(stderr, "Unknown option %s\n", a.c_str());
      print_usage();
      return 1;
    }
  }
  if (!have_wdb) return usage_end(1);
  report_file = open_report();
  if (!report_file) stderror_display(ERR_REPORT, "report");
  informative_display(0, release_text);
  if (!wdb_path.empty() && wdb_path.back() == '/') wdb_path.pop_back();
  if (!have_out) {
    size_t slash = wdb_path.rfind('/');
    out_prefix = slash == std::string::npos ? wdb_path : wdb_path.substr(slash + 1);
  }

  setenv("QRBDIR", "dummy", 1);
  if (PIFdataBaseExists(wdb_path.c_str()) != 1) {
    std::fprintf(stderr, "Database %s does not exist.\n", wdb_path.c_str());
    return 1;
  }
  // Mode 0: the store works on copies, so the database directory is only read.
  wdb_db = PIFdataBaseOpen(wdb_path.c_str(), 0, 2, 4);
  if (!wdb_db) {
    std::string why = open_failure_reason();
    // A failure to make the private copy the store reads from is one reason,
    // "<file>: <system error>", whose file lies outside the database (a full
    // temporary folder): the database itself was read.
    const std::string failed = why.substr(0, why.find(": "));
    const bool copy = failed.size() < why.size() && why.find("; ") == std::string::npos &&
                      failed.find('/') != std::string::npos && failed.find(' ') == std::string::npos &&
                      failed != wdb_path && failed.rfind(wdb_path + "/", 0) != 0;
    if (copy)
      std::fprintf(stderr, "Database %s: the temporary copy could not be written: %s.\n", wdb_path.c_str(),
                   why.c_str());
    else {
      std::fprintf(stderr, "Database %s is not readable.\n", wdb_path.c_str());
      // The store's reason follows on a line of its own, so the first line
      // stays the same whatever failed.
      if (!why.empty()) std::fprintf(stderr, "          %s\n", why.c_str());
    }
    return 1;
  }
  informative_display(7, wdb_path.c_str());
  check_structure();
  Signals();
  TimePlates();
  Scan();
  Patterns();

  if (!pif_scancell.empty()) {
    OutFile scn(kyp_sysfile(out_prefix.c_str(), "scn"));
    informative_display(6, scn.path().c_str());
    genScan(scn);
    scn.commit();
  }
  {
    OutFile vec(kyp_sysfile(out_prefix.c_str(), "vec"));
    informative_display(5, vec.path().c_str());
    genPatterns(vec);
    vec.commit();
  }
  for (PIFchannel* ch : all_channels) ChannelDelete(ch);
  if (!PIFdataBaseClose(wdb_db)) read_failure("closing");
  if (std::fclose(report_file) != 0) stderror_display(ERR_WRITE, "report");
  return 0;
}
