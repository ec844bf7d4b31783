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

bool vhdl_reserved_word_is_open(const std::string& name) {
  return name.size() == 4 && (name[0] | 0x20) == 'o' && (name[1] | 0x20) == 'p' &&
         (name[2] | 0x20) == 'e' && (name[3] | 0x20) == 'n';
}

}  // namespace

bool vhdl_reserved_word(const std::string& word) {
  std::string lower = word;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return std::find(std::begin(kReserved), std::end(kReserved), lower) != std::end(kReserved);
}

std::string vhdl_identifier(const std::string& name) {
  bool ok = !name.empty() && std::isalpha(static_cast<unsigned char>(name[0])) && name.back() != '_';
  for (size_t i = 0; ok && i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (!(std::isalnum(c) || c == '_') || (c == '_' && i + 1 < name.size() && name[i + 1] == '_'))
      ok = false;
  }
  if (ok && (!vhdl_reserved_word(name) || vhdl_reserved_word_is_open(name))) return name;
  std::string ext = "\\";
  for (char c : name) {
    if (c == '\\') ext += '\\';
    ext += c;
  }
  ext += '\\';
  return ext;
}
