// Tokens, numbers, casts and object expressions (see sim_cmd_args.h).
#include "sim/kernel/sim_cmd_args.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_symtab.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_nam_query.h"
#include "lib/xpt/xpt_util.h"
#include "lib/xpt/xpt_wild.h"
#include "sim/kernel/sim_wild_iter.h"
#include "sim/sim_query.h"

// Argument text is consumed through a cursor owned by the caller, which moves past what each call
// reads. parse_exp takes an optional cast and one token, then tries lookups from the most specific
// to the loosest and ends with a placeholder. The wildcard state sim_wild_a and the placeholder
// are shared by all calls: a running wildcard is served before the cursor is read, and the next
// unresolved name overwrites the placeholder.
int eliminate_back_slash_in_arg_flag = 0;

namespace {

// The conversion to unsigned char is needed because isspace is undefined for negative char values.
bool is_blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

bool is_name_char(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u > 127) return false;
  return std::isalnum(u) || c == '.' || c == '_' || c == '$' || c == '~' || c == '*' || c == '#' || c == '\\';
}

// The range 33 to 126 leaves out the blank, control characters, DEL and bytes beyond ASCII.
bool is_escapable(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u > 32 && u < 127;
}

const char* skip_blanks(const char* p) {
  while (*p != '\0' && is_blank(*p)) ++p;
  return p;
}

std::string without_backslashes(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s)
    if (c != '\\') out += c;
  return out;
}

// Cast words, the first that the typed word abbreviates winning.
struct CastName {
  const char* name;
  int kind;
};
// Order decides short words: "p" gives PIN rather than PORT or PROCESS, and "b" gives BUS rather
// than BEHAVIOR.
constexpr CastName kCasts[] = {
    {"NET", SIM_SYM_NET},           {"ELEMENT", SIM_SYM_ELEMENT}, {"PIN", SIM_SYM_PIN},
    {"VECTOR", SIM_SYM_VECTOR},     {"BUS", SIM_SYM_BUS},         {"TIMEPLATE", SIM_SYM_TIMEPLATE},
    {"PORT", SIM_SYM_PIN},          {"SIGNAL", SIM_SYM_NET},      {"WIRE", SIM_SYM_NET},
    {"PROCESS", SIM_SYM_ELEMENT},   {"BEHAVIOR", SIM_SYM_BEHAVE_VAR}, {"BHVR", SIM_SYM_BEHAVE_VAR},
    {"VHCC", SIM_SYM_BEHAVE_VAR},   {"BML", SIM_SYM_BEHAVE_VAR},  {"GATE", SIM_SYM_ELEMENT},
    {"COMMAND", SIM_SYM_COMMAND},   {"COMPONENT", SIM_SYM_ELEMENT},
};

// Only the typed word is folded to upper case, so table names must be upper case. For example "po"
// fails on PIN at its second letter and then fits PORT, which yields SIM_SYM_PIN. An empty word
// would fit the first entry; read_cast returns before that can happen.
int cast_kind_of(const std::string& word) {
  for (const CastName& c : kCasts) {
    const size_t n = std::strlen(c.name);
    // Besides rejecting words that are too long, this keeps the index into c.name within the name.
    if (word.size() > n) continue;
    bool fits = true;
    for (size_t i = 0; i < word.size() && fits; ++i)
      fits = std::toupper(static_cast<unsigned char>(word[i])) == c.name[i];
    if (fits) return c.kind;
  }
  return 0;
}

