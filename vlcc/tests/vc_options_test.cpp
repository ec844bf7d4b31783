// The option scan of vlcc: the settings it makes and the order of inputs.
#include "vlcc/vc_options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "lib/xpt/dict.h"
#include "lib/xpt/xlist.h"
#include "lib/xpt/xpt_env.h"
#include "vlcc/vc_globals.h"

namespace {

// Each test scans a list of option words in the test process and checks the globals and the source
// list that result. SetUp() puts the globals back before each test, but scan() does not: a second
// scan() in the same test keeps earlier settings and adds to the lists, so tests clear what they
// want fresh. sources() gives each input as its kind and path, where 0 is a source file, 1 a
// library file and 3 a library directory.
class VcOptions : public testing::Test {
 protected:
  void SetUp() override {
    xpt_init_xpt_env(vc::VLCC_PROG_ID, vc::VLCC_TITLE, KYP_RELEASE_STRING, vc::VLCC_DESCRIPTION);
    list_init();
    vc::sourceList = nullptr;
    vc::libext = makelist();
    vc::top_selected = 0;
    vc::top_name = nullptr;
    vc::sdf_file_name = nullptr;
    vc::uname_flg = vc::no_port_gates_selected = vc::all_warnings_selected = 0;
    vc::libscanorder = 0;
    vc::tranif_fanout_limit = 50;
    // The default library's path is built from this root, giving /opt/k/lib/verilog/kyplib.ver.
    // Setting it here also undoes the unsetenv() of another test.
    setenv("KYP_ROOT", "/opt/k", 1);
  }

  // Scans the words; returns standard output.
  std::string scan(std::vector<std::string> words) {
    words.insert(words.begin(), "vlcc");
    std::vector<char*> argv;
    // The pointers lead into words, which does not outlive the call. Tests read names such as
    // top_name afterwards, so the scan has to keep copies of the text.
    for (std::string& w : words) argv.push_back(w.data());
    testing::internal::CaptureStdout();
    vc::vlcc_scan_options(static_cast<int>(argv.size()), argv.data());
    return testing::internal::GetCapturedStdout();
  }

  static std::vector<std::pair<int, std::string>> sources() {
    std::vector<std::pair<int, std::string>> v;
    for (vc::mdo* m = vc::sourceList; m; m = m->next) v.emplace_back(m->kind, vc::mdo_path(m));
    return v;
  }

