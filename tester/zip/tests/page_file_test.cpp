// Paged files: hand-worked cases, random workloads against a model with the
// closed file parsed by an independent Python reader, width
// changes, old-format conversion and mutated headers.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tester/util/pb_error.h"
#include "tester/util/tests/util_test.h"
#include "tester/zip/page_file.h"
#include "tests/support/kyp_test.h"

namespace {

using kyp::test::read_file;
using kyp::test::TempDir;
using kyp::test::write_file;

std::string hex(const std::string& s) {
  std::string h;
  char b[3];
  // Unsigned, since a negative char would be promoted to int and print as eight digits instead of
  // two.
  for (unsigned char c : s) {
    std::snprintf(b, sizeof b, "%02x", c);
    h += b;
  }
  return h;
}

TEST(QrbPage, NewFileReuseAndShrink) {
  TempDir d;
  std::string path = (d / "p").string();
  // Below the minimum: a free page has to hold two 4-byte links, so the width is raised to 8 and
  // handed back.
  int32_t width = 4;
  int h = PageOpen(path.c_str(), &width, 4);
  ASSERT_GE(h, 0);
  EXPECT_EQ(width, 8);
  // Opening a new file writes nothing; the header first reaches the disk with PageFlush. The
  // second open must be refused even though no file exists yet.
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(PageOpen(path.c_str(), &width, 4), -1);  // already open
  ASSERT_EQ(PageFlush(h), 0);
  EXPECT_EQ(hex(read_file(path)), "ffffffff" "00000000" "00000000" "ffffffff" "00000008" "ffffffff" "00000000" "00000000");
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(PageNew(h, nullptr), i);
    PageUnreserve(h, i);
  }
  PageFree(h, 1);
  PageFree(h, 3);
  // Free pages are reused lowest number first, before the file grows.
  EXPECT_EQ(PageNew(h, nullptr), 1);
  EXPECT_EQ(PageNew(h, nullptr), 3);
  // Page 4 is the last one, and once 3 is freed too both fall off the end. Pages 0 to 2 remain, so
  // the closed file has 32 + 3 * 8 = 56 bytes.
  PageFree(h, 4);
  PageFree(h, 3);
  EXPECT_EQ(PageLength(h), 3);
  ASSERT_EQ(PageClose(h), 0);
  EXPECT_EQ(std::filesystem::file_size(path), 32u + 3 * 8);
}

TEST(QrbPage, FreeListLinksAndCacheLimit) {
  TempDir d;
  std::string path = (d / "p").string();
  int32_t width = 16;
  int h = PageOpen(path.c_str(), &width, 8);
  for (int i = 0; i < 6; ++i) PageFinished(h, PageNew(h, nullptr));
  PageFree(h, 4);
  PageFree(h, 2);
  // Freeing the last page, 5, also drops the already free page 4 before it. Page 2 has page 3 in
  // use behind it and stays on the list, so the header shows 4 pages, 1 free, with 2 as both first
  // and last.
  PageFree(h, 5);
  // PageLength counts the pages in use, here 0, 1 and 3, and not the 4 pages in the file.
  EXPECT_EQ(PageLength(h), 3);
  ASSERT_EQ(PageClose(h), 0);
  std::string s = read_file(path);
  EXPECT_EQ(hex(s.substr(0, 24)), "ffffffff" "00000004" "00000001" "00000002" "00000010" "00000002");
  // Page 2 begins at 32 + 2 * 16; as the only free page it has neither a previous nor a next link.
  EXPECT_EQ(hex(s.substr(32 + 2 * 16, 8)), "ffffffff" "ffffffff");
  // With a single buffer, page 0 occupies the whole cache while it is reserved, so page 1 can be
  // read only after PageUnreserve.
  h = PageOpen(path.c_str(), &width, 1);
  ASSERT_NE(PageRead(h, 0), nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PageRead(h, 1), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Page: No more buffers\n");
  PageUnreserve(h, 0);
  EXPECT_NE(PageRead(h, 1), nullptr);
  PageClose(h);
}

TEST(QrbPage, SetWidthKeepsPagesAndFreeList) {
  TempDir d;
  std::string path = (d / "p").string();
  int32_t width = 60;
  int h = CPageOpen(path.c_str(), &width, 3);
  for (int i = 0; i < 10; ++i) {
    unsigned char* b = nullptr;
    int32_t p = PageNew(h, &b);
    std::memset(b, 'a' + i, 60);
    PageWrite(h, p);
    PageFinished(h, p);
  }
  PageFree(h, 4);
  ASSERT_EQ(PageSetWidth(h, 76), 0);
  for (int i = 0; i < 10; ++i) {
    if (i == 4) continue;
    unsigned char* b = PageRead(h, i);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b), 60), std::string(60, static_cast<char>('a' + i)));
    // The 76 - 60 = 16 bytes gained by each page must read as zeros.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b) + 60, 16), std::string(16, '\0'));
    PageFinished(h, i);
  }
  EXPECT_EQ(PageNew(h, nullptr), 4);  // the free page stayed free
  ASSERT_EQ(PageClose(h), 0);
  // The file written beside the old one has been renamed into place, so nothing else may remain in
  // the directory.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(d.path()), {}), 1);
  // The size is exactly header plus ten pages, so the file is in plain storage after the width
  // change although CPageOpen created it.
  EXPECT_EQ(std::filesystem::file_size(path), 32u + 10 * 76);
}

