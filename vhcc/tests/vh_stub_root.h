// An installation folder for vhcc's tests whose flattener is a stand-in:
// vhcc starts $KYP_ROOT/bin/flatr, so a test that wants to see what the
// compiler hands to its flattener points KYP_ROOT at such a folder.
#pragma once

#include <filesystem>
#include <string>

#include "tests/support/kyp_test.h"

namespace vhcc_test {

// Makes `where`/bin/flatr holding `script` (a shell script; empty: no
// flattener at all) and `where`/lib as a link to the installation's library
// folder, so that the standard logic package is found. Returns `where`.
inline std::filesystem::path stub_root(const std::filesystem::path& where, const std::string& script) {
  namespace fs = std::filesystem;
  fs::create_directories(where / "bin");
  if (!fs::exists(where / "lib")) fs::create_directory_symlink(kyp::test::kyp_root() / "lib", where / "lib");
  fs::remove(where / "bin" / "flatr");
  if (!script.empty()) {
    kyp::test::write_file(where / "bin" / "flatr", script);
    fs::permissions(where / "bin" / "flatr", fs::perms::owner_all);
  }
  return where;
}

}  // namespace vhcc_test
