// The distributed master's pieces in process: message framing, the merge
// table, host names, the remote start line under both shell families and
// the quoting of the workers' argument line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "sim/control/sim_dfsim_args.h"
#include "sim/control/sim_dfsim_master.h"

namespace {

std::vector<std::string> frame(dfsim_framer& f, const std::string& bytes, bool* ok = nullptr) {
  const bool added = f.add(bytes.data(), bytes.size());
  if (ok) *ok = added;
  std::vector<std::string> out;
  for (std::string m; f.next(m);) out.push_back(m);
  return out;
}

TEST(DfsimFraming, MessagesAcrossAndWithinReceives) {
  dfsim_framer f;
  // Two complete messages in one receive, in order.
  EXPECT_EQ(frame(f, "Slave_Status 3 10##Slave_Status 3 11##"),
            (std::vector<std::string>{"Slave_Status 3 10", "Slave_Status 3 11"}));
  // One message over two receives is consumed once.
  EXPECT_TRUE(frame(f, "Slave_Status 3 1").empty());
  EXPECT_EQ(frame(f, "2##Slave_D"), (std::vector<std::string>{"Slave_Status 3 12"}));
  EXPECT_EQ(frame(f, "one 3 0#"), std::vector<std::string>{});
  EXPECT_EQ(frame(f, "#"), (std::vector<std::string>{"Slave_Done 3 0"}));
  EXPECT_TRUE(f.empty());
  // Bytes are bytes: a zero byte stays in the message.
  EXPECT_EQ(frame(f, std::string("a\0b##", 5)), (std::vector<std::string>{std::string("a\0b", 3)}));
  // An open message reaching the limit is refused.
  bool ok = true;
  frame(f, std::string(kDfsimMessageMax, 'x'), &ok);
  EXPECT_FALSE(ok);
}

TEST(DfsimMerge, PriorityTable) {
  build_merge_table();
  struct Case {
    int incoming, current, result;
  } cases[] = {
      {DETECTED, UNDETECTABLE, UNEXPECTED}, {UNDETECTABLE, DETECTED, UNEXPECTED}, {PROBABLE, UNDETECTABLE, UNEXPECTED},
      {UNDETECTABLE, PROBABLE, UNEXPECTED}, {UNDETECTED, DETECTED, DETECTED},     {SUSPENDED, UNDETECTED, UNDETECTED},
      {HYPERACTIVE, UNDETECTED, HYPERACTIVE}, {DETECTED, UNDETECTED, DETECTED},   {PROBABLE, DETECTED, DETECTED},
      {DETECTED, PROBABLE, DETECTED},       {IGNORE, DETECTED, IGNORE},           {UNDETECTED, EQUIVALENT, UNDETECTED},
      {ATG_WONT, ATG_GAVE_UP, ATG_GAVE_UP},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dfsim.merge[c.incoming][c.current], c.result) << c.incoming << " on " << c.current;
}

TEST(DfsimHosts, NamesAndQuoting) {
  struct Case {
    const char* host;
    bool valid;
  } cases[] = {{"node-1.example.com", true}, {"n_2", true},  {"-oProxyCommand=x", false},
               {"a;b", false},                {"a b", false}, {"", false}, {"$(x)", false}};
  for (const Case& c : cases) EXPECT_EQ(dfsim_valid_host(c.host), c.valid) << c.host;
  EXPECT_EQ(dfsim_shell_quote("plain"), "'plain'");
  EXPECT_EQ(dfsim_shell_quote("it's $HOME; rm"), "'it'\\''s $HOME; rm'");
  EXPECT_EQ(dfsim_shell_quote("a!b"), "'a'\\!'b'");
  EXPECT_EQ(dfsim_shell_quote("two\nlines"), "");
  EXPECT_EQ(dfsim_remote_line("/d", "/r", "/r/bin", {"p", "x\ty"}), "");
}

// The remote start line run by a Bourne shell and by a C shell (when tcsh
// is installed): both reach the folder, set KYP_ROOT and PATH and pass every
// word unchanged, whatever quotes, blanks, "$", "!" or "`" it holds.
TEST(DfsimHosts, RemoteLineUnderBothShellFamilies) {
  const std::filesystem::path base =
      std::filesystem::temp_directory_path() / ("dfsim_line_" + std::to_string(::getpid()));
  const std::filesystem::path dir = base / "it's a $dir !x";
  std::filesystem::create_directories(dir);
  const std::string root = "/opt/k 'y'!";
  const std::vector<std::string> words = {"a b", "it's", "$HOME", "!x", "!!", "`id`", "\\", "\"q\"", "*", ";"};
  std::vector<std::string> command = {"/bin/sh", "-c",
                                      "printf '%s\\n' \"$PWD\" \"$KYP_ROOT\" \"${PATH%%:/usr*}\"; printf '[%s]' \"$@\"",
                                      "sh"};
  command.insert(command.end(), words.begin(), words.end());
  const std::string line = dfsim_remote_line(dir.string(), root, root + "/bin", command);
  ASSERT_FALSE(line.empty());
  std::string expected = dir.string() + "\n" + root + "\n" + root + "/bin:" + root + "/pub\n";
  for (const std::string& w : words) expected += "[" + w + "]";
  std::vector<std::string> shells = {"/bin/sh"};
  for (const char* tcsh : {"/usr/bin/tcsh", "/bin/tcsh"})
    if (shells.size() == 1 && ::access(tcsh, X_OK) == 0) shells.push_back(tcsh);
  if (shells.size() == 1) std::cout << "tcsh is not installed: the line is checked under /bin/sh only\n";
  for (const std::string& shell : shells) {
    const std::string cmd = shell + " -c " + dfsim_shell_quote(line) + " 2>&1";
    // The outer quoting is for the Bourne shell popen runs; the line itself
    // reaches `shell` as its one argument.
    FILE* p = ::popen(("PATH=/usr/bin:/bin " + cmd).c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[512];
    for (size_t k; (k = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, k);
    EXPECT_EQ(::pclose(p), 0) << shell << "\n" << line << "\n" << out;
    EXPECT_EQ(out, expected) << shell << "\n" << line;
  }
  std::filesystem::remove_all(base);
}

// The argument line reads back into the words it was made of; plain words
// go as they are.
TEST(DfsimArguments, LineRoundTrip) {
  const std::vector<std::vector<std::string>> cases = {
      {"c17", "-vector_file", "in.vec"},
      {"c17", "-vector_file", "my vec.vec", "-x", "tab\there"},
      {"m", "", "\"quoted\"", "back\\slash", "a\"b", "end\\"},
  };
  for (const auto& words : cases) {
    const std::string line = dfsim_join_argument_line(words);
    std::vector<std::string> back;
    std::string error;
    EXPECT_TRUE(dfsim_split_argument_line(line, back, error)) << line << ": " << error;
    EXPECT_EQ(back, words) << line;
  }
  EXPECT_EQ(dfsim_join_argument_line(cases[0]), "c17 -vector_file in.vec");
  EXPECT_EQ(dfsim_join_argument_line(cases[1]), "c17 -vector_file \"my vec.vec\" -x \"tab\there\"");
  std::vector<std::string> back;
  std::string error;
  for (const char* bad : {"c17 \"open", "c17 \"a\"b", "c17 \"a\\\""})
    EXPECT_FALSE(dfsim_split_argument_line(bad, back, error)) << bad;
}

}  // namespace
