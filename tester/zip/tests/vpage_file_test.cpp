// Variable-page files: hand-worked cases, random workloads against a map
// with the closed file parsed by an independent Python reader,
// compaction killed at random moments, and seeded mutation of valid files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tester/util/tests/util_test.h"
#include "tester/zip/vpage_file.h"
#include "tests/support/kyp_test.h"

namespace {

using kyp::test::read_file;
using kyp::test::TempDir;
using kyp::test::write_file;
using Bytes = std::vector<unsigned char>;

// Gives two lowercase digits per byte, the form Python's bytes.hex() prints, so the workload test
// can compare this text directly with its reader's output.
std::string hex(const unsigned char* p, size_t n) {
  std::string h;
  char b[3];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, "%02x", p[i]);
    h += b;
  }
  return h;
}

TEST(QrbVPage, NewFileAndEmptyTable) {
  TempDir d;
  std::string path = (d / "v").string();
  VPageFile* f = VPageOpen(path.c_str(), 4);
  ASSERT_NE(f, nullptr);
  // One code byte plus five 4-byte header words makes 1 + 20 = 21. The flush below appends the
  // page table right there, which is why the expected header names offset 0x15.
  EXPECT_EQ(std::filesystem::file_size(path), 21u);
  ASSERT_EQ(VPageFlush(f), 0);
  std::string s = read_file(path);
  // After the code byte come the magic, table offset, free bytes, used bytes and next page. The
  // empty table follows: its -1 mark, a length of 8 and two closing -1 words.
  EXPECT_EQ(hex(reinterpret_cast<const unsigned char*>(s.data()), s.size()),
            "06" "f00fdada" "00000015" "00000000" "00000000" "00000000"
            "ffffffff" "00000008" "ffffffff" "ffffffff");
  EXPECT_EQ(VPageClose(f), 0);
  // Code bytes 6 and 8 both open. A 7 is turned away before the header is looked at, so the valid
  // rest of the file does not help.
  s[0] = 8;
  write_file(path, s);
  f = VPageOpen(path.c_str(), 1);
  ASSERT_NE(f, nullptr);
  VPageClose(f);
  s[0] = 7;
  write_file(path, s);
  EXPECT_EQ(VPageOpen(path.c_str(), 1), nullptr);
  EXPECT_EQ(VPageError(), VP_HOST);
}

TEST(QrbVPage, SlotsPagesAndNext) {
  TempDir d;
  VPageFile* f = VPageOpen((d / "v").c_str(), 2);
  unsigned char* b = nullptr;
  EXPECT_EQ(VPageNew(f, 3, &b), 0);
  std::memcpy(b, "abc", 3);
  EXPECT_EQ(VPageNew(f, 2, &b), 1);
  std::memcpy(b, "de", 2);
  EXPECT_EQ(VPageNew(f, 1, &b), -1);  // both slots reserved
  EXPECT_EQ(VPageError(), VP_NO_SLOT);
  // This unreserves page 0 and puts its slot last in the use order, so VPageNew takes it next. The
  // refused call above used up no number, hence the new page is 2.
  VPageFinished(f, 0);
  EXPECT_EQ(VPageNew(f, 4, &b), 2);  // page 0 is written back to make room
  std::memcpy(b, "wxyz", 4);
  VPageUnreserve(f, 1);
  VPageUnreserve(f, 2);
  EXPECT_EQ(VPageNext(f, -1), 0);
  EXPECT_EQ(VPageNext(f, 0), 1);
  EXPECT_EQ(VPageNext(f, 2), -1);
  // Page 1 still lives only in its slot, with no record in the file, so this delete just empties
  // the slot and removes the table entry.
  EXPECT_EQ(VPageDelete(f, 1), 0);
  EXPECT_EQ(VPageNext(f, 0), 2);
  EXPECT_EQ(VPageDelete(f, 1), -2);
  EXPECT_EQ(VPageError(), VP_NO_PAGE);
  EXPECT_EQ(VPageRead(f, 9), nullptr);
  // Page 0 lost its slot to page 2, so its size is read from the record header in the file.
  EXPECT_EQ(VPageSize(f, 0), 3);
  EXPECT_EQ(VPageClose(f), 0);
  f = VPageOpen((d / "v").c_str(), 2);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(VPageRead(f, 0)), 3), "abc");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(VPageRead(f, 2)), 4), "wxyz");
  EXPECT_EQ(VPageRead(f, 1), nullptr);
  VPageClose(f);
}

// Walks the stored table on its own: a run is a starting page number and one offset per page up to
// a -1, and a -1 where a start is expected ends the table. The record lengths must add up to the
// header's used count.
const char* kVPageReader = R"PY(
import sys, struct
data = open(sys.stdin.read().strip(), 'rb').read()
assert data[0] == 6 and struct.unpack('>I', data[1:5])[0] == 0xF00FDADA
toff, free, used, nxt = struct.unpack('>iiii', data[5:21])
assert toff >= 21
w = lambda o: struct.unpack('>i', data[o:o+4])[0]
assert w(toff) == -1
n = w(toff + 4) // 4
words = [w(toff + 8 + 4 * i) for i in range(n)]
pages = {}; i = 0
while True:
    start = words[i]; i += 1
    if start == -1: break
    p = start
    while words[i] != -1:
        pages[p] = words[i]; p += 1; i += 1
    i += 1
