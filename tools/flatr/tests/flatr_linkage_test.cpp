// The link library generator with the host's cc and ar in a scratch folder:
// linkage.c byte for byte, the archive's members, a library folder named
// "a b;touch X" (no shell: no file X appears), and the failures of the C
// compilation and of the archiver (fatal -700, an earlier archive kept).
#include <unistd.h>

#include "tools/flatr/flz_expand.h"
#include "tools/flatr/flz_load.h"
#include "tools/flatr/flz_messages.h"
#include "tools/flatr/flz_rlibs.h"
#include "tools/flatr/tests/flatr_test_util.h"

namespace {

using namespace flatrtest;

// Loads design gt with the library folder and returns the options record.
flz_state* load_gen(const fs::path& dir) {
  if (::chdir(dir.c_str()) != 0) std::abort();
  build_resource_libs("a b;touch X");
  flz_state* options = nullptr;
  flz_counts* counts = nullptr;
  flzInit(&options, &counts);
  flzErrorCntManager(1, 0);
  expand(flzLoad("gt", counts, options), counts, options);
  return options;
}

std::string members(const fs::path& dir) {
  const RunResult r = run_in(dir, {"ar", "t", "libvhcc.a"});
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

TEST(FlatrLinkage, GeneratesSourceAndArchive) {
  kyp::test::TempDir dir;
  scenario(dir.path(), "gen");
  const fs::path here = fs::current_path();
  flz_state* options = load_gen(dir.path());
  testing::internal::CaptureStderr();  // the compiler's warnings on the old-style text
  flzBuild_SimLib(options);
  testing::internal::GetCapturedStderr();
  fs::current_path(here);
  EXPECT_EQ(kyp::test::read_file(dir / "linkage.c"),
            "void gt_p1();\nvoid gt_p2();\nvoid lb_p();\n\n"
            "extern void        (*apf[]) ();\nextern char         *apf_name[];\nextern unsigned char debug;\n\n"
            "init_apf()\n{\n"
            "    apf[  0] = gt_p1;\n    apf[  1] = gt_p2;\n    apf[  2] = lb_p;\n\n"
            "    apf_name[  0] = \"gt_p1\";\n    apf_name[  1] = \"gt_p2\";\n    apf_name[  2] = \"lb_p\";\n\n"
            "    if (debug >= 2)\n    {\n"
            "        printf(\"Linking vhcc model: gt_p1\\n\");\n"
            "        printf(\"Linking vhcc model: gt_p2\\n\");\n"
            "        printf(\"Linking vhcc model: lb_p\\n\");\n"
            "    }\n}\n");
  EXPECT_EQ(members(dir.path()), "linkage.o\nlb.o\ngt.o\n");
  EXPECT_EQ(options->behav_model, 0);
  EXPECT_FALSE(fs::exists(dir / "X"));
  EXPECT_FALSE(fs::exists(dir / "a b;touch X" / "X"));
  EXPECT_FALSE(fs::exists(dir / "linkage.o"));  // the one further file removed
  EXPECT_FALSE(fs::exists(dir / "libvhcc.a.tmp"));
  EXPECT_FALSE(fs::exists(dir / "linkage.c.tmp"));
  EXPECT_TRUE(fs::exists(dir / "gt.o"));
}

TEST(FlatrLinkage, FailingCompilationIsFatal) {
  kyp::test::TempDir dir;
  scenario(dir.path(), "gen");
  kyp::test::write_file(dir / "gt.plb", "1 1bad\n2 gt_p2\n");  // not a C identifier
  kyp::test::write_file(dir / "libvhcc.a", "old");
  EXPECT_EXIT(flzBuild_SimLib(load_gen(dir.path())), testing::ExitedWithCode(status_of(-700)),
              "h\\*\\*\\*flz: library linkage compilation status:  1\n");
  EXPECT_EQ(kyp::test::read_file(dir / "libvhcc.a"), "old");
}

TEST(FlatrLinkage, FailingArchiverKeepsTheOldArchive) {
  kyp::test::TempDir dir;
  scenario(dir.path(), "gen");
  kyp::test::write_file(dir / "libvhcc.a", "old");
  EXPECT_EXIT(
      {
        flz_state* options = load_gen(dir.path());
        fs::remove("a b;touch X/lb.o");  // gone between the load and the archiver
        flzBuild_SimLib(options);
      },
      testing::ExitedWithCode(status_of(-700)), "library linkage compilation status:  1\n");
  EXPECT_EQ(kyp::test::read_file(dir / "libvhcc.a"), "old");
  EXPECT_FALSE(fs::exists(dir / "libvhcc.a.tmp"));
}

TEST(FlatrLinkage, UnwritableSourceIsFatal) {
  kyp::test::TempDir dir;
  scenario(dir.path(), "gen");
  fs::create_directory(dir / "linkage.c.tmp");
  EXPECT_EXIT(flzBuild_SimLib(load_gen(dir.path())), testing::ExitedWithCode(status_of(-724)),
              "Unable to open file linkage.c for writing");
}

}  // namespace
