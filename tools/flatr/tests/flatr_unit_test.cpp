// In-process checks of the flattener's option order, reporter, limiter and
// summary, resource library paths, and the generic-name table on the
// compiler's shared hash table.
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <climits>
#include <cstring>

#include "tools/flatr/flz_messages.h"
#include "tools/flatr/flz_options.h"
#include "tools/flatr/flz_outfiles.h"
#include "tools/flatr/flz_rlibs.h"
#include "tools/flatr/tests/flatr_test_util.h"
#include "vhcc/xht/xht.h"
#include "vhcc/xht/xht_file.h"

namespace {

namespace fs = std::filesystem;

flz_state scan(std::vector<std::string> args) {
  args.insert(args.begin(), "flatr");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  flz_state st;
  bool lib = false;
  optind = 0;  // full rescan
  flzScanOptions(static_cast<int>(args.size()), argv.data(), &st, &lib);
  return st;
}

TEST(FlatrUnit, OptionsTakeEffectInOrder) {
  struct opt_case {
    std::vector<std::string> args;
    int wired, technology;
  };
  const opt_case cases[] = {
      {{"top"}, WIRED_BUS, 3},
      {{"-t", "ecl", "top"}, WIRED_F1, 2},
      {{"-t", "TtL", "top"}, WIRED_F1, 1},
      {{"-t", "ecl", "-r", "0", "top"}, WIRED_F0, 2},  // a later -r wins
      {{"-r", "0", "-t", "ecl", "top"}, WIRED_F0, 2},  // -t after -r keeps it
      {{"-rB", "top"}, WIRED_BUS, 3},
      {{"-r", "1", "top"}, WIRED_F1, 3},
      {{"-r", "Reg", "top"}, WIRED_REG, 3},
      {{"-r", "bus", "-t", "CMOS", "top"}, WIRED_BUS, 3},
      {{"-T", "top", "-t", "ecl"}, WIRED_BUS, 3},  // scanning stops at the model name
  };
  for (const opt_case& c : cases) {
    const flz_state st = scan(c.args);
    EXPECT_EQ(st.wired_type, c.wired) << c.args[0] << " " << c.args[1];
    EXPECT_EQ(st.technology, c.technology) << c.args[0];
  }
  const flz_state st = scan({"-e", "-m", "h", "-mf", "top"});
  EXPECT_EQ(st.report_limit_mode, 0);
  EXPECT_EQ(st.hier_map, 1);
  EXPECT_EQ(st.flat_map, 1);
  EXPECT_EQ(st.split, 1);
}

TEST(FlatrUnit, LimiterModes) {
  EXPECT_EQ(flzErrorCntManager(1, 0), 1);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(flzErrorCntManager(2, -104), 1);
  EXPECT_EQ(flzErrorCntManager(2, -104), 0);  // the 51st is dropped
  EXPECT_EQ(flzErrorCntManager(2, -103), 1);  // counters are per code
  EXPECT_EQ(flzErrorCntManager(2, -50), -1);  // not a warning or error
  EXPECT_EQ(flzErrorCntManager(7, -100), -1);
  EXPECT_EQ(flzErrorCntManager(0, 0), 1);     // clears, no limit
  for (int i = 0; i < 60; ++i) EXPECT_EQ(flzErrorCntManager(2, -104), 1);
}

TEST(FlatrUnit, DroppedReportsAreNotCounted) {
  flzErrorCntManager(1, 0);
  testing::internal::CaptureStderr();
  for (int i = 0; i < 51; ++i) flzError(-404, "Too many", "u1", 3);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(flz_error_total(), 50);
  EXPECT_EQ(err.find("e***flz: Too many name-association maps, element u1's definition nbr of port maps is 3.\n"), 0u);
  testing::internal::CaptureStdout();
  flzError(-1300, 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\n >>>>> There is 1 wired-element added.\n\n >>>>> There are 50 flatr errors.\n\n");
  testing::internal::CaptureStdout();
  flzError(-108, "m");
  flzError(-109, "m");
  flzError(-1300, 2);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\n >>>>> There are 2 wired-elements added.\n\n >>>>> There are 2 flatr warnings.\n"
            "\n >>>>> There are 50 flatr errors.\n\n");
}

TEST(FlatrUnit, MessageClasses) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(flzError(-50, "n", "WIRED_OR"), -50);  // note: log only
  EXPECT_EQ(flzError(-1, 4), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "\n>>>>>>>>>> Flatr added WIRE_NET_# starts from 4 to avoid conflict with user-def nets.\n");
  // Every code of the table's ranges has a text; others have none.
  int texts = 0;
  for (int code = -1400; code < 0; ++code) texts += flz_msg_text(code) != nullptr;
  EXPECT_EQ(texts, 67);
  EXPECT_EQ(flz_msg_text(-3), nullptr);
  EXPECT_EQ(flz_msg_text(-735), nullptr);
}

