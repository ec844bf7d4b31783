// Damaged intermediate files: the top's .smo and .sms of a small hierarchy
// truncated at every length, bytes flipped at random (fixed seed) and
// counts set huge or negative. Every load must end in a fatal code (the
// truncations) or succeed, never crash or read outside the files (the
// sanitizer builds run the same test).
#include <random>
#include <set>

#include "tools/flatr/tests/flatr_test_util.h"

namespace {

using namespace flatrtest;

// Fatal statuses of the codes -700..-733.
bool fatal_status(int status) {
  for (int code = -733; code <= -700; ++code)
    if (status == status_of(code)) return true;
  return false;
}

void expect_clean(const RunResult& r, const std::string& what, bool must_fail) {
  EXPECT_FALSE(r.signaled) << what;
  EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << what << r.err;
  EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << what << r.err;
  if (must_fail) {
    EXPECT_TRUE(fatal_status(r.status)) << what << " status " << r.status << r.err;
  } else {
    EXPECT_TRUE(r.status == 0 || fatal_status(r.status)) << what << " status " << r.status << r.err;
  }
  if (r.status != 0) {
    EXPECT_NE(r.err.find("h***flz: "), std::string::npos) << what;
  }
}

class FlatrFuzz : public testing::Test {
 protected:
  void SetUp() override {
    scenario(dir.path(), "hier");
    smo = bytes(dir / "top.smo");
    sms = bytes(dir / "top.sms");
  }
  RunResult load(const std::string& smo_bytes, const std::string& sms_bytes) {
    kyp::test::write_file(dir / "top.smo", smo_bytes);
    kyp::test::write_file(dir / "top.sms", sms_bytes);
    return probe(dir.path(), {"top"});
  }
  kyp::test::TempDir dir;
  std::string smo, sms;
};

TEST_F(FlatrFuzz, TruncatedAtEveryLength) {
  ASSERT_EQ(load(smo, sms).status, 0);
  for (size_t n = 0; n < smo.size(); ++n) expect_clean(load(smo.substr(0, n), sms), "smo " + std::to_string(n), true);
  for (size_t n = 0; n < sms.size(); ++n) expect_clean(load(smo, sms.substr(0, n)), "sms " + std::to_string(n), true);
}

TEST_F(FlatrFuzz, RandomByteFlips) {
  std::mt19937 rng(20261218);
  for (int round = 0; round < 300; ++round) {
    std::string a = smo, b = sms;
    std::string& target = round % 2 ? b : a;
    const int flips = 1 + static_cast<int>(rng() % 3);
    for (int f = 0; f < flips; ++f)
      target[rng() % target.size()] ^= static_cast<char>(1u << (rng() % 8));
    expect_clean(load(a, b), "flip round " + std::to_string(round), false);
  }
}

TEST_F(FlatrFuzz, HugeAndNegativeCounts) {
  struct count_case {
    bool in_smo;
    size_t offset;
    int width;
  };
  // .smo: the four port counts, component count, section size, net and
  // model counts; the first port record; the first component's size and
  // pin count. .sms: its five counts and the first port name's length.
  const count_case cases[] = {{true, 2, 16},  {true, 4, 16},  {true, 6, 16},  {true, 8, 32},  {true, 12, 32},
                              {true, 16, 32}, {true, 20, 32}, {true, 28, 32}, {true, 32, 32}, {true, 60, 32},
                              {true, 68, 32}, {false, 0, 16}, {false, 2, 32}, {false, 6, 32}, {false, 10, 32},
                              {false, 14, 32}, {false, 22, 16}};
  for (const count_case& c : cases) {
    for (const int64_t v : {int64_t{0x7fffffff}, int64_t{-1}, int64_t{0x7fff}, int64_t{-32768}, int64_t{1000000}}) {
      std::string a = smo, b = sms;
      std::string& t = c.in_smo ? a : b;
      auto* p = reinterpret_cast<unsigned char*>(t.data()) + c.offset;
      if (c.width == 16) xpt_put_be16s(p, static_cast<int16_t>(v));
      else xpt_put_be32s(p, static_cast<int32_t>(v));
      expect_clean(load(a, b), (c.in_smo ? "smo@" : "sms@") + std::to_string(c.offset) + "=" + std::to_string(v), false);
    }
  }
}

// Single edits that the loader used to let through to a circuit the
// simulator refuses (or to a names file line without a name): the full
// flattener refuses each with a fatal code and writes no circuit.
TEST_F(FlatrFuzz, EditsThatWouldMakeABadCircuitAreRefused) {
  struct edit_case {
    const char* what;
    bool in_smo;
    size_t offset;
    int32_t value;  // 32 bits, or one byte when `byte`
    bool byte;
  };
  // top.smo: header (nets at 16), 4 port records from 28, the first
  // element record at 60 (type at 64, its three pin modes at 72, 80, 88:
  // one output, two inputs). top.sms: the
  // first port name's text at 24.
  const edit_case cases[] = {
      {"net count above the named and port nets", true, 16, 40, false},
      {"element type no reader knows", true, 64, 12304, false},
      {"element type 0", true, 64, 0, false},
      {"pin mode 7", true, 72, 7, false},
      {"an input pin of a primitive made bidirectional", true, 80, 0, false},
      {"the output pin of a primitive made an input", true, 72, 2, false},
      {"an input pin of a primitive made an output", true, 88, 1, false},
      {"a blank in a port name", false, 24, ' ', true},
      {"the first port named as the second", false, 18, 2, false},
  };
  for (const edit_case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string a = smo, b = sms;
    std::string& t = c.in_smo ? a : b;
    if (c.byte) {
      t[c.offset] = static_cast<char>(c.value);
    } else {
      xpt_put_be32s(reinterpret_cast<unsigned char*>(t.data()) + c.offset, c.value);
    }
    kyp::test::write_file(dir / "top.smo", a);
    kyp::test::write_file(dir / "top.sms", b);
    fs::remove(dir / "top.ckt");
    const RunResult r = flatr(dir.path(), {"top"});
    expect_clean(r, c.what, true);
    EXPECT_FALSE(fs::exists(dir / "top.ckt"));
  }
}

}  // namespace