  static std::vector<std::string> extensions() {
    std::vector<std::string> v;
    for (xreflist* c = vc::libext->next; c != vc::libext; c = c->next) {
      v.emplace_back(static_cast<const char*>(c->value));
    }
    return v;
  }
};

using Src = std::vector<std::pair<int, std::string>>;

TEST_F(VcOptions, InputsInCommandLineOrderWithTheDefaultLibraryLast) {
  EXPECT_EQ(scan({"a.v", "-v", "l1.v", "b.v", "-y", "dir", "-V", "l2.v"}), "");
  EXPECT_EQ(sources(), (Src{{0, "a.v"},
                            {1, "l1.v"},
                            {0, "b.v"},
                            {3, "dir"},
                            {1, "l2.v"},
                            {1, "/opt/k/lib/verilog/kyplib.ver"}}));
}

TEST_F(VcOptions, KyplibReplacesTheDefaultLibrary) {
  // Each -kyplib library takes its place in the command line, here k1.v even before a.v, and the
  // default library is no longer added at the end.
  scan({"-kyplib", "k1.v", "a.v", "-KYPLIB", "k2.v"});
  EXPECT_EQ(sources(), (Src{{1, "k1.v"}, {0, "a.v"}, {1, "k2.v"}}));
  vc::sourceList = nullptr;
  scan({"a.v", "-kyplib", "null"});
  EXPECT_EQ(sources(), (Src{{0, "a.v"}}));
  // Only the exact word null means none.
  vc::sourceList = nullptr;
  scan({"a.v", "-kyplib", "NULL"});
  EXPECT_EQ(sources(), (Src{{0, "a.v"}, {1, "NULL"}}));
}

TEST_F(VcOptions, DefaultLibraryUnderTheDefaultRoot) {
  unsetenv("KYP_ROOT");
  scan({"a.v"});
  EXPECT_EQ(sources(), (Src{{0, "a.v"}, {1, "/kyp/lib/verilog/kyplib.ver"}}));
}

TEST_F(VcOptions, SettingsOfTheOptions) {
  // Options with a minus sign match in any letter case. The argument NULL is kept as an ordinary
  // file name.
  scan({"-Top", "cpu", "-sdf_file", "NULL", "-UNAME", "-no_port_gates", "-All_Warnings",
        "-tranif_fanout_limit", "7", "a.v"});
  EXPECT_EQ(vc::top_selected, 1);
  EXPECT_STREQ(vc::top_name, "cpu");
  EXPECT_STREQ(vc::sdf_file_name, "NULL");
  EXPECT_EQ(vc::uname_flg, 1);
  EXPECT_EQ(vc::no_port_gates_selected, 1);
  EXPECT_EQ(vc::all_warnings_selected, 1);
  EXPECT_EQ(vc::tranif_fanout_limit, 7);
  // A word without digits gives 0 and does not leave the earlier 7 in place.
  scan({"-tranif_fanout_limit", "many", "a.v"});
  EXPECT_EQ(vc::tranif_fanout_limit, 0);
  // A number too large for an int stops at the largest int instead of wrapping.
  scan({"-tranif_fanout_limit", "99999999999", "a.v"});
  EXPECT_EQ(vc::tranif_fanout_limit, 2147483647);
}

TEST_F(VcOptions, PlusOptionsAreCaseSensitive) {
  scan({"+liborder", "a.v"});
  EXPECT_EQ(vc::libscanorder, 1);
  scan({"+librescan", "a.v"});
  EXPECT_EQ(vc::libscanorder, 2);
  vc::libscanorder = 0;
  // In capitals the two order options do nothing, and unknown plus words are not taken for input
  // files: a.v is still the first source.
  scan({"+LIBORDER", "+LIBRESCAN", "+libverbose", "+nolibcell", "+whatever", "a.v"});
  EXPECT_EQ(vc::libscanorder, 0);
  EXPECT_EQ(sources().front(), (std::pair<int, std::string>{0, "a.v"}));
}

TEST_F(VcOptions, LibextPieces) {
  scan({"+libext+.v+.vlib", "a.v"});
  EXPECT_EQ(extensions(), (std::vector<std::string>{".v", ".vlib"}));
  vc::libext = makelist();
  scan({"+libext+", "a.v"});
  EXPECT_EQ(extensions(), std::vector<std::string>{});
  scan({"+libext+.v+", "a.v"});
  EXPECT_EQ(extensions(), (std::vector<std::string>{".v"}));
  // The list still holds .v from the scan before. The empty piece between two plus signs is kept
  // as an extension, while the empty end after a last plus sign, as above, adds none.
  scan({"+libext+.x++.y", "a.v"});
  EXPECT_EQ(extensions(), (std::vector<std::string>{".v", ".x", "", ".y"}));
  scan({"+LIBEXT+.z", "a.v"});
  EXPECT_EQ(extensions().size(), 4u);
}

TEST_F(VcOptions, AMissingArgumentSkipsTheNextWord) {
  // -v cannot be the module name, so -top reports an error and -v is skipped with it. lib.v is
  // then a plain source of kind 0, not a library.
  std::string out = scan({"-top", "-v", "lib.v", "a.v"});
  EXPECT_EQ(out, "KYP/VLCC <500004> ERROR: Command-line: module name expected after '-top'.\n");
  EXPECT_EQ(vc::top_selected, 0);
  EXPECT_EQ(sources(), (Src{{0, "lib.v"}, {0, "a.v"}, {1, "/opt/k/lib/verilog/kyplib.ver"}}));
  vc::sourceList = nullptr;
  // With nothing after -y the error is the only effect: a.v and the default library are still
  // listed.
  out = scan({"a.v", "-y"});
  EXPECT_EQ(out,
            "KYP/VLCC <500004> ERROR: Command-line: library directory name expected after '-y'.\n");
  EXPECT_EQ(sources(), (Src{{0, "a.v"}, {1, "/opt/k/lib/verilog/kyplib.ver"}}));
}

TEST_F(VcOptions, LongNamesAreKeptWhole) {
  // Names of 5002 and 3000 characters would show any cut made by a fixed-size buffer.
  std::string name(5000, 'n');
  name += ".v";
  scan({name, "-top", std::string(3000, 't')});
  EXPECT_EQ(sources().front().second, name);
  EXPECT_EQ(std::string(vc::top_name), std::string(3000, 't'));
}

}  // namespace
