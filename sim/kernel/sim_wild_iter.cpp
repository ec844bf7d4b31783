// The wildcard iterator (see sim_wild_iter.h). Each iteration compiles its
// patterns once into its own regular expressions, so the scan over nets and
// elements is one match per name without allocation.
#include "sim/kernel/sim_wild_iter.h"

#include <regex.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_symtab.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_prim_names.h"
#include "lib/xpt/xpt_wild.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"

// Finds the symbols whose names match a wildcard, one per call, by keeping every scan position in
// the iterator between calls. sim_init_wild_symbol resets the iterator, compiles the pattern and
// picks the kinds to search; sim_get_next_wild_symbol then runs the scan of the current kind and
// moves to the next kind when that scan returns null. Nets, elements and pins are walked by number
// through the model arrays, the other kinds through the symbol table with `current` as the cursor.
// When the last kind is exhausted the iterator resets itself, so a further call returns null at
// once.
sim_wild_iter sim_wild_a;

namespace {

// One compiled wildcard; matches nothing when the pattern did not compile.
class Wildcard {
 public:
  Wildcard() = default;
  Wildcard(const std::string& name, bool ignore_case) {
    char* expression = xpt_make_pattern(name.c_str(), ignore_case ? 1 : 0);
    if (expression == nullptr)
      sim_xpt_err(2, 20771, "Name pattern of %zu characters is too long; it matches nothing.", name.size());
    // A null expression must not reach regcomp, so the test order matters. ok_ also records
    // whether re_ owns anything: the destructor may call regfree only after a successful regcomp.
    ok_ = expression != nullptr && regcomp(&re_, expression, REG_NOSUB) == 0;
    xpt_free_pattern(expression);
  }
  ~Wildcard() {
    if (ok_) regfree(&re_);
  }
  // regex_t holds memory that regfree releases, so a copied Wildcard would release it twice.
  Wildcard(const Wildcard&) = delete;
  Wildcard& operator=(const Wildcard&) = delete;
  bool ok() const { return ok_; }
  bool match(const char* text) const { return ok_ && text != nullptr && regexec(&re_, text, 0, nullptr, 0) == 0; }

 private:
  regex_t re_{};
  bool ok_ = false;
};

// The pin symbol returned for a pin without a symbol of its own.
sim_symbol pin_symbol;

}  // namespace

// The header only declares this type, which keeps regex.h out of it. shared_ptr allows that
// because its deleter is fixed where make_shared runs; a unique_ptr member would need the full
// type wherever an iterator is destroyed. Besides the patterns it holds kind_index, the progress
// through kinds, so copies of an iterator share that progress.
struct sim_wild_iter::compiled {
  Wildcard circuit_case;   // whole pattern, circuit case rule (nets, elements)
  Wildcard any_case;       // whole pattern, case ignored (other kinds)
  bool has_pin_part = false;
  bool pin_by_number = false;
  // Both part pointers stay null unless has_pin_part is set, so test that flag before using them.
  std::unique_ptr<Wildcard> element_part;  // before the last ".", circuit case rule
  std::unique_ptr<Wildcard> pin_part;      // after the last ".", case ignored
  std::vector<int> kinds;  // kinds to search, in order
  size_t kind_index = 0;

  compiled(const std::string& pattern, int cast_kind)
      : circuit_case(pattern, kyp_env.vhdl_names != 0), any_case(pattern, true) {
    // The last dot splits the pattern, since element names may contain dots themselves: "u1.u2.a"
    // gives element "u1.u2" and pin "a". A pattern without a dot, or whose last dot is its first
    // or last character, gets no pin part and the pin scan yields nothing.
    const size_t dot = pattern.rfind('.');
    if (dot != std::string::npos && dot != 0 && dot + 1 != pattern.size()) {
      has_pin_part = true;
      const std::string el = pattern.substr(0, dot), pin = pattern.substr(dot + 1);
      element_part = std::make_unique<Wildcard>(el, kyp_env.vhdl_names != 0);
      pin_part = std::make_unique<Wildcard>(pin, true);
      // "12" and "1#" select pins by number; "A1" contains a letter and selects them by name.
      pin_by_number = pin.find_first_not_of("0123456789#") == std::string::npos;
    }
    if (cast_kind != 0) {
      kinds = {cast_kind};
    } else {
      kinds = {SIM_SYM_NET, SIM_SYM_ELEMENT, SIM_SYM_PIN, SIM_SYM_VECTOR, SIM_SYM_BUS, SIM_SYM_TIMEPLATE};
      if (atpg_flag) kinds.push_back(SIM_SYM_BEHAVE_VAR);
    }
  }
};

