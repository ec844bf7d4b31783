// Binary record layer: compiled circuit records, counted names, scalars and
// .nam records, checked against files packed independently with Python's
// struct module (big-endian) and against the byte-exact .nam example.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/xpt/tests/python_oracle.h"
#include "lib/xpt/xptio.h"
#include "tests/support/kyp_test.h"

namespace fs = std::filesystem;

namespace {

using xpt_test::python;

// The probe is looked up beside the running test binary through /proc/self/exe, so the working
// directory does not matter. A separate process is needed because a bad element record ends the
// program, which would otherwise take the whole test run with it.
kyp::test::RunResult io_probe(std::vector<std::string> args) {
  auto dir = fs::read_symlink("/proc/self/exe").parent_path();
  args.insert(args.begin(), (dir / "xptio_probe").string());
  return kyp::test::run(args);
}

// A small compiled circuit: 2 outputs, 3 inputs, a NAND with 3 pins and 4
// parameter words (52 bytes, one pin with the faults-ignored bit), and a
// user-defined primitive with 2 pins (28 bytes).
const char* const kPackCkt = R"(
import struct, sys
b = struct.pack('>hhhhiiiii', 0x4110, 2, 3, 5, 2, 80, 7, 0, 4)
for port, net in [(1, 6), (2, 7), (3, 1), (4, 2), (5, 0)]:
    b += struct.pack('>ii', port, net)
b += struct.pack('>iii', 52, 17, 3) + struct.pack('>iiiiii', 1, 6, 2 | 8, 1, 2, 2)
b += struct.pack('>iiii', 10, -20, 70000, -2147483648)
b += struct.pack('>iii', 28, 4097, 2) + struct.pack('>iiii', 1, 7, 2, 6)
open(sys.argv[1], 'wb').write(b)
)";

// Owns one descriptor for its scope, so leaving a block closes the file before it is read back.
// The mode 0644 counts only when the flags include O_CREAT.
struct Fd {
  explicit Fd(const fs::path& p, int flags = O_RDONLY) : fd(open(p.c_str(), flags, 0644)) {}
  ~Fd() {
    // A failed open leaves -1 here, and there is then nothing to close.
    if (fd >= 0) close(fd);
  }
  int fd;
};

}  // namespace

