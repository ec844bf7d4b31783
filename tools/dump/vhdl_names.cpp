// VHDL identifiers for printed names.
#include "tools/dump/vhdl_names.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace {

// Sorted, lower case.
constexpr std::string_view kReserved[] = {
    "abs",       "access",    "after",     "alias",      "all",       "and",       "architecture",
    "array",     "assert",    "assume",    "attribute",  "begin",     "block",     "body",
    "buffer",    "bus",       "case",      "component",  "configuration", "constant", "context",
    "cover",     "default",   "disconnect", "downto",    "else",      "elsif",     "end",
    "entity",    "exit",      "fairness",  "file",       "for",       "force",     "function",
    "generate",  "generic",   "group",     "guarded",    "if",        "impure",    "in",
    "inertial",  "inout",     "is",        "label",      "library",   "linkage",   "literal",
    "loop",      "map",       "mod",       "nand",       "new",       "next",      "nor",
    "not",       "null",      "of",        "on",         "open",      "or",        "others",
    "out",       "package",   "parameter", "port",       "postponed", "procedure", "process",
    "property",  "protected", "pure",      "range",      "record",    "register",  "reject",
    "release",   "rem",       "report",    "restrict",   "return",    "rol",       "ror",
    "select",    "sequence",  "severity",  "shared",     "signal",    "sla",       "sll",
    "sra",       "srl",       "strong",    "subtype",    "then",      "to",        "transport",
    "type",      "unaffected", "units",    "until",      "use",       "variable",  "vmode",
    "vprop",     "vunit",     "wait",      "when",       "while",     "with",      "xnor",
    "xor"};

// The cast keeps bytes above 0x7F from reaching tolower as negative values, for which its
// behaviour is undefined.
std::string lower(const std::string& s) {
  std::string out = s;
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

// A linear search, so the table's sort order is not relied on, but its entries must stay lower
// case: only `word` is folded, "Signal" matching as "signal".
bool vhdl_reserved_word(const std::string& word) {
  return std::find(std::begin(kReserved), std::end(kReserved), lower(word)) != std::end(kReserved);
}

std::string vhdl_basic_name(const std::string& name) {
  std::string out;
  for (char ch : name) {
    const unsigned char c = static_cast<unsigned char>(ch);
    // The 0x80 test turns bytes that a locale may count as letters into separators.
    if (std::isalnum(c) && c < 0x80) {
      out += ch;
    } else if (!out.empty() && out.back() != '_') {
      // Written only after a kept character, so "/a//b[3]" gives "a_b_3" once the last "_" is
      // popped.
      out += '_';
    }
  }
  while (!out.empty() && out.back() == '_') out.pop_back();
  if (out.empty()) return "n";
  if (!std::isalpha(static_cast<unsigned char>(out[0]))) out = "n_" + out;
  return out;
}

void vhdl_name_table::reserve(const std::string& name) { taken_.insert(lower(name)); }

// `low` must already be lower case, since the set lookup does not fold it.
bool vhdl_name_table::free(const std::string& low) const {
  return taken_.count(low) == 0 && !vhdl_reserved_word(low);
}

// Call order decides who keeps the plain spelling: with "clk" taken, "Clk" becomes "Clk_1", and
// "signal" becomes "signal_1" even in an empty table.
std::string vhdl_name_table::claim(const std::string& name) {
  const std::string base = vhdl_basic_name(name);
  std::string pick = base;
  // The suffix goes on `base`, not on the last try, so a third "clk" is "clk_2" and not "clk_1_2".
  for (unsigned k = 1; !free(lower(pick)); ++k) pick = base + "_" + std::to_string(k);
  taken_.insert(lower(pick));
  return pick;
}
