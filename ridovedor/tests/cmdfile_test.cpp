// The command file reader: a table of files with the result and the exact
// messages each must give, the advisor's own layout read as its chains,
// pins and repairs, and what sorting and repairs leave on the elements.
// The first scan-mode, CLOCK and CONTROL names are kept for the whole run,
// so every case uses ScanMode, CK and TE unless it tests a conflict.
#include <gtest/gtest.h>

#include <string>

#include "ridovedor/cmdfile.h"
#include "ridovedor/log.h"
#include "ridovedor/tests/log_capture.h"
#include "tests/support/kyp_test.h"

using namespace rv;
using kyp::test::TempDir;

namespace {

// Writes the text to a temporary file, reads it with the log going to a Capture, and gives back
// read()'s own result. The log lines come out in screen, with the progress line and the temporary
// directory taken off, so the cases can hold exact text.
int read_cmd(CommandFile& f, const std::string& text, int full, int sort, std::string& screen) {
  TempDir dir;
  kyp::test::write_file(dir / "t.cmd", text);
  Capture cap;
  LogImpl::redirect(&cap);
  int r = f.read((dir / "t.cmd").c_str(), full, sort);
  // The log must leave cap before this function returns: cap is a local, and a later log line
  // would otherwise go to a destroyed object.
  LogImpl::init_stdout();
  // The progress line is cut off only when it is the very first output. If it is missing or comes
  // later, the text stays as it was; a late one then shows up as a mismatch.
  std::string first = "    Reading command file " + (dir / "t.cmd").string() + "\n";
  screen = cap.lines.rfind(first, 0) == 0 ? cap.lines.substr(first.size()) : cap.lines;
  // Error lines name the file: shown here by its base name.
  const std::string path = (dir / "t.cmd").string() + " line ";
  // The loop ends because the short replacement no longer contains the full path, so each pass
  // leaves one match fewer.
  for (std::size_t at; (at = screen.find(path)) != std::string::npos;) screen.replace(at, path.size(), "t.cmd line ");
  return r;
}

const std::string kChain = "SCN_CHAIN c0 MD 1 ScanMode DATA_IN 1 si0 DATA_OUT 1 so0 CLOCK 1 CK CONTROL 1 TE\n";

}  // namespace