// Reads an optional cast at the cursor: returns its kind (0 for none) and
// the word as typed.
int read_cast(const char** cursor, std::string& word) {
  word.clear();
  const char* p = skip_blanks(*cursor);
  if (*p != '(') return 0;
  const char* w = skip_blanks(p + 1);
  const char* end = w;
  while (std::isalpha(static_cast<unsigned char>(*end))) ++end;
  // The cursor has not moved yet, so get_token will read the parenthesis as an ordinary
  // one-character token.
  if (end == w) return 0;
  word.assign(w, end);
  const int kind = cast_kind_of(word);
  if (kind == 0) {
    sim_xpt_err(2, 21200, "Unrecognized cast operator '%s' ignored.", word.c_str());
    return 0;
  }
  p = skip_blanks(end);
  if (*p == ')')
    ++p;
  else
    sim_xpt_err(2, 21201, "Incorrect cast expression. Expecting ')' not '%s'.\nCast expression accepted.", p);
  *cursor = skip_blanks(p);
  return kind;
}

// The placeholder returned for a name that nothing resolves.
sim_symbol placeholder;
// Owns the characters that placeholder.name points to, so it must live as long as the placeholder.
std::string placeholder_name;

sim_symbol* lookup_wanted_or_any(const std::string& name, int wanted) {
  // The wanted kind goes first because one name may exist under several kinds; 0 goes straight to
  // the search of any kind.
  if (wanted != 0)
    if (sim_symbol* s = sim_lookup_specific_type(name.c_str(), wanted)) return s;
  return sim_lookup_any_type(name.c_str());
}

// A hierarchical net name (instance path, ".", net) mapped to its flat net.
sim_symbol* lookup_hierarchical(const std::string& token, int wanted) {
  if (token.find('.') == std::string::npos) return nullptr;
  const int net = get_netnum_from_netname(token.c_str(), kyp_env.vhdl_names);
  if (net <= 0) return nullptr;
  sim_symbol* s = lookup_wanted_or_any(sim_get_net_name(net), wanted);
  if (s != nullptr) {
    // Flushing first keeps the warning behind output already written to stdout.
    std::fflush(stdout);
    std::fprintf(stderr, "WARNING: Signal name '%s' was mapped to '%s' net.\n", token.c_str(), s->name);
  }
  return s;
}

}  // namespace

int get_token(const char** cursor, std::string& token, int bracket_flag) {
  token.clear();
  if (cursor == nullptr || *cursor == nullptr) return 0;
  const char* p = skip_blanks(*cursor);
  if (*p == '\0') return 0;
  const bool vhdl = kyp_env.vhdl_names != 0;
  const char open = vhdl ? '(' : '[', close = vhdl ? ')' : ']';
  // A bracket can continue a name but not begin one: with the flag "a[3]" is one token, while
  // "[3]" yields just "[".
  if (is_name_char(*p)) {
    bool escaped = false;  // after a backslash every printable non-blank character belongs
    while (*p != '\0') {
      const char c = *p;
      // The escape lasts to the end of the token, so "\a+b c" gives "\a+b" and stops at the blank.
      if (c == '\\') escaped = true;
      if (is_name_char(c) || (escaped && is_escapable(c)) || (bracket_flag && (c == open || c == close))) {
        token += c;
        ++p;
      } else {
        break;
      }
    }
  } else {
    token += *p++;
  }
  *cursor = skip_blanks(p);
  return static_cast<int>(token.size());
}

int sim_get_token_int(const char* text, int* error, int base) {
  *error = 1;
  if (text == nullptr) return 0;
  const char* p = skip_blanks(text);
  // strtol would accept a sign, so a digit is demanded first.
  if (!std::isdigit(static_cast<unsigned char>(*p))) return 0;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(p, &end, base);
  // ERANGE covers values too large for long, the comparison those that fit long but not int, such
  // as 2147483648 where long has 64 bits.
  if (errno == ERANGE || value > INT_MAX) return 0;
  // With base 10 "0x1F" stops at the x and is an error; with base 0 it is read whole as 31.
  if (*end != '\0' && !is_blank(*end)) return 0;
  *error = 0;
  return static_cast<int>(value);
}