// All reads on one descriptor share its file offset, so the calls must follow the order of the
// records: header, ports, then each element with its pins and words.
TEST(XptIo, ReadsAnIndependentlyPackedCircuit) {
  kyp::test::TempDir tmp;
  const auto file = tmp / "c.ckt";
  auto py = python(kPackCkt, {file.string()});
  ASSERT_EQ(py.status, 0) << py.err;

  Fd f(file);
  kyp_ckt_header h{};
  ASSERT_EQ(xptGetCktHeader(f.fd, &h), 0);
  EXPECT_EQ(h.flags, 0x4110);
  // Masking 0x4110 with the flag must leave exactly 0x100, which pins the value of the constant as
  // well as the field.
  EXPECT_EQ(h.flags & KYP_CKT_FLAG_VERILOG, 0x100);
  EXPECT_EQ(h.outputs, 2);
  EXPECT_EQ(h.inputs, 3);
  EXPECT_EQ(h.ports, 5);
  EXPECT_EQ(h.elements, 2);
  EXPECT_EQ(h.elem_size, 80);
  EXPECT_EQ(h.nets, 7);
  EXPECT_EQ(h.reserved, 0);
  // The script packs 4 as the last header field, so this fails if the constant moves away from 4.
  EXPECT_EQ(h.version, KYP_CKT_VERSION);

  kyp_ckt_port ports[5];
  // The port readers return the number of records read, unlike the header reader, where 0 means
  // success.
  ASSERT_EQ(xptGetCktPorts(f.fd, ports, 5), 5);
  EXPECT_EQ(ports[0].port, 1);
  EXPECT_EQ(ports[0].net, 6);
  EXPECT_EQ(ports[4].port, 5);
  EXPECT_EQ(ports[4].net, 0);

  // Element 1 record by record: header, pins, parameter words.
  kyp_ckt_element e{};
  ASSERT_EQ(xptGetCktElement(f.fd, &e), 0);
  // The size counts the element's own 12-byte header: 12 + 3 pins * 8 + 4 words * 4 = 52.
  EXPECT_EQ(e.size, 52);
  EXPECT_EQ(e.type, 17);
  EXPECT_EQ(e.pins, 3);
  kyp_ckt_pin pins[3];
  ASSERT_EQ(xptGetCktElemPorts(f.fd, pins, 3), 3);
  EXPECT_EQ(pins[0].dir, 1);
  // The second pin was packed as 2 | 8 = 10. Clearing the flag must leave the direction 2, and the
  // flag alone must still be present in the raw field.
  EXPECT_EQ(pins[1].dir & ~KYP_CKT_PIN_NOFAULT, 2);
  EXPECT_EQ(pins[1].dir & KYP_CKT_PIN_NOFAULT, KYP_CKT_PIN_NOFAULT);
  EXPECT_EQ(pins[2].net, 2);
  int32_t words[4];
  ASSERT_EQ(xptGetWordArray(f.fd, words, 4), 0);
  EXPECT_EQ(words[0], 10);
  EXPECT_EQ(words[1], -20);
  EXPECT_EQ(words[2], 70000);
  // The lowest 32-bit value shows that the sign bit survives the byte swap.
  EXPECT_EQ(words[3], INT32_MIN);

  // Element 2 whole.
  int32_t buf[64];
  kyp_ckt_element_desc d{};
  // The limit is given in bytes, not words. For this record (28 - 12 - 2 * 8) / 4 = 0 parameter
  // words remain.
  xptGetWholeCktElement(f.fd, &d, buf, sizeof buf);
  EXPECT_EQ(d.type, 4097);
  EXPECT_EQ(d.pins, 2);
  EXPECT_EQ(d.nparams, 0);
  EXPECT_EQ(d.pin[0].net, 7);
  EXPECT_EQ(d.pin[1].dir, 2);
  // A clean end of file gives 1 here, so a caller can tell it from a record that was read.
  EXPECT_EQ(xptGetCktElement(f.fd, &e), 1);  // nothing follows the last element

  // The same file through the stream readers.
  FILE* fp = std::fopen(file.c_str(), "rb");
  ASSERT_NE(fp, nullptr);
  kyp_ckt_header h2{};
  ASSERT_EQ(xptfGetCktHeader(fp, &h2), 0);
  // One comparison covers the whole struct, so both readers must agree on every field.
  EXPECT_EQ(std::memcmp(&h, &h2, sizeof h), 0);
  ASSERT_EQ(xptfGetCktPorts(fp, ports, 5), 5);
  EXPECT_EQ(ports[1].net, 7);
  ASSERT_EQ(xptfGetCktElement(fp, &e), 0);
  int32_t rest[10];
  // Pins can be read as plain words: 3 pins of 2 words plus 4 parameters make 10, so rest[9] is
  // the last parameter.
  ASSERT_EQ(xptfGetWordArray(fp, rest, 10), 0);
  EXPECT_EQ(rest[9], INT32_MIN);
  ASSERT_EQ(xptfGetCktElement(fp, &e), 0);
  // Element 2 has only its 2 pins after the header, 16 bytes or 4 words, so asking for 5 comes up
  // short.
  EXPECT_EQ(xptfGetWordArray(fp, rest, 5), 1);  // only 4 words are left
  std::fclose(fp);
}