namespace {

// The symbol a matching net or element name yields: looked up for the cast
// kind, else for the wanted kind, unless that is the object's own kind.
sim_symbol* result_for(sim_symbol* own, int own_kind, const sim_wild_iter* it) {
  if (it->cast_kind != 0 && it->cast_kind != own_kind) return sim_lookup_specific_type(own->name, it->cast_kind);
  // Without a cast, a caller that wants another kind gets the symbol of that kind bearing the same
  // name. A null from the look-up makes the calling scan go on to its next name instead of ending.
  if (it->cast_kind == 0 && it->wanted_kind != 0 && it->wanted_kind != own_kind)
    return sim_lookup_specific_type(own->name, it->wanted_kind);
  return own;
}

sim_symbol* next_net(sim_wild_iter* it) {
  const Wildcard& w = it->re->circuit_case;
  // The position is advanced before use, so a reset value of 0 starts at net 1 and each later call
  // resumes just after the last match.
  while (++it->net_pos <= net_count) {
    sim_symbol* own = net_array[it->net_pos].symbol;
    if (own == nullptr || !w.match(own->name)) continue;
    if (sim_symbol* s = result_for(own, SIM_SYM_NET, it)) return s;
  }
  return nullptr;
}

sim_symbol* next_element(sim_wild_iter* it) {
  const Wildcard& w = it->re->circuit_case;
  while (++it->el_pos <= element_count) {
    sim_symbol* own = el_supp_array[it->el_pos].symbol;
    if (own == nullptr || !w.match(own->name)) continue;
    if (sim_symbol* s = result_for(own, SIM_SYM_ELEMENT, it)) return s;
  }
  return nullptr;
}

sim_symbol* next_pin(sim_wild_iter* it) {
  const auto& re = *it->re;
  if (!re.has_pin_part) return nullptr;
  // Element position 0 means the pin scan has not started.
  if (it->pin_el_pos == 0) it->pin_el_pos = 1, it->pin_pos = 0;
  char number[16];
  // pin_pos returns to 0 only when the element changes. A return from inside the loop leaves both
  // positions in place, so the next call continues with the following pin of the same element.
  for (; it->pin_el_pos <= element_count; ++it->pin_el_pos, it->pin_pos = 0) {
    const int el = it->pin_el_pos;
    sim_symbol* own = el_supp_array[el].symbol;
    if (own == nullptr || !re.element_part->match(own->name)) continue;
    // Pins are numbered from 1 across outputs and inputs together: an element with one output and
    // two inputs has pins 1 to 3.
    const int pins = el_array[el].outputs + el_array[el].inputs;
    while (++it->pin_pos <= pins) {
      const int pin = it->pin_pos;
      const char* label;
      if (re.pin_by_number) {
        std::snprintf(number, sizeof number, "%d", pin);
        label = number;
      } else {
        label = xpt_name_of_pin(el_array[el].type, pin);
      }
      if (!re.pin_part->match(label)) continue;
      // Kind 0 means the pin itself is the answer, either because pins were asked for or because
      // no kind was.
      const int kind = it->cast_kind != 0 && it->cast_kind != SIM_SYM_PIN ? it->cast_kind
                       : it->wanted_kind != SIM_SYM_PIN                   ? it->wanted_kind
                                                                          : 0;
      // Unlike a net or element match, a failed look-up here does not skip the match: the pin
      // symbol is returned instead.
      if (kind != 0)
        if (sim_symbol* s = sim_lookup_target_type(sim_make_el_pin_name(el, pin), kind)) return s;
      // One static symbol serves every pin result and the next match overwrites it, so a caller
      // must take what it needs before asking again. Its name is that of the element alone; the
      // pin number is in `pin`.
      pin_symbol.name = own->name;
      pin_symbol.kind = SIM_SYM_PIN;
      pin_symbol.value = sim_symbol_value(static_cast<int64_t>(el));
      pin_symbol.pin = static_cast<uint16_t>(pin);
      return &pin_symbol;
    }
  }
  return nullptr;
}

sim_symbol* next_table_symbol(sim_wild_iter* it, int kind) {
  // These kinds are filtered, not converted: a different wanted kind ends the scan before the
  // table is read.
  if ((it->cast_kind != 0 && it->cast_kind != kind) || (it->wanted_kind != 0 && it->wanted_kind != kind)) return nullptr;
  for (;;) {
    // A null cursor starts at the beginning of the table, and storing each symbol in `current`
    // lets the next call continue after it.
    it->current = sim_get_next_symbol(it->current, kind);
    if (it->current == nullptr) return nullptr;
    if (it->re->any_case.match(it->current->name)) return it->current;
  }
}

}  // namespace

