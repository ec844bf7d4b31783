// Scanner and entry actions of the start-up alias file (grammar in
// vh_alias_gram.y).
#include "vhcc/vh_alias.h"

#include <cctype>
#include <cstring>
#include <iterator>
#include <cstdio>
#include <memory>
#include <string>

#include "vhcc/vh_predefined.h"
#include "vhcc/vh_scope.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_tree.h"

namespace vh {

int alias_lineno = 1;

namespace {

constexpr const char* kAliasFile = "kyp_vhdl.init";

std::string alias_text;  // the whole file
std::size_t alias_pos = 0;
int section_kind = 0;
// The next alias_lex call overwrites this, so the grammar actions must copy a name into
// external_name or internal_name while it is still the last token.
std::string token_text;  // text of the token read last, any length
std::string external_name;
std::string internal_name;

int peek_at(std::size_t i) {
  // The cast to unsigned char keeps bytes from 128 up from turning negative and being mistaken for
  // EOF.
  return i < alias_text.size() ? static_cast<unsigned char>(alias_text[i]) : EOF;
}

bool name_char(int c) { return c != EOF && c < 128 && (std::isalnum(c) || c == '_'); }

}  // namespace

int alias_lex() {
  static const char* const keywords[] = {"type-alias-section", "function-alias-section",
                                         "procedure-alias-section"};
  for (;;) {
    int c = peek_at(alias_pos);
    if (c == EOF) {
      token_text.clear();
      return 0;
    }
    ++alias_pos;
    // Counted as the newline is consumed, before white space is skipped, so warnings name the line
    // the scanner has reached.
    if (c == '\n') ++alias_lineno;
    if (c == ' ' || c == '\t' || c == '\f' || c == '\n' || c == '\r' || c == '\v') continue;
    token_text.assign(1, static_cast<char>(c));
    if (c == '$') return 257;
    if (c == '#') return 258;
    if (c == ';') return 259;
    if (c < 128 && std::isalpha(c)) {
      // alias_pos has already moved past the first letter, so the word starts one back.
      std::size_t start = alias_pos - 1;
      // Longest match: a section keyword wins over the name it starts with.
      for (int k = 0; k < 3; ++k) {
        std::size_t n = std::strlen(keywords[k]);
        // Keywords are compared with the raw text because name_char refuses '-': a plain name scan
        // would stop after "type". The character behind must not continue a name, so
        // "type-alias-sectionx" yields the name "type" first.
        if (alias_text.compare(start, n, keywords[k]) == 0 && !name_char(peek_at(start + n))) {
          alias_pos = start + n;
          token_text = keywords[k];
          // The order of keywords fixes the token codes 260 to 262, so reordering the array would
          // change what the parser receives.
          return 260 + k;
        }
      }
      while (name_char(peek_at(alias_pos))) token_text.push_back(alias_text[alias_pos++]);
      return 263;
    }
    // Anything else is skipped one character at a time.
  }
}

void alias_error(const char*) {
  std::fprintf(stderr, "\nw***** Syntax error detected at line %d of the alias file '%s'.\n", alias_lineno,
               kAliasFile);
  std::fprintf(stderr, "       The next token is '%s'.\n", token_text.c_str());
}

// The kind indexes the classes and words tables in alias_enter, so it must be 0, 1 or 2.
void alias_set_section(int kind) { section_kind = kind; }
void alias_keep_external() { external_name = token_text; }
void alias_keep_internal() { internal_name = token_text; }

void alias_enter() {
  // The external name must not be visible yet, while the internal name must exist and have the
  // class of the section. A rejected entry only prints a warning and declares nothing.
  if (search_all_IDtrees(currentscope, external_name.c_str(), 0)) {
    std::fprintf(stderr,
                 "w***** External name '%s' at line %d is already a predefined name which\n"
                 "       can not be aliased.\n",
                 external_name.c_str(), alias_lineno);
    return;
  }
  id_record* found = search_all_IDtrees(currentscope, internal_name.c_str(), 0);
  if (!found) {
    std::fprintf(stderr,
                 "w***** Internal name '%s' at line %d is not a predefined name which\n"
                 "       can be aliased to.\n",
                 internal_name.c_str(), alias_lineno);
    return;
  }
  static const int classes[] = {IC_TYPE, IC_STANDARD_FUNCTION, IC_STANDARD_PROCEDURE};
  static const char* const words[] = {"type", "function", "procedure"};
  if (found->id_class != classes[section_kind]) {
    std::fprintf(stderr, "w***** Internal name '%s' at line %d is not a predefined %s id.\n",
                 internal_name.c_str(), alias_lineno, words[section_kind]);
    return;
  }
  id_record* id = enter_name(external_name.c_str(), classes[section_kind], found->type);
  // The alias is a record of its own with the class and type of the predefined name; this property
  // leads back to the original record.
  putprop(id, found, pkey_alias_id);
}

void init_aliased_names() {
  // The file is closed on every way out, and the deleter is not called when fopen returned NULL.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(kAliasFile, "r"), &std::fclose);
  if (!f) return;
  alias_text.clear();
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f.get())) > 0;) alias_text.append(buf, n);
  // alias_lex works on these file-level variables, so the text must be loaded and the position and
  // line reset before alias_parse runs.
  alias_pos = 0;
  alias_lineno = 1;
  section_kind = 0;
  token_text.clear();
  std::fprintf(stderr, "\n>>>>>>>>>>>>>>>>>>>> Reading vhcc start-up file '%s' ...\n\n", kAliasFile);
  alias_parse();
  std::fprintf(stderr, "\n<<<<<<<<<<<<<<<<<<<< Finish reading vhcc start-up file '%s'.\n\n", kAliasFile);
  alias_text.clear();
}

}  // namespace vh
