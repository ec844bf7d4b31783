// The advice options and the module scan in one kyp_duve process each,
// timed command by command (every command is followed by "scanpercent",
// whose answer marks its end on the command output):
// - s38417 after 1,000 random vectors: every option alone and "advice all";
//   reported per option the time, the time per pick (the lines of its
//   report file), and the process's peak resident memory;
// - "modulescan -both" over every instance of a top with 20 copies of the
//   s1423 core (without simulation): time and peak memory.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "duve/bench/bench_run.h"

namespace {

namespace fs = std::filesystem;
using duve_bench::run;

// The netlists' own dff is cut out by without_dff, so vlcc resolves the name to this module
// through -v dff_lib.v. The port order CK, Q, D matters because the generated top connects its
// flip-flops by position.
constexpr const char* kDffLib =
    "module dff (CK, Q, D);\n  input CK, D;\n  output Q;\n  kyp_dff1 ff (Q, D, CK, 1'b1, 1'b1);\nendmodule\n";

std::string read(const fs::path& p) {
  std::ifstream f(p);
  return std::string((std::istreambuf_iterator<char>(f)), {});
}

// A fresh folder with the environment of the programs.
fs::path workdir(const char* tag) {
  const std::string bin = KYP_BENCH_BIN;
  // The process id keeps the folders of two benchmark processes apart. The variables set below go
  // into this process's own environment, which the Session constructor hands on to kyp_duve
  // through environ.
  const auto dir = fs::temp_directory_path() / (std::string(tag) + std::to_string(::getpid()));
  fs::create_directories(dir);
  ::setenv("KYP_ROOT", fs::path(bin).parent_path().c_str(), 1);
  ::setenv("HOME", dir.c_str(), 1);
  return dir;
}

std::string without_dff(std::string text) {
  // Cuts from the header through the first endmodule after it; the 9 is the length of "endmodule".
  // Text without a dff module comes back unchanged.
  const size_t b = text.find("module dff ");
  if (b != std::string::npos) text.erase(b, text.find("endmodule", b) + 9 - b);
  return text;
}

int lines_beginning(const fs::path& p, const std::string& word) {
  std::istringstream in(read(p));
  int n = 0;
  // rfind with position 0 can match only at the start of the line, so this is a prefix test. A
  // missing file reads as empty text and counts 0.
  for (std::string l; std::getline(in, l);) n += l.rfind(word, 0) == 0 ? 1 : 0;
  return n;
}


// One kyp_duve process fed command by command through pipes.
class Session {
 public:
  Session(const fs::path& dir, const std::vector<std::string>& argv) {
    int in[2], out[2];
    // Leaving early keeps pid_ at 0, so ok() is false and finish() does nothing.
    if (::pipe(in) != 0 || ::pipe(out) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    // The child must not keep the write end of its own standard input, or it would never see end
    // of file there after the parent closes its end.
    posix_spawn_file_actions_addclose(&fa, in[1]);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    std::vector<char*> args;
    // The pointers refer to the caller's strings, which have to stay alive until the spawn below
    // has returned.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const auto cwd = fs::current_path();
    // The child inherits the working directory, so it is switched just around the spawn. It
    // belongs to the whole process, so no other thread may rely on it meanwhile.
    fs::current_path(dir);
    const bool ok = posix_spawn(&pid_, args[0], &fa, nullptr, args.data(), environ) == 0;
    fs::current_path(cwd);
    posix_spawn_file_actions_destroy(&fa);
    ::close(in[0]);
    ::close(out[1]);
    to_ = in[1];
    from_ = out[0];
    // The pid is unspecified after a failed spawn; 0 marks the session as having no process.
    if (!ok) pid_ = 0;
  }
  ~Session() { finish(); }
  bool ok() const { return pid_ > 0; }
  // Sends a command and waits for its end; the seconds it took, or -1
  // when the program ended first.
  double command(const std::string& text) {
    // Part of the answer to scanpercent. An empty command text therefore measures the time until
    // the program first answers, which includes its start-up.
    const std::string marker = "scannable is";
    const auto start = std::chrono::steady_clock::now();
    const std::string line = text + "\nscanpercent\n";
    if (::write(to_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return -1;
    // Commands sent are counted against answers seen: the third command waits until seen_ reaches
    // 3.
    const int want = ++markers_;
    while (seen_ < want) {
      char chunk[65536];
      const ssize_t n = ::read(from_, chunk, sizeof chunk);
      if (n <= 0) return -1;
      buffer_.append(chunk, static_cast<size_t>(n));
      // One read can bring several answers or only part of one. Erasing through the end of each
      // match keeps it from being counted twice.
      for (size_t at = buffer_.find(marker); at != std::string::npos; at = buffer_.find(marker)) {
        ++seen_;
        buffer_.erase(0, at + marker.size());
      }
      // A marker cut by the read stays in the kept tail.
      if (buffer_.size() > marker.size()) buffer_.erase(0, buffer_.size() - marker.size());
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  // Ends the program; its peak resident memory in kB.
  long finish() {
    // A second call, such as the destructor's after an explicit finish, returns the stored peak
    // and touches no closed descriptor.
    if (pid_ <= 0) return peak_kb_;
    const std::string quit = "quit\n";
    (void)!::write(to_, quit.data(), quit.size());
    ::close(to_);
    char chunk[65536];
    // Output is drained until the child closes it; otherwise the child could block on a full pipe
    // and the wait below would not return.
    while (::read(from_, chunk, sizeof chunk) > 0) {
    }
    ::close(from_);
    int status = 0;
    // wait4 reports the usage of this one child, so the peaks of the compiler and the vector
    // generator are not mixed in.
    struct rusage ru {};
    ::wait4(pid_, &status, 0, &ru);
    pid_ = 0;
    peak_kb_ = ru.ru_maxrss;
    return peak_kb_;
  }

 private:
  pid_t pid_ = 0;
  int to_ = -1, from_ = -1;
  int markers_ = 0, seen_ = 0;
  long peak_kb_ = 0;
  std::string buffer_;
};

void BM_AdviceS38417(benchmark::State& state) {
  const fs::path src = fs::path(KYP_BENCH_CIRCUITS) / "iscas89/s38417.v";
  if (!fs::exists(src)) {
    state.SkipWithError("s38417.v not found");
    return;
  }
  const std::string bin = KYP_BENCH_BIN;
  const fs::path dir = workdir("duve_advice_");
  // The temporary stream is flushed and closed at the end of the statement, so the file is
  // complete before vlcc reads it.
  std::ofstream(dir / "top.v") << without_dff(read(src));
  std::ofstream(dir / "dff_lib.v") << kDffLib;
  std::ofstream(dir / "tp.init") << "timeplate tp period 100ns\n  CK := input [ 0ns:D, 40ns:S, 60ns:D ];\nend\n";
  const std::string py = std::string(KYP_BENCH_SOURCE) + "/programs/kyp_vozo/tests/chain_oracle.py";
  if (run(dir, {bin + "/vlcc", "top.v", "-v", "dff_lib.v"}, "").status != 0 ||
      run(dir, {"/usr/bin/python3", py, "gen", src.string(), "s38417", "1000", "77", "s38417.vec"}, "").status != 0) {
    state.SkipWithError("preparing s38417 failed");
    fs::remove_all(dir);
    return;
  }
  const std::vector<std::string> argv = {bin + "/kyp_duve", "s38417", "-init_file", "tp.init", "-nosummary"};
  struct Option {
    const char* args;
    const char* label;
    const char* file;  // report file and the word of its pick lines
    const char* word;
  };
  const Option options[] = {{"1", "opt1", "s38417.1.duve", "TPO "},   {"2", "opt2", "s38417.2.duve", "SCN "},
                            {"3", "opt3X", "s38417.3.duve", "SCN "},  {"4", "opt4", "s38417.4.duve", "TM "},
                            {"all", "all", nullptr, nullptr}};
  for (auto _ : state) {
    Session session(dir, argv);
    // Start-up and vector simulation end up in this first time, which keeps them out of the
    // options' times.
    const double simulation = session.ok() ? session.command("") : -1;
    if (simulation < 0) {
      state.SkipWithError("kyp_duve failed");
      break;
    }
    state.counters["simulation_s"] = simulation;
    // The options run one after another in the same process, so peak_MB covers them all together.
    for (const Option& o : options) {
      const double s = session.command(std::string("advice ") + o.args);
      state.counters[std::string(o.label) + "_s"] = s;
      if (o.file != nullptr) {
        const int picks = lines_beginning(dir / o.file, o.word);
        state.counters[std::string(o.label) + "_picks"] = picks;
        // For example, 2 s for 50 picks gives 40 ms per pick. Without picks the counter is left
        // out, which avoids a division by zero.
        if (picks > 0) state.counters[std::string(o.label) + "_ms_per_pick"] = 1000.0 * s / picks;
      }
    }
    state.counters["peak_MB"] = session.finish() / 1024.0;
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_AdviceS38417)->Iterations(1)->Unit(benchmark::kSecond);

void BM_ModuleScan20xS1423(benchmark::State& state) {
  const fs::path src = fs::path(KYP_BENCH_CIRCUITS) / "iscas89/s1423.v";
  if (!fs::exists(src)) {
    state.SkipWithError("s1423.v not found");
    return;
  }
  const std::string bin = KYP_BENCH_BIN;
  const fs::path dir = workdir("duve_modscan_");
  // The core renamed, 20 copies in a row: each one's inputs are the top's
  // inputs except the first data input, which is the previous copy's first
  // output; a top flip-flop between neighbours.
  std::string core = without_dff(read(src));
  std::smatch m;
  // The match results point into this copy, so they stay valid when core is reassigned before m[1]
  // is read.
  const std::string text = core;
  if (!std::regex_search(text, m, std::regex(R"(module\s+s1423\s*\(([^)]*)\);)"))) {
    state.SkipWithError("s1423 header not found");
    return;
  }
  core = std::regex_replace(core, std::regex(R"(module\s+s1423\s*\()"), "module core(");
  std::vector<std::string> ports;
  {
    std::string p = m[1];
    // The port list may span several lines, so white space goes before the split at commas.
    p.erase(std::remove_if(p.begin(), p.end(), ::isspace), p.end());
    std::istringstream in(p);
    for (std::string w; std::getline(in, w, ',');) ports.push_back(w);
  }
  auto is_output = [&](const std::string& p) {
    // [^;]* also crosses line ends, so declarations over several lines are found; the word
    // boundaries keep G72 from matching G726.
    return std::regex_search(text, std::regex("output[^;]*\\b" + p + "\\b"));
  };
  std::string top = "module top(CK";
  std::string decl = "  input CK;\n";
  for (const std::string& p : ports)
    if (p != "CK" && !is_output(p)) {
      top += ",I_" + p;
      decl += "  input I_" + p + ";\n";
    }
  top += ",OUT);\n" + decl + "  output OUT;\n";
  std::string prev;
  std::string cmd = "modulescan -both";
  bool first_data = true;
  for (int i = 0; i < 20; ++i) {
    const std::string u = "u" + std::to_string(i);
    std::string conn;
    first_data = true;
    std::string first_out;
    for (const std::string& p : ports) {
      if (!conn.empty()) conn += ",";
      if (p == "CK") conn += "CK";
      else if (is_output(p)) {
        conn += u + "_" + p;
        top += "  wire " + u + "_" + p + ";\n";
        if (first_out.empty()) first_out = u + "_" + p;
      } else if (first_data && !prev.empty()) {
        // Copy 3, for example, takes q3 as its first data input. Copy 0 has no predecessor and
        // uses the top's input instead.
        conn += "q" + std::to_string(i);
        first_data = false;
      } else {
        conn += "I_" + p;
        first_data = false;
      }
    }
    // For i = 3 this writes flip-flop T3, which drives q3 from the first output of u2.
    if (!prev.empty()) top += "  wire q" + std::to_string(i) + ";\n  dff T" + std::to_string(i) + " (CK, q" +
                              std::to_string(i) + ", " + prev + ");\n";
    top += "  core " + u + " (" + conn + ");\n";
    prev = first_out;
    cmd += " " + u;
  }
  top += "  buf B0 (OUT, " + prev + ");\nendmodule\n";
  std::ofstream(dir / "top.v") << core << top;
  std::ofstream(dir / "dff_lib.v") << kDffLib;
  if (run(dir, {bin + "/vlcc", "top.v", "-v", "dff_lib.v"}, "").status != 0) {
    state.SkipWithError("compiling the design failed");
    fs::remove_all(dir);
    return;
  }
  const std::vector<std::string> argv = {bin + "/kyp_duve", "top", "-nosimulate", "-nosummary"};
  for (auto _ : state) {
    Session session(dir, argv);
    if (!session.ok() || session.command("") < 0) {
      state.SkipWithError("kyp_duve failed");
      break;
    }
    state.counters["modulescan_s"] = session.command(cmd);
    state.counters["peak_MB"] = session.finish() / 1024.0;
    // Counted after finish(), when the program has exited and its report is fully written.
    state.counters["chosen"] = lines_beginning(dir / "top.modulescan.duve", "SCN ");
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_ModuleScan20xS1423)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