live = 0
for p, off in sorted(pages.items()):
    assert w(off) == p
    ln = w(off + 4); live += ln
    print(p, data[off + 8: off + 8 + ln].hex())
assert live == used, (live, used)
assert all(p < nxt for p in pages)
)PY";

// Each step makes one random change or check. Out of twenty values of `what`, 6 create, 4 rewrite,
// 3 resize, 2 delete, 2 flush, 1 repacks and 2 close and reopen; an empty map forces a create.
TEST(QrbVPage, RandomWorkloadAgreesWithModelAndPythonReader) {
  TempDir d;
  std::string path = (d / "v").string();
  std::mt19937 rng(31);
  std::map<int32_t, Bytes> model;
  VPageFile* f = VPageOpen(path.c_str(), 5);
  ASSERT_NE(f, nullptr);
  auto fill = [&](unsigned char* b, size_t n) {
    Bytes v(n);
    for (size_t i = 0; i < n; ++i) b[i] = v[i] = static_cast<unsigned char>(rng());
    return v;
  };
  for (int step = 0; step < 3000; ++step) {
    unsigned what = rng() % 20;
    int32_t any = model.empty() ? -1 : std::next(model.begin(), static_cast<long>(rng() % model.size()))->first;
    if (what < 6 || any < 0) {
      unsigned char* b = nullptr;
      int32_t n = 1 + static_cast<int32_t>(rng() % 300);
      int32_t p = VPageNew(f, n, &b);
      ASSERT_GE(p, 0);
      model[p] = fill(b, static_cast<size_t>(n));
      // Both ways of releasing are exercised. Every branch gives its reservation back, which is
      // what lets the workload go on after a reopen with a single slot.
      rng() % 2 ? VPageUnreserve(f, p) : VPageFinished(f, p);
    } else if (what < 10) {
      unsigned char* b = VPageRead(f, any);
      ASSERT_NE(b, nullptr) << VPageError();
      ASSERT_EQ(VPageSize(f, any), static_cast<int32_t>(model[any].size()));
      ASSERT_EQ(Bytes(b, b + model[any].size()), model[any]) << "step " << step;
      model[any] = fill(b, model[any].size());
      VPageWrite(f, any, static_cast<int>(rng() % 2));
      VPageUnreserve(f, any);
    } else if (what < 13) {
      int32_t n = 1 + static_cast<int32_t>(rng() % 300);
      unsigned char* b = VPageResize(f, any, n);
      ASSERT_NE(b, nullptr);
      model[any].resize(static_cast<size_t>(n));
      model[any] = fill(b, static_cast<size_t>(n));
      VPageWrite(f, any, 0);  // a resize to the same length leaves the page clean
      VPageFinished(f, any);
    } else if (what < 15) {
      ASSERT_EQ(VPageDelete(f, any), 0);
      model.erase(any);
    } else if (what < 17) {
      ASSERT_EQ(VPageFlush(f), 0);
    } else if (what < 18) {
      ASSERT_EQ(VPageRepack(f, static_cast<int>(rng() % 2)), 0);
    } else {
      ASSERT_EQ(VPageClose(f), 0);
      f = VPageOpen(path.c_str(), 1 + static_cast<int>(rng() % 6));
      ASSERT_NE(f, nullptr);
    }
  }
  ASSERT_EQ(VPageClose(f), 0);
  std::string expect;
  // The map runs in ascending page order, as the reader's sorted() does, so the two texts match
  // line for line.
  for (auto& [p, v] : model) expect += std::to_string(p) + " " + hex(v.data(), v.size()) + "\n";
  EXPECT_EQ(qrbtest::run_python(kVPageReader, path), expect);
  // No temporary file is left beside the file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(d.path()), {}), 1);
}

// Reads every page; the pages of `model` must all be there unchanged.
void expect_pages(const std::string& path, const std::map<int32_t, Bytes>& model) {
  VPageFile* f = VPageOpen(path.c_str(), 3);
  ASSERT_NE(f, nullptr) << VPageError();
  size_t seen = 0;
  for (int32_t p = VPageNext(f, -1); p >= 0; p = VPageNext(f, p)) {
    unsigned char* b = VPageRead(f, p);
    ASSERT_NE(b, nullptr);
    // A page the map lacks stops the walk here, and the count below catches a page the file lacks,
    // so together they show both sets are equal.
    ASSERT_TRUE(model.count(p));
    EXPECT_EQ(Bytes(b, b + model.at(p).size()), model.at(p));
    VPageFinished(f, p);
    ++seen;
  }
  EXPECT_EQ(seen, model.size());
  VPageClose(f);
}

