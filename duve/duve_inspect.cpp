// Arguments of the inspection commands: plain names through the core's
// object-expression parser, wildcards as a scan of nets then elements.
#include "duve/duve_inspect.h"

#include <regex.h>
#include <strings.h>

#include <cstdio>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_prim_names.h"
#include "lib/xpt/xpt_wild.h"
#include "sim/control/sim_messages.h"
#include "sim/kernel/sim_cmd_args.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/stimulus/sim_run.h"

// A slot's compiled pattern: the same basic, case-sensitive syntax as the
// base library's one expression, but one per slot, so a scan compiles its
// pattern once instead of before every name.
struct inspect_regex {
  regex_t re{};
  bool ok = false;
  explicit inspect_regex(const std::string& expression) { ok = regcomp(&re, expression.c_str(), 0) == 0; }
  ~inspect_regex() {
    if (ok) regfree(&re);
  }
  // A copied regex_t would be freed by two destructors, so slots share the object through a
  // shared_ptr instead.
  inspect_regex(const inspect_regex&) = delete;
  inspect_regex& operator=(const inspect_regex&) = delete;
  bool match(const char* text) const { return ok && text != nullptr && regexec(&re, text, 0, nullptr, 0) == 0; }
};

inspect_selector first_selector;
inspect_selector second_selector;
std::string inspect_token;
int32_t second_match_count = 0;
uint8_t state_element_filter = 0;

