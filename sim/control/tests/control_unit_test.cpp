// The command table's resolution and the argument readers, in process: a
// table of lookup cases, the ambiguity list, registration and aliases, help
// interrupted by the break key, tokens, numbers, casts and the redirection
// rule of vector-file command blocks.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_symtab.h"
#include "lib/xpt/xpt_env.h"
#include "sim/control/sim_cmd_exec.h"
#include "sim/control/sim_messages.h"
#include "sim/kernel/sim_cmd_args.h"
#include "sim/kernel/sim_cmd_table.h"
#include "sim/stimulus/sim_run.h"
#include "sim/stimulus/sim_vec_reader.h"
#include "tests/support/kyp_test.h"

namespace {

// The message hook is a plain function without a context argument, so it needs a global to collect
// into. SetUp empties it, and tests clear it again between steps.
std::vector<std::pair<int, std::string>> messages;

// Stands in for the message output and keeps number and formatted text; the first argument is
// dropped. Text beyond 4095 characters is cut, so a test with a longer word can compare only the
// number.
void record(int, int number, const char* format, va_list args) {
  char text[4096];
  std::vsnprintf(text, sizeof text, format, args);
  messages.emplace_back(number, text);
}

// Two handlers that do nothing but have different addresses, so a test can tell which registration
// an entry came from.
void handler(char*) {}
void other(char*) {}

class CommandTable : public ::testing::Test {
 protected:
  void SetUp() override {
    xpt_init_xpt_env("LSIM", "Logic Simulator", KYP_RELEASE_STRING, "test");
    sim_links.vmessage = record;
    messages.clear();
    list_ = nullptr;
    sub_ = nullptr;
  }
  // Puts the default links back, so that messages of tests outside this fixture do not end up in
  // the recorder.
  void TearDown() override { sim_links_reset(); }

  // Resolves `text` in the test list; returns the entry's name ("-" for
  // none) and the rest of the text after the cursor.
  std::pair<std::string, std::string> look(const char* text, int mode = 0) {
    // lookup_cmd moves this cursor past the word it resolves and the blanks after it. When nothing
    // matches, it stays at the word itself.
    const char* cursor = text;
    cmd_entry* e = lookup_cmd(&cursor, list_, "", mode);
    return {e ? e->name : "-", cursor};
  }

