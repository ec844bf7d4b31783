// Module-index objects: KypMICmd and KypDeleteMI, which no script can reach
// (no command makes such objects), driven in an interpreter of their own on
// a tree read from a small module index file.
#include "kyptcl/mi_cmd.h"

#include <gtest/gtest.h>
#include <tcl.h>

#include <string>

#include "kyptcl/ckt_tree.h"
#include "tests/support/kyp_test.h"

namespace {

// Top (elements 1-2, deep 1-14) with u1 (3-4, deep 3-7; below it l1 5-6 and
// l2 7) and x (8-14).
constexpr const char* kIndex =
    "preorder modules 1.0 5\n"
    "0 -1 2 1 2 14 \n"
    "1 0 2 3 4 7 u1\n"
    "2 0 0 8 14 14 x\n"
    "3 1 0 5 6 6 u1.l1\n"
    "4 1 0 7 7 7 u1.l2\n";

struct Interp {
  Tcl_Interp* interp = Tcl_CreateInterp();
  ~Interp() {
    if (interp) Tcl_DeleteInterp(interp);
  }
  // The script's completion code and result text.
  std::pair<int, std::string> eval(const std::string& script) const {
    const int rc = Tcl_Eval(interp, script.c_str());
    return {rc, Tcl_GetStringResult(interp)};
  }
};

CircuitTree* index_tree(const kyp::test::TempDir& dir) {
  const auto path = dir / "t.mi";
  kyp::test::write_file(path, kIndex);
  CircuitTree* tree = createCktTree(0, 0);
  EXPECT_EQ(cktTreeLoadIndex(tree, path.string(), -1), 1);
  return tree;
}

TEST(ModuleIndexObject, BlockSubcommandsAndMessages) {
  kyp::test::TempDir dir;
  Interp in;
  Tcl_CreateCommand(in.interp, "mi_t", KypMICmd, index_tree(dir), KypDeleteMI);
  const struct {
    const char* script;
    int rc;
    const char* result;
  } cases[] = {
      {"mi_t children", TCL_OK, "u1 x"},
      {"mi_t children {}", TCL_OK, "u1 x"},
      {"mi_t children u1", TCL_OK, "u1.l1 u1.l2"},
      {"mi_t children u1.l2", TCL_OK, ""},
      {"mi_t children x y", TCL_OK, "u1 x"},  // not three words: the top block
      {"mi_t children l1", TCL_ERROR, "mi_t has no sub-block l1"},
      {"mi_t gatecount", TCL_OK, "2"},
      {"mi_t gatecount -deep", TCL_OK, "14"},
      {"mi_t gatecount -deep u1", TCL_OK, "5"},
      {"mi_t gatecount x u1.l1", TCL_OK, "2"},  // the last block word counts
      {"mi_t gatecount -dep", TCL_ERROR, "mi_t faults - qualifier -dep not recognized"},
      {"mi_t gatecount zz", TCL_ERROR, "gatecount - unknown block <zz>"},
      {"mi_t", TCL_ERROR, "mi_t - missing subcommand"},
      {"mi_t gatename 1", TCL_ERROR, "mi_t - unknown subcommand gatename"},
  };
  for (const auto& c : cases) {
    const auto [rc, result] = in.eval(c.script);
    EXPECT_EQ(rc, c.rc) << c.script;
    EXPECT_EQ(result, c.result) << c.script;
  }
}

// Each way a command goes releases its object's share exactly once: destroy
// (the command is gone after it), rename to the empty name, and the end of
// the interpreter. The test holds one more share to see the count.
TEST(ModuleIndexObject, EachObjectIsReleasedOnce) {
  kyp::test::TempDir dir;
  CircuitTree* tree = index_tree(dir);
  {
    Interp in;
    for (const char* name : {"mi_a", "mi_b", "mi_c"}) {
      circuitTreeShare(tree);
      Tcl_CreateCommand(in.interp, name, KypMICmd, tree, KypDeleteMI);
    }
    EXPECT_EQ(tree->shares, 4);
    EXPECT_EQ(in.eval("mi_a destroy"), std::make_pair(TCL_OK, std::string()));
    EXPECT_EQ(tree->shares, 3);
    EXPECT_EQ(in.eval("info commands mi_a").second, "");
    EXPECT_EQ(in.eval("mi_a children").first, TCL_ERROR);
    EXPECT_EQ(in.eval("rename mi_b {}").first, TCL_OK);
    EXPECT_EQ(tree->shares, 2);
    EXPECT_EQ(in.eval("mi_c gatecount -deep").second, "14");
  }
  EXPECT_EQ(tree->shares, 1);
  circuitTreeDelete(tree);
}

}  // namespace
