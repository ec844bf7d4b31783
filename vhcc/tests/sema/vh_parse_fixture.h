// The fixture of the tests that compile VHDL sources in process through the
// parser (read_VHDL_file): the predefined environment, a clean message
// state, the predefined VHDL scope current, the driver's package store, and
// the hand-offs to the model writer emptied before each test.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "vhcc/tests/sema/vh_sema_env.h"
#include "vhcc/vh_driver.h"
#include "vhcc/vh_smo.h"

namespace vh::test {

class ParseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    init_environment();
    reset_messages();
    currentscope = pofscope = predefined_VHDL_scope;
    // The driver's store of the packages of earlier sources.
    if (!package_scope) {
      package_scope = new_scope();
      package_scope->owner = new_id(IC_PROGRAM);
    }
    smo_sms_calls.clear();
    smo_sms_statements.clear();
  }
  void TearDown() override {
    if (!path_.empty()) std::remove(path_.c_str());
    currentscope = pofscope = predefined_VHDL_scope;
  }

  // Writes the text to a scratch file named after `stem` and the test (one
  // file per test: ctest runs the tests of a binary in parallel) and
  // compiles it; the messages go to err_. Returns the module's identifier,
  // NULL after a hard error.
  id_record* compile_text(const std::string& stem, const std::string& text) {
    path_ = ::testing::TempDir() + stem + "_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".vhd";
    std::ofstream(path_) << text;
    return compile_file(path_);
  }
  // Compiles an existing source file; the messages go to err_.
  id_record* compile_file(const std::string& path) {
    ::testing::internal::CaptureStderr();
    id_record* module = read_VHDL_file(path.c_str());
    err_ = ::testing::internal::GetCapturedStderr();
    return module;
  }
  // Whether the messages of the last compilation hold the text.
  bool said(const std::string& text) const { return err_.find(text) != std::string::npos; }

  std::string path_, err_;
};

}  // namespace vh::test
