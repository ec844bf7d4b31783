// A long sequential run in batch: with -print_percent a coverage line
// after every target says how far the run is, and the interrupt key with
// standard input at end of file (no answer can be read at the menu) ends
// the run as the menu's q does: status 0, the pattern file and the fault
// list written as a pair, every DETECTED claim replayed by kyp_vozo.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "atg/tests/atg_test_util.h"

namespace {

namespace fs = std::filesystem;
using atg_test::fault_key;
using kyp::test::TempDir;

class AtgBatchInterrupt : public atg_test::CircuitsTest {};

// The "[Attempted n" counts of the coverage lines, in order.
std::vector<int> attempted_counts(const std::string& out) {
  std::vector<int> counts;
  const std::regex line(R"(\[Attempted (\d+) - Total \d+\])");
  for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
    counts.push_back(std::stoi((*it)[1]));
  return counts;
}

TEST_F(AtgBatchInterrupt, InterruptWithNoAnswerEndsTheRunWithItsFiles) {
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(atg_test::compile_iscas(dir, circuits, "iscas89", "s1423"));
  const std::string out_path = (dir / "atg.out").string();
  const std::string atg = kyp::test::bin("kyp_atg");
  kyp::test::write_file(out_path, "");  // read from before the child writes it
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Standard input at end of file, no terminal: a run in batch.
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || ::chdir(dir.path().c_str()) != 0) ::_exit(127);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    ::setenv("PATH", "/usr/bin:/bin", 1);
    ::execl(atg.c_str(), "kyp_atg", "s1423", "-print_percent", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // The interrupt once the run has found vectors and gone through a few
  // targets (the whole run takes minutes).
  int status = 0;
  bool ended = false;
  for (int i = 0; i < 1200 && !ended; ++i) {
    const std::string out = kyp::test::read_file(out_path);
    if (attempted_counts(out).size() >= 6) break;
    ended = ::waitpid(pid, &status, WNOHANG) == pid;
    ::usleep(50000);
  }
  ASSERT_FALSE(ended) << "the run ended before the interrupt";
  ASSERT_EQ(::kill(pid, SIGINT), 0);
  for (int i = 0; i < 1200 && !ended; ++i) {
    ended = ::waitpid(pid, &status, WNOHANG) == pid;
    if (!ended) ::usleep(50000);
  }
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  const std::string out = kyp::test::read_file(out_path);
  ASSERT_TRUE(ended) << "the run went on after the interrupt";
  ASSERT_TRUE(WIFEXITED(status)) << out;
  EXPECT_EQ(WEXITSTATUS(status), 0) << out;
  EXPECT_NE(out.find("No answer can be read from standard input: quitting test pattern generation."),
            std::string::npos)
      << out;

  // A coverage line after every target (but the one the interrupt
  // ended), counting the targets.
  std::vector<size_t> origins;
  for (size_t at = out.find("\nFault origin: "); at != std::string::npos; at = out.find("\nFault origin: ", at + 1))
    origins.push_back(at);
  ASSERT_GE(origins.size(), 6u);
  for (size_t j = 0; j + 1 < origins.size(); ++j) {
    const std::string after = out.substr(origins[j], origins[j + 1] - origins[j]);
    EXPECT_NE(after.find("[Attempted " + std::to_string(j + 1) + " - Total "), std::string::npos) << after;
  }

  // The pair: as many vectors in the pattern file as the run reports, and
  // every fault the fault list marks DETECTED detected by them.
  std::smatch m;
  ASSERT_TRUE(std::regex_search(out, m, std::regex(R"(NUMBER OF VECTORS\s+= (\d+))"))) << out;
  const int vectors = std::stoi(m[1]);
  EXPECT_GT(vectors, 0);
  std::istringstream tvc(kyp::test::read_file(dir / "s1423.tvc"));
  int rows = 0;
  for (std::string line; std::getline(tvc, line);) rows += !line.empty() && line.rfind("--", 0) != 0 ? 1 : 0;
  EXPECT_EQ(rows, vectors);
  const std::map<fault_key, int> statuses = atg_test::fault_statuses(dir / "s1423.out.flt");
  int detected = 0;
  ASSERT_NO_FATAL_FAILURE(
      atg_test::expect_replay_detects(dir, "s1423", statuses, {"-hypertrophic", "0", "-hyperactive", "0"}, &detected));
  EXPECT_GT(detected, 0);
  for (const auto& e : fs::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

}  // namespace
