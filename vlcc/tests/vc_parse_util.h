// A fixture that sets up the compiler's start-up state (tables, scanner,
// gate tables, global scope, directive state, counters) and parses Verilog
// text in the test process, capturing the messages.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "lib/vcmsg/vcmsg.h"
#include "lib/xpt/dict.h"
#include "vlcc/tests/vc_test_util.h"
#include "vlcc/vc_gates.h"
#include "vlcc/vc_globals.h"
#include "vlcc/vc_lex.h"
#include "vlcc/vc_parse.h"
#include "vlcc/vc_scope.h"
#include "vlcc/vc_tree.h"

namespace vctest {

class VcParse : public VcFixture {
 protected:
  void SetUp() override {
    VcFixture::SetUp();
    vc::init_scanner();
    vc::init_gatetab();
    vc::init_kypgatetab();
    vc::udptab = makedict();
    vc::moduletab = makedict();
    vc::topleveltab = makedict();
    vc::empty_list = makelist();
    vc::incdirs = makelist();
    vc::libext = makelist();
    vc::timescale = 100.0;
    vc::init_compdirs();
    vc::kyp_seq_prim = nullptr;
    vc::init_globalscope();
    vc::current_ifile = nullptr;
    vc::current_module_id = nullptr;
    vc::current_UDP_id = nullptr;
    vc::all_warnings_selected = 0;
    vc::vc_outer_syntax_errors = 0;
    vc::log_file = nullptr;
    vc::number_of_messages = vc::number_of_warnings = vc::number_of_errors = 0;
    vc::number_of_hard_errors = vc::number_of_informations = 0;
  }
  void TearDown() override {
    vc::all_warnings_selected = 0;
    vc::timescale = 100.0;
    vc::init_compdirs();
    vc::kyp_seq_prim = nullptr;
  }

  // Parses `text` as the file `name`; the messages go to `messages`.
  int parse(const std::string& text, const std::string& name = "t.v") {
    std::FILE* f = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    vc::current_input_file = name;
    vc::yylineno = 1;
    vc::lexinit();
    testing::internal::CaptureStderr();
    const int r = vc::vc_parse(f);
    messages = testing::internal::GetCapturedStderr();
    std::fclose(f);
    return r;
  }

  // The module or UDP of the source tables.
  static vc::vc_id* module(const char* name) {
    return static_cast<vc::vc_id*>(dict_get(name, vc::moduletab));
  }
  static vc::vc_id* udp(const char* name) {
    return static_cast<vc::vc_id*>(dict_get(name, vc::udptab));
  }
  // The identifier `name` declared in the module's scope.
  static vc::vc_id* decl(vc::vc_id* m, const char* name) {
    return vc::finddecl_in_scope(name, vc::module_of(m)->scope);
  }
  // The values of a list.
  template <class T>
  static std::vector<T*> items(xreflist* l) {
    std::vector<T*> out;
    if (!l) return out;
    for (xreflist* c = l->next; c != l; c = c->next) out.push_back(static_cast<T*>(c->value));
    return out;
  }
  static std::vector<std::string> names(xreflist* l) {
    std::vector<std::string> out;
    for (vc::vc_id* id : items<vc::vc_id>(l)) out.emplace_back(id ? id->name : "(null)");
    return out;
  }

  std::string messages;
};

}  // namespace vctest
