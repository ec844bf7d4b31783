// CommandFile: the scan chains, chain elements and repairs to build.
//
// STAND-IN: this version only checks that the command file opens.
#pragma once

namespace rv {

class CommandFile {
 public:
  // Reads the command file for a full-scan (1) or partial-scan (0) run, with
  // the elements sorted when `sort` is set. 1 on success, else
  // "Can't read command file %s" (or the line's error) and 0.
  int read(const char* path, int full_scan, int sort);
};

}  // namespace rv
