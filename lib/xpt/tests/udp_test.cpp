// Primitive library file: files packed independently with Python's struct
// module load into a kyp_udp_lib; the writers give the same bytes; corrupt
// and truncated files are refused with their codes and messages.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/xpt/tests/python_oracle.h"
#include "lib/xpt/xptio.h"
#include "lib/xpt/xudpaccess.h"
#include "tests/support/kyp_test.h"

namespace {

// Packs a library: argv[1] the file, argv[2] a variant. The normal library
// holds a combinational UDP "maj3" (3 inputs, 8 rows of width 4) and a
// sequential UDP "lat" (2 inputs, 3 rows of width 4, initial value 4 = x).
const char* const kPackPrm = R"(
import struct, sys
def name(s):
    raw = s.encode()
    if len(raw) % 2: raw += b'\0'
    return struct.pack('>h', len(raw)) + raw
variant = sys.argv[2]
version = 1 if variant == 'version' else 0
udps = []
rows = bytes([2, 2, 2, 2] * 4 + [3, 3, 3, 3] * 4)
udps.append(struct.pack('>iiiii', 3, 1, 1, 8, 4) + name('maj3') + name('y') + name('a') + name('b') + name('cin') + rows)
width = 3 if variant == 'narrow' else 4
seq = bytes([9, 2, 7, 2,  10, 3, 7, 3,  4, 4, 7, 8])[: 3 * width]
udps.append(struct.pack('>iiiii', 2, 0, 4, 3, width) + name('lat') + name('q') + name('d') + name('en') + seq)
count = {'empty': 0, 'negative': -1, 'huge': 0x7fffffff}.get(variant, len(udps))
b = struct.pack('>iii', version, 1, count)
if variant not in ('empty', 'negative', 'huge'):
    b += b''.join(udps)
if variant == 'cut':
    b = b[:-5]
open(sys.argv[1], 'wb').write(b)
)";

void pack(const std::filesystem::path& base, const std::string& variant) {
  auto r = xpt_test::python(kPackPrm, {base.string() + ".prm", variant});
  ASSERT_EQ(r.status, 0) << r.err;
}

// Loads base.prm and returns the code and what was printed.
int load(const std::filesystem::path& base, kyp_udp_lib** lib, std::string* out) {
  testing::internal::CaptureStdout();
  const int rc = udpLoad(base.c_str(), lib);
  *out = testing::internal::GetCapturedStdout();
  return rc;
}

}  // namespace

TEST(XptUdp, LoadsAnIndependentlyPackedLibrary) {
  kyp::test::TempDir tmp;
  const auto base = tmp / "top";
  pack(base, "normal");
  kyp_udp_lib* lib = nullptr;
  std::string out;
  ASSERT_EQ(load(base, &lib, &out), 0);
  EXPECT_EQ(out, "");
  ASSERT_NE(lib, nullptr);
  EXPECT_STREQ(lib->name, base.c_str());
  ASSERT_EQ(lib->count, 2);

  const kyp_udp* maj = lib->udps[0];
  EXPECT_EQ(maj->inputs, 3);
  EXPECT_EQ(maj->kind, KYP_UDP_COMBINATIONAL);
  EXPECT_EQ(maj->init_value, 1);
  EXPECT_EQ(maj->rows, 8);
  EXPECT_EQ(maj->width, 4);
  EXPECT_STREQ(maj->name, "maj3");
  EXPECT_STREQ(maj->out_name, "y");
  EXPECT_STREQ(maj->in_names[0], "a");
  EXPECT_STREQ(maj->in_names[2], "cin");
  EXPECT_EQ(maj->table[0], KYP_UDP_SYM_0);
  EXPECT_EQ(maj->table[31], KYP_UDP_SYM_1);

  const kyp_udp* lat = lib->udps[1];
  EXPECT_EQ(lat->kind, KYP_UDP_SEQUENTIAL);
  EXPECT_EQ(lat->init_value, 4);
  EXPECT_EQ(lat->width, 4);
  EXPECT_STREQ(lat->in_names[1], "en");
  EXPECT_EQ(lat->table[0], KYP_UDP_SYM_R);
  EXPECT_EQ(lat->table[4], KYP_UDP_SYM_F);
  EXPECT_EQ(lat->table[11], KYP_UDP_SYM_NOCHANGE);
  udpDestroyHandle(lib);
}

