// The serial verdict of one fault from a pair of strobe traces: detection
// lines, thresholds, possible detections, the scan-out columns and traces
// of different lengths, on small traces written here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs/kyp_sfsim/sfsim.h"
#include "tests/support/kyp_test.h"

namespace {

struct Case {
  const char* what;
  int hard, probable, keepsim;
  int in_status;              // status read from the fault list (PROBABLE: resimulated)
  const char* good;           // trace lines
  const char* faulty;
  int status;                 // expected serial status
  std::vector<std::string> lines;  // expected detection lines (vector, good, faulty, pin)
};

std::string line(int v, const char* g, const char* f, const char* pin) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "%27s v:%-6d g:%s f:%s d:%-8s\n", "G1.Z  SA0", v, g, f, pin);
  return buf;
}

TEST(SfsimCompare, VerdictOfOneFault) {
  const char* header = "-- m\n--                OO\n-- Vec#            12\n";
  const Case cases[] = {
      // Hard threshold 1: the first differing pin detects, nothing later is read.
      {"hard 1", 1, 5, 0, UNDETECTED, "1 10\n2 10\n3 01\n", "1 10\n2 00\n3 10\n", DETECTED,
       {line(2, "A1", "A0", "O1")}},
      // Hard threshold 0: every hard detection is written; DETECTED at the end.
      {"hard 0", 0, 5, 0, UNDETECTED, "1 10\n2 10\n3 01\n", "1 10\n2 00\n3 10\n", DETECTED,
       {line(2, "A1", "A0", "O1"), line(3, "A0", "A1", "O1"), line(3, "A1", "A0", "O2")}},
      // Possible detections at vectors 4, 4 and 9 count twice: below 3.
      {"probable 3", 1, 3, 0, UNDETECTED, "1 00\n2 00\n3 00\n4 00\n5 00\n6 00\n7 00\n8 00\n9 00\n",
       "1 00\n2 00\n3 00\n4 XX\n5 00\n6 00\n7 00\n8 00\n9 X0\n", UNDETECTED, {}},
      // Three possible detections reach the threshold: PROBABLE with one line.
      {"probable 2", 1, 2, 0, UNDETECTED, "1 00\n2 00\n3 00\n", "1 X0\n2 00\n3 0X\n", PROBABLE,
       {line(3, "A0", "AX", "O2")}},
      // A fault that came in PROBABLE stays PROBABLE without a hard detection.
      {"resimulated probable", 1, 5, 0, PROBABLE, "1 00\n2 11\n", "1 00\n2 11\n", PROBABLE, {}},
      // ... and becomes DETECTED with one.
      {"resimulated probable detected", 1, 5, 0, PROBABLE, "1 00\n2 11\n", "1 00\n2 10\n", DETECTED,
       {line(2, "A1", "A0", "O2")}},
      // A scan-out line compares only the scan column (pin 3).
      {"scan out", 1, 5, 0, UNDETECTED, "1 10\n2 101 -- Scan Out\n3 011 -- Scan Out\n",
       "1 10\n2 011 -- Scan Out\n3 010 -- Scan Out\n", DETECTED, {line(3, "A1", "A0", "S1")}},
      // A faulty trace that ends early still gives a status (warning 400129).
      {"short faulty trace", 1, 5, 0, UNDETECTED, "1 10\n2 10\n3 01\n", "1 10\n", UNDETECTED, {}},
  };
  kyp::test::TempDir dir;
  for (const Case& c : cases) {
    sfsim.good_spt = (dir / "good.spt").string();
    sfsim.falt_spt = (dir / "falt.spt").string();
    kyp::test::write_file(sfsim.good_spt, std::string(header) + c.good);
    kyp::test::write_file(sfsim.falt_spt, std::string(header) + c.faulty);
    sfsim.detection_threshold = c.hard;
    sfsim.probable_threshold = c.probable;
    sfsim.keepsim_probables = c.keepsim;
    sfsim.tester_detects_z = 0;
    sfsim.ignore_strg_detect = 0;
    sfsim.sfsim_num_detect_pins = 2;
    sfsim.sfsim_num_scan_out_pins = 1;
    sfsim.sfsim_total_num_detect_pins = 3;
    sfsim.sfsim_detect_pin_names = {"", "O1", "O2", "S1"};
    sfsim.sfsim_expected_vector_count = 3;
    sfsim.sfsim_falt_el_name = "G1.Z ";
    sfsim_fault f;
    f.rec.element = 1;
    f.rec.pin = 1;
    f.rec.type = 0;
    f.entry_marker = c.in_status;
    f.status = c.in_status == PROBABLE ? UNDETECTED : c.in_status;
    sfsim_fault_lines.clear();
    sfsim_compare_strobes(f, nullptr);
    EXPECT_EQ(f.status, c.status) << c.what;
    EXPECT_EQ(sfsim_fault_lines, c.lines) << c.what;
  }
}

TEST(SfsimCompare, DetectionLinesAndTheirNameField) {
  EXPECT_EQ(sfsim_detect_line("NAND2_5.Z   SA0", 3, 1, 0, "N22"),
            "            NAND2_5.Z   SA0 v:3      g:A1 f:A0 d:N22     \n");
  // Long names are neither cut nor overrun.
  const std::string long_name(3000, 'n');
  const std::string l = sfsim_detect_line(long_name + " SA1", 12, 0, 1, "p");
  EXPECT_EQ(l.substr(0, 3001), long_name + " ");
  EXPECT_EQ(sfsim_dct_name_field(l), long_name + " SA1");
  // The name field is exact: bus bits, hierarchical and escaped names, and
  // a name ending with another's.
  const struct {
    const char* line;
    const char* field;
  } fields[] = {
      {"            a.b[3].Z   SA0 v:3      g:A1 f:A0 d:N22", "a.b[3].Z   SA0"},
      {"  \\x.y\\ .Z   SA1 v:1      g:A0 f:A1 d:o", "\\x.y\\ .Z   SA1"},
      {"-- Detected fault list for model m", ""},
      {"", ""},
  };
  for (const auto& c : fields) EXPECT_EQ(sfsim_dct_name_field(c.line), c.field) << c.line;
}

TEST(SfsimLogs, LabelsAndValues) {
  EXPECT_EQ(sfsim_log_value("    keep sim probables   = on"), 1);
  EXPECT_EQ(sfsim_log_value("    keep sim probables   = OFF"), 0);
  EXPECT_EQ(sfsim_log_value("    number of vectors    = 41   "), 41);
  sfsim_log log;
  log.lines = {"a = 1", "label x = 2", "b", "label y = 3"};
  log.cursor = 2;
  EXPECT_EQ(log.find("label"), 3);  // from the cursor on first
  EXPECT_EQ(log.find("label"), 1);  // then once from the start
  EXPECT_EQ(log.find("none"), -1);
}

}  // namespace