  cmd_entry* list_ = nullptr;
  cmd_entry* sub_ = nullptr;
};

TEST_F(CommandTable, LookupCases) {
  add_cmd("run", 0, handler, "Run.", &list_);
  add_cmd("sim", 0, handler, "Simulate.", &list_);
  add_alias_cmd("r", "sim", 0, 1, &list_);
  add_cmd("set", 0, handler, "Set.", &list_);
  add_cmd("show", 0, handler, "Show.", &list_);
  add_cmd("version", 0, handler, "Version.", &sub_);
  add_cmd("vectors", 0, handler, "Vectors.", &sub_);
  // Lookup goes on into the sub list after the word "info". If the second word fails there, the
  // result is the info entry with the cursor at the failing word, and the message carries the
  // "info" prefix.
  add_prefix_cmd("info", 9, handler, "Info.", &sub_, "info ", 0, &list_);
  struct Case {
    const char* text;
    int mode;
    const char* entry;
    const char* rest;
    int message;  // 0: none
    const char* message_text;
  };
  // Mode 0 reports unknown and ambiguous words, mode 1 only ambiguous ones, and with mode -1 the
  // ambiguous "s" stays silent. Candidates are listed newest first: sim, set and show were added
  // in that order and appear as show, set, sim. A '>' ends a word, and a line that starts with one
  // resolves to nothing without a message.
  const Case cases[] = {
      {"s", 0, "-", "s", 20600, "Ambiguous command 's': show, set, sim (request ignored)."},
      {"se", 0, "set", "", 0, nullptr},
      {"sh x", 0, "show", "x", 0, nullptr},
      {"SHOW", 0, "show", "", 0, nullptr},
      {"  show   a b", 0, "show", "a b", 0, nullptr},
      {"r 10", 0, "r", "10", 0, nullptr},  // the exact name wins over "run"
      {"ru", 0, "run", "", 0, nullptr},
      {"x", 0, "-", "x", 20601, "Undefined command 'x' (request ignored)."},
      {"x", 1, "-", "x", 0, nullptr},
      {"s", -1, "-", "s", 0, nullptr},
      {"s", 1, "-", "s", 20600, "Ambiguous command 's': show, set, sim (request ignored)."},
      {"> out", 0, "-", "> out", 0, nullptr},
      {"show>out", 0, "show", ">out", 0, nullptr},
      {"info vers", 0, "version", "", 0, nullptr},
      {"info v", 0, "info", "v", 20600, "Ambiguous info command 'v': vectors, version (request ignored)."},
      {"info bogus 3", 0, "info", "bogus 3", 20601, "Undefined info command 'bogus' (request ignored)."},
      {"i", 0, "info", "", 0, nullptr},
  };
  for (const Case& c : cases) {
    messages.clear();
    auto [entry, rest] = look(c.text, c.mode);
    EXPECT_EQ(entry, std::string(c.entry)) << c.text;
    EXPECT_EQ(rest, c.rest) << c.text;
    if (c.message == 0) {
      EXPECT_TRUE(messages.empty()) << c.text << ": " << (messages.empty() ? "" : messages[0].second);
    } else {
      // This has to be an assertion that ends the test, because the next lines index messages[0].
      ASSERT_EQ(messages.size(), 1u) << c.text;
      EXPECT_EQ(messages[0].first, c.message) << c.text;
      EXPECT_EQ(messages[0].second, c.message_text) << c.text;
    }
  }
}

TEST_F(CommandTable, OverlongWordIsUnknownAndLongAmbiguityListIsCut) {
  std::vector<std::string> names;
  // Each name has 28 characters, 30 with its separator, so all 60 would need 1798. Up to the limit
  // of 1000 there is room for 33 names (988 characters); one more would make 1018.
  for (int i = 0; i < 60; ++i) names.push_back("command_with_a_long_name_" + std::to_string(100 + i));
  for (const auto& n : names) add_cmd(n.c_str(), 0, handler, "x", &list_);
  const std::string longword(5000, 'c');
  EXPECT_EQ(look(longword.c_str()).first, "-");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].first, 20601);
  messages.clear();
  EXPECT_EQ(look("command").first, "-");
  ASSERT_EQ(messages.size(), 1u);
  const std::string& m = messages[0].second;
  const std::string head = "Ambiguous command 'command': ";
  ASSERT_EQ(m.compare(0, head.size(), head), 0) << m;
  // Strips the fixed head and tail of the message, so that the length limit and the closing ".."
  // are checked on the list of names alone.
  const std::string list = m.substr(head.size(), m.size() - head.size() - std::string(" (request ignored).").size());
  EXPECT_LT(list.size(), 1000u);
  EXPECT_EQ(list.substr(list.size() - 2), "..");
  // Newest first, cut before the name that would reach 1000 characters.
  EXPECT_EQ(list.compare(0, names.back().size(), names.back()), 0);
}

TEST_F(CommandTable, RegistrationReplacesAndAliasesFollowTheirTarget) {
  add_cmd("prompt", 8, handler, "First.", &list_);
  add_cmd("prompt", 8, other, "Second.", &list_);
  int n = 0;
  // Counts entries by exact name, because a lookup would not show whether the first registration
  // was still further down the list.
  for (cmd_entry* e = list_; e; e = e->next) n += e->name == "prompt";
  EXPECT_EQ(n, 1);
  EXPECT_EQ(list_->handler, &other);
  cmd_entry* a = add_alias_cmd("p", "prompt", 8, 1, &list_);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->handler, &other);
  EXPECT_EQ(a->hidden_alias, 1);
  // An alias of an unknown target is not made, and the old entry of its
  // name is gone all the same.
  add_cmd("q", 8, handler, "Quit.", &list_);
  EXPECT_EQ(add_alias_cmd("q", "nothing", 8, 0, &list_), nullptr);
  EXPECT_EQ(look("q").first, "-");
  // Removal ignores case, like lookup. The alias "p" remains but cannot answer for "prompt", since
  // a typed word may be shorter than an entry's name but not longer.
  remove_cmd("PROMPT", &list_);
  EXPECT_EQ(look("prompt", -1).first, "-");
}