double sim_get_token_double(const char* text, int* error) {
  *error = 1;
  if (text == nullptr) return 0;
  const char* p = skip_blanks(text);
  if (!std::isdigit(static_cast<unsigned char>(*p))) return 0;
  char* end = nullptr;
  const double value = std::strtod(p, &end);
  if (*end != '\0' && !is_blank(*end)) return 0;
  *error = 0;
  return value;
}

sim_symbol* parse_exp(const char** cursor, int wanted_kind) {
  // 1. The current wildcard goes on while it is asked for the same kind.
  if (sim_wild_active(&sim_wild_a)) {
    // The cursor already stands behind the pattern, so matches are returned without reading text.
    // Once they run out, control goes on to the next token: "a* b" yields the matches of a*, then
    // b.
    if (sim_wild_a.wanted_kind == wanted_kind) {
      if (sim_symbol* s = sim_get_next_wild_symbol(&sim_wild_a, wanted_kind)) return s;
    } else {
      // A request for another kind abandons the matches not yet returned.
      sim_clear_wild_symbol(&sim_wild_a);
    }
  }
  if (cursor == nullptr || *cursor == nullptr) return nullptr;

  // 2. Cast and token.
  std::string cast_word, token;
  const int cast = read_cast(cursor, cast_word);
  if (get_token(cursor, token, 1) == 0) {
    if (cast != 0) sim_xpt_err(2, 21202, "Unexpected cast operator '%s' ignored.", cast_word.c_str());
    return nullptr;
  }
  const std::string typed = token;

  // 3. Wildcards: a symbol of exactly that name first, then the iteration.
  if (xpt_is_wild(token.c_str())) {
    if (cast != 0 && cast != SIM_SYM_PIN)
      if (sim_symbol* s = sim_lookup_specific_type(token.c_str(), cast)) return s;
    if (wanted_kind != 0 && wanted_kind != SIM_SYM_PIN)
      if (sim_symbol* s = sim_lookup_specific_type(token.c_str(), wanted_kind)) return s;
    sim_init_wild_symbol(&sim_wild_a, token.c_str(), wanted_kind, cast);
    return sim_get_next_wild_symbol(&sim_wild_a, wanted_kind);
  }

  // 4. The cast's kind.
  if (cast != 0) {
    sim_symbol* s = sim_lookup_target_type(token.c_str(), cast);
    if (s == nullptr && eliminate_back_slash_in_arg_flag)
      s = sim_lookup_target_type(without_backslashes(token).c_str(), cast);
    if (s != nullptr) return s;
    // A failed cast is reported but does not end the search; the lookups below may still find the
    // name under another kind.
    sim_xpt_err(2, 21203, "String %s not found as type %s.", token.c_str(), cast_word.c_str());
  }
  // 5.-7. The wanted kind, any kind, then both without backslashes.
  if (sim_symbol* s = lookup_wanted_or_any(token, wanted_kind)) return s;
  // The stripped spelling comes second so that a symbol stored with its backslashes wins.
  if (eliminate_back_slash_in_arg_flag)
    if (sim_symbol* s = lookup_wanted_or_any(without_backslashes(token), wanted_kind)) return s;
  // 8. A hierarchical name through the hierarchy name file.
  if (sim_symbol* s = lookup_hierarchical(typed, wanted_kind)) return s;
  if (eliminate_back_slash_in_arg_flag)
    if (sim_symbol* s = lookup_hierarchical(without_backslashes(typed), wanted_kind)) return s;
  // 9. The placeholder.
  placeholder_name = typed;
  // The pointer is taken anew each time because assigning to the string can move its buffer.
  placeholder.name = placeholder_name.data();
  placeholder.kind = 0;
  placeholder.value = sim_symbol_value();
  return &placeholder;
}

bool sim_on_word(const std::string& word) {
  // For "1", "T" and "t" only the first character counts, so "10" and "test" switch on as well,
  // while "yes" does not.
  return !word.empty() && (word[0] == '1' || word[0] == 'T' || word[0] == 't' || xpt_strcaseeq(word.c_str(), "on"));
}