TEST(QrbPage, OldFormatIsConverted) {
  TempDir d;
  std::string path = (d / "old").string();
  // width 4, 4 pages, 2 free (3 then 1 on a one-way chain), pages from 16.
  std::string old;
  auto word = [](int32_t v) {
    std::string w(4, '\0');
    // Most significant byte first: i = 0 shifts by 24 and i = 3 by 0.
    for (int i = 0; i < 4; ++i) w[static_cast<size_t>(i)] = static_cast<char>(static_cast<uint32_t>(v) >> (24 - 8 * i));
    return w;
  };
  // The header gives width 4, 4 pages, 2 free, first free 3. Page 3 holds 1, page 1 holds -1 and
  // ends the chain, and pages 0 and 2 carry data.
  old = word(4) + word(4) + word(2) + word(3) + "AAAA" + word(-1) + "CCCC" + word(1);
  write_file(path, old);
  int32_t width = 0;
  int h = PageOpen(path.c_str(), &width, 4);
  ASSERT_GE(h, 0);
  // Width 4 cannot hold both links of the new free list, so the conversion widens the pages to 8
  // and pads page 2 with zeros.
  EXPECT_EQ(width, 8);
  EXPECT_EQ(PageLength(h), 2);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(PageRead(h, 2)), 8), std::string("CCCC") + std::string(4, '\0'));
  EXPECT_EQ(PageNew(h, nullptr), 1);
  PageClose(h);
}

// Walks the free list and requires ascending page numbers, matching back links, and a count and
// last page equal to those in the header; the count also bounds the walk if links form a loop. The
// file length must be exactly 32 + count * width. Only pages in use are printed, as the contents
// of free pages are not part of the model.
const char* kPageReader = R"PY(
import sys, struct
data = open(sys.stdin.read().strip(), 'rb').read()
v, count, nfree, first, width, last, r1, r2 = struct.unpack('>8i', data[:32])
assert v == -1 and width >= 8 and r1 == 0 and r2 == 0
assert len(data) == 32 + count * width, (len(data), count, width)
page = lambda p: data[32 + p * width: 32 + (p + 1) * width]
free = []; prev = -1; p = first
while p != -1:
    assert len(free) <= nfree
    w0, w1 = struct.unpack('>ii', page(p)[:8])
    assert w0 == prev and (w1 == -1 or w1 > p)
    free.append(p); prev = p; p = w1
assert prev == last and len(free) == nfree
for p in range(count):
    if p not in free: print(p, page(p).hex())
)PY";

TEST(QrbPage, RandomWorkloadAgreesWithModelAndPythonReader) {
  for (bool compressed : {false, true}) {
    TempDir d;
    std::string path = (d / "p").string();
    std::mt19937 rng(compressed ? 5 : 6);
    int32_t width = 24;
    int h = compressed ? CPageOpen(path.c_str(), &width, 6) : PageOpen(path.c_str(), &width, 6);
    std::map<int32_t, std::string> model;
    for (int step = 0; step < 3000; ++step) {
      unsigned what = rng() % 10;
      // An empty model forces an allocation, since the branches below pick a page with a modulo by
      // its size.
      if (what < 4 || model.empty()) {
        unsigned char* b = nullptr;
        int32_t p = PageNew(h, &b);
        ASSERT_GE(p, 0);
        // A page handed out must not be one that is still in use.
        ASSERT_EQ(model.count(p), 0u);
        std::string v(24, '\0');
        for (char& c : v) c = static_cast<char>(rng());
        std::memcpy(b, v.data(), 24);
        PageWrite(h, p);
        model[p] = v;
        // Both ways of releasing a page have to preserve what was written to it.
        rng() % 2 ? PageUnreserve(h, p) : PageFinished(h, p);
      } else if (what < 7) {
        int32_t p = std::next(model.begin(), static_cast<long>(rng() % model.size()))->first;
        unsigned char* b = PageRead(h, p);
        ASSERT_NE(b, nullptr);
        ASSERT_EQ(std::string(reinterpret_cast<char*>(b), 24), model[p]);
        PageFinished(h, p);
      } else if (what < 9) {
        int32_t p = std::next(model.begin(), static_cast<long>(rng() % model.size()))->first;
        ASSERT_EQ(PageFree(h, p), 0);
        model.erase(p);
      } else {
        ASSERT_EQ(PageClose(h), 0);
        // Taking a free page reads its successor too: at least two buffers.
        h = PageOpen(path.c_str(), &width, 2 + static_cast<int>(rng() % 5));
        ASSERT_GE(h, 0);
      }
      ASSERT_EQ(PageLength(h), static_cast<int32_t>(model.size()));
    }
    ASSERT_EQ(PageClose(h), 0);
    if (compressed) continue;  // the Python reader reads plain files
    std::string expect;
    // The map is ordered by page number, which is the order in which the Python reader prints.
    for (auto& [p, v] : model) expect += std::to_string(p) + " " + hex(v) + "\n";
    EXPECT_EQ(qrbtest::run_python(kPageReader, path), expect);
  }
}

