// The distributed master's pieces in process: message framing, the merge
// table, host names and shell quoting of the remote command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
}

}  // namespace
