// The driver's small routines and the package carry-over callbacks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/kyp_test.h"
#include "vhcc/vh_gram_actions.h"
#include "vhcc/tests/vh_scan_env.h"
#include "vhcc/vh_driver.h"
#include "vhcc/vh_scope.h"
#include "vhcc/vh_slisp.h"

namespace vh::test {
namespace {

namespace fs = std::filesystem;

class Driver : public ::testing::Test {
 protected:
  void SetUp() override { init_scan_world(); }
};

TEST_F(Driver, Vowel) {
  for (const char* w : {"apple", "Entity", "input", "Output", "unit", "ID"}) EXPECT_STREQ(vowel(w), "n ") << w;
  for (const char* w : {"bit", "Yes", "", "_a"}) EXPECT_STREQ(vowel(w), " ") << w;
}

TEST_F(Driver, BehaviourFilesMovedAndPlbRemoved) {
  kyp::test::TempDir dir;
  fs::create_directory(dir / "work");
  const fs::path here = fs::current_path();
  fs::current_path(dir.path());
  for (const char* f : {"cpu.o", "cpu.plb", "alu.plb"}) kyp::test::write_file(dir / f, "x");
  EXPECT_EQ(file_exist("cpu.o"), 1);
  EXPECT_EQ(file_exist("cpu.bif"), 0);
  EXPECT_EQ(file_exist(nullptr), 0);
  const char* saved = work_libpath;
  work_libpath = "work";
  mv_beh_outfiles("CPU");
  work_libpath = saved;
  EXPECT_TRUE(fs::exists(dir / "work" / "cpu.o"));
  EXPECT_TRUE(fs::exists(dir / "work" / "cpu.plb"));
  EXPECT_FALSE(fs::exists(dir / "cpu.o"));
  rm_plbfile("Alu");
  EXPECT_FALSE(fs::exists(dir / "alu.plb"));
  rm_plbfile("none");  // absent: nothing happens
  fs::current_path(here);
  id_record* owner = make_id(IC_ENTITY, S("e"));
  EXPECT_EQ(eval_print(owner), owner);
}

TEST_F(Driver, PackagesAndSubprogramsAreCarriedOver) {
  package_scope = new_scope();
  package_scope->owner = new_id(IC_PROGRAM);
  currentscope = pofscope = nullptr;
  scope_record* outer = enter_new_scope();  // a finished source's outermost scope
  id_record* pkg = create_and_insert_id(outer, S("Pkg"), IC_PACKAGE, 1, 0, 0, 0);
  create_and_insert_id(outer, S("sig"), IC_SIGNAL, 1, 0, 0, 0);
  scope_record* inside = enter_new_scope();
  pkg->own_scope = inside;
  id_record* f = create_and_insert_id(inside, S("f"), IC_FUNCTION, 1, 0, 0, 0);
  id_record* p = create_and_insert_id(inside, S("p"), IC_PROCEDURE, 1, 0, 0, 0);
  create_and_insert_id(inside, S("c"), IC_CONSTANT, 1, 0, 0, 0);
  avl_operate(outer->ids, carryover_pkg);
  id_record* copy = search_an_IDtree(package_scope, "pkg", 0);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, pkg);
  EXPECT_EQ(copy->own_scope, inside);
  EXPECT_EQ(search_an_IDtree(package_scope, "sig", 0), nullptr);
  slisp_object* subs = get(package_scope->owner, pkey_subprograms);
  ASSERT_EQ(length(subs), 2);
  EXPECT_EQ(nth(0, subs), f);
  EXPECT_EQ(nth(1, subs), p);
  // Into the next source's outermost scope.
  currentscope = pofscope = nullptr;
  no_name_scope = enter_new_scope();
  avl_operate(package_scope->ids, carryin_package);
  id_record* again = search_an_IDtree(no_name_scope, "PKG", 0);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->own_scope, inside);
  no_name_scope = nullptr;
  package_scope = nullptr;
  currentscope = pofscope = nullptr;
}

}  // namespace
}  // namespace vh::test
