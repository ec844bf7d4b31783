// The program environment: identity, circuit name, installation directories,
// system file names and the default model name.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lib/xpt/tests/xpt_test_util.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_prim.h"

using xpt_test::ScopedCwd;
using xpt_test::ScopedEnv;

// Every kyp_env field is given a non-default value between the two init calls, because a second
// init that cleared nothing would otherwise pass unseen. The environment is one global object, so
// what a test leaves in it is still there for the next one.
TEST(XptEnv, InitStoresIdentityAndClearsCircuitState) {
  // Static storage matters: kyp_env keeps the pointer and outlives this test's stack frame.
  static const char kLong[] = "Test Pattern Generator";
  static const char kDesc[] = "Generates test vectors.";
  EXPECT_STREQ(xpt_init_xpt_env("atg", kLong, KYP_RELEASE_STRING, kDesc), "atg");
  EXPECT_EQ(kyp_env.product, "KYP");
  EXPECT_EQ(kyp_env.prog_id, "ATG");
  EXPECT_EQ(kyp_env.prog_id_lower, "atg");
  EXPECT_EQ(kyp_env.long_name, kLong);  // the caller's text, not a copy
  EXPECT_EQ(kyp_env.release, KYP_RELEASE_STRING);
  EXPECT_STREQ(kyp_env.release, "KYP Release 7.0 06/29/07 - sun4 SunOS5 (b)");
  EXPECT_EQ(kyp_env.description, kDesc);
  EXPECT_EQ(kyp_env.prim_table_built, 1);
  EXPECT_EQ(kyp_prim[DFF1].valid, 1);

  xpt_set_xpt_env_ckt("alu", 1, 1);
  kyp_env.debug_level = 3;
  kyp_env.check_nnm_file = 1;
  kyp_env.nam_loaded = 1;
  kyp_env.ckt_nets = 17;
  EXPECT_EQ(kyp_env.ckt_name, "alu");
  EXPECT_EQ(kyp_env.vhdl_names, 1);
  EXPECT_EQ(kyp_env.vhdl_names_2, 1);

  // A mixed-case name shows that both forms are derived from the argument: "VoZo" becomes "VOZO"
  // for messages and "vozo" for the lower-case field.
  xpt_init_xpt_env("VoZo", kLong, KYP_RELEASE_STRING, kDesc);
  EXPECT_EQ(kyp_env.prog_id, "VOZO");
  EXPECT_EQ(kyp_env.prog_id_lower, "vozo");
  EXPECT_EQ(kyp_env.ckt_name, "");
  EXPECT_EQ(kyp_env.debug_level, 0);
  EXPECT_EQ(kyp_env.vhdl_names, 0);
  EXPECT_EQ(kyp_env.vhdl_names_2, 0);
  EXPECT_EQ(kyp_env.check_nnm_file, 0);
  EXPECT_EQ(kyp_env.nam_loaded, 0);
  EXPECT_EQ(kyp_env.ckt_nets, 17);  // circuit counts are left alone
}

TEST(XptEnv, CircuitNameThatCannotBeCopiedEndsTheProgram) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the address sanitizer cannot run under a lowered address-space limit";
#endif
  // The failure ends the process, so it is run through the probe and judged by exit status and
  // output.
  auto r = xpt_test::probe({"ckt-oom"});
  EXPECT_EQ(r.status, 91);
  EXPECT_EQ(r.out, "KYP/PROBE <500020> ERROR: KYP_ENV INIT CKT: out of memory (malloc).\n");
}

TEST(XptEnv, InstallationDirectories) {
  char buf[256];
  {
    ScopedEnv e("KYP_ROOT", nullptr);
    EXPECT_STREQ(xpt_getkyplibd(buf, sizeof buf), "/kyp/lib");
    EXPECT_STREQ(xpt_getkypbind(buf, sizeof buf), "/kyp/bin");
    EXPECT_EQ(xpt_kyp_lib_dir(), "/kyp/lib");
  }
  {
    ScopedEnv e("KYP_ROOT", "/opt/k");
    EXPECT_STREQ(xpt_getkyplibd(buf, sizeof buf), "/opt/k/lib");
    EXPECT_STREQ(xpt_getkypbind(buf, sizeof buf), "/opt/k/bin");
    EXPECT_EQ(xpt_kyp_bin_dir(), "/opt/k/bin");
    // "/opt/k/lib" needs just 11 bytes, yet 60 are refused and the buffer keeps its old text,
    // while 61 are accepted below. The check is therefore on the buffer size itself, not on
    // whether this result fits.
    char small[60] = "untouched";
    EXPECT_EQ(xpt_getkyplibd(small, sizeof small), small);
    EXPECT_STREQ(small, "untouched");
    EXPECT_EQ(xpt_getkyplibd(nullptr, 100), nullptr);
  }
  {
    std::string root55 = "/" + std::string(54, 'r');  // 55 characters + "/lib" fits 61 bytes
    ScopedEnv e("KYP_ROOT", root55.c_str());
    char b61[61];
    EXPECT_EQ(std::string(xpt_getkyplibd(b61, sizeof b61)), root55 + "/lib");
  }
}