TEST(QrbPage, WidthChangeKilledAtRandomLeavesAWholeFile) {
  TempDir d;
  std::string path = (d / "p").string();
  int32_t width = 60;
  int h = PageOpen(path.c_str(), &width, 4);
  for (int i = 0; i < 300; ++i) {
    unsigned char* b = nullptr;
    int32_t p = PageNew(h, &b);
    std::memset(b, 'A' + i % 26, 60);
    PageWrite(h, p);
    PageFinished(h, p);
  }
  ASSERT_EQ(PageClose(h), 0);
  std::mt19937 rng(3);
  for (int round = 0; round < 8; ++round) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child switches between widths 76 and 60 without end, so it leaves the loop only
      // through a failed open or the kill.
      for (int32_t w = 76;; w = w == 76 ? 60 : 76) {
        int32_t ignored = 0;
        int k = PageOpen(path.c_str(), &ignored, 4);
        // _exit skips the exit handlers and stdio buffers that the child inherited from the
        // parent.
        if (k < 0) _exit(3);
        PageSetWidth(k, w);
        PageClose(k);
      }
    }
    // A delay of 0.5 to 15.5 ms lets the kill land at varying points of the open, rewrite and
    // close cycle.
    usleep(static_cast<useconds_t>(500 + rng() % 15000));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    // A child that ended by itself could not open the file, which the width changes must not
    // cause.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child gave up with " << WEXITSTATUS(status);
    int32_t w = 0;
    int k = PageOpen(path.c_str(), &w, 4);
    ASSERT_GE(k, 0);
    // Either width is right, depending on whether the rename had happened; the 300 pages must be
    // complete in both cases, and their first 60 bytes are common to both widths.
    EXPECT_TRUE(w == 60 || w == 76) << w;
    EXPECT_EQ(PageLength(k), 300);
    for (int i = 0; i < 300; ++i) {
      unsigned char* b = PageRead(k, i);
      ASSERT_NE(b, nullptr);
      ASSERT_EQ(std::string(reinterpret_cast<char*>(b), 60), std::string(60, static_cast<char>('A' + i % 26)));
      PageFinished(k, i);
    }
    PageClose(k);
  }
}

TEST(QrbPage, MutatedFilesFailCleanly) {
  TempDir d;
  std::string path = (d / "p").string();
  int32_t width = 12;
  int h = PageOpen(path.c_str(), &width, 4);
  for (int i = 0; i < 20; ++i) PageFinished(h, PageNew(h, nullptr));
  // Page 19 stays in use, so nothing is trimmed and all four free pages remain linked in the file
  // for the mutations to hit.
  for (int i : {3, 7, 11, 12}) PageFree(h, i);
  PageClose(h);
  const std::string seed = read_file(path);
  std::mt19937 rng(2);
  for (int i = 0; i < 1500; ++i) {
    std::string s = seed;
    for (int e = static_cast<int>(rng() % 3) + 1; e > 0; --e) {
      size_t at = rng() % s.size();
      if (rng() % 4 == 0) {
        s.resize(at + 1);
      } else {
        s[at] = static_cast<char>(rng() % 2 ? rng() : static_cast<unsigned>(s[at]) ^ (1u << (rng() % 8)));
      }
    }
    write_file(path, s);
    int32_t w = 0;
    int k = PageOpen(path.c_str(), &w, 2);
    if (k < 0) continue;
    // Allocating 30 times first follows the possibly damaged free list and then grows the file,
    // while every third page is put back on the list. A negative page number is an accepted
    // outcome and ends the round.
    for (int n = 0; n < 30; ++n) {
      int32_t p = PageNew(k, nullptr);
      if (p < 0) break;
      PageFinished(k, p);
      if (n % 3 == 0) PageFree(k, p);
    }
    PageDestroy(k);
    PBclearError();
  }
}

}  // namespace
