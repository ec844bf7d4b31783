// Helpers shared by the compiler's unit tests: a fresh list pool and
// expression builders.
#pragma once

#include <gtest/gtest.h>

#include "lib/xpt/dict.h"
#include "lib/xpt/xlist.h"
#include "lib/xpt/xpt_env.h"
#include "vlcc/vc_options.h"
#include "vlcc/vc_tree.h"

namespace vctest {

// Sets up the environment the compiler's records need.
class VcFixture : public testing::Test {
 protected:
  void SetUp() override {
    // googletest runs this before each test, so the three calls repeat within one process. A
    // derived fixture with its own SetUp has to call this one before it makes any record.
    xpt_init_xpt_env(vc::VLCC_PROG_ID, vc::VLCC_TITLE, KYP_RELEASE_STRING, vc::VLCC_DESCRIPTION);
    list_init();
    dict_init();
  }
};

inline vc::vc_expr* num(int v) { return vc::make_int_expr(v); }
inline vc::vc_expr* real(double v) { return vc::makeexpr(vc::EX_REAL, 0, v, nullptr, nullptr, nullptr); }
inline vc::vc_expr* bits(const char* s) { return vc::make_text_expr(vc::EX_BASEDNUM, s); }
inline vc::vc_expr* un(int kind, vc::vc_expr* a) { return vc::makeexpr(kind, 0, 0, a, nullptr, nullptr); }
inline vc::vc_expr* bin(int kind, vc::vc_expr* a, vc::vc_expr* b) {
  return vc::makeexpr(kind, 0, 0, a, b, nullptr);
}
inline vc::vc_expr* tri(int kind, vc::vc_expr* a, vc::vc_expr* b, vc::vc_expr* c) {
  return vc::makeexpr(kind, 0, 0, a, b, c);
}
// The identifier record itself fills the first operand slot, where un and bin put an expression,
// so the kind decides how that slot is read.
inline vc::vc_expr* ref(vc::vc_id* id) { return vc::makeexpr(vc::EX_IDENT, 0, 0, id, nullptr, nullptr); }
inline vc::vc_id* parameter(const char* name, vc::vc_expr* value) {
  vc::vc_id* p = vc::makeid(name, vc::ID_PARAMETER);
  // The expression is stored as a pointer and not evaluated here, so it has to stay valid as long
  // as the parameter is used.
  vc::param_of(p)->value = value;
  return p;
}

}  // namespace vctest