TEST(XptEnv, OverlongKypRootIsReportedNotReplaced) {
  // One character more than the longest root accepted for 61 bytes. The limit is the buffer size
  // less 6, so 61 bytes allow 55 characters and 62 bytes allow 56.
  std::string root56 = "/" + std::string(55, 'r');
  auto r = xpt_test::probe({"libd", "61"}, {.env = {{"KYP_ROOT", root56}}});
  EXPECT_EQ(r.status, 91);
  EXPECT_EQ(r.out, "KYP/PROBE <500028> ERROR: KYP_ENV: KYP_ROOT '" + root56 +
                       "' is too long (56 characters, at most 55).\n");
  r = xpt_test::probe({"libd", "62"}, {.env = {{"KYP_ROOT", root56}}});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "[" + root56 + "/lib]\n");
}

TEST(XptEnv, HomeAndWorkingDirectory) {
  char buf[64];
  {
    ScopedEnv e("HOME", "/home/u");
    EXPECT_STREQ(xpt_gethomed(buf, sizeof buf), "/home/u");
    // "/home/u" takes 8 bytes with its terminator, one more than there is. The old text shows that
    // the buffer is emptied, not left alone or filled with a cut path.
    char tiny[7] = "xxxxxx";
    EXPECT_STREQ(xpt_gethomed(tiny, sizeof tiny), "");  // does not fit
  }
  {
    ScopedEnv e("HOME", nullptr);
    // Old content makes sure that a missing HOME really writes an empty string.
    std::strcpy(buf, "old");
    EXPECT_STREQ(xpt_gethomed(buf, sizeof buf), "");
  }
  kyp::test::TempDir dir;
  // Declared after dir, so it is destroyed first and the directory is removed last.
  ScopedCwd cwd(dir.path());
  char big[4096];
  ASSERT_NE(xpt_getcwd(big, sizeof big), nullptr);
  // The working directory comes back with symbolic links resolved, so the expected path has to be
  // made canonical too.
  EXPECT_EQ(std::filesystem::path(big), std::filesystem::canonical(dir.path()));
  EXPECT_EQ(xpt_getcwd(nullptr, 10), nullptr);
}

TEST(XptEnv, SystemFileNames) {
  EXPECT_EQ(kyp_sysfile("top", "ckt"), "top.ckt");
  EXPECT_EQ(kyp_sysfile("dir/Top", "FLT"), "dir/Top.FLT");
  // Unlike kyp_sysfile, which keeps the case of both parts, this one lowers the whole path,
  // directories included.
  EXPECT_EQ(xpt_flatr_sysfile("Dir/Top", "CKT"), "dir/top.ckt");
  struct Case {
    const char* name;
    const char* ext;
    const char* want;
  };
  // The extension may be given with or without its dot and is compared without regard to case. It
  // is removed just from the end, so "a.b.ckt" gives "a.b" while "top.ckt.v" stays whole.
  const Case cases[] = {
      {"top.CKT", ".ckt", "top"}, {"top.v", "ckt", "top.v"},   {"top.ckt", "ckt", "top"},
      {"a.b.ckt", "CKT", "a.b"},  {"top", "ckt", "top"},       {"top.ckt.v", "ckt", "top.ckt.v"},
  };
  for (const auto& c : cases) EXPECT_EQ(xpt_dup_strip_sysfile(c.name, c.ext), c.want) << c.name;
  EXPECT_EQ(xpt_dup_strip_sysfile(nullptr, "ckt"), "");
}

TEST(XptEnv, DefaultModelName) {
  kyp::test::TempDir root;
  auto alu = root / "alu";
  auto run = alu / "run";
  std::filesystem::create_directories(run);
  char buf[1024];
  {
    ScopedCwd cwd(alu);
    // The directory is called alu, but a name counts only when the matching file exists in the
    // working directory, and alu.ckt is not written yet.
    EXPECT_STREQ(xpt_get_default_modelname(buf, sizeof buf, "ckt"), "");
    kyp::test::write_file(alu / "alu.ckt", "");
    EXPECT_STREQ(xpt_get_default_modelname(buf, sizeof buf, "ckt"), "alu");
    char tiny[3] = "zz";
    EXPECT_STREQ(xpt_get_default_modelname(tiny, sizeof tiny, "ckt"), "");  // "alu" does not fit
  }
  {
    ScopedCwd cwd(run);
    EXPECT_STREQ(xpt_get_default_modelname(buf, sizeof buf, "ckt"), "");  // alu.ckt is not in run
    kyp::test::write_file(run / "alu.ckt", "");
    // Nothing is named after run itself, so the parent directory's name is tried, and the file for
    // it is looked for in run, not in the parent.
    EXPECT_STREQ(xpt_get_default_modelname(buf, sizeof buf, "ckt"), "alu");
    kyp::test::write_file(run / "run.ckt", "");
    EXPECT_EQ(xpt_default_modelname("ckt"), "run");  // the directory's own name wins
    // An extension this long cannot belong to an existing file, and the answer is an empty name
    // like for other misses.
    EXPECT_EQ(xpt_default_modelname(std::string(1023, 'e').c_str()), "");
  }
}