// Builds the same circuit as the Python script through the stream writers, mixing single-record
// and run calls, and compares the two files whole.
TEST(XptIo, WritersProduceTheIndependentlyPackedBytes) {
  kyp_ckt_header h{0x4110, 2, 3, 5, 2, 80, 7, 0, 4};
  kyp_ckt_port ports[4] = {{1, 6}, {2, 7}, {3, 1}, {4, 2}};
  kyp_ckt_element e1{52, 17, 3}, e2{28, 4097, 2};
  kyp_ckt_pin p[5] = {{1, 6}, {2 | 8, 1}, {2, 2}, {1, 7}, {2, 6}};
  int32_t generics[4] = {10, -20, 70000, INT32_MIN};

  kyp::test::TempDir tmp;
  const auto mine = tmp / "mine.ckt", theirs = tmp / "theirs.ckt";
  FILE* fp = std::fopen(mine.c_str(), "wb");
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(xptfPutCktHeader(fp, &h), 0);
  EXPECT_EQ(xptfPutCktPorts(fp, ports, 4), 0);
  // The fifth port goes through the single-port writer, which takes plain values. With the 4 above
  // it makes up the 5 ports the header promises.
  EXPECT_EQ(xptfPutCktPort(fp, 5, 0), 0);
  EXPECT_EQ(xptfPutElement(fp, &e1), 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(xptfPutElementPort(fp, &p[i]), 0);
  EXPECT_EQ(xptfPutGenerics(fp, generics, 4), 0);
  EXPECT_EQ(xptfPutElement(fp, &e2), 0);
  // The last two pins go out as four raw words. This relies on a pin being two adjacent 32-bit
  // fields, and shows that both paths give the same bytes.
  EXPECT_EQ(xptfPutWordArray(fp, reinterpret_cast<const int32_t*>(&p[3]), 4), 0);
  // The stream is buffered, so it must be closed before the file is compared.
  std::fclose(fp);
  ASSERT_EQ(python(kPackCkt, {theirs.string()}).status, 0);
  EXPECT_EQ(kyp::test::read_file(mine), kyp::test::read_file(theirs));
}

TEST(XptIo, CountedNames) {
  // Python packs the names; both writers must give the same bytes, and the
  // reader must get the names back.
  const char* script = R"(
import struct, sys
b = b''
for s in sys.argv[2:]:
    raw = s.encode()
    if len(raw) % 2: raw += b'\0'
    b += struct.pack('>h', len(raw)) + raw
open(sys.argv[1], 'wb').write(b)
)";
  // Both names sit at the 2048-byte limit: the odd one gains a NUL, so 2047 characters are also
  // stored with length 2048.
  const std::string longest(2048, 'n'), odd_longest(2047, 'o');
  const std::vector<std::string> names = {"top", "ab", "", "a.b[3]", longest, odd_longest};
  kyp::test::TempDir tmp;
  std::vector<std::string> args = {(tmp / "py.bin").string()};
  args.insert(args.end(), names.begin(), names.end());
  ASSERT_EQ(python(script, args).status, 0);
  const std::string expected = kyp::test::read_file(tmp / "py.bin");
  // The stored length includes the pad: "top" is 3 characters plus a NUL, so the count is 4. The
  // explicit size keeps the embedded NULs in the expected string.
  EXPECT_EQ(expected.substr(0, 6), std::string("\0\4top\0", 6));  // odd length: NUL pad
  EXPECT_EQ(expected.substr(6, 4), std::string("\0\2ab", 4));      // even length: no pad

  FILE* fp = std::fopen((tmp / "f.bin").c_str(), "wb");
  for (const auto& n : names) EXPECT_EQ(xptfPutName(fp, n.c_str()), 0);
  std::fclose(fp);
  EXPECT_EQ(kyp::test::read_file(tmp / "f.bin"), expected);
  {
    Fd out(tmp / "d.bin", O_WRONLY | O_CREAT | O_TRUNC);
    for (const auto& n : names) EXPECT_EQ(xptPutName(out.fd, n.c_str()), 0);
  }
  EXPECT_EQ(kyp::test::read_file(tmp / "d.bin"), expected);

  Fd in(tmp / "d.bin");
  for (const auto& n : names) {
    char* got = nullptr;
    // The reader hands over a buffer that the caller must free. The empty name must also yield a
    // real string, since std::string cannot be built from null.
    ASSERT_EQ(xptGetName(in.fd, &got), 0);
    EXPECT_EQ(std::string(got), n);
    std::free(got);
  }
  char* none = nullptr;
  EXPECT_EQ(xptGetName(in.fd, &none), -4);  // end of file

  // A name too long for what readers accept is refused, nothing written.
  const std::string too_long(2049, 'x');
  fp = std::fopen((tmp / "long.bin").c_str(), "wb");
  // The length has to be checked before the count is written, or the file would not stay empty.
  EXPECT_EQ(xptfPutName(fp, too_long.c_str()), -5);
  std::fclose(fp);
  EXPECT_EQ(kyp::test::read_file(tmp / "long.bin"), "");
}