TEST(XptUdp, WritersGiveTheSameBytes) {
  kyp::test::TempDir tmp;
  pack(tmp / "py", "normal");
  FILE* fp = std::fopen((tmp / "mine.prm").c_str(), "wb");
  const kyp_udp_file_header fh{0, 1, 2};
  EXPECT_EQ(xptfPutUdpFileHeader(fp, &fh), 0);
  const kyp_udp_header h1{3, 1, 1, 8, 4};
  EXPECT_EQ(xptfPutUdpHeader(fp, &h1), 0);
  for (const char* n : {"maj3", "y", "a", "b", "cin"}) EXPECT_EQ(xptfPutName(fp, n), 0);
  for (int row = 0; row < 8; ++row) {
    const unsigned char v = row < 4 ? KYP_UDP_SYM_0 : KYP_UDP_SYM_1;
    const unsigned char bytes[4] = {v, v, v, v};
    EXPECT_EQ(xptfPutUDPdata(fp, bytes, 4), 0);
  }
  const kyp_udp_header h2{2, 0, 4, 3, 4};
  EXPECT_EQ(xptfPutUdpHeader(fp, &h2), 0);
  for (const char* n : {"lat", "q", "d", "en"}) EXPECT_EQ(xptfPutName(fp, n), 0);
  const unsigned char seq[3][4] = {{9, 2, 7, 2}, {10, 3, 7, 3}, {4, 4, 7, 8}};
  for (const auto& row : seq) EXPECT_EQ(xptfPutUDPdata(fp, row, 4), 0);
  std::fclose(fp);
  EXPECT_EQ(kyp::test::read_file(tmp / "mine.prm"), kyp::test::read_file(tmp / "py.prm"));
}

TEST(XptUdp, EmptyMissingAndBadLibraries) {
  kyp::test::TempDir tmp;
  const auto base = tmp / "m";
  kyp_udp_lib* lib = reinterpret_cast<kyp_udp_lib*>(&tmp);  // must be replaced
  std::string out;

  pack(base, "empty");
  ASSERT_EQ(load(base, &lib, &out), 0);
  EXPECT_EQ(lib->count, 0);
  udpDestroyHandle(lib);

  lib = nullptr;
  EXPECT_EQ(load(tmp / "absent", &lib, &out), -1);
  EXPECT_EQ(out, "");  // a circuit without UDPs has no library: no message
  EXPECT_EQ(lib, nullptr);

  struct Case {
    const char* variant;
    int rc;
    std::string out;
  } cases[] = {
      {"version", -10, "Udp file '" + (base.string() + ".prm") + "' has wrong version number.\n"},
      {"cut", -3, "System error doing read().\n"},         // cut off inside a table
      {"negative", -3, "System error doing read().\n"},    // a negative count
      {"huge", -3, "System error doing read().\n"},        // more UDPs than the file can hold
      {"narrow", -3, "System error doing read().\n"},      // rows too narrow for inputs and state
  };
  for (const auto& c : cases) {
    pack(base, c.variant);
    lib = reinterpret_cast<kyp_udp_lib*>(&tmp);
    EXPECT_EQ(load(base, &lib, &out), c.rc) << c.variant;
    EXPECT_EQ(out, c.out) << c.variant;
    EXPECT_EQ(lib, nullptr) << c.variant;  // nothing is kept after a failure
  }
}

TEST(XptUdp, MessageTable) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(udp_lib_message(-10, "x.prm"), -10);
  EXPECT_EQ(udp_lib_message(-6, 40), -6);
  EXPECT_EQ(udp_lib_message(-14, 3), -14);
  EXPECT_EQ(udp_lib_message(-1, "f"), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Udp file 'x.prm' has wrong version number.\n"
            "System error allocating space for 40 bytes.\n"
            "Invalid literal of type 3"
            "Cannot open file f.\n");
}