TEST(FlatrUnit, InvalidCodeEndsWithNonZeroStatus) {
  EXPECT_EXIT(flzError(0), testing::ExitedWithCode(1), "Wrong error type, exiting...\n");
  EXPECT_EXIT(flzError(5), testing::ExitedWithCode(5), "Wrong error type, exiting...\n");
  EXPECT_EXIT(flzErrorCntManager(2, 0), testing::ExitedWithCode(1), "Wrong error type");
  EXPECT_EXIT(flzError(-1000), testing::ExitedWithCode(24), "Top level module name is not specified");
}

TEST(FlatrUnit, ResourceLibraryList) {
  EXPECT_FALSE(is_rlib_specified());
  EXPECT_FALSE(libfile("x", "smo"));
  build_resource_libs("/a/lib1:b/::c/");
  ASSERT_TRUE(is_rlib_specified());
  EXPECT_EQ(flz_rlibs->dirs, (std::vector<std::string>{"/a/lib1/", "b/", "/", "c/"}));
  build_resource_libs(nullptr);  // no change
  EXPECT_EQ(flz_rlibs->dirs.size(), 4u);
  // A long directory path (well over 512 bytes) works.
  kyp::test::TempDir dir;
  fs::path deep = dir.path();
  for (int i = 0; i < 12; ++i) deep /= std::string(60, static_cast<char>('a' + i));
  fs::create_directories(deep);
  kyp::test::write_file(deep / "ent.smo", "");
  build_resource_libs((dir.path().string() + "/none:" + deep.string()).c_str());
  const auto found = libfile("ENT", "SMO");
  ASSERT_TRUE(found);
  EXPECT_EQ(*found, deep.string() + "/ent.smo");
  EXPECT_EQ(filename, *found);
  EXPECT_FALSE(libfile("ent", "sms"));
}

TEST(FlatrUnit, GenericNameTableOnTheSharedHashTable) {
  // The loader's layout: {int32 index; counted-string reference} keyed by the
  // name, 64 buckets, so lookups cross buckets.
  const xht_layout layout{0, 4 + XHT_STRREF, 64};
  const xht_key_desc key{4, XHT_KEY_STRING, "GenericNameStr", 0, 0};
  xht_table* t = xhtCreateHashTable(&layout, &key, nullptr);
  ASSERT_NE(t, nullptr);
  std::vector<std::string> names;
  for (int32_t g = 0; g < 300; ++g) {
    names.push_back("g" + std::to_string(g * 7919));
    char entry[4 + XHT_STRREF];
    std::memcpy(entry, &g, 4);
    xhtMakeStr(t, entry + 4, names.back().c_str());
    ASSERT_EQ(xhtInsertEntry(t, entry), 0);
  }
  for (int32_t g = 0; g < 300; ++g) {
    const char* hit = xhtLookupEntry(t, names[static_cast<size_t>(g)].c_str());
    ASSERT_EQ(xht_error_of(hit), 0) << names[static_cast<size_t>(g)];
    int32_t index;
    std::memcpy(&index, hit, 4);
    EXPECT_EQ(index, g);
  }
  EXPECT_EQ(xht_error_of(xhtLookupEntry(t, "g1")), XHT_NOTFOUND);
  EXPECT_EQ(xhtDestroyHashTable(t), 0);
  EXPECT_EQ(file_exist("/"), 1);
  EXPECT_EQ(file_exist("/no/such/file"), 0);
}

// A run ended by SIGTERM or SIGINT removes its temporary outputs and ends
// by that signal; the temporaries of a killed run are removed by the next
// run that writes the same file.
TEST(FlatrUnit, TemporariesGoOnSignalsAndAtTheNextRun) {
  kyp::test::TempDir dir;
  for (int sig : {SIGTERM, SIGINT}) {
    const std::string target = (dir / ("m" + std::to_string(sig) + ".nnm")).string();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const std::string tmp = flz_out_temp(target);
      if (FILE* f = std::fopen(tmp.c_str(), "w")) std::fclose(f);
      ::raise(sig);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    EXPECT_FALSE(fs::exists(target + ".flatr" + std::to_string(child) + ".tmp"));
  }
  // A left-over temporary of a process that no longer exists.
  const std::string target = (dir / "k.ckt").string();
  const std::string stale = target + ".flatr999999999.tmp";
  kyp::test::write_file(stale, "old");
  const std::string own = flz_out_temp(target);
  EXPECT_FALSE(fs::exists(stale));
  flz_out_discard();
  (void)own;
}

}  // namespace