namespace {

constexpr int kDlatch = 48;
constexpr int kDff1 = 49;

bool at_end(const char* cursor) {
  if (cursor == nullptr) return true;
  while (*cursor == ' ' || *cursor == '\t' || *cursor == '\n' || *cursor == '\r') ++cursor;
  return *cursor == '\0';
}

// Keeps the parser's object in the slot: a pin and the placeholder are
// shared symbols that the next parse overwrites, so the slot holds a copy.
sim_symbol* keep(inspect_selector& s, sim_symbol* object) {
  if (object == nullptr || (object->kind != SIM_SYM_PIN && object->kind != 0)) return object;
  s.own_name = object->name != nullptr ? object->name : "";
  s.own = *object;
  // The copied struct still points at the parser's name, so it is turned to own_name here. That
  // pointer refers to this slot's string, so own_name must not change while the object is in use.
  s.own.name = s.own_name.data();
  return &s.own;
}

// The first keyword (in this order) that the cast word begins; -1 none.
int cast_index(const std::string& word) {
  static const char* const keywords[] = {"NET", "ELEMENT", "PIN", "PORT", "SIGNAL", "WIRE", "PROCESS", "GATE", "COMPONENT"};
  for (int i = 0; i < 9; ++i) {
    const std::string k = keywords[i];
    // Any non-empty prefix matches, case ignored, and table order settles ties: "p" gives PIN (2),
    // "po" gives PORT (3) and "pr" gives PROCESS (6).
    if (!word.empty() && word.size() <= k.size() && strncasecmp(word.c_str(), k.c_str(), word.size()) == 0) return i;
  }
  return -1;
}

// Reads an optional cast, then the name, then makes the pattern. Positions start at 0 so that
// scan, which steps before it looks, begins at number 1; a cast sets one of them to -1 to shut out
// that kind.
int parse_wildcard(const char** cursor, inspect_selector& s, bool first) {
  s.element_position = 0;
  s.net_position = 0;
  s.wildcard = 1;
  if (get_token(cursor, inspect_token, 1) == 0) {
    sim_xpt_err(2, 60961, "Incomplete input.");
    return 0;
  }
  if (inspect_token == "(") {
    std::string word;
    if (get_token(cursor, word, 0) == 0) {
      sim_xpt_err(2, 60962, "Incomplete input.");
      return 0;
    }
    switch (cast_index(word)) {
      case 0: case 4: case 5: s.element_position = -1; break;
      case 1: case 6: case 7: case 8: s.net_position = -1; break;
      case 2: case 3: s.pin_cast = 1; break;
      default:
        sim_xpt_err(2, 60963, "Invalid cast operator '%s' with wildcard input.  Cast ignored.", word.c_str());
    }
    std::string close;
    if (get_token(cursor, close, 0) == 0) {
      sim_xpt_err(2, 60964, "Incomplete input.");
      return 0;
    }
    if (close != ")") {
      sim_xpt_err(2, 60965, "Unrecognized expression. Expecting ')' not '%s'.\nCommand ignored.", close.c_str());
      return 0;
    }
    if (get_token(cursor, inspect_token, 1) == 0) {
      sim_xpt_err(2, 60966, "Incomplete input.");
      return 0;
    }
  }
  if (s.pin_cast) {
    // The last point splits element from pin, so hierarchical names survive: "top.u1.Q" gives the
    // element pattern "top.u1" and the pin text "Q".
    const size_t point = inspect_token.rfind('.');
    if (point == std::string::npos) {
      sim_xpt_err(2, 60967, "Was expecting a pin as input because of type cast.  Cast ignored.");
      s.pin_cast = 0;
    } else {
      s.pin_text = inspect_token.substr(point + 1);
      inspect_token.resize(point);
    }
  }
  char* made = xpt_make_pattern(inspect_token.c_str(), kyp_env.vhdl_names);
  if (made == nullptr) {
    // An empty expression would match every name.
    sim_xpt_err(3, 60968, "Error in regular expression : %s.\nCommand ignored.", "(name pattern too long)");
    return 0;
  }
  s.pattern = made;
  xpt_free_pattern(made);
  s.compiled = std::make_shared<inspect_regex>(s.pattern);
  if (!s.compiled->ok) {
    sim_xpt_err(3, 60968, "Error in regular expression : %s.\nCommand ignored.", s.pattern.c_str());
    return 0;
  }
  if (first) std::fputs("\nWildcarded input.\n", sim_stdout);
  return 1;
}

// Advances the slot's scan to its next match: nets (unless excluded), then
// elements; under a pin cast, the pin of each matching element.
bool scan(inspect_selector& s, bool filter) {
  const inspect_regex& re = *s.compiled;
  if (!s.pin_cast && !filter && s.net_position != -1) {
    while (s.net_position < net_count) {
      // The position is advanced before the tests, so the next call resumes after this net whether
      // or not it matched, and net 0 is never offered.
      const int n = ++s.net_position;
      if (!re.match(sim_get_net_name(n))) continue;
      s.object = net_array[n].symbol;
      return true;
    }
  }
  if (s.element_position == -1) return false;
  while (s.element_position < element_count) {
    const int e = ++s.element_position;
    if (!re.match(sim_get_el_name(e))) continue;
    const int type = el_array[e].type;
    if (filter && type != kDlatch && type != kDff1) continue;
    sim_symbol* symbol = el_supp_array[e].symbol;
    if (!s.pin_cast) {
      s.object = symbol;
      return true;
    }
    const int pins = el_array[e].outputs + el_array[e].inputs;
    const int pin = xpt_pin_of_name(type, pins, s.pin_text.c_str());
    // An element that has no such pin is skipped without a message; the scan goes on to the next
    // one.
    if (pin == 0 || symbol == nullptr) continue;
    // The pin that the pin-name search found (the typed text may be a
    // pattern or differ in case), as the core's pin symbol would hold it.
    s.own_name = symbol->name;
    s.own = sim_symbol{};
    s.own.name = s.own_name.data();
    s.own.kind = SIM_SYM_PIN;
    s.own.value = symbol->value;
    s.own.pin = static_cast<uint16_t>(pin);
    s.own.spare = -1;
    s.object = &s.own;
    return true;
  }
  return false;
}

}  // namespace

int parse_selector(const char** cursor, int slot) {
  const bool first = slot == 1;
  inspect_selector& s = first ? first_selector : second_selector;
  s.calls = 0;
  s.wildcard = 0;
  s.pin_cast = 0;
  s.object = nullptr;
  s.pin_text.clear();
  if (first) second_match_count = 0;
  // Parsing either slot clears the filter, so a command that wants storage elements only must set
  // it after its last parse_selector call.
  state_element_filter = 0;
  if (cursor == nullptr || at_end(*cursor)) {
    sim_xpt_err(2, 60960, "Incomplete input.");
    return 0;
  }
  if (!xpt_is_wild(*cursor)) {
    s.object = keep(s, parse_exp(cursor, 0));
    return s.object != nullptr ? 1 : 0;
  }
  return parse_wildcard(cursor, s, first);
}

