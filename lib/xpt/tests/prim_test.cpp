// The primitive table against a fixture that lists every built-in primitive
// as a text table (tests/data/prim_table.txt), and the description table
// against tests/data/prim_desc.txt.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_prim.h"
#include "tests/support/kyp_test.h"

namespace {

// Strips spaces only, not tabs. For " and " the first and last other characters are at 1 and 3,
// giving 3 - 1 + 1 = 3 characters; a blank cell becomes an empty string.
std::string trim(const std::string& s) {
  auto b = s.find_first_not_of(' ');
  auto e = s.find_last_not_of(' ');
  return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

// The cells of the "| a | b |" rows of a fixture file, comments skipped.
std::vector<std::vector<std::string>> rows(const char* file) {
  std::istringstream in(kyp::test::read_file(kyp::test::source_dir() / "lib/xpt/tests/data" / file));
  std::vector<std::vector<std::string>> out;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] != '|') continue;
    std::vector<std::string> cells;
    // The leading bar is dropped because it would produce an empty first cell. The closing bar
    // adds none, since getline finds nothing after it: "| a | b |" gives two cells.
    std::istringstream l(line.substr(1));
    for (std::string cell; std::getline(l, cell, '|');) cells.push_back(trim(cell));
    out.push_back(cells);
  }
  return out;
}

// Makes a null pointer comparable with the fixture's text; building a std::string from null is
// undefined.
std::string text(const char* s) { return s ? s : "(null)"; }

}  // namespace

TEST(PrimTable, EveryEntryMatchesTheFixture) {
  xpt_init_xpt_env("test", "t", KYP_RELEASE_STRING, "t");
  std::map<std::string, std::string> lists;
  std::map<int, std::vector<std::string>> prims;
  for (auto& r : rows("prim_table.txt")) {
    // The number of cells tells the two kinds of row apart: two cells define a named parameter
    // list, eleven describe a primitive.
    if (r.size() == 2) {
      lists[r[0]] = r[1].substr(1, r[1].size() - 2);  // drop the quotes
    } else {
      ASSERT_EQ(r.size(), 11u);
      prims[std::stoi(r[0])] = r;
    }
  }
  // Both maps are keyed by the first cell, so a repeated code or list name would overwrite a row
  // and show up as a smaller count.
  ASSERT_EQ(prims.size(), 43u);
  ASSERT_EQ(lists.size(), 8u);

  // Walks the whole table and not just the fixture's rows, so an entry that the fixture does not
  // know is caught as well.
  for (int code = 0; code < KYP_PRIM_TABLE_SIZE; ++code) {
    const kyp_prim_rec& p = kyp_prim[code];
    SCOPED_TRACE("code " + std::to_string(code));
    auto it = prims.find(code);
    if (it == prims.end()) {
      static const kyp_prim_rec zero{};
      // An unused code must be zero in the whole record, not merely marked as not valid.
      EXPECT_EQ(std::memcmp(&p, &zero, sizeof p), 0);
      continue;
    }
    const auto& r = it->second;
    EXPECT_EQ(p.code, code);
    EXPECT_EQ(text(p.vhdl_name), r[1]);
    EXPECT_EQ(text(p.verilog_name), r[2]);
    EXPECT_EQ(p.outputs, std::stoi(r[3]));
    EXPECT_EQ(p.min_inputs, std::stoi(r[4]));
    // The three word counts share one fixture cell, separated by slashes, so they are joined the
    // same way before comparing.
    EXPECT_EQ(std::to_string(p.vhdl_words) + "/" + std::to_string(p.verilog_words) + "/" +
                  std::to_string(p.verilog_mtm_words),
              r[5]);
    EXPECT_EQ(p.delay_count, std::stoi(r[6]));
    std::string flags;
    const std::pair<char, uint8_t> bits[] = {
        {'V', p.var_inputs}, {'S', p.strength_drive}, {'T', p.tristate},    {'W', p.wired},
        {'X', p.switch_gate}, {'M', p.memory},        {'F', p.storage},     {'H', p.vhdl_listed},
        {'L', p.verilog_listed}, {'P', p.positional_pins}};
    for (auto [letter, value] : bits) {
      // Flags must be exactly 0 or 1; the letters alone would not reveal another non-zero value.
      ASSERT_LE(value, 1);
      if (value) flags += letter;
    }
    // Compared as multisets, so the order of the letters in the fixture is free while a missing,
    // extra or doubled letter still fails.
    EXPECT_EQ(std::multiset<char>(flags.begin(), flags.end()), std::multiset<char>(r[7].begin(), r[7].end()));
    EXPECT_EQ(p.valid, 1);
    // A dash stands for a null pointer. Any other cell names one of the lists, and at() throws if
    // that list is not defined.
    EXPECT_EQ(text(p.vhdl_generics), r[8] == "-" ? "(null)" : lists.at(r[8]));
    EXPECT_EQ(text(p.verilog_params), r[9] == "-" ? "(null)" : lists.at(r[9]));
    // Pins: "positional" stores none; the memories' "+ A0 ... An" are named by rule.
    std::string pins = r[10] == "positional" ? "" : r[10].substr(0, r[10].find(" +"));
    std::string stored;
    for (int i = 0; i < KYP_PRIM_MAX_PINS; ++i) {
      if (!p.pin_names[i]) {
        // Names are packed from the front: after the first null pointer the remaining slots must
        // be null too, so a gap cannot hide a name.
        for (int j = i; j < KYP_PRIM_MAX_PINS; ++j) EXPECT_EQ(p.pin_names[j], nullptr);
        break;
      }
      stored += (stored.empty() ? "" : " ") + std::string(p.pin_names[i]);
    }
    EXPECT_EQ(stored, pins);
    EXPECT_EQ(p.positional_pins, r[10] == "positional");
  }
}