TEST(XptIo, BadCountedNamesAreRefusedWithTheirMessages) {
  // The cases walk the edges of the count, a signed big-endian short: 0x0800 = 2048 is the largest
  // accepted, 0x0801 = 2049 is refused and 0xfffe reads as -2. A count of 6 over "abcd" and two
  // NULs is refused because padding adds at most one byte. Truncated input fails without a
  // message.
  struct Case {
    std::string bytes;
    int rc;
    std::string err;
  } cases[] = {
      {std::string("\x08\x00", 2) + std::string(2048, 'z'), 0, ""},
      {std::string("\x08\x01", 2) + std::string(2049, 'z'), -4, "Cannot load name of length 2049\n"},
      {std::string("\xff\xfe", 2), -4, "Cannot load name of length -2\n"},
      {std::string("\0\6abcd\0\0", 8), -4, "Expected name of 6 chars, found 4 chars: abcd\n"},
      {std::string("\0\6abc", 5), -4, ""},  // cut off
      {std::string("\0", 1), -4, ""},       // a short length
  };
  kyp::test::TempDir tmp;
  for (const auto& c : cases) {
    kyp::test::write_file(tmp / "n.bin", c.bytes);
    Fd in(tmp / "n.bin");
    // Starting from null keeps the free below harmless when a refused name leaves the pointer
    // unset.
    char* got = nullptr;
    // Only one capture can be active at a time, so each round must collect its output before the
    // next begins.
    testing::internal::CaptureStderr();
    EXPECT_EQ(xptGetName(in.fd, &got), c.rc);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
    std::free(got);
  }
}