TEST_F(CommandTable, HelpHidesAliasesAndStopsOnTheInterruptFlag) {
  // An entry without a handler does not appear in the listing, and neither does the hidden alias
  // below. The summary of the others ends at the first full stop or line break: "Show things. More
  // text." gives "Show things." and "Set\nthings." gives "Set".
  add_cmd("control", 0, nullptr, "Control.", &list_);
  add_cmd("show", 0, handler, "Show things. More text.", &list_);
  add_alias_cmd("sh2", "show", 0, 1, &list_);
  add_cmd("set", 0, handler, "Set\nthings.", &list_);
  testing::internal::CaptureStdout();
  display_help(nullptr, list_, "", 0, stdout);
  std::fflush(stdout);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            "\nList of commands:\n\n"
            "set                --  Set\n"
            "show               --  Show things.\n"
            "\nType 'help' followed by command name for full documentation.\n"
            "Command name abbreviations are allowed if unambiguous.\n\n");
  testing::internal::CaptureStdout();
  // With the flag already set, only the heading is printed, without entries or closing hints.
  // display_help leaves the flag set, so whoever raised it has to clear it, as the test does at
  // its end.
  sim_interrupt_trapped_flag = 1;
  display_help(nullptr, list_, "", 19, stdout);
  std::fflush(stdout);
  const std::string cut = testing::internal::GetCapturedStdout();
  EXPECT_EQ(cut, "\nList of commands:\n\n");
  EXPECT_EQ(sim_interrupt_trapped_flag, 1);
  sim_interrupt_trapped_flag = 0;
}

// The base library's default message body ends a second fatal message with
// the number's low byte, and with 18 when that byte is 0.
int second_fatal_number = 0;
// Used as the exit hook, so it raises another fatal message while the first is still being
// handled. The hook receives only an int, hence the global for the number.
void raise_second_fatal(int) { sim_xpt_err(4, second_fatal_number, "second"); }

TEST(DefaultMessages, SecondFatalNeverExitsWithZero) {
  // 20721 is 80 * 256 + 241, so its low byte gives status 241. 21504 is 84 * 256 exactly; its low
  // byte is 0, which would look like success, so 18 is used.
  for (auto [number, status] : {std::pair{20721, 241}, std::pair{21504, 18}}) {
    // The statement runs in a child process, so the exit and the changed links do not reach the
    // other tests.
    EXPECT_EXIT(
        {
          sim_links_reset();
          second_fatal_number = number;
          sim_links.exit_simulation = raise_second_fatal;
          sim_xpt_err(4, 20000, "first");
        },
        testing::ExitedWithCode(status), "")
        << number;
  }
}

TEST(CommandArgs, Tokens) {
  kyp_env.vhdl_names = 0;
  struct Case {
    const char* text;
    int bracket;
    std::vector<std::string> tokens;
  };
  // With the bracket argument set, an index stays part of the name before it, as in "bus[3]"; a
  // bracket with no name in front is still a token of its own. A backslash keeps the next
  // character in the token, so the comma in a\,b does not split it.
  const Case cases[] = {
      {"  a.b_c$1 ,x", 0, {"a.b_c$1", ",", "x"}},
      {"bus[3] q", 1, {"bus[3]", "q"}},
      {"bus[3] q", 0, {"bus", "[", "3", "]", "q"}},
      {"[3]", 1, {"[", "3]"}},
      {"a\\,b c", 0, {"a\\,b", "c"}},
      {"\\esc+name x", 0, {"\\esc+name", "x"}},
      {"u*.#~ =", 0, {"u*.#~", "="}},
      {"", 0, {}},
  };
  for (const Case& c : cases) {
    const char* p = c.text;
    std::string token;
    std::vector<std::string> got;
    while (get_token(&p, token, c.bracket) > 0) got.push_back(token);
    EXPECT_EQ(got, c.tokens) << c.text;
  }
  // With VHDL names on, round brackets take the part of the square ones in an index. The switch is
  // global and is therefore cleared again at the end.
  kyp_env.vhdl_names = 1;
  const char* p = "sig(3) x";
  std::string token;
  get_token(&p, token, 1);
  EXPECT_EQ(token, "sig(3)");
  kyp_env.vhdl_names = 0;
}