void sim_clear_wild_symbol(sim_wild_iter* it) {
  it->cast_kind = it->wanted_kind = it->cur_kind = 0;
  it->net_pos = it->el_pos = it->pin_el_pos = it->pin_pos = 0;
  it->current = nullptr;
  it->pattern.clear();
  it->re.reset();
}

void sim_init_wild_symbol(sim_wild_iter* it, const char* pattern, int wanted_kind, int cast_kind) {
  sim_clear_wild_symbol(it);
  if (pattern == nullptr) return;
  it->pattern = pattern;
  it->wanted_kind = wanted_kind;
  it->cast_kind = cast_kind;
  it->re = std::make_shared<sim_wild_iter::compiled>(it->pattern, cast_kind);
  // Only the two whole-pattern forms decide whether the iteration starts; on failure the iterator
  // is left idle, as for a null pattern.
  if (!it->re->circuit_case.ok() || !it->re->any_case.ok()) {
    sim_clear_wild_symbol(it);
    return;
  }
  it->cur_kind = it->re->kinds.front();
}

// The second argument is ignored; the wanted kind given to sim_init_wild_symbol applies to the
// whole iteration.
sim_symbol* sim_get_next_wild_symbol(sim_wild_iter* it, int) {
  while (it->cur_kind != 0) {
    sim_symbol* s = nullptr;
    switch (it->cur_kind) {
      case SIM_SYM_NET: s = next_net(it); break;
      case SIM_SYM_ELEMENT: s = next_element(it); break;
      case SIM_SYM_PIN: s = next_pin(it); break;
      case SIM_SYM_VECTOR:
      case SIM_SYM_BUS:
      case SIM_SYM_TIMEPLATE:
      case SIM_SYM_BEHAVE_VAR: s = next_table_symbol(it, it->cur_kind); break;
      default: break;  // a cast to command keywords finds nothing
    }
    if (s != nullptr) {
      // For the table kinds `current` is the cursor and has already been set by next_table_symbol.
      if (it->cur_kind != SIM_SYM_VECTOR && it->cur_kind != SIM_SYM_BUS && it->cur_kind != SIM_SYM_TIMEPLATE &&
          it->cur_kind != SIM_SYM_BEHAVE_VAR)
        it->current = s;
      return s;
    }
    auto& re = *it->re;
    if (++re.kind_index >= re.kinds.size()) break;
    it->cur_kind = re.kinds[re.kind_index];
    // A net, element or pin result left here would be taken as a position in the symbol table by
    // the next kind's scan.
    it->current = nullptr;
  }
  sim_clear_wild_symbol(it);
  return nullptr;
}
