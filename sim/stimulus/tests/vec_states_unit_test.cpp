// The state-field parser of the vector reader and the timeplate time text,
// in process, as tables.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "lib/xpt/sim_core_links.h"
#include "sim/control/sim_options.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/sim_vec.h"
#include "sim/stimulus/sim_timepl.h"
#include "sim/stimulus/sim_vec_reader.h"
#include "tests/support/kyp_test.h"

namespace {

// Checks the state-field parser, the state-word lookup and the time text by calling them directly.
// For parser checks, a TestVec turns a layout string into linked entries, buses and values, parses
// a text into them and returns one letter per column. Meanwhile sim_links.vmessage points at a
// recorder that appends message numbers here, so a case compares both values and warnings. The
// list and the sim_extra_states_warned flag are global and must be reset before each independent
// case.
std::vector<int> messages;

// Keeps only the number, so cases check which messages came and in what order, not their wording.
void record(int, int number, const char*, va_list) { messages.push_back(number); }

// A vector built from a layout: words "n" (a net), "p" (a placeholder
// column), "bN" binary, "hN" hex, "oN" octal, "jN" jedec, "dN" decimal bus
// of N members; a member written "_" in "j_" style is not supported, jN
// members are nets, "qN" a jedec bus of empty members.
struct TestVec {
  // All real columns share this one net; a null net pointer marks the empty ones.
  sim_net net{};
  // These three lists own the nodes, while the parser's links are raw pointers. Holding each node
  // by unique_ptr keeps its address fixed when a list grows.
  std::vector<std::unique_ptr<sim_vec_entry>> entries;
  std::vector<std::unique_ptr<sim_bus>> buses;
  std::vector<std::unique_ptr<sim_bus_member>> members;
  std::vector<uint8_t> values;
  sim_vec vec{};

  explicit TestVec(const std::string& layout) {
    size_t i = 0;
    sim_vec_entry* last = nullptr;
    while (i < layout.size()) {
      const char kind = layout[i++];
      // Stays 0 for kinds without a number: "h4 n" is a bus of four followed by one net, five
      // values in all.
      int n = 0;
      while (i < layout.size() && layout[i] >= '0' && layout[i] <= '9') n = n * 10 + (layout[i++] - '0');
      while (i < layout.size() && layout[i] == ' ') ++i;
      auto e = std::make_unique<sim_vec_entry>();
      if (kind == 'n' || kind == 'p') {
        e->kind = SIM_VEC_NET;
        e->net = kind == 'n' ? &net : nullptr;
        values.push_back(0);
      } else {
        auto b = std::make_unique<sim_bus>();
        b->format = kind == 'h' ? SIM_BUS_HEX : kind == 'o' ? SIM_BUS_OCTAL : kind == 'b' ? SIM_BUS_BINARY
                  : kind == 'd' ? SIM_BUS_DECIMAL : SIM_BUS_JEDEC;
        b->members = n;
        sim_bus_member* prev = nullptr;
        for (int k = 0; k < n; ++k) {
          auto m = std::make_unique<sim_bus_member>();
          m->net = kind == 'q' ? nullptr : &net;
          if (prev) prev->next = m.get();
          else b->first = m.get();
          prev = m.get();
          members.push_back(std::move(m));
          values.push_back(0);
        }
        e->kind = SIM_VEC_BUS;
        // The raw pointer has to be taken before the move below empties b.
        e->bus = b.get();
        buses.push_back(std::move(b));
      }
      if (last) last->next = e.get();
      else vec.first = e.get();
      last = e.get();
      entries.push_back(std::move(e));
    }
    // Set only after the loop, because push_back may move the buffer that vec.values points to.
    vec.width = static_cast<int32_t>(values.size());
    vec.values = values.data();
  }

