// Option declaration, command-line parsing and the common help layout.
#include "lib/xpt/xpt_arg.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_err.h"
#include "lib/xpt/xpt_sf.h"
#include "lib/xpt/xpt_syscalls.h"
#include "lib/xpt/xpt_util.h"

namespace {

// The declared options, in declaration order.
std::vector<std::unique_ptr<xpt_arg>> g_args;

// Destinations of the standard options.
int g_release_given, g_help_given, g_h_given, g_debug_given, g_debug_value;

void set_flag(int* p) {
  if (p) *p = 1;
}

// For mistakes in the program's own option setup, not in what the user typed: the first one ends
// the run, whereas command-line errors are collected by the parser.
[[noreturn]] void declaration_error(int number, const char* format, const char* a = nullptr,
                                    const char* b = nullptr) {
  xpt_err(stdout, XPT_ERROR, number, format, a, b);
  xpt_exit(91);
}

bool equal_nocase(const std::string& a, const char* b) { return xpt_strcaseeq(a.c_str(), b) == 1; }
bool is_option_word(const char* w) { return w[0] == '-'; }

void append_word(xpt_arg_list** head, const char* word) {
  if (!head) return;
  auto* cell = static_cast<xpt_arg_list*>(sf_malloc(sizeof(xpt_arg_list)));
  cell->value = xpt_strdup(word);
  cell->next = nullptr;
  // Walking the links rather than the cells lets an empty list and a filled one share the same
  // store. The walk starts at the caller's pointer, which must therefore be null or a valid list.
  xpt_arg_list** tail = head;
  while (*tail) tail = &(*tail)->next;
  *tail = cell;
}

// An integer in base 0 that uses up the whole word and fits an int.
bool parse_int(const char* word, int* out) {
  // strtol reports overflow only through errno, which must be cleared first or an old ERANGE would
  // reject a good number.
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(word, &end, 0);
  // An empty word leaves `end` at the start, and "12x" leaves it at the 'x'; both fail. "0x10"
  // gives 16 and "010" gives 8. The int limits matter where long is wider than int.
  if (end == word || *end != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
  *out = static_cast<int>(v);
  return true;
}

void print_banner() {
  std::printf("KYP/%-10s  %s %s\n", kyp_env.prog_id.c_str(), kyp_env.long_name ? kyp_env.long_name : "",
              kyp_env.release ? kyp_env.release : "");
}

// Options without help text stay out of both layouts, which also lets the long help dereference
// `help` unchecked. -debug has a text but is left out by name.
bool listed(const xpt_arg& a) { return a.help.has_value() && !equal_nocase(a.name, "-debug"); }

void print_long_help() {
  print_banner();
  std::printf("\n%s\n", kyp_env.description ? kyp_env.description : "");
  std::printf("\nCommand-line option names can be abbreviated if unambiguous,\n");
  std::printf("and the case of characters in the option name is ignored.\n");
  std::printf("\nCommand-line options:\n");
  for (const auto& a : g_args) {
    if (!listed(*a)) continue;
    std::printf("    %s", a->name.c_str());
    if (a->value_help) std::printf(" [%s]", a->value_help->c_str());
    std::printf("\n            -- %s\n", a->help->c_str());
  }
}

void print_short_help() {
  print_banner();
  std::printf("Command-line options:\n");
  for (const auto& a : g_args) {
    if (!listed(*a)) continue;
    std::printf("    %s", a->name.c_str());
    if (a->value_help) std::printf(" [%s]", a->value_help->c_str());
    std::printf("\n");
  }
  std::printf("\nFor more information, try the '-help' command-line option.\n");
}

// The parse of one command line.
class Parser {
 public:
  // Keeps plain pointers into g_args, so the option list must not be cleared while a parser is in
  // use. If several model options are declared, the last one counts.
  Parser(int argc, char** argv) : argv_(argv), last_(argc - 1) {
    for (const auto& a : g_args) {
      if (a->kind == XPT_ARG_MODEL) model_ = a.get();
      if (a->kind == XPT_ARG_MODEL_LIST) model_list_ = a.get();
    }
  }

  // Parses every word; returns the number of errors reported.
  int run() {
    // Both handlers return the index of the next word to examine, which is at least i + 1, so the
    // loop ends even after errors.
    int i = 1;
    while (i <= last_) i = is_option_word(argv_[i]) ? option(i) : positional(i);
    return errors_;
  }

 private:
  bool model_expected() const { return model_ && !model_taken_; }

  void error(int number, const char* format, const char* a, const char* b = nullptr) {
    xpt_err(stdout, XPT_ERROR, number, format, a, b);
    ++errors_;
  }

  // The option a word names, or null after reporting it as undefined or
  // ambiguous.
  xpt_arg* lookup(const char* word) {
    // A full name wins before prefixes are tried. Without this pass "-h" would also match "-help"
    // and be reported as ambiguous.
    for (const auto& a : g_args)
      if (equal_nocase(a->name, word)) return a.get();
    std::vector<xpt_arg*> hits;
    const size_t len = std::strlen(word);
    // With only the standard options declared, "-he" finds just -help, while "-" alone fits all
    // four and is ambiguous.
    for (const auto& a : g_args)
      if (xpt_strncaseeq(a->name.c_str(), word, static_cast<int>(len))) hits.push_back(a.get());
    if (hits.size() == 1) return hits[0];
    if (hits.empty()) {
      error(500014, "Command-line: argument '%s' not defined.\n", word);
    } else {
      std::string names;
      for (const xpt_arg* h : hits) names += (names.empty() ? "" : ", ") + h->name;
      error(500015, "Command-line: ambiguous argument '%s': %s.\n", word, names.c_str());
    }
    return nullptr;
  }

  // Reports a missing or bad value: the short form when the word is the
  // option's full name, the form naming the typed word otherwise.
  void value_error(const xpt_arg& a, const char* word, int full_number, const char* full_text,
                   const char* abbrev_text) {
    // The messages come in pairs with consecutive numbers: a missing string for "-vector_file"
    // typed in full is 500004, and for "-vec" it is 500005, which also shows the typed word.
    if (equal_nocase(a.name, word)) {
      error(full_number, full_text, a.name.c_str());
    } else {
      error(full_number + 1, abbrev_text, a.name.c_str(), word);
    }
  }

  int option(int i) {
    const char* word = argv_[i];
    xpt_arg* a = lookup(word);
    if (!a) return i + 1;
    // A repeated option is counted as an error but still processed, so that its value word is
    // consumed and does not cause a second, misleading message as a stray model name.
    if (a->seen) {
      if (equal_nocase(a->name, word)) {
        error(500002, "Command-line: multiple occurences of '%s'.\n", a->name.c_str());
      } else {
        error(500003, "Command-line: multiple occurences of '%s' at argument '%s'.\n", a->name.c_str(), word);
      }
    }
    a->seen = 1;
    set_flag(a->given);
    // A word starting with '-' is not taken as a value, so "-debug -1" reports a missing integer
    // and then looks up "-1" as an option.
    const bool has_value = i < last_ && !is_option_word(argv_[i + 1]);
    const char* value = has_value ? argv_[i + 1] : nullptr;
    switch (a->kind) {
      case XPT_ARG_STRING:
      case XPT_ARG_OPT_STRING:
        if (!has_value) {
          if (a->kind == XPT_ARG_STRING) {
            value_error(*a, word, 500004, "Command-line: string expected for '%s'.\n",
                        "Command-line: string expected for '%s' at argument '%s'.\n");
          }
          return i + 1;
        }
        // The last word goes to a model name that is still outstanding: in "prog -opt ckt", ckt
        // becomes the model and value_set stays 0, while in "prog ckt -opt val" the option gets
        // val. A required string takes the word in both cases.
        if (i + 1 == last_ && a->kind == XPT_ARG_OPT_STRING && model_expected()) return i + 1;
        if (a->text_value) *a->text_value = xpt_strdup(value);
        set_flag(a->value_set);
        return i + 2;
      case XPT_ARG_INT:
      case XPT_ARG_OPT_INT: {
        if (!has_value) {
          if (a->kind == XPT_ARG_INT) {
            value_error(*a, word, 500006, "Command-line: integer expected for '%s'.\n",
                        "Command-line: integer expected for '%s' at argument '%s'.\n");
          }
          return i + 1;
        }
        if (i + 1 == last_ && a->kind == XPT_ARG_OPT_INT && model_expected()) return i + 1;
        int v = 0;
        if (!parse_int(value, &v)) {
          value_error(*a, word, 500008, "Command-line: valid integer expected for '%s'.\n",
                      "Command-line: valid integer expected for '%s' at argument '%s'.\n");
          return i + 1;  // the value word is examined as an ordinary word
        }
        if (a->int_value) *a->int_value = v;
        set_flag(a->value_set);
        return i + 2;
      }
      case XPT_ARG_STRING_LIST: {
        // Reserves the last word for an outstanding model name. In "prog -list a b ckt" last_ is 4
        // and limit 3, so the list gets a and b, and ckt is left for positional(). With "prog
        // -list a" the limit is 1: the list is reported as empty and a becomes the model.
        const int limit = (!model_ || model_taken_) ? last_ : last_ - 1;
        if (i >= limit || is_option_word(argv_[i + 1])) {
          value_error(*a, word, 500010, "Command-line: valid string expected for '%s'.\n",
                      "Command-line: valid string expected for '%s' at argument '%s'.\n");
          return i + 1;
        }
        if (a->list_value) *a->list_value = nullptr;  // a new list replaces an earlier one
        int j = i + 1;
        while (true) {
          append_word(a->list_value, argv_[j]);
          if (j >= limit || is_option_word(argv_[j + 1])) break;
          ++j;
        }
        return j + 1;
      }
      // No value is consumed here, so a plain word after a flag is examined as a positional word.
      default:  // flags, and model options typed as option words
        return i + 1;
    }
  }

  int positional(int i) {
    const char* word = argv_[i];
    // Takes the run of plain words up to the next option. Later runs are appended to the same
    // list, so "a b -x c" with a flag -x gives a, b, c. The list isn't reset here: the caller's
    // pointer must start out null.
    if (model_list_) {
      model_list_->seen = 1;
      set_flag(model_list_->given);
      int j = i;
      while (j <= last_ && !is_option_word(argv_[j])) append_word(model_list_->list_value, argv_[j++]);
      return j;
    }
    if (!model_) {
      error(500012, "Command-line: extraneous model name or invalid option found '%s'.\n", word);
    } else if (model_taken_) {
      error(500013, "Command-line: duplicate model names found: '%s' and '%s'.\n", model_word_, word);
    } else {
      if (model_->text_value) *model_->text_value = xpt_strdup(word);
      set_flag(model_->given);
      // Tracked apart from `given`, which the caller may leave null. From here on optional values
      // and string lists may use the last word, and a second plain word is an error that leaves
      // the first name in place.
      model_taken_ = true;
      model_word_ = word;
    }
    return i + 1;
  }

  char** argv_;
  int last_;
  xpt_arg* model_ = nullptr;
  xpt_arg* model_list_ = nullptr;
  bool model_taken_ = false;
  const char* model_word_ = nullptr;
  int errors_ = 0;
};

}  // namespace

void xpt_init_arg(const char* name, const char* help, const char* value_help, int kind, int* given,
                  int* value_set, char** text_value, int* int_value, xpt_arg_list** list_value) {
  // These checks cover the destinations the option can't do without; other destinations may be
  // null and are then skipped on writing. Name clashes are found later, in xpt_get_args, once the
  // standard options are present.
  if (!name) declaration_error(500021, "KYP_ARG INIT: null argument or help string.\n");
  if (kind == XPT_ARG_MODEL && !text_value) {
    declaration_error(500022, "KYP_ARG INIT: invalid pointer setup for model argument.\n");
  }
  if (kind == XPT_ARG_OPT_STRING && !text_value) {
    declaration_error(500023, "KYP_ARG INIT: invalid pointer setup for %s argument.\n", name);
  }
  if (kind == XPT_ARG_STRING_LIST && !list_value) {
    declaration_error(500024, "KYP_ARG INIT: invalid pointer setup for %s argument.\n", name);
  }
  if (kind == XPT_ARG_MODEL_LIST && !list_value) {
    declaration_error(500025, "KYP_ARG INIT: invalid pointer setup for %s argument.\n", name);
  }
  auto a = std::make_unique<xpt_arg>();
  a->name = name;
  if (help) a->help = help;
  if (value_help) a->value_help = value_help;
  a->kind = kind;
  a->given = given;
  a->value_set = value_set;
  a->text_value = text_value;
  a->int_value = int_value;
  a->list_value = list_value;
  // Only the two flags are reset. Text, integer and list destinations keep what the caller put
  // there, which serves as the default when the option is absent.
  if (given) *given = 0;
  if (value_set) *value_set = 0;
  g_args.push_back(std::move(a));
}

// Frees the option records, so pointers obtained from xpt_find_arg are invalid afterwards.
void xpt_clear_args() { g_args.clear(); }

// Follows the same two passes as the parser's lookup, but silently. The standard options are found
// only after xpt_get_args has added them.
const xpt_arg* xpt_find_arg(const char* word) {
  if (word == nullptr) return nullptr;
  for (const auto& a : g_args)
    if (equal_nocase(a->name, word)) return a.get();
  const xpt_arg* hit = nullptr;
  int hits = 0;
  // The length test below makes an empty word name nothing, instead of treating it as a prefix.
  const size_t len = std::strlen(word);
  for (const auto& a : g_args)
    if (len > 0 && xpt_strncaseeq(a->name.c_str(), word, static_cast<int>(len))) {
      hit = a.get();
      ++hits;
    }
  return hits == 1 ? hit : nullptr;
}

// Adds the standard options on each call, so a second call needs xpt_clear_args and fresh
// declarations first; otherwise the duplicate check ends the program on "-release".
void xpt_get_args(int argc, char** argv) {
  g_debug_value = 0;
  xpt_init_arg("-release", "Display program release number.", nullptr, XPT_ARG_FLAG, &g_release_given, nullptr,
               nullptr, nullptr, nullptr);
  xpt_init_arg("-help", "Display long help message.", nullptr, XPT_ARG_FLAG, &g_help_given, nullptr, nullptr,
               nullptr, nullptr);
  xpt_init_arg("-h", "Display short help message.", nullptr, XPT_ARG_FLAG, &g_h_given, nullptr, nullptr, nullptr,
               nullptr);
  xpt_init_arg("-debug", "Set debug level.", "integer value", XPT_ARG_INT, &g_debug_given, nullptr, nullptr,
               &g_debug_value, nullptr);

  // Declaration checks: names unique ignoring case; not both a model name
  // and a model list.
  xpt_arg* model = nullptr;
  xpt_arg* model_list = nullptr;
  // Runs after the standard options were added, so a program's own "-Help" is caught as a clash
  // with "-help".
  for (size_t i = 0; i < g_args.size(); ++i) {
    for (size_t j = i + 1; j < g_args.size(); ++j) {
      if (equal_nocase(g_args[i]->name, g_args[j]->name.c_str())) {
        declaration_error(500026, "KYP_ARG INIT: duplicate argument strings %s %s.\n", g_args[i]->name.c_str(),
                          g_args[j]->name.c_str());
      }
    }
    if (g_args[i]->kind == XPT_ARG_MODEL) model = g_args[i].get();
    if (g_args[i]->kind == XPT_ARG_MODEL_LIST) model_list = g_args[i].get();
  }
  // With both declared, positional() would give the plain words to the list and the model would
  // never be filled.
  if (model && model_list) declaration_error(500027, "KYP_ARG INIT: both model name and model list args.\n");

  Parser parser(argc, argv);
  // Errors come before the information options: "-help" together with an undefined option prints
  // the error and ends with 92, without the help text. Among the three that follow, -release wins
  // over -help, and -help over -h.
  if (parser.run() > 0) xpt_exit(92);

  kyp_env.debug_level = g_debug_given ? g_debug_value : 0;
  if (g_release_given) {
    print_banner();
    xpt_exit(0);
  }
  if (g_help_given) {
    print_long_help();
    xpt_exit(0);
  }
  if (g_h_given) {
    print_short_help();
    xpt_exit(0);
  }
  // The default is tried only while the destination is null, so a name preset by the caller is
  // kept. If no default is found the buffer stays empty, the model remains null and the program
  // goes on; `given` stays 0 in either case.
  if (model && model->text_value && !*model->text_value) {
    char buffer[1024];
    buffer[0] = '\0';
    xpt_get_default_modelname(buffer, sizeof buffer, "ckt");
    if (buffer[0]) {
      *model->text_value = xpt_strdup(buffer);
      xpt_err(stdout, XPT_WARNING, 500001, "Command-line: model name defaulting to '%s'.\n", buffer);
    }
  }
  // Only the variable's presence counts: an empty value or "0" also turns the check on.
  if (std::getenv("KYP_CHECK_NNM_FILE")) kyp_env.check_nnm_file = 1;
}
