// The driver of udp2kyp: options, banner, log and the library loop.
#include "udp2kyp/udp_driver.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "lib/vcmsg/vcmalloc.h"
#include "lib/vcmsg/vcmsg.h"
#include "lib/xpt/xlist.h"
#include "lib/xpt/xpt_dirlist.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_err.h"
#include "lib/xpt/xpt_fileguard.h"
#include "lib/xpt/xpt_outfile.h"
#include "lib/xpt/xpt_sf.h"
#include "lib/xpt/xpt_syscalls.h"
#include "lib/xpt/xpt_tempfiles.h"
#include "lib/xpt/xpt_util.h"
#include "udp2kyp/udp_model.h"
#include "udp2kyp/udp_parse.h"
#include "udp2kyp/udp_scan.h"
#include "udp2kyp/udp_verout.h"

namespace udp {

namespace {

constexpr const char* kLogName = "udp2kyp.log";
constexpr const char* kOutSuffix = ".kypatg";

void vIdentityLine() {
  std::printf("KYP/%-10s  %s %s\n", kyp_env.prog_id.c_str(), kyp_env.long_name, kyp_env.release);
}

void vShortHelp() {
  vIdentityLine();
  std::fputs("Command-line options:\n", stdout);
  for (const char* o : {"    -release", "    -help", "    -h", "    -v", "    -y"}) {
    std::printf("%s\n", o);
  }
  std::fputs("\nFor more information, try the '-help' command-line option.\n", stdout);
}

void vLongHelp() {
  vIdentityLine();
  std::printf("\n%s\n", kyp_env.description);
  std::fputs("\nCommand-line option names have to be specified in full,\n", stdout);
  std::fputs("and the case of characters in the option name is ignored.\n", stdout);
  std::fputs("\nCommand-line options:\n", stdout);
  std::fputs("    -release\n            -- Display program release number.\n", stdout);
  std::fputs("    -help\n            -- Display long help message.\n", stdout);
  std::fputs("    -h\n            -- Display short help message.\n", stdout);
  std::fputs("    -v [file name]\n            -- Specify Verilog library file.\n", stdout);
  std::fputs("    -y [directory name]\n            -- Specify Verilog library directory.\n",
             stdout);
}

[[noreturn]] void vEnd(int status) {
  std::fflush(stdout);
  std::exit(status);
}

// Memory exhaustion anywhere ends the run with abort 10, so no primitive
// can be lost silently.
void vOutOfMemory() {
  std::set_new_handler(nullptr);
  vc::vcabort(10, vc::nbytes_vcmalloc);
}

// True when `out` names the same file as `in` (a link): opening it for
// writing would destroy the library before it is read.
bool bSameFile(const std::string& in, const std::string& out) {
  std::error_code ec;
  return std::filesystem::equivalent(in, out, ec) && !ec;
}

// The temporary file being written, removed by the signal handler: a run
// ended by a signal leaves neither a cut library nor a temporary file.
const std::string* g_pTempName = nullptr;


extern "C" void vRemoveTempOnSignal(int sig) {
  if (g_pTempName) ::unlink(g_pTempName->c_str());
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void vInstallSignalCleanup() { xpt_install_cleanup_handler(vRemoveTempOnSignal); }

// Steps 3 to 8 of one library file. The converted library is written under
// a temporary name and renamed into place only when it is complete: a full
// disk, an abort or a signal leaves the previous one (or none) in place.
void vConvertOne(const std::string& name, const std::string& outName, const Options& opt) {
  // A directory, device or FIFO is no library (it would give an empty
  // output, or never end).
  std::string why;
  if (!xpt_require_regular(name, &why)) {
    vc::vcmsg_emit(vc::SEV_ERROR, 0, "KYP/VLCC ERROR: library file `" + name + "' " + why + "\n");
    vc::vcmsg(vc::SEV_ABORT, 3, name);
  }
  std::FILE* in = std::fopen(name.c_str(), "rb");
  if (!in) vc::vcmsg(vc::SEV_ABORT, 3, name);
  xpt_outfile out;
  bool opened = false;
  {
    // The handler must know the temporary file from the moment it exists.
    xpt_signal_hold hold;
    opened = out.open(outName);
    if (opened) g_pTempName = &out.temp_name();
  }
  if (!opened) {
    // Passed over as a library whose output cannot be created.
    std::fclose(in);
    return;
  }
  vInitUdp2Kyp(out.fp(), vc::log_file, opt.iCombBuf, opt.iAccur, 0);
  vc::current_input_file = name;
  vc::yylineno = 1;
  vStartScanFile(in, out.fp());
  if (iParseLibrary() != 0) {
    // The primitive interrupted by the error is dropped whole.
    vResetUdpConv();
  }
  vStartScanFile(nullptr, nullptr);
  if (std::fclose(in) != 0) vc::vcmsg(vc::SEV_ABORT, 4, name);
  vDeinitUdp2Kyp();
  bool ok = false;
  {
    xpt_signal_hold hold;
    ok = out.commit();
    g_pTempName = nullptr;
  }
  if (!ok) vc::vcmsg(vc::SEV_ABORT, 6, outName);
}

// True when the converted library of `name` may be written: it is not the
// library itself (a link to it), and a file already there is a file that
// may be written (a folder or a read-only file in its place passes the
// library over, as a failed open did).
bool bOutputAllowed(const std::string& name, const std::string& outName) {
  if (bSameFile(name, outName)) return false;
  struct stat st {};
  if (::stat(outName.c_str(), &st) != 0) return true;
  return S_ISREG(st.st_mode) && ::access(outName.c_str(), W_OK) == 0;
}

}  // namespace

void parse_command_line(int argc, char** argv, Options& opt) {
  int i = 1;
  while (i < argc) {
    const char* a = argv[i];
    if (a[0] != '-') {
      ++i;
      continue;
    }
    if (xpt_strcaseeq(a, "-v") || xpt_strcaseeq(a, "-y")) {
      const bool file = xpt_strcaseeq(a, "-v");
      if (i + 1 >= argc || argv[i + 1][0] == '-') {
        xpt_err(stdout, XPT_ERROR, 500004,
                file ? "Command-line: library file name expected after '%s'.\n"
                     : "Command-line: library directory name expected after '%s'.\n",
                a);
      } else {
        auto* e = vc::vcnew<lib_entry>();
        e->kind = file ? 0 : 1;
        e->name = vc::vcstrdup(argv[i + 1]);
        list_append(e, opt.liblist);
      }
      i += 2;
      continue;
    }
    if (xpt_strcaseeq(a, "-combbuf")) {
      opt.iCombBuf = 1;
    } else if (xpt_strcaseeq(a, "-accur")) {
      opt.iAccur = 1;
    } else if (xpt_strcaseeq(a, "-release")) {
      vIdentityLine();
      vEnd(0);
    } else if (xpt_strcaseeq(a, "-h")) {
      vShortHelp();
      vEnd(0);
    } else if (xpt_strcaseeq(a, "-help")) {
      vLongHelp();
      vEnd(0);
    } else {
      xpt_err(stdout, XPT_ERROR, 500014, "Command-line: argument '%s' not defined.\n", a);
      vShortHelp();
      vEnd(1);  // nothing was converted: the run failed
    }
    ++i;
  }
}

namespace {

// One step of the run, in command-line order: a library file to convert
// (information message 1 or 3 first), the message that starts a library
// directory, or the abort of a directory that cannot be read.
struct library_step {
  enum kind_t { kFile, kDirectory, kUnreadableDirectory } kind;
  int message;         // 1 (named library) or 3 (file of a directory)
  std::string name;    // the library file or the directory
  std::string output;  // the converted library
};

// The steps of the whole run, worked out before anything is written so that
// no output can be one of the run's inputs.
std::vector<library_step> plan_libraries(const Options& opt) {
  std::vector<library_step> steps;
  for (xreflist* c = opt.liblist->next; c != opt.liblist; c = c->next) {
    const lib_entry& le = *static_cast<const lib_entry*>(c->value);
    const std::string name = le.name;
    if (le.kind == 0) {
      steps.push_back({library_step::kFile, 1, name, name + kOutSuffix});
      continue;
    }
    char** list = xpt_dir_contents(name.c_str());
    if (!list) {
      steps.push_back({library_step::kUnreadableDirectory, 0, name, {}});
      continue;
    }
    steps.push_back({library_step::kDirectory, 2, name, {}});
    std::vector<std::string> entries;
    for (char** p = list; *p; ++p) entries.emplace_back(*p);
    for (const std::string& entry : entries) {
      if (entry.find(kOutSuffix) != std::string::npos) continue;
      const std::string path = name + "/" + entry;
      struct stat st {};
      if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      if (std::FILE* trial = std::fopen(path.c_str(), "rb")) {
        std::fclose(trial);
      } else {
        continue;
      }
      steps.push_back({library_step::kFile, 3, path, path + kOutSuffix});
    }
  }
  return steps;
}

// Ends the run (an error, then abort 5) when the log or a converted library
// that would be written is one of the libraries the run reads: writing it
// would destroy a library before it is read. An output that is its own
// library (a link) is passed over when its turn comes, as one that cannot
// be created is.
void vRefuseOutputsOverInputs(const std::vector<library_step>& steps) {
  std::vector<std::string> inputs, outputs{kLogName};
  for (const library_step& s : steps) {
    if (s.kind != library_step::kFile) continue;
    inputs.push_back(s.name);
    if (bOutputAllowed(s.name, s.output)) outputs.push_back(s.output);
  }
  std::string output, input;
  if (!xpt_outputs_over_inputs(outputs, inputs, &output, &input)) return;
  vc::vcmsg_emit(vc::SEV_ERROR, 0,
                 "KYP/VLCC ERROR: output file `" + output + "' is the library file `" + input + "'\n");
  vc::vcmsg(vc::SEV_ABORT, 5, output);
}

// Converts the libraries of the run in order.
void convert_libraries(const std::vector<library_step>& steps, const Options& opt) {
  for (const library_step& s : steps) {
    if (s.kind != library_step::kFile) {
      vc::vcmsg(vc::SEV_INFORMATION, 2, s.name);
      if (s.kind == library_step::kUnreadableDirectory) vc::vcmsg(vc::SEV_ABORT, 9, s.name);
      continue;
    }
    if (!bOutputAllowed(s.name, s.output)) continue;
    vc::vcmsg(vc::SEV_INFORMATION, s.message, s.name);
    vConvertOne(s.name, s.output, opt);
  }
}

}  // namespace

int udp2kyp_main(int argc, char** argv) {
  xpt_init_xpt_env("udp2kyp", "UDP to KYP primitive conversion program", KYP_RELEASE_STRING,
                   "udp2kyp - Converts UDP definitions to module definitions in terms of "
                   "interconnections of KYP primitives.");
  std::set_new_handler(vOutOfMemory);
  sf_set_exhausted_handler([](std::size_t) { vOutOfMemory(); });  // the list pool's blocks
  vc::set_token_text_source(pcTokenText);
  list_init();
  lexinit();
  Options opt;
  opt.liblist = makelist();
  parse_command_line(argc, argv, opt);
  vc::vcmsg(vc::SEV_INFORMATION, 12, KYP_RELEASE_STRING, xpt_ctime(xpt_time()));
  vInstallSignalCleanup();
  const std::vector<library_step> steps = plan_libraries(opt);
  vRefuseOutputsOverInputs(steps);
  vc::log_file = std::fopen(kLogName, "w");
  if (!vc::log_file) vc::vcmsg(vc::SEV_ABORT, 5, kLogName);
  convert_libraries(steps, opt);
  // Primitives left unconverted keep their own text in the converted
  // library (the compiler reads them as primitives): a counted warning.
  if (const int left = iGetNmbNotConverted(); left > 0) {
    vc::vcmsg_emit(vc::SEV_WARNING, 0,
                   "KYP/VLCC WARNING: " + std::to_string(left) + " primitive" + (left == 1 ? "" : "s") +
                       " not converted (kept as written)\n");
  }
  const int nerror_after_comp = vc::get_hard_error_count();
  if (nerror_after_comp > 0) {
    // A library was cut at a syntax error: the run must not look clean.
    vc::vcmsg(vc::SEV_ABORT, 12);
  }
  // The log, closed with its writes checked (abort 6 when cut short).
  vc::close_log_file(kLogName);
  std::fflush(stdout);
  return 0;
}

}  // namespace udp