  // The values as letters, "." for no value.
  std::string parse(const std::string& text) {
    // Columns the parser leaves alone then show as ".": text "0" on "n n b3" gives "0....".
    for (uint8_t& v : values) v = LOGIC_STATE_NONE;
    sim_parse_vec_states(&vec, text.c_str(), "t.vec", 7);
    std::string out;
    for (uint8_t v : values) out.push_back(v == LOGIC_STATE_NONE ? '.' : logic_state_chr[v]);
    return out;
  }
};

// One letter is expected per column, and the warnings in the order reported; an empty list means
// none may come.
struct Case {
  const char* layout;
  const char* text;
  const char* values;
  std::vector<int> warnings;
};

// A leading digit may cover fewer columns than its radix has bits, and then its low bits count. In
// "h6" it covers two: "2F" gives 10 1111, while 7 (0111) in "7F" does not fit, gives 11 and warns.
TEST(VecStates, ColumnsOfEveryRadixWithTheirWarnings) {
  const std::vector<Case> cases = {
      {"n n b3", "01 X10", "01X10", {}},
      {"n n b3", "0", "0....", {}},
      {"n n b3", "0 1 S 0 S", "01.0.", {}},
      {"h6", "2F", "101111", {}},
      {"h6", "7F", "111111", {21812}},
      {"h6", "4F", "001111", {21809}},
      {"h6", "G3", "11....", {21813}},
      {"h6", "XZ", "XXZZZZ", {}},
      {"h6", "s0", "..0000", {}},
      {"h5", "21", "00001", {21806}},
      {"h5", "3F", "11111", {21807}},
      {"h5", "?1", "1....", {21808}},
      {"h7", "9F", "0011111", {21815}},
      {"h7", "F0", "1110000", {21821}},
      {"h7", "g70", "1110000", {21822}},
      {"h8", "1G2", "00010010", {21824}},
      {"h8", "a B", "10101011", {}},
      {"o4", "17", "1111", {}},
      {"o4", "37", "1111", {21826}},
      {"o4", "27", "0111", {21825}},
      {"o4", "81", "1...", {21827}},
      {"o5", "61", "10001", {21830}},
      {"o5", "917", "01111", {21832}},
      {"o6", "19", "001...", {21834}},
      {"j3", "LHS", "LHU", {}},
      {"j3", "0Q1", "01.", {21853}},
      {"j4", "nzfx", ".ZWX", {}},
      {"q2", "?1", ".1", {}},
      {"p n", "?1", ".1", {}},
      {"n n", "?01", "01", {21805}},
      {"b2", "1.0", "10", {21835}},
      {"n", "01", "0", {21838}},
      {"h4 n", "F 1 0", "11111", {21838}},
      {"n d3", "1 5", "1...", {21836}},
  };
  auto saved = sim_links.vmessage;
  sim_links.vmessage = record;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.layout) + " <- " + c.text);
    messages.clear();
    // Otherwise an earlier case that reported 21838 would silence it in later ones, such as "h4
    // n".
    sim_extra_states_warned = 0;
    TestVec v(c.layout);
    EXPECT_EQ(v.parse(c.text), c.values);
    EXPECT_EQ(messages, c.warnings);
  }
  // Extra states are reported once per process.
  messages.clear();
  // The flag is still 0 here because the last table case gives 21836, not 21838; a case added at
  // the end must keep that so.
  TestVec v("n");
  v.parse("011");
  v.parse("011");
  EXPECT_EQ(messages, std::vector<int>({21838}));
  sim_links.vmessage = saved;
}

TEST(VecStates, StateWords) {
  // Case does not matter, and trailing characters may be ignored: "1x" gives 1. Words without a
  // value give -1, as does the empty one.
  const std::vector<std::pair<const char*, int>> words = {
      {"0", 0}, {"1x", 1}, {"xyz", 2}, {"Zero", 8}, {"A0", 0}, {"pax", 20}, {"SA1", 1}, {"sa0", 0},
      {"h", 4}, {"Lo", 3}, {"U", -1}, {"C", -1}, {"?", -1}, {"", -1}};
  for (const auto& [word, value] : words) EXPECT_EQ(sim_get_value(word), value) << word;
  EXPECT_EQ(convl('q'), 11);
  EXPECT_EQ(convl('U'), -1);
}

TEST(TimeText, FollowsThePrecision) {
  const int saved = ps_precision;
  // Time counts units of ps_precision picoseconds: 4000 x 100 ps is 400 ns, while 15 x 100 ps is
  // no whole nanosecond and stays 1500ps. The padding differs too: six columns for ns, but six,
  // seven or eight for ps at precision 1, 10 or 100.
  const std::vector<std::tuple<int, double, const char*>> cases = {
      {100, 4000, "   400ns"}, {100, 15, "    1500ps"}, {1, 1500, "  1500ps"},
      {10, 150, "   1500ps"}, {1000, 3, "     3ns"}, {10, 300, "     3ns"}};
  for (const auto& [precision, time, text] : cases) {
    ps_precision = precision;
    EXPECT_STREQ(sim_make_zolt_time_str(time), text) << precision << " " << time;
  }
  ps_precision = saved;
}

// Hex and octal fields of widths 1 to 13 with random digits, X, Z, S, too
// large leading digits and invalid characters: values and warnings computed
// independently by tests/vec_states_gen.py from the format.
TEST(VecStates, GeneratedHexAndOctalCases) {
  const std::string script = (kyp::test::source_dir() / "sim/stimulus/tests/vec_states_gen.py").string();
  auto r = kyp::test::run({"python3", script, "23"});
  ASSERT_EQ(r.status, 0) << r.err;
  auto saved = sim_links.vmessage;
  sim_links.vmessage = record;
  int cases = 0;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> f;
    std::istringstream parts(line);
    for (std::string p; std::getline(parts, p, '|');) f.push_back(p);
    // getline yields no empty piece after a final "|", so a line without warnings splits into
    // three fields.
    if (f.size() == 3) f.push_back("");
    ASSERT_EQ(f.size(), 4u) << line;
    std::vector<int> want;
    std::istringstream nums(f[3]);
    for (std::string n; std::getline(nums, n, ',');) want.push_back(std::stoi(n));
    messages.clear();
    sim_extra_states_warned = 0;
    TestVec v(f[0]);
    EXPECT_EQ(v.parse(f[1]), f[2]) << line;
    EXPECT_EQ(messages, want) << line;
    ++cases;
  }
  sim_links.vmessage = saved;
  // Without this count, a script that printed nothing would pass with no case checked.
  EXPECT_EQ(cases, 600);
}

}  // namespace