TEST(PrimTable, BuiltOncePerProcess) {
  xpt_init_xpt_env("test", "t", KYP_RELEASE_STRING, "t");
  kyp_prim[AND_GATE].min_inputs = 99;  // a second build would restore it
  xpt_init_kyp_prim();
  xpt_init_xpt_env("other", "t", KYP_RELEASE_STRING, "t");
  EXPECT_EQ(kyp_prim[AND_GATE].min_inputs, 99);
  // The table is shared by the tests in this process, and since it is not rebuilt the changed
  // value has to be put back by hand.
  kyp_prim[AND_GATE].min_inputs = 1;
  EXPECT_EQ(kyp_prim[20].valid, 0);
  EXPECT_EQ(kyp_prim[20].vhdl_name, nullptr);
}

TEST(PrimTable, DescriptionsMatchTheFixture) {
  std::map<int, std::vector<std::string>> desc;
  for (auto& r : rows("prim_desc.txt")) desc[std::stoi(r[0])] = r;
  ASSERT_EQ(desc.size(), 40u);
  // The range reaches below zero and far past the described codes, so out-of-range codes must give
  // a null description and counts of -1.
  for (int code = -2; code < 7000; ++code) {
    const kyp_prim_desc* d = xpt_GetPrimitive(code);
    auto it = desc.find(code);
    if (it == desc.end()) {
      EXPECT_EQ(d, nullptr) << code;
      EXPECT_EQ(xpt_GetKypNbrInputs(code), -1);
      EXPECT_EQ(xpt_getKypNbrOutputs(code), -1);
      continue;
    }
    // Stops the test on null, because the lines below dereference d.
    ASSERT_NE(d, nullptr) << code;
    const auto& r = it->second;
    EXPECT_EQ(d->code, code);
    EXPECT_EQ(text(d->name), r[1]);
    EXPECT_EQ(d->outputs, std::stoi(r[2]));
    EXPECT_EQ(d->inputs, std::stoi(r[3]));
    EXPECT_EQ(d->optional_pins, 0);
    EXPECT_EQ(d->generic_words, std::stoi(r[4]));
    EXPECT_EQ(d->var_inputs, std::stoi(r[5]));
    EXPECT_EQ(xpt_GetKypNbrInputs(code), d->inputs);
    EXPECT_EQ(xpt_getKypNbrOutputs(code), d->outputs);
  }
  EXPECT_EQ(xpt_GetKypNbrInputs(CRAM), 4);  // the back-end tools' count, not kyp_prim's 5
  // The enumerators are converted to int because a braced list in a range-for needs elements of
  // one type.
  for (int code : {int{MEMCELL}, int{RCMOS}, int{X_GATE}, 5000}) EXPECT_EQ(xpt_GetPrimitive(code), nullptr);
}
