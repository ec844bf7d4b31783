// The reader under damaged and oversize input, run as a process (the main
// guard in the sanitizer build): every truncation of a library holding all
// primitive kinds, seeded byte flips, insertions and deletions, and
// oversize texts. No run may end by a signal or with a status other than
// 0, 1 (fatal scanner errors) or 12 (syntax errors), report a sanitizer
// finding or leave no log.
#include <random>

#include "udp2kyp/tests/udp_run.h"

namespace {

using namespace udptest;
using kyp::test::read_file;
using kyp::test::TempDir;
using kyp::test::write_file;

// Each text is run once with the default options and once with both switches together.
const std::vector<std::vector<std::string>> kModes = {{}, {"-accur", "-combbuf"}};

// The checks are EXPECT, not ASSERT, so one bad run reports each of its failures and the caller
// goes on to the next; `what` has to say which run it was.
void expect_sound(const kyp::test::RunResult& r, const fs::path& dir, const std::string& what) {
  EXPECT_FALSE(r.signaled) << what;
  EXPECT_TRUE(r.status == 0 || r.status == 1 || r.status == 12) << what << " status " << r.status << "\n"
                                                                << r.err.substr(0, 2000);
  // The status alone would not show these: AddressSanitizer exits with 1 by default, which is
  // accepted above, and UBSan by default prints "runtime error" and lets the program go on.
  for (const char* bad : {"AddressSanitizer", "LeakSanitizer", "runtime error"}) {
    EXPECT_EQ(r.err.find(bad), std::string::npos) << what << "\n" << r.err.substr(0, 4000);
  }
  EXPECT_TRUE(fs::exists(dir / "udp2kyp.log")) << what;
}

// Runs the converter on the texts, one library file each, in batches.
void run_batch(const std::vector<std::string>& texts, const std::string& what) {
  // Up to 40 libraries share one process, which saves starts: 500 texts make 13 batches, the last
  // of 20, and so 26 runs over the two modes.
  const size_t kBatch = 40;
  for (size_t b = 0; b < texts.size(); b += kBatch) {
    for (const auto& mode : kModes) {
      TempDir dir;
      // `timeout` ends with 124 when the 120 seconds run out, a status expect_sound refuses, so a
      // hang fails the test.
      std::vector<std::string> args = {"timeout", "120", kyp::test::bin("udp2kyp")};
      args.insert(args.end(), mode.begin(), mode.end());
      for (size_t i = b; i < texts.size() && i < b + kBatch; ++i) {
        // The number is the index in `texts`, not in the batch: "batch 40" in a failure message
        // means l40.v to l79.v.
        const std::string name = "l" + std::to_string(i) + ".v";
        write_file(dir / name, texts[i]);
        args.insert(args.end(), {"-v", name});
      }
      expect_sound(run_in(dir.path(), args), dir.path(), what + " batch " + std::to_string(b));
    }
  }
}

std::string fixture() { return read_file(data_dir() / "all_kinds.v"); }

TEST(UdpFuzz, EveryTruncation) {
  const std::string full = fixture();
  std::vector<std::string> texts;
  // Both ends count: n = 0 gives an empty file and n = full.size() the undamaged text.
  for (size_t n = 0; n <= full.size(); ++n) texts.push_back(full.substr(0, n));
  run_batch(texts, "truncation");
}

TEST(UdpFuzz, SeededMutations) {
  const std::string full = fixture();
  // The seed is fixed and the raw generator output is used without a distribution, so the texts
  // are the same with every standard library. Adding or moving an rng() call changes all texts
  // after it.
  std::mt19937 rng(20261217);
  const std::string alphabet = "01xXbB?-rRfFpPnN*():;,=/ \n\\'`\"aeiprtlmo\x80\xff";
  std::vector<std::string> texts;
  for (int i = 0; i < 500; ++i) {
    std::string t = full;
    const int edits = 1 + static_cast<int>(rng() % 4);
    // Deletions can use the text up, and `rng() % t.size()` must not divide by zero.
    for (int e = 0; e < edits && !t.empty(); ++e) {
      const size_t at = rng() % t.size();
      switch (rng() % 3) {
        case 0: t[at] = static_cast<char>(rng() % 256); break;
        case 1: t.insert(at, 1, alphabet[rng() % alphabet.size()]); break;
        default: t.erase(at, 1); break;
      }
    }
    texts.push_back(t);
  }
  run_batch(texts, "mutation");
}

TEST(UdpFuzz, OversizeInputs) {
  std::string deep;
  for (int i = 0; i < 1000; ++i) deep += "/*";
  for (int i = 0; i < 1000; ++i) deep += "*/";
  std::string ports = "q";
  std::string decl;
  std::string row;
  for (int i = 0; i < 2000; ++i) {
    ports += ", i" + std::to_string(i);
    decl += (i ? ", i" : "i") + std::to_string(i);
    row += i % 3 == 0 ? "1 " : "? ";
  }
  // The first row has a symbol for each of the 2000 inputs. The second is as long in characters
  // but is blank after its leading 0, so its input list has one symbol.
  const std::string wide = "primitive wide (" + ports + ");\n output q; input " + decl + ";\n table\n " + row +
                           ": 1 ;\n " + std::string(row.size(), ' ').replace(0, 1, "0") + ": 0 ;\n endtable\nendprimitive\n";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"long identifier", "primitive " + std::string(9000, 'n') + " (q, a);\nendprimitive\n"},
      {"long comment", "/*" + std::string(20000, 'c') + "*/\nprimitive p (q, a);\n output q; input a;\n table 0 : 1 ; endtable\nendprimitive\n"},
      {"deep comments", deep + "\n" + fixture()},
      {"long name", "primitive p" + std::string(300, 'n') + " (q, a);\n output q; input a;\n table 0 : 1 ; endtable\nendprimitive\n"},
      {"2000 ports", wide},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    for (const auto& mode : kModes) {
      TempDir dir;
      write_file(dir / "lib.v", text);
      std::vector<std::string> args = {"timeout", "120", kyp::test::bin("udp2kyp")};
      args.insert(args.end(), mode.begin(), mode.end());
      args.insert(args.end(), {"-v", "lib.v"});
      expect_sound(run_in(dir.path(), args), dir.path(), name);
    }
  }
  // A -y path over 1,024 characters.
  TempDir dir;
  // Six names of 200 characters and five slashes make `rel` 1,205 long, while each name stays
  // under the usual limit of 255. `rel` is relative because the run starts in `dir`.
  fs::path deepdir = dir.path();
  std::string rel;
  for (int i = 0; i < 6; ++i) {
    deepdir /= std::string(200, static_cast<char>('a' + i));
    rel += (rel.empty() ? "" : "/") + std::string(200, static_cast<char>('a' + i));
  }
  fs::create_directories(deepdir);
  write_file(deepdir / "lib.v", fixture());
  for (const auto& mode : kModes) {
    std::vector<std::string> args = {"timeout", "120", kyp::test::bin("udp2kyp")};
    args.insert(args.end(), mode.begin(), mode.end());
    args.insert(args.end(), {"-y", rel});
    expect_sound(run_in(dir.path(), args), dir.path(), "long -y path");
  }
}

}  // namespace
