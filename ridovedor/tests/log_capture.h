// A screen for the stitcher's log that keeps what it is shown, one line per
// message ("TAG text", the tag padded to three characters), for the tests
// to compare.
#pragma once

#include <cstdio>
#include <string>

#include "ridovedor/log.h"

namespace rv {

class Capture : public LogScreen {
 public:
  void print(const char* tag, const char* text) override {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%-3s ", tag);
    lines += buf + std::string(text) + "\n";
  }
  void flush() override {}
  std::string lines;
};

}  // namespace rv
