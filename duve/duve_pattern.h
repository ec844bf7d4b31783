// A wildcard name of the advisor's commands compiled as a POSIX regular
// expression, with the circuit's case rule (letters of either case for a
// circuit compiled from VHDL).
#pragma once

#include <regex.h>

#include <string>

#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_wild.h"

class name_pattern {
 public:
  explicit name_pattern(const std::string& token) {
    char* p = xpt_make_pattern(token.c_str(), kyp_env.vhdl_names ? 1 : 0);
    expression_ = p != nullptr ? p : "";
    ok_ = p != nullptr && regcomp(&re_, p, REG_NOSUB) == 0;
    xpt_free_pattern(p);
  }
  ~name_pattern() {
    if (ok_) regfree(&re_);
  }
  name_pattern(const name_pattern&) = delete;
  name_pattern& operator=(const name_pattern&) = delete;
  // False when the expression did not compile.
  bool ok() const { return ok_; }
  const std::string& expression() const { return expression_; }
  bool match(const char* name) const { return ok_ && name != nullptr && regexec(&re_, name, 0, nullptr, 0) == 0; }

 private:
  regex_t re_{};
  bool ok_ = false;
  std::string expression_;
};
