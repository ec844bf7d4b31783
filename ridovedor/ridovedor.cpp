// kyp_ridovedor: the scan stitcher. Reads a map file, a command file and a
// structural Verilog netlist (library and source files), threads the scan
// chains through the netlist and writes the results into an output folder.
// Exit status: 0 success or help, 1 every reported failure, 2 a scanner
// failure of the Verilog reader.
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdio>
#include <cstring>
#include <ios>
#include <string>
#include <utility>
#include <vector>

#include "lib/xpt/xpt_fileguard.h"
#include "ridovedor/cmdfile.h"
#include "ridovedor/database.h"
#include "ridovedor/log.h"
#include "ridovedor/logic.h"
#include "ridovedor/mapfile.h"
#include "ridovedor/verilog_in.h"

using namespace rv;

namespace {

const char kUsage[] =
    "Command-line options:\n"
    "        -sf | -sp [-sort]\n"
    "        -cmd <file>\n"
    "        -map <file>\n"
    "        -top <module>\n"
    "        -outdir <dir>\n"
    "        -library <primitive_file(s)>\n"
    "        -source <source_file(s)>\n"
    "        -h | -help\n";

void usage() { Log::info("%s", kUsage); }

struct Options {
  int partial = 0;
  int sort = 0;
  int debug = 0;
  const char* top = nullptr;
  const char* map = nullptr;
  const char* cmd = nullptr;
  const char* outdir = nullptr;
  std::vector<const char*> library;
  std::vector<const char*> source;
};

// Parses the options in order. Returns -1 to go on, else the exit status.
int parse(int argc, char** argv, Options& o) {
  bool library_open = false, source_open = false;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (!std::strcmp(a, "-h") || !std::strcmp(a, "-help")) {
      usage();
      return 0;
    }
    if (!std::strcmp(a, "-sf")) {
      scan_full = 1;
    } else if (!std::strcmp(a, "-sp")) {
      o.partial = 1;
    } else if (!std::strcmp(a, "-sort")) {
      o.sort = 1;
    } else if (!std::strcmp(a, "-debug")) {
      o.debug = 1;
    } else if (!std::strcmp(a, "-top") || !std::strcmp(a, "-map") || !std::strcmp(a, "-cmd") ||
               !std::strcmp(a, "-outdir")) {
      const char** slot = a[1] == 't' ? &o.top : a[1] == 'm' ? &o.map : a[1] == 'c' ? &o.cmd : &o.outdir;
      if (i + 1 >= argc) {
        *slot = nullptr;  // a value option as the last argument unsets its value
        break;
      }
      *slot = argv[++i];
    } else if (!std::strcmp(a, "-library") || !std::strcmp(a, "-source")) {
      bool lib = a[1] == 'l';
      bool& opened = lib ? library_open : source_open;
      if (opened) continue;  // only the first occurrence opens a list
      opened = true;
      std::vector<const char*>& list = lib ? o.library : o.source;
      if (i + 1 < argc) list.push_back(argv[++i]);
      while (i + 1 < argc && argv[i + 1][0] != '-') list.push_back(argv[++i]);
    } else {
      Log::error("Unknown option %s", a);
      usage();
      return 1;
    }
  }
  return -1;
}

// Checks that no input names something other than a regular file (a
// directory or a device cannot be read as text, a FIFO may never end); 1
// when none does. Missing files are reported by their readers.
int check_inputs(const Options& o) {
  std::vector<std::pair<const char*, const char*>> inputs = {{"map", o.map}, {"command", o.cmd}};
  for (const char* p : o.library) inputs.push_back({"library", p});
  for (const char* p : o.source) inputs.push_back({"source", p});
  for (const auto& [kind, path] : inputs) {
    std::string why;
    if (!xpt_require_regular(path, &why) && why != "does not exist") {
      Log::error("Can't read %s file %s: %s", kind, path, why.c_str());
      return 0;
    }
  }
  return 1;
}

// Reads the map, command and Verilog files into their records; 1 on success.
// A read error the stream reports by an exception is an error of the run.
int read_inputs(Options& o, Mapfile& map, CommandFile& cmd, zDataBase& db) {
  try {
    if (!map.read(o.map)) return 0;
    if (!cmd.read(o.cmd, scan_full, o.sort)) return 0;
    o.library.push_back(nullptr);
    o.source.push_back(nullptr);
    zVERILOG_in reader;
    if (o.library.size() > 1 && !reader.read(db, o.library.data(), 1)) return 0;
    if (!reader.read(db, o.source.data(), 0)) return 0;
  } catch (const std::ios_base::failure& e) {
    Log::error("Can't read input: %s", e.what());
    return 0;
  }
  return 1;
}

// Makes sure the output folder exists; 1 on success.
int make_outdir(const char* path) {
  struct stat st;
  if (stat(path, &st) == 0 && S_ISDIR(st.st_mode)) return 1;
  if (mkdir(path, 0770) == 0) return 1;
  Log::error("Can't create output directory %s", path);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const char* invoked = argc > 0 && argv[0] ? argv[0] : "kyp_ridovedor";
  const char* slash = std::strrchr(invoked, '/');
  std::string progname = slash ? slash + 1 : invoked;
  // The log is made first (it records option errors too): a word of the
  // command line that names the log file's file must not be emptied by it.
  char log_name[64];
  Log::log_name_for(invoked, log_name, sizeof log_name);
  std::string input;
  if (xpt_output_is_input(log_name, std::vector<std::string>(argv + 1, argv + argc), &input)) {
    std::fprintf(stderr, "ERR input file %s and log file %s are identical\n", input.c_str(), log_name);
    return 1;
  }
  if (!Log::open_from_progname(invoked)) Log::error("Can't open logfile");

  Options o;
  int status = parse(argc, argv, o);
  // The help itself succeeds, but not when an error (the log that could not
  // be opened) was printed before it.
  if (status >= 0) return status == 0 && Log::errors() ? 1 : status;
  if (scan_full == o.partial || !o.map || !o.cmd || !o.top || !o.outdir || o.source.empty()) {
    usage();
    return 1;
  }
  if (!check_inputs(o)) return 1;
  if (!make_outdir(o.outdir)) return 1;

  Mapfile map;
  CommandFile cmd;
  zDataBase db;
  if (!read_inputs(o, map, cmd, db)) {
    db.clear();
    return 1;
  }

  int ok;
  {
    Logic logic(db, map, cmd, progname.c_str(), o.outdir);
    std::vector<std::string> inputs = {o.map, o.cmd};
    for (const char* p : o.library)
      if (p) inputs.push_back(p);
    for (const char* p : o.source)
      if (p) inputs.push_back(p);
    logic.set_inputs(inputs);
    if (!logic.set_top(o.top)) return 1;
    Log::info("Stitching design %s in %s scan mode", o.top, scan_full ? "full" : "partial");
    ok = scan_full ? logic.full_scan(o.debug) : logic.partial_scan(o.debug);
    db.clear();
  }
  if (!Log::close()) {
    std::fprintf(stderr, "ERR Can't write logfile %s\n", log_name);
    return 1;
  }
  // Every ERR line (an undefined module whose instances were lost, a log
  // that could not be opened) makes the run a failed one.
  return ok && Log::errors() == 0 ? 0 : 1;
}
