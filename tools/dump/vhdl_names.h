// VHDL identifiers for printed names.
#pragma once

#include <string>
#include <unordered_set>

// 1 when the word is a VHDL reserved word (case ignored).
bool vhdl_reserved_word(const std::string& word);

// The VHDL basic identifier a name becomes: every character that is not a
// letter or digit becomes "_", runs of "_" become one, leading and
// trailing "_" go, and a name that then does not begin with a letter gets
// the prefix "n_" ("n" alone for an empty name).
std::string vhdl_basic_name(const std::string& name);

// The names of one design unit: each claimed name comes back as a basic
// identifier that no earlier claim, no reserved word and no reserved name
// has taken (VHDL ignores case), with "_1", "_2" ... appended on a
// collision. Two different nets never print as one name.
class vhdl_name_table {
 public:
  // Marks a name as taken without printing it (entity and component names).
  void reserve(const std::string& name);
  // The unique basic identifier for `name`, now taken.
  std::string claim(const std::string& name);

 private:
  bool free(const std::string& lower) const;
  std::unordered_set<std::string> taken_;  // lower case
};