TEST(XptIo, ScalarsAndShortTransfers) {
  kyp::test::TempDir tmp;
  {
    Fd out(tmp / "s.bin", O_WRONLY | O_CREAT | O_TRUNC);
    const int16_t s = -2;
    // Four different bytes make a wrong order visible, which a value such as -1 could not.
    const int32_t i = 0x01020304;
    EXPECT_EQ(xptPutShort(out.fd, &s), 0);
    EXPECT_EQ(xptPutInt(out.fd, &i), 0);
    EXPECT_EQ(xptPutConstInt(out.fd, -1), 0);
  }
  EXPECT_EQ(kyp::test::read_file(tmp / "s.bin"), std::string("\xff\xfe\x01\x02\x03\x04\xff\xff\xff\xff", 10));
  FILE* fp = std::fopen((tmp / "t.bin").c_str(), "wb");
  const int16_t s = 0x1234;
  // In two's complement this is 0xEDCBA988, the middle four bytes expected below.
  const int32_t i = -0x12345678;
  EXPECT_EQ(xptfPutShort(fp, &s), 0);
  EXPECT_EQ(xptfPutInt(fp, &i), 0);
  EXPECT_EQ(xptfPutConstInt(fp, 7), 0);
  std::fclose(fp);
  EXPECT_EQ(kyp::test::read_file(tmp / "t.bin"), std::string("\x12\x34\xed\xcb\xa9\x88\0\0\0\7", 10));

  Fd in(tmp / "t.bin");
  int16_t rs = 0;
  int32_t ri = 0;
  EXPECT_EQ(xptGetShort(in.fd, &rs), 0);
  EXPECT_EQ(rs, 0x1234);
  EXPECT_EQ(xptGetInt(in.fd, &ri), 0);
  EXPECT_EQ(ri, -0x12345678);
  EXPECT_EQ(xptGetShort(in.fd, &rs), 0);
  // The last int, 00 00 00 07, was half used up by the short before. The failed read also consumes
  // the two bytes left, so the next short finds nothing.
  EXPECT_EQ(xptGetInt(in.fd, &ri), -4);  // two bytes left: a short read is a failure
  EXPECT_EQ(xptGetShort(in.fd, &rs), -4);

  // A full disk: stream writes fail with -5 / 1 / a negative shortfall.
  FILE* full = std::fopen("/dev/full", "wb");
  ASSERT_NE(full, nullptr);
  // Without buffering each write reaches the device at once and reports its own failure. With a
  // buffer, small writes would appear to succeed until a flush.
  std::setvbuf(full, nullptr, _IONBF, 0);
  EXPECT_EQ(xptfPutConstInt(full, 1), -5);
  EXPECT_EQ(xptfPutName(full, "top"), -5);
  kyp_ckt_port ports[3] = {{1, 1}, {2, 2}, {3, 3}};
  EXPECT_LT(xptfPutCktPorts(full, ports, 3), 0);
  kyp_ckt_header h{};
  EXPECT_EQ(xptfPutCktHeader(full, &h), 1);
  std::fclose(full);
  Fd dfull("/dev/full", O_WRONLY);
  EXPECT_EQ(xptPutConstInt(dfull.fd, 1), -5);
  EXPECT_EQ(xptPutName(dfull.fd, "top"), -5);
}

// Records are 8 bytes, so 20 bytes hold two whole ones, and the trailing 4 bytes are not counted.
TEST(XptIo, PortRunsCountWholeRecords) {
  kyp::test::TempDir tmp;
  kyp::test::write_file(tmp / "p.bin", std::string(20, '\1'));  // 2.5 records
  Fd in(tmp / "p.bin");
  kyp_ckt_port ports[3];
  EXPECT_EQ(xptGetCktPorts(in.fd, ports, 3), 2);
  EXPECT_EQ(ports[1].net, 0x01010101);
  // The two run readers differ on a failed read: ports give 0, pins give -1. A request for 0 pins
  // returns 0 before the descriptor or the null array matters.
  EXPECT_EQ(xptGetCktPorts(-1, ports, 3), 0);        // a failed read
  EXPECT_EQ(xptGetCktElemPorts(-1, nullptr, 0), 0);  // nothing asked
  kyp_ckt_pin pins[1];
  EXPECT_EQ(xptGetCktElemPorts(-1, pins, 1), -1);
}