TEST(QrbVPage, CompactionKilledAtRandomLeavesAWholeFile) {
  TempDir d;
  std::string path = (d / "v").string();
  std::map<int32_t, Bytes> model;
  std::mt19937 rng(8);
  VPageFile* f = VPageOpen(path.c_str(), 4);
  for (int i = 0; i < 400; ++i) {
    unsigned char* b = nullptr;
    int32_t p = VPageNew(f, 2000, &b);
    Bytes v(2000, static_cast<unsigned char>(i));
    std::memcpy(b, v.data(), v.size());
    model[p] = v;
    VPageFinished(f, p);
  }
  // A new file numbers its pages from 0, so i is also the page number. The 200 even pages go,
  // leaving gaps between the odd ones for a repack to close.
  for (int i = 0; i < 400; i += 2) {
    VPageDelete(f, i);
    model.erase(i);
  }
  ASSERT_EQ(VPageClose(f), 0);
  for (int round = 0; round < 8; ++round) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Force is set, so every pass rewrites the file even when there is nothing to gain. Leaving
      // by _exit keeps the parent's test and TempDir cleanup from running in the child.
      for (;;) {
        VPageFile* g = VPageOpen(path.c_str(), 2);
        if (!g) _exit(3);
        VPageRepack(g, 1);
        VPageClose(g);
      }
    }
    usleep(static_cast<useconds_t>(1000 + rng() % 20000));
    kill(child, SIGKILL);
    int status = 0;
    // The wait makes sure the child is gone before the parent opens the same path. The next round
    // starts from the file this one left.
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child gave up with " << WEXITSTATUS(status);
    expect_pages(path, model);
  }
}

TEST(QrbVPage, MutationFuzz) {
  TempDir d;
  std::string path = (d / "v").string();
  VPageFile* f = VPageOpen(path.c_str(), 3);
  std::mt19937 rng(4);
  for (int i = 0; i < 30; ++i) {
    unsigned char* b = nullptr;
    int32_t p = VPageNew(f, 1 + static_cast<int32_t>(rng() % 60), &b);
    VPageFinished(f, p);
  }
  VPageDelete(f, 3);
  VPageClose(f);
  const std::string seed = read_file(path);
  for (int i = 0; i < 1500; ++i) {
    std::string s = seed;
    for (int e = static_cast<int>(rng() % 4) + 1; e > 0; --e) {
      size_t at = rng() % s.size();
      switch (rng() % 3) {
        case 0: s[at] = static_cast<char>(rng()); break;
        // A cut keeps at least one byte, so a following edit's rng() % s.size() does not divide by
        // zero.
        case 1: s.resize(at + 1); break;
        default: s[at] = static_cast<char>(static_cast<unsigned char>(s[at]) ^ (1u << (rng() % 8))); break;
      }
    }
    write_file(path, s);
    VPageFile* g = VPageOpen(path.c_str(), 2);
    if (!g) continue;
    // Nothing is asserted about the pages: damage may hide or alter them, but the calls have to
    // return. The cap of 1000 bounds the walk.
    for (int32_t p = VPageNext(g, -1), n = 0; p >= 0 && n < 1000; p = VPageNext(g, p), ++n) {
      if (VPageRead(g, p)) VPageFinished(g, p);
      VPageSize(g, p);
    }
    VPageDestroy(g);
  }
}

}  // namespace

// A stored page table whose run of page numbers would count past the
// largest page number is damaged: the open refuses it (reason 3).
TEST(QrbVPage, TableRunPastTheLargestPageNumberIsRefused) {
  kyp::test::TempDir d;
  std::string path = (d.path() / "v").string();
  VPageFile* f = VPageOpen(path.c_str(), 4);
  ASSERT_NE(f, nullptr);
  // The records land at 21, 45 and 69 and the table at 93. The pages stay reserved, which four
  // slots allow, and the close writes them all the same.
  for (int i = 0; i < 3; ++i) ASSERT_GE(VPageNew(f, 16, nullptr), 0);
  ASSERT_EQ(VPageClose(f), 0);
  std::FILE* raw = std::fopen(path.c_str(), "r+b");
  ASSERT_NE(raw, nullptr);
  unsigned char w[4];
  ASSERT_EQ(std::fseek(raw, 5, SEEK_SET), 0);
  ASSERT_EQ(std::fread(w, 1, 4, raw), 4u);
  long table = (long{w[0]} << 24) | (w[1] << 16) | (w[2] << 8) | w[3];
  ASSERT_GT(table, 0);
  const unsigned char top[4] = {0x7f, 0xff, 0xff, 0xfe};  // run of 3 from INT32_MAX - 1
  // Adding 8 skips the table's mark and length and lands on the first run's start, 0 here.
  // Starting from 2147483646 instead, the third page would be 2147483648, one more than an int32_t
  // holds.
  ASSERT_EQ(std::fseek(raw, table + 8, SEEK_SET), 0);
  ASSERT_EQ(std::fwrite(top, 1, 4, raw), 4u);
  std::fclose(raw);
  EXPECT_EQ(VPageOpen(path.c_str(), 2), nullptr);
  EXPECT_EQ(VPageError(), 3);
}
