// Read-only opens refuse a directory that does not exist; a test that uses a
// fresh scratch database read-only makes its directory first.
#pragma once

#include <filesystem>

// Creates the directory `path` when it is missing and returns `path`.
inline const char* scratch_dir(const char* path) {
  std::filesystem::create_directories(path);
  return path;
}