TEST(XptIo, BadElementRecordsEndTheProgramWithStatus44) {
  // Packs a big-endian element whose claimed size is independent of the body length, so records
  // can contradict themselves. Each body word is 1, which makes every pin print as "1 1". The cast
  // to unsigned keeps the shifts well defined for a negative pin count.
  auto elem = [](int size, int type, int pins, int body_words) {
    std::string s;
    for (int v : {size, type, pins}) {
      for (int k = 3; k >= 0; --k) s += static_cast<char>((static_cast<uint32_t>(v) >> (8 * k)) & 0xff);
    }
    for (int w = 0; w < body_words; ++w) s += std::string("\0\0\0\1", 4);
    return s;
  };
  // A valid size is a multiple of 4, within the limit, and at least 12 + 8 * pins. For 3 pins that
  // is 36, so 28 fails, while 52 leaves 4 parameters. With -1 pins the formula gives 4, which 36
  // would pass, so negative counts need their own refusal. A full body here is 10 words; 9 words,
  // or 10 of the 12 header bytes, end with status 44 and no message.
  struct Case {
    std::string bytes;
    std::string limit;
    int status;
    std::string out, err;
  } cases[] = {
      {elem(52, 16, 3, 10), "200", 0,
       "type=16 pins=3 params=4\npin 1 1\npin 1 1\npin 1 1\nparam 1\nparam 1\nparam 1\nparam 1\n", ""},
      {elem(46, 16, 3, 9), "200", 44, "", "Element size 46 is not a multiple of 4\n"},
      {elem(52, 16, 3, 10), "48", 44, "", "Element too big (52 bytes vs limit of 48 bytes)\n"},
      {elem(28, 16, 3, 4), "200", 44, "", "Element size 28 is too small for 3 pins\n"},
      {elem(8, 16, 0, 0), "200", 44, "", "Element size 8 is too small for 0 pins\n"},
      {elem(36, 16, -1, 6), "200", 44, "", "Element size 36 is too small for -1 pins\n"},
      {elem(52, 16, 3, 9), "200", 44, "", ""},  // body cut off
      {elem(52, 16, 3, 0).substr(0, 10), "200", 44, "", ""},  // header cut off
  };
  kyp::test::TempDir tmp;
  for (const auto& c : cases) {
    kyp::test::write_file(tmp / "e.ckt", c.bytes);
    auto r = io_probe({"element", (tmp / "e.ckt").string(), c.limit});
    EXPECT_EQ(r.status, c.status) << c.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
}

TEST(XptIo, NamRecordsGiveTheExampleFileByteForByte) {
  // One model "top" with port a, slot g1, no nodes; one component whose port
  // is on net 5 and whose slot holds element 3.
  const unsigned char expected[] = {
      0x00, 0x00, 0x0D, 0x48, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01,              // header
      0x00, 0x04, 0x74, 0x6F, 0x70, 0x00,                                                  // top
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00,  // model
      0x00, 0x00, 0x00, 0x02, 0x61, 0x00, 0x00, 0x02, 0x67, 0x31,                          // a, g1
      0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x05,              // comp, pin
      0x00, 0x00, 0x00, 0x03,                                                              // slot
  };
  // 3400 is 0x0D48, the first word of the expected bytes.
  const kyp_nam_header h{3400, 1, 1};
  // These are four 4-byte words. The last one straddles two rows of the table above: its final two
  // zero bytes open the row with the names.
  const kyp_nam_model m{0, 1, 1, 0};
  const NamCompPin pin{1, 5};
  kyp::test::TempDir tmp;
  FILE* fp = std::fopen((tmp / "s.nam").c_str(), "wb");
  EXPECT_EQ(xptfPutNamHeader(fp, &h), 0);
  EXPECT_EQ(xptfPutName(fp, "top"), 0);
  EXPECT_EQ(xptfPutNamModel(fp, &m), 0);
  EXPECT_EQ(xptfPutName(fp, "a"), 0);
  EXPECT_EQ(xptfPutName(fp, "g1"), 0);
  // This writer takes an address, so the header's model count is borrowed for the component's
  // leading word, which is also 1.
  EXPECT_EQ(xptfPutInt(fp, &h.models), 0);
  EXPECT_EQ(xptfPutNamCompPin(fp, &pin), 0);
  EXPECT_EQ(xptfPutConstInt(fp, 3), 0);
  std::fclose(fp);
  const std::string want(reinterpret_cast<const char*>(expected), sizeof expected);
  EXPECT_EQ(kyp::test::read_file(tmp / "s.nam"), want);
  {
    Fd out(tmp / "d.nam", O_WRONLY | O_CREAT | O_TRUNC);
    EXPECT_EQ(xptPutNamHeader(out.fd, &h), 0);
    EXPECT_EQ(xptPutName(out.fd, "top"), 0);
    EXPECT_EQ(xptPutNamModel(out.fd, &m), 0);
    EXPECT_EQ(xptPutName(out.fd, "a"), 0);
    EXPECT_EQ(xptPutName(out.fd, "g1"), 0);
    EXPECT_EQ(xptPutConstInt(out.fd, 1), 0);
    // The descriptor side writes pins as a run; a run of one must match the single-pin stream
    // writer.
    EXPECT_EQ(xptPutNamCompPins(out.fd, &pin, 1), 0);
    EXPECT_EQ(xptPutConstInt(out.fd, 3), 0);
  }
  EXPECT_EQ(kyp::test::read_file(tmp / "d.nam"), want);

  Fd in(tmp / "d.nam");
  kyp_nam_header rh{};
  kyp_nam_model rm{};
  NamCompPin rp{};
  char* name = nullptr;
  int32_t v = 0;
  ASSERT_EQ(xptGetNamHeader(in.fd, &rh), 0);
  EXPECT_EQ(rh.version, 3400);
  ASSERT_EQ(xptGetName(in.fd, &name), 0);
  EXPECT_STREQ(name, "top");
  std::free(name);
  ASSERT_EQ(xptGetNamModel(in.fd, &rm), 0);
  EXPECT_EQ(rm.ports, 1);
  EXPECT_EQ(rm.comps, 1);
  EXPECT_EQ(rm.nets, 0);
  // The port and slot names must be read even though their text is not checked, as they stand
  // between the model and its component.
  for (int k = 0; k < 2; ++k) {
    ASSERT_EQ(xptGetName(in.fd, &name), 0);
    std::free(name);
  }
  ASSERT_EQ(xptGetInt(in.fd, &v), 0);
  ASSERT_EQ(xptGetNamPins(in.fd, &rp, 1), 0);
  EXPECT_EQ(rp.pin, 1);
  EXPECT_EQ(rp.net, 5);
  ASSERT_EQ(xptGetInt(in.fd, &v), 0);
  EXPECT_EQ(v, 3);
  // Getting end of file here also shows that the reads above consumed the file exactly.
  EXPECT_EQ(xptGetNamPins(in.fd, &rp, 1), 1);  // end of file
}

TEST(XptIo, ByteOrderAndMemoryHelpers) {
  unsigned char w[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // The count is in elements, not bytes: 2 words here and 4 shorts in the next call, 8 bytes each
  // time. The second call works on the result of the first, so 4 3 2 1 becomes 3 4 1 2.
  xptSwapEndian(w, 2);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(w), 8), std::string("\4\3\2\1\10\7\6\5", 8));
  xptSwapEndianShort(w, 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(w), 8), std::string("\3\4\1\2\7\10\5\6", 8));

  char src[8] = {1, 2, 3, 4, 5, 6, 7, 8}, dst[8] = {};
  char* s = src;
  char* d = dst;
  // This copy swaps the 16-bit halves of each word and keeps the bytes within a half: 1 2 3 4
  // becomes 3 4 1 2. It returns the original destination and moves both pointers past the 8 bytes
  // handled.
  EXPECT_EQ(xptCopyEndian(&s, &d, 2), dst);
  EXPECT_EQ(s, src + 8);
  EXPECT_EQ(d, dst + 8);
  EXPECT_EQ(std::string(dst, 8), std::string("\3\4\1\2\7\10\5\6", 8));

  unsigned char raw[16] = {};
  const int32_t iv = -123456;
  const int16_t sv = -321;
  void* pv = raw;
  // The offsets 1, 5 and 7 are odd, so the helpers must cope with unaligned addresses. The values
  // are stored in host byte order and must come back without a swap.
  std::memcpy(raw + 1, &iv, 4);
  std::memcpy(raw + 5, &sv, 2);
  std::memcpy(raw + 7, &pv, sizeof pv);
  EXPECT_EQ(mem2int(raw + 1), iv);
  EXPECT_EQ(mem2short(raw + 5), sv);
  EXPECT_EQ(mem2ptr(raw + 7), pv);
}