TEST(CommandArgs, Numbers) {
  struct Case {
    const char* text;
    int value;
    int error;
  };
  // The number must end at a blank or at the end of the text, so "12 x" passes and "12abc" does
  // not. Signs are refused, prefixes follow C (017 is 8 + 7 = 15), and a value too large for an
  // int gives 0 with the error set.
  const Case ints[] = {{"12", 12, 0},   {"  12 x", 12, 0}, {"12abc", 0, 1}, {"-3", 0, 1},         {"+3", 0, 1},
                       {"0x1f", 31, 0}, {"017", 15, 0},    {"", 0, 1},      {"99999999999", 0, 1}};
  for (const Case& c : ints) {
    // Starting from -1 shows that the reader writes the flag on success as well as on failure.
    int error = -1;
    EXPECT_EQ(sim_get_token_int(c.text, &error, 0), c.value) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
  int error = -1;
  EXPECT_EQ(sim_get_token_int(nullptr, &error, 0), 0);
  EXPECT_EQ(error, 1);
  EXPECT_DOUBLE_EQ(sim_get_token_double("2.5 ns", &error), 2.5);
  EXPECT_EQ(error, 0);
  // A decimal number has to begin with a digit, and as with integers nothing may be attached to
  // its end.
  for (const char* bad : {".5", "-1", "1.5x"}) {
    sim_get_token_double(bad, &error);
    EXPECT_EQ(error, 1) << bad;
  }
}

TEST_F(CommandTable, CastsAndThePlaceholder) {
  // A name that is not found still yields a symbol, with kind 0 and the name as typed, so callers
  // have to look at the kind and not just for null.
  const char* p = "(elem) nosuch_name_1";
  sim_symbol* s = parse_exp(&p, 0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->kind, 0);
  EXPECT_STREQ(s->name, "nosuch_name_1");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].first, 21203);
  EXPECT_EQ(messages[0].second, "String nosuch_name_1 not found as type elem.");

  messages.clear();
  p = "(frob) x";
  s = parse_exp(&p, 0);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].second, "Unrecognized cast operator 'frob' ignored.");
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s->name, "(");  // the "(" is read as a token of its own

  messages.clear();
  // Without the closing bracket there is no operand: two messages are given and the result is
  // null.
  p = "(net";
  EXPECT_EQ(parse_exp(&p, 0), nullptr);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].first, 21201);
  EXPECT_EQ(messages[1].second, "Unexpected cast operator 'net' ignored.");
  p = "   ";
  EXPECT_EQ(parse_exp(&p, 0), nullptr);
  // Names of any length: no fixed buffers.
  const std::string longname(5000, 'q');
  p = longname.c_str();
  s = parse_exp(&p, SIM_SYM_NET);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(std::string(s->name), longname);
}

TEST_F(CommandTable, VectorFileCommandBlocksRedirectOnlyToPlainNames) {
  kyp::test::TempDir dir;
  // The redirected file is created relative to the working directory, so the test moves into the
  // temporary one and goes back before that is removed.
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  sim_reading_vector_cmd_block = 1;
  // Names with a directory part or a leading dot are refused, for appending as well as for
  // writing.
  for (const char* bad : {"a > ../escape", "a > /tmp/x", "a >> .kypinit", "a > sub/x"}) {
    messages.clear();
    // The call shortens its argument in place, so it needs a writable copy of the literal. The
    // redirection is cut off even when refused, which leaves "a".
    std::string args = bad;
    EXPECT_EQ(sim_redirect_output(args.data()), 0) << bad;
    ASSERT_EQ(messages.size(), 1u) << bad;
    EXPECT_EQ(messages[0].first, 21851);
    EXPECT_STREQ(args.c_str(), "a");
  }
  std::string ok = "a > plain.txt";
  EXPECT_EQ(sim_redirect_output(ok.data()), 1);
  // The file has to be closed while sim_stdout still refers to it, that is, before the reset.
  std::fclose(sim_stdout);
  sim_reset_command_output();
  sim_reading_vector_cmd_block = 0;
  std::filesystem::current_path(cwd);
  EXPECT_TRUE(std::filesystem::exists(dir / "plain.txt"));
}

}  // namespace
