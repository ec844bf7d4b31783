// Strobe condition lists in process: the range insertion and drop rules,
// the parsing messages (ranges added before an error stay), the scan
// position over a run, and the printed setting.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_env.h"
#include "sim/kernel/sim_dff.h"
#include "sim/kernel/sim_nv_option.h"
#include "sim/sim_command_output.h"
#include "tests/support/kyp_test.h"

namespace {

std::vector<std::pair<int, std::string>> messages;

void record(int, int number, const char* format, va_list args) {
  char text[4096];
  std::vsnprintf(text, sizeof text, format, args);
  messages.emplace_back(number, text);
}

std::string ranges_of(const sim_nv_option& l) {
  std::string s;
  for (const auto& r : l.ranges) s += " " + std::to_string(r.first) + "-" + std::to_string(r.last);
  return s;
}

class NvOption : public ::testing::Test {
 protected:
  void SetUp() override {
    xpt_init_xpt_env("LSIM", "Logic Simulator", KYP_RELEASE_STRING, "test");
    sim_links.vmessage = record;
    messages.clear();
    vector_count = 0;
    saved_ = sim_stdout;
    out_ = std::tmpfile();
    ASSERT_NE(out_, nullptr);
    sim_stdout = out_;
    list_.code = 1;
  }
  void TearDown() override {
    sim_stdout = saved_;
    std::fclose(out_);
    sim_links_reset();
    vector_count = 0;
  }
  // Runs the command and returns what it printed.
  std::string cmd(const char* args) {
    std::fflush(out_);
    if (ftruncate(fileno(out_), 0) != 0) ADD_FAILURE();
    std::rewind(out_);
    sim_process_nv_option_cmd(args, "no_detect_strobe", &list_);
    std::fflush(out_);
    std::string text(static_cast<std::size_t>(std::ftell(out_)), '\0');
    std::rewind(out_);
    if (!text.empty()) {
      EXPECT_EQ(std::fread(text.data(), 1, text.size(), out_), text.size());
    }
    return text;
  }

  sim_nv_option list_;
  FILE* out_ = nullptr;
  FILE* saved_ = nullptr;
};

TEST_F(NvOption, RangeRules) {
  struct Case {
    const char* args;
    const char* ranges;  // the list after the command
  };
  const Case cases[] = {
      {"vec 5-10 3 20", " 3-3 5-10 20-20"},
      {"vec 5-10", " 3-3 5-10 20-20"},          // same range: nothing
      {"vec 5-8", " 3-3 5-10 20-20"},           // covered by 5-10: nothing
      {"vec 5-12", " 3-3 5-12 5-10 20-20"},     // longer: before 5-10
      {"VECTOR 4", " 3-3 4-4 5-12 5-10 20-20"},  // keyword by its first letters, any case
      {"vec 3", " 3-3 4-4 5-12 5-10 20-20"},
      {"vec 20 - 25", " 3-3 4-4 5-12 5-10 20-20 20-25"},  // blanks around the dash
      {"vec 20-22", " 3-3 4-4 5-12 5-10 20-20 20-25"},    // same start at the tail, not longer
      // 6-9 would go before 20-20; 5-10 before that place covers it.
      {"vec 6-9", " 3-3 4-4 5-12 5-10 20-20 20-25"},
      {"vec 6-11", " 3-3 4-4 5-12 5-10 6-11 20-20 20-25"},
  };
  for (const auto& c : cases) {
    cmd(c.args);
    EXPECT_EQ(ranges_of(list_), c.ranges) << c.args;
  }
  EXPECT_TRUE(messages.empty());
}

TEST_F(NvOption, ParseErrorsKeepEarlierRanges) {
  struct Case {
    const char* args;
    int number;
    const char* text;
    const char* ranges;
  };
  const Case cases[] = {
      {"vec 1 x 9", 21702, "Invalid no_detect_strobe vector number 'x'.\nRemainder of command ignored.", " 1-1"},
      {"vec 2-", 21704, "Invalid no_detect_strobe vector range at '2'.\nRemainder of command ignored.", ""},
      {"vec 2-y 9", 21705, "Invalid no_detect_strobe vector range at 'y'.\nRemainder of command ignored.", ""},
      {"vec 7 9-4 12", 21706,
       "Command no_detect_strobe range high vector number '4' less than low vector number 9.\n"
       "Remainder of command ignored.",
       " 7-7"},
      {"frob 3", 21708,
       "Invalid no_detect_strobe option 'frob'. Expecting 'net',\n'vector', or 'delete' keyword. Remainder of "
       "command ignored.",
       ""},
  };
  for (const auto& c : cases) {
    sim_clear_all_nv_option(&list_);
    list_.code = 1;
    messages.clear();
    cmd(c.args);
    ASSERT_EQ(messages.size(), 1u) << c.args;
    EXPECT_EQ(messages[0].first, c.number) << c.args;
    EXPECT_EQ(messages[0].second, c.text) << c.args;
    EXPECT_EQ(ranges_of(list_), c.ranges) << c.args;
  }
  // A vector below the current one warns and is still stored.
  sim_clear_all_nv_option(&list_);
  list_.code = 1;
  messages.clear();
  vector_count = 15;
  cmd("vec 12");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].first, 21703);
  EXPECT_EQ(messages[0].second, "Command no_detect_strobe vector number '12' less than current vector.");
  EXPECT_EQ(ranges_of(list_), " 12-12");
}