int next_first_match() {
  inspect_selector& s = first_selector;
  ++s.calls;
  // The interrupt ends the loop and is consumed here, so that the flag does not stop the next
  // command as well.
  if (sim_interrupt_trapped_flag) {
    sim_interrupt_trapped_flag = 0;
    std::fputs("\nCommand interrupted.\n\n", sim_stdout);
    return 0;
  }
  // A plain name yields a single step: calls is 1 on the first call, and later calls return 0.
  if (!s.wildcard) return s.calls == 1 ? 1 : 0;
  if (scan(s, state_element_filter != 0)) return 1;
  // Only a failure on the very first step means that nothing matched; after three matches the
  // fourth call fails with calls at 4 and stays silent.
  if (s.calls == 1) std::fputs("\nNo match.\n\n", sim_stdout);
  return 0;
}

int next_second_match() {
  inspect_selector& s = second_selector;
  // The flag is left set so that the next call of next_first_match ends the outer loop and prints
  // the notice.
  if (sim_interrupt_trapped_flag) return 0;
  if (s.calls == 0) {
    // calls is 0 after a parse or a finished pass, so this restarts the scan for the next first
    // point. A position of -1 is a cast's exclusion and must survive the rewind.
    if (s.net_position != -1) s.net_position = 0;
    if (s.element_position != -1) s.element_position = 0;
  }
  ++s.calls;
  if (!s.wildcard) {
    if (s.calls >= 2) {
      s.calls = 0;
      return 0;
    }
    return 1;
  }
  if (scan(s, false)) return 1;
  // second_match_count is not counted here: it is cleared when slot 1 is parsed, and the message
  // depends on what the command has added since.
  if (second_match_count == 0) std::fputs("\nNo match.\n\n", sim_stdout);
  s.calls = 0;
  return 0;
}

void print_match_header() {
  // The number is the step count, and inspect_for_each_object skips null objects before it prints,
  // so the printed numbers can have gaps.
  if (first_selector.wildcard) std::fprintf(sim_stdout, "\nMatch %d:\n", first_selector.calls);
}

int read_depth(const char* cursor, int fallback, int message, const char* word, int* depth) {
  *depth = fallback;
  if (at_end(cursor)) return 1;
  get_token(&cursor, inspect_token, 0);
  int error = 0;
  const int value = sim_get_token_int(inspect_token.c_str(), &error, 0);
  // Zero counts as invalid just like a parse error; *depth then still holds the fallback.
  if (error || value == 0) {
    sim_xpt_err(2, message, "Invalid depth '%s'. %s command ignored.", inspect_token.c_str(), word);
    return 0;
  }
  *depth = value;
  return 1;
}

void warn_extra_input(const char* cursor, int message) {
  if (at_end(cursor)) return;
  while (*cursor == ' ' || *cursor == '\t') ++cursor;
  sim_xpt_err(2, message, "Extra input '%s'. Ignored.", cursor);
}

int print_pin_report(const sim_symbol* pin) {
  const int el = static_cast<int>(pin->value.num);
  const int p = pin->pin;
  std::fputs("\n", sim_stdout);
  if (el <= 0 || el > element_count) return -1;
  const int count = el_array[el].outputs + el_array[el].inputs;
  if (p == 0) {
    std::fprintf(sim_stdout, "Pin %s.%d  Element first pin number is 1\n", sim_get_el_name(el), p);
    return -1;
  }
  if (p > count) {
    std::fprintf(sim_stdout, "Pin %s.%d  Element only has %d pins\n", sim_get_el_name(el), p, count);
    return -1;
  }
  // Pin numbers start at 1 and the array at 0, with outputs before inputs: on an element with 1
  // output and 2 inputs, pin 3 is pins[2], the second input.
  const int net = el_array[el].pins[p - 1].net;
  std::fprintf(sim_stdout, "Pin %4s connected to net %s.\n", sim_make_el_pin_name(el, p), sim_get_net_name(net));
  return net;
}

// Makes no range check: call it only after print_pin_report has returned a net, since pin 0 would
// read pins[-1].
int pin_direction(const sim_symbol* pin) {
  const int el = static_cast<int>(pin->value.num);
  return el_array[el].pins[pin->pin - 1].direction;
}
