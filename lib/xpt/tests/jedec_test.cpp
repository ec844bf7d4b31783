// JEDEC field helpers, on a small fuse-map fixture with STX/ETX, Q and V
// fields, and on the single-field cases.
#include "lib/xpt/xpt_jedec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/xpt/xpt_filebuf.h"
#include "lib/xpt/xpt_sf.h"
#include "tests/support/kyp_test.h"

namespace {

// Reads a fuse map field by field, classifies each field from its text, then checks the helpers
// one by one. The pin count from the QP field sets the width of the vector fields, so QP has to
// come before them. Letter fields are typed by their place in the alphabet, QF, QP and QV are 31
// to 33, STX and ETX are 81 and 82, and 0 means not recognised. Vector states use a separate set
// of codes, 0 to 23, with 24 for a character that is not accepted.
TEST(Jedec, FixtureFieldsReadAndClassified) {
  const auto path = kyp::test::source_dir() / "lib/xpt/tests/data/jedec_fixture.jed";
  xpt_file_buf buf;
  ASSERT_EQ(xpt_open_file_buf(&buf, path.c_str(), "r", nullptr), 0);
  std::vector<int> types;
  std::vector<int> qvalues;
  std::vector<std::pair<int, std::string>> vectors;
  int pins = 0;
  char* states = nullptr;
  while (xpt_get_jedec_field(&buf) == 1) {
    const int type = xpt_get_jedec_field_type(buf.line);
    types.push_back(type);
    if (type == XPT_JEDEC_QP) pins = xpt_get_jedec_q_field_value(buf.line);
    // The range covers QF, QP and QV. The fixture has them in the order QP, QF, QV, which gives 4,
    // 16, 3.
    if (type >= XPT_JEDEC_QF && type <= XPT_JEDEC_QV) qvalues.push_back(xpt_get_jedec_q_field_value(buf.line));
    if (type == XPT_JEDEC_V) {
      // The first call finds states null and allocates it; later calls reuse that buffer, so a
      // single sf_free after the loop is enough.
      const int n = xpt_get_jedec_test_vector_field(buf.line, pins, &states);
      // The pair takes its own copy of the text, since the next vector overwrites the buffer.
      vectors.emplace_back(n, states);
    }
    if (type == XPT_JEDEC_ETX) break;
  }
  EXPECT_EQ(buf.line_num, 14);  // the newlines in front of the ETX
  xpt_close_file_buf(&buf);
  xpt_free_file_buf_mem(&buf);
  sf_free(states);

  // STX, the design description field (no identifier), N, QP, QF, QV, G, F, L,
  // three V, C, ETX.
  EXPECT_EQ(types, (std::vector<int>{81, 0, 14, 32, 31, 33, 7, 6, 12, 22, 22, 22, 3, 82}));
  EXPECT_EQ(qvalues, (std::vector<int>{4, 16, 3}));
  EXPECT_EQ(vectors, (std::vector<std::pair<int, std::string>>{{1, "01HL"}, {2, "10LH"}, {3, "01XZ"}}));
}

TEST(Jedec, SingleFields) {
  EXPECT_EQ(xpt_get_jedec_field_type("QF1024*"), 31);
  EXPECT_EQ(xpt_get_jedec_q_field_value("QF1024*"), 1024);
  EXPECT_EQ(xpt_get_jedec_field_type("QV*"), 33);
  // A missing number gives -1 although the type is still recognised, so a valid type does not
  // promise a value.
  EXPECT_EQ(xpt_get_jedec_q_field_value("QV*"), -1);
  EXPECT_EQ(xpt_get_jedec_field_type("Q"), 17);
  EXPECT_EQ(xpt_get_jedec_q_field_value("Q12*"), -1);
  EXPECT_EQ(xpt_get_jedec_field_type("qf"), 0);
  EXPECT_EQ(xpt_get_jedec_field_type("\n  \tQP24*"), 32);
  EXPECT_EQ(xpt_get_jedec_q_field_value("\r\nQP24*"), -1);  // CR is no white space of the format
  EXPECT_EQ(xpt_get_jedec_q_field_value("\n QP24*"), 24);
  EXPECT_EQ(xpt_get_jedec_q_field_value("QP99999999999*"), -1);  // beyond an int
  EXPECT_EQ(xpt_get_jedec_q_field_value("L0000*"), -1);
  EXPECT_EQ(xpt_get_jedec_field_type("\x02"), 81);
  EXPECT_EQ(xpt_get_jedec_field_type("\n\x03"), 82);
  EXPECT_EQ(xpt_get_jedec_field_type("J1*"), 0);
}

TEST(Jedec, TestVectorFields) {
  struct Case {
    const char* field;
    int want;
    const char* states;
  };
  // With four pins, five or three states fail, and so does K. A missing vector number also gives
  // -1 but leaves the states that were read. White space between states is skipped, lower case is
  // raised, and the closing star may be absent.
  const Case cases[] = {
      {"V0012 01hl*", 12, "01HL"},   {"V0012 01HLX*", -1, nullptr}, {"V0012 01H*", -1, nullptr},
      {"V 01HL*", -1, "01HL"},       {"\nV7 f n z x*", 7, "FNZX"},  {"V1 01HK*", -1, nullptr},
      {"X0001 01HL*", -1, nullptr},  {"V3 0 1\n H L", 3, "01HL"},
  };
  for (const auto& c : cases) {
    char* states = nullptr;
    EXPECT_EQ(xpt_get_jedec_test_vector_field(c.field, 4, &states), c.want) << c.field;
    // The buffer is allocated even when the field is rejected, so the caller has to free it in
    // either case.
    ASSERT_NE(states, nullptr);
    if (c.states) {
      EXPECT_STREQ(states, c.states) << c.field;
    }
    EXPECT_LE(std::string(states).size(), 4u);
    sf_free(states);
  }
  // A caller's buffer is reused and cleared.
  char mine[5] = "abcd";
  // The pointer is passed by address because a null one would be replaced by an allocated buffer.
  // Two states and the terminator fit in these five bytes.
  char* p = mine;
  EXPECT_EQ(xpt_get_jedec_test_vector_field("V2 10*", 2, &p), 2);
  EXPECT_EQ(p, mine);
  EXPECT_STREQ(mine, "10");
}

TEST(Jedec, StateCharactersAndTypeCharacters) {
  // The position in this string is the state code: H is 14, K 15, L 16, X 22, Z 23.
  const std::string chars = "0123456789BCDFHKLNPRTUXZ";
  for (int code = 0; code < 24; ++code) EXPECT_EQ(xpt_get_jedec_vec_state_ch(code), chars[code]);
  EXPECT_EQ(xpt_get_jedec_vec_state_ch(24), 'e');
  EXPECT_EQ(xpt_get_jedec_vec_state_ch(-1), 'e');
  EXPECT_EQ(xpt_get_jedec_vec_state_ch(15), 'K');
  // K can be written for code 15 but is not accepted as input, so the two mappings are not
  // inverses over all codes.
  EXPECT_EQ(xpt_lookup_jedec_vec_state('K'), 24);
  // Every accepted input character, either case, maps back to its own
  // upper-case character.
  for (char c : std::string("01FHLNXZfhlnxz")) {
    const int code = xpt_lookup_jedec_vec_state(c);
    ASSERT_NE(code, 24) << c;
    EXPECT_EQ(xpt_get_jedec_vec_state_ch(code), std::toupper(c));
  }
  for (char c : std::string("23BCDKPRTUbk?* ")) EXPECT_EQ(xpt_lookup_jedec_vec_state(c), 24) << c;

  for (char c : std::string("ACDFGLNPQRSTVX")) {
    const int type = xpt_lookup_jedec_field_type(c);
    EXPECT_EQ(type, c - 'A' + 1);
    EXPECT_EQ(xpt_get_jedec_field_type_ch(type), c);
  }
  EXPECT_EQ(xpt_lookup_jedec_field_type('B'), 0);
  EXPECT_EQ(xpt_get_jedec_field_type_ch(2), 'e');  // B is no identifier
  // QF is a two-letter identifier and has no single character to return.
  EXPECT_EQ(xpt_get_jedec_field_type_ch(31), 'e');
  EXPECT_EQ(xpt_get_jedec_field_type_ch(81), '\x02');
  EXPECT_EQ(xpt_get_jedec_field_type_ch(82), '\x03');
  EXPECT_EQ(xpt_get_jedec_field_type_ch(0), 'e');
}

TEST(Jedec, CombinedStates) {
  // {drive, expected, result}
  const int cases[][3] = {
      {0, 0, 0},   {8, 0, 16}, {3, 0, 16}, {2, 0, 22}, {9, 0, 22},  {1, 1, 1},   {4, 1, 14},
      {0, 1, 22},  {6, 7, 23}, {8, 6, 23}, {5, 8, 22}, {7, 2, 13},  {6, 21, 13}, {2, 2, 22},
      {21, 4, 22}, {1, 0, 22}, {0, 3, 22}, {8, 1, 14}, {9, 22, 22},
  };
  // In state characters, drive 8 gives L with expected 0 and H with expected 1, while drive 0 with
  // expected 1 gives X.
  for (const auto& c : cases) EXPECT_EQ(xpt_get_jedec_combined_state(c[0], c[1]), c[2]) << c[0] << "," << c[1];
}

}  // namespace