TEST_F(NvOption, PrintAndDelete) {
  EXPECT_EQ(cmd(nullptr), "Option no_detect_strobe contains no vectors or net expressions.\n");
  EXPECT_EQ(cmd("vec 1 2 3 4 5 6 7 8 9-10 11"),
            "Option no_detect_strobe is currently inactive (false).\n"
            "Option no_detect_strobe contains the following:\n"
            "no_detect_strobe vector 1 2 3 4 5 6 7 8\n"
            "no_detect_strobe vector 9-10 11\n");
  vector_count = 9;
  EXPECT_EQ(cmd("vec 13 14 15 16 17 18"),
            "Option no_detect_strobe is currently active (true).\n"
            "Option no_detect_strobe contains the following:\n"
            "no_detect_strobe vector 1 2 3 4 5 6 7 8\n"
            "no_detect_strobe vector 9-10 11 13 14 15 16 17 18\n");
  EXPECT_EQ(cmd("Delete everything"), "");
  EXPECT_EQ(list_.code, 0);
  EXPECT_EQ(sim_nv_option_is_empty(&list_), 1);
  EXPECT_EQ(sim_nv_option_is_active(&list_, 1), 0);
  EXPECT_EQ(sim_nv_option_is_active(nullptr, 1), 0);
}

TEST_F(NvOption, ScanPositionOverARun) {
  cmd("vec 3-5 10 20-22");
  // A run over vectors 0..30 with recording: the list applies on exactly
  // the stored vectors; a range added after the scan passed everything
  // still applies.
  std::string hits;
  for (int v = 0; v <= 30; ++v) {
    vector_count = v;
    if (v == 25) sim_add_nv_option_range(&list_, 27, 28);
    if (sim_nv_option_is_active(&list_, 1)) hits += " " + std::to_string(v);
  }
  EXPECT_EQ(hits, " 3 4 5 10 20 21 22 27 28");
  // A range inserted before the scan position is seen at once.
  sim_add_nv_option_range(&list_, 1, 40);
  vector_count = 31;
  EXPECT_EQ(sim_nv_option_is_active(&list_, 1), 1);
  // A new run from vector 0 starts over.
  sim_clear_all_nv_option(&list_);
  list_.code = 1;
  sim_add_nv_option_range(&list_, 2, 2);
  vector_count = 5;
  EXPECT_EQ(sim_nv_option_is_active(&list_, 1), 0);
  vector_count = 2;
  EXPECT_EQ(sim_nv_option_is_active(&list_, 1), 1);
  // Without the record flag the list is not changed.
  sim_add_nv_option_range(&list_, 7, 8);
  vector_count = 8;
  std::size_t before = list_.scan;
  EXPECT_EQ(sim_nv_option_is_active(&list_, 0), 1);
  EXPECT_EQ(list_.scan, before);
}

}  // namespace