TEST(RvCommandFile, LinesAndTheirMessages) {
  struct Case {
    std::string text;
    // Nonzero reads in full scan mode: one chain is enough and needs no SCN_CHAIN_EL. With 0, each
    // chain must have at least one element, so kChain alone passes with 1 and fails with 0.
    int full;
    // Not implied by the messages: a missing polarity prints an ERR line and the read still gives
    // 1.
    int result;
    std::string screen;
  } cases[] = {
      {kChain + "SCN_CHAIN_EL c0 1 u1.ff\n", 0, 1, ""},
      {"-- comment\n\n" + kChain + "SCN_CHAIN_EL c0 u1.ff\n", 0, 1, ""},
      {"   \n" + kChain, 1, 0, "ERR t.cmd line 1: syntax error\n"},
      {" -- indented\n" + kChain, 1, 0, "ERR t.cmd line 1: syntax error\n"},
      {"SCN_CHAIN c0 MD 1 ScanMode \\\n DATA_IN 1 si0 DATA_OUT 1 so0 \\\n CONTROL 1 TE\n", 1, 0,
       "ERR t.cmd line 3: scan pin CLOCK not specified\n"},
      {"SCN_CHAIN c0 MD ScanMode DATA_IN 1 si0 DATA_OUT 1 so0 CLOCK 1 CK CONTROL 1 TE\n", 1, 1,
       "ERR t.cmd line 1: missing polarity, using default 1\n"},
      {"SCN_CHAIN c0 MD 1 ScanMode DATA_IN 0 si0 DATA_IN 1 si1 DATA_OUT 0 so0 CLOCK CK CONTROL 1 TE\n", 1, 1,
       "WAR line 1: DATA_IN polarity 0 not supported\nWAR chain c0: overriding data_in pin si0 with si1\n"
       "WAR line 1: DATA_OUT polarity 0 not supported\n"},
      {kChain + "SCN_CHAIN c1 MD 1 ScanMode DATA_IN 1 si1 DATA_OUT 1 so1 CLOCK 1 CK2 CONTROL 1 TE\n", 0, 0,
       "ERR t.cmd line 2: multiple names for scan pin CLOCK not supported\n    last CLOCK name was 'CK'\n"
       "ERR t.cmd line 2: scan pin CLOCK not specified\n"},
      {kChain + "SCN_CHAIN c1 MD 1 ScanMode DATA_IN 1 si1 DATA_OUT 1 so1 CLOCK 0 CK CONTROL 1 TE\n"
                "SCN_CHAIN_EL c0 a\nSCN_CHAIN_EL c1 b\n",
       0, 1, "WAR line 2: ignoring new CLOCK polarity 0\n"},
      {kChain + "SCN_CHAIN c1 MD 1 Mode2 DATA_IN 1 si1 DATA_OUT 1 so1 CLOCK 1 CK CONTROL 1 TE\n", 0, 0,
       "ERR t.cmd line 2: multiple names for scan mode pin not supported\n    last scan mode pin name was 'ScanMode'\n"},
      {kChain + kChain, 0, 0, "ERR t.cmd line 2: multiple definitions for scan chain c0\n"},
      {kChain + "SCN_CHAIN c1 MD 1 ScanMode DATA_IN 1 si1 DATA_OUT 1 so1 CLOCK 1 CK CONTROL 1 TE\nSCN_CHAIN_EL c0 a\n"
                "SCN_CHAIN_EL c1 b\n",
       1, 1,
       "WAR line 2: full scan mode supports only one scan chain\nWAR line 2: ignoring SCN_CHAIN definition\n"
       "WAR line 3: ignoring all SCN_CHAIN_EL definitions in full scan mode\n"},
      {"SCN_CHAIN c0 MD 1 DATA_IN 1 si0\n", 1, 0, "ERR t.cmd line 1: missing pin name for scan mode\n"},
      {"SCN_CHAIN c0 MD 1 ScanMode DATA_IN 1\n", 1, 0,
       "ERR t.cmd line 1: missing pin name for DATA_IN\nERR t.cmd line 1: scan pin DATA_IN not specified\n"},
      {"SCN_CHAIN c0 MD 1 ScanMode DATA_IN 1 si DATA_OUT 1 so CONTROL 1 TE CLOCK 1\n", 1, 0,
       "ERR t.cmd line 1: missing pin name for CLOCK\nERR t.cmd line 1: scan pin CLOCK not specified\n"},
      {kChain + "SCN_CHAIN_EL cX 1 a\n", 0, 0, "ERR t.cmd line 2: no scan chain cX defined\n"},
      {kChain + "SCN_CHAIN_EL c0 1\n", 0, 0, "ERR t.cmd line 2: missing element name\n"},
      {kChain, 0, 0, "ERR t.cmd line 2: missing SCN_CHAIN_EL definition(s) for chain c0\n"},
      {"-- nothing\n", 1, 0, "ERR t.cmd line 2: missing SCN_CHAIN definition(s)\n"},
      {kChain + "REPAIR XX a\n", 1, 0, "ERR t.cmd line 2: unknown repair type XX\n"},
      {kChain + "REPAIR EL\n", 1, 0, "ERR t.cmd line 2: missing element name\n"},
      {kChain + "REPAIR ECKTGT a\nREPAIR ESRCCK a\n", 1, 0,
       "ERR t.cmd line 3: repair ESRCCK can't be combined with previous repair(s) for element a\n"},
      {kChain + "REPAIR EL a\nREPAIR WSRCTSE a\n", 1, 0,
       "ERR t.cmd line 3: repair WSRCTSE can't be combined with previous repair(s) for element a\n"},
      {kChain + "REPAIR ESRCCK a\nREPAIR ESRCSET a\n", 1, 1, ""},
      {kChain + "SCN_CHAIN_EL c0 a\nREPAIR ESRCCK a\n", 0, 0,
       "ERR t.cmd line 3: Can't do source repair for scan chain element a\n"},
      {kChain + "BOGUS\n", 1, 0, "ERR t.cmd line 2: syntax error\n"},
      // A long comment line stays one comment.
      {"-- " + std::string(3000, 'x') + "\n" + kChain, 1, 1, ""},
  };
  for (const Case& c : cases) {
    // A new reader for each case, so chains, elements and repairs of one case can't make
    // duplicates or conflicts in the next.
    CommandFile f;
    std::string screen;
    EXPECT_EQ(read_cmd(f, c.text, c.full, 0, screen), c.result) << c.text;
    // The text is cut to 300 characters in the failure output because one case holds a
    // 3000-character comment.
    EXPECT_EQ(screen, c.screen) << c.text.substr(0, 300);
  }
  CommandFile f;
  // A file that can't be opened is tried without read_cmd, with the log in its standard setup. The
  // comparison is exact, so stderr must hold the error and nothing else, no progress line either.
  testing::internal::CaptureStderr();
  LogImpl::init_stdout();
  EXPECT_EQ(f.read("no/such.cmd", 1, 0), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERR Can't read command file no/such.cmd\n");
}

TEST(RvCommandFile, TheAdvisorsLayout) {
  const std::string text =
      "-- ridovedor commands written by 'fullscanremainder' cmd\n\n"
      "\n-- repair commands\n"
      "REPAIR ECKTGT u1.DFF_1\n"
      "REPAIR ESRCCK u2.DFF_0\n"
      "\n-- scan chain commands\n"
      "\n-- scan chain definition\n"
      "\nSCN_CHAIN chain0 MD 1 ScanMode \\\n"
      "            DATA_IN 1 ScanIn0   DATA_OUT 1 ScanOut0 \\\n"
      "            CLOCK   1 ScanClock CONTROL  1 TestEnable\n\n\n\n"
      "SCN_CHAIN_EL chain0 1 u1.DFF_0\n"
      "SCN_CHAIN_EL chain0 1 u1.DFF_1\n"
      "\nSCN_CHAIN chain1 MD 1 ScanMode \\\n"
      "            DATA_IN 1 ScanIn1   DATA_OUT 1 ScanOut1 \\\n"
      "            CLOCK   1 ScanClock CONTROL  1 TestEnable\n\n\n\n"
      "SCN_CHAIN_EL chain1 1 z9\n"
      "SCN_CHAIN_EL chain1 1 a1\n";
  CommandFile f;
  std::string screen;
  // Sorting is on and full mode is off. A failed read stops the test here, since the lines below
  // follow pointers into the chains.
  ASSERT_EQ(read_cmd(f, text, 0, 1, screen), 1) << screen;
  EXPECT_EQ(screen, "");
  ASSERT_EQ(f.chains.count(), 2);
  ScanChain* c0 = f.chains.item(0);
  EXPECT_STREQ(c0->name.c_str(), "chain0");
  // Chain numbers start at 1 while list indexes start at 0, so item(0) has number 1.
  EXPECT_EQ(c0->number, 1);
  EXPECT_STREQ(c0->scan_enable()->name.c_str(), "ScanMode");
  EXPECT_STREQ(c0->data_in()->name.c_str(), "ScanIn0");
  EXPECT_STREQ(c0->data_out()->name.c_str(), "ScanOut0");
  EXPECT_STREQ(c0->clock()->name.c_str(), "ScanClock");
  EXPECT_STREQ(c0->control()->name.c_str(), "TestEnable");
  EXPECT_EQ(c0->control()->polarity, 1);
  ASSERT_EQ(c0->elements.count(), 2);
  EXPECT_STREQ(c0->elements.item(1)->name.c_str(), "u1.DFF_1");
  // The REPAIR line for u1.DFF_1 comes before any chain names that element, so a repair has to be
  // matched by name to a chain element read later.
  EXPECT_EQ(c0->elements.item(1)->repair, CommandFile::ECKTGT);
  EXPECT_EQ(c0->elements.item(0)->repair, 0);
  // Sorted by name, positions as read.
  ScanChain* c1 = f.chains.item(1);
  EXPECT_EQ(c1->number, 2);
  EXPECT_STREQ(c1->elements.item(0)->name.c_str(), "a1");
  // The file gives z9 and then a1. Sorting puts a1 at index 0, but it keeps position 2, its place
  // in the file.
  EXPECT_EQ(c1->elements.item(0)->position, 2);
  EXPECT_EQ(c1->elements.item(1)->position, 1);
  // An element refers to its chain by the chain's number, not by its index in the list.
  EXPECT_EQ(c1->elements.item(0)->chain, 2);
  // Elements in file order: the two repairs, then the chain elements.
  ASSERT_EQ(f.elements.count(), 6);
  EXPECT_FALSE(f.elements.item(0)->is_chain_element());
  EXPECT_EQ(f.elements.item(1)->repair, CommandFile::ESRCCK);
  EXPECT_TRUE(f.elements.item(2)->is_chain_element());
}

TEST(RvCommandFile, RepairCombinations) {
  using C = CommandFile;
  struct {
    // Repair flags joined with |, as they add up on one element over several REPAIR lines.
    int bits;
    // The table shows the rule: EL, ESRCCK and WSRCTSE exclude one another in pairs, ECKTGT
    // refuses EL but takes the other two TGT flags, and the ESRCSET and ESRCCLR flags may join a
    // source repair.
    int ok;
  } cases[] = {{0, 1},
               {C::ECKTGT, 1},
               {C::ECKTGT | C::ESETTGT | C::ECLRTGT, 1},
               {C::ECKTGT | C::EL, 0},
               {C::ESRCCK, 1},
               {C::ESRCCK | C::ESRCSET | C::ESRCCLR, 1},
               {C::ESRCCK | C::EL, 0},
               {C::ESRCCK | C::WSRCTSE, 0},
               {C::EL | C::ESRCSET, 1},
               {C::EL | C::WSRCTSE, 0},
               {C::WSRCTSE | C::ESRCCLR, 1}};
  for (auto c : cases) EXPECT_EQ(CommandFile::repair_combination_ok(c.bits), c.ok) << c.bits;
}

TEST(RvCommandFile, MoreThan2000Chains) {
  std::string text;
  // The bound is inclusive, so this makes 2001 chains, one above the limit. Each has its own
  // element and pin names, while mode, clock and control names stay the same so that no other
  // error appears.
  for (int i = 0; i <= 2000; ++i) {
    std::string n = std::to_string(i);
    text += "SCN_CHAIN c" + n + " MD 1 ScanMode DATA_IN 1 si" + n + " DATA_OUT 1 so" + n + " CLOCK 1 CK CONTROL 1 TE\n";
    text += "SCN_CHAIN_EL c" + n + " 1 e" + n + "\n";
  }
  CommandFile f;
  std::string screen;
  EXPECT_EQ(read_cmd(f, text, 0, 0, screen), 0);
  EXPECT_EQ(screen, "ERR t.cmd line 4003: more than 2000 SCN_CHAIN definitions not supported\n");
}
