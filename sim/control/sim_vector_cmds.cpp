// The vector and bus definition commands (see sim_vector_cmds.h).
#include "sim/control/sim_vector_cmds.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_symtab.h"
#include "sim/control/sim_plot.h"
#include "sim/control/sim_print_file.h"
#include "sim/control/sim_startup.h"
#include "sim/kernel/sim_cmd_args.h"
#include "sim/kernel/sim_run_inputs.h"
#include "sim/sim_model.h"
#include "sim/sim_vec.h"

namespace {

// One collected list item: a net (null: the placeholder column) or a bus.
struct item {
  // At most one of the two pointers is set. With both null the item is the '$' placeholder, which
  // still takes up a column in the vector.
  sim_net* net = nullptr;
  sim_bus* bus = nullptr;
};

// Compares whole words without regard to case: "print" matches "PRINT", "IN2" does not match "IN".
// The lengths are compared first, which keeps b[i] inside the string. Folding covers the letters a
// to z alone and so does not depend on the locale.
bool same_word(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    char d = b[i];
    if (d >= 'a' && d <= 'z') d = static_cast<char>(d - 'a' + 'A');
    if (c != d) return false;
  }
  return true;
}

// Net number 0 is the placeholder and becomes a null pointer, so code that walks a vector can test
// for null and need not know the number.
sim_net* net_of(int net) { return net == 0 ? nullptr : &net_array[net]; }

// Clears or sets the print-watch flag of every net of a vector.
void mark_print(const sim_vec* vec, bool on) {
  if (vec == nullptr) return;
  // Changes a single flag bit and leaves the net's other flags alone. Placeholder columns arrive
  // here as null and are ignored.
  auto mark = [on](sim_net* n) {
    if (n == nullptr) return;
    if (on)
      n->flags |= SIM_NET_PRINTED;
    else
      n->flags = static_cast<uint8_t>(n->flags & ~SIM_NET_PRINTED);
  };
  // A bus entry is expanded into its member nets. The flag is a single bit, not a count, so a net
  // reached through two entries loses it on the first clearing. That is why callers clear the
  // whole vector and later set it again from the entries that remain.
  for (const sim_vec_entry* e = vec->first; e; e = e->next) {
    if (e->kind == SIM_VEC_BUS) {
      for (const sim_bus_member* m = e->bus ? e->bus->first : nullptr; m; m = m->next) mark(m->net);
    } else {
      mark(e->net);
    }
  }
}

// Clears or sets the input mark of every bus of a vector.
void mark_in(const sim_vec* vec, bool on) {
  if (vec == nullptr) return;
  // bus_cmd reads this mark to refuse changes to a bus that IN holds, so it has to follow the
  // entries of IN.
  for (const sim_vec_entry* e = vec->first; e; e = e->next)
    if (e->kind == SIM_VEC_BUS && e->bus) e->bus->in_in_vec = on ? 1 : 0;
}

// The marks a vector's entries carry (PRINT: print watch; IN: input mark).
void set_marks(sim_vec* vec, bool on) {
  // Two separate tests by pointer: a vector that is neither PRINT nor IN carries no marks, and the
  // call then does nothing.
  if (vec == print_vec) mark_print(vec, on);
  if (vec == in_vec) mark_in(vec, on);
}

// The memory comes from m_alloc and no constructor runs, so every field is set by hand. A bus wins
// over a net, and a bus entry keeps a null net.
sim_vec_entry* make_entry(const item& it) {
  auto* e = static_cast<sim_vec_entry*>(m_alloc(sizeof(sim_vec_entry)));
  e->next = nullptr;
  e->net = it.bus ? nullptr : it.net;
  e->kind = it.bus ? SIM_VEC_BUS : SIM_VEC_NET;
  e->bus = it.bus;
  return e;
}

// Adds at the tail through vec->last, keeping first, last and entries in step. Repeated names are
// not filtered out; each becomes its own column.
void append_items(sim_vec* vec, const std::vector<item>& items) {
  for (const item& it : items) {
    sim_vec_entry* e = make_entry(it);
    if (vec->last)
      vec->last->next = e;
    else
      vec->first = e;
    vec->last = e;
    ++vec->entries;
  }
}

// Frees the entries (not their buses) and empties the vector.
void free_entries(sim_vec* vec) {
  for (sim_vec_entry* e = vec->first; e;) {
    // The link has to be read before the entry is released.
    sim_vec_entry* next = e->next;
    m_free(e, sizeof(*e));
    e = next;
  }
  vec->first = vec->last = nullptr;
  vec->entries = 0;
}

// The message numbers of one way of reading a list.
struct list_msgs {
  // A zero in either of the first two numbers switches that check off, as new_vector does for a
  // vector that cannot be IN.
  int dollar;        // placeholder in IN (information)
  int decimal_bus;   // decimal bus in IN
  int unknown;       // neither a net nor a bus
};

// Reads a list of nets and buses; returns the number of errors.
int collect(const char* cursor, sim_vec* vec, const std::string& name, const list_msgs& m, std::vector<item>* out) {
  // Fills the caller's list and leaves the vector itself alone; vec just selects the special rules
  // for IN and PRINT. Reading goes on after an error, so one command reports its bad names
  // together, and the caller decides from the count whether to use the list.
  int errors = 0;
  bool dollar_noted = false;
  while (sim_symbol* s = parse_exp(&cursor, SIM_SYM_NET)) {
    if (s->kind == SIM_SYM_NET) {
      int net = static_cast<int>(s->value.num);
      // The note about skipped columns is given once per list, however many placeholders it
      // contains.
      if (net == 0 && vec == in_vec && vec != nullptr && !dollar_noted && m.dollar) {
        dollar_noted = true;
        sim_xpt_err(0, m.dollar, "Vector %s contains '$'.\nColumns of data in the VEC file will be skipped.", "IN");
      }
      out->push_back({net_of(net), nullptr});
    } else if (s->kind == SIM_SYM_BUS) {
      auto* bus = static_cast<sim_bus*>(s->value.ptr);
      // IN does not accept buses in decimal format. The bus is left out and counted as an error,
      // which makes the callers reject the whole list.
      if (vec != nullptr && vec == in_vec && bus->format == SIM_BUS_DECIMAL && m.decimal_bus) {
        sim_xpt_err(2, m.decimal_bus,
                    "Cannot add a bus with decimal format to vector %s.\nBus %s will not be added to vector %s.", "IN",
                    bus->name, "IN");
        ++errors;
        continue;
      }
      out->push_back({nullptr, bus});
    } else {
      sim_xpt_err(2, m.unknown, "Component %s in vector %s not recognized as a net or a bus.", s->name ? s->name : "",
                  name.c_str());
      // PRINT tolerates unknown names: they are reported but not counted. When '$' is known as a
      // net, a placeholder takes the place of the name, so the columns after it keep their
      // positions.
      if (vec != nullptr && vec == print_vec) {
        if (sim_lookup_specific_type("$", SIM_SYM_NET) != nullptr) out->push_back({nullptr, nullptr});
      } else {
        ++errors;
      }
    }
  }
  return errors;
}

// After PRINT or IN changed: flags, the input map and the checks.
void after_change(sim_vec* vec, int changed_msg) {
  if (vec == print_vec) {
    // PRINT no longer holds the default taken from the circuit's pins, and the second flag records
    // the change.
    default_print_vec = 0;
    print_vec_change_flag = 1;
  }
  // Sets the marks over the whole vector, old and new entries alike. The input map is made
  // afterwards, when the entries are final.
  set_marks(vec, true);
  if (vec == in_vec) sim_map_in_vec();
  if (vec == in_vec || vec == testvec_vec) {
    sim_xpt_err(0, changed_msg, "You have changed the %s vector.", vec == in_vec ? "IN" : "TESTVEC");
    sim_verify_in_vec_entries(0);
  }
}

// The rest of the text after blanks, without trailing blanks.
std::string rest_of(const char* cursor) {
  while (*cursor == ' ' || *cursor == '\t') ++cursor;
  // Blanks inside the text are kept, so a file name may contain them: " my file.ord " becomes "my
  // file.ord".
  std::string s = cursor;
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

// Replaces the contents of an existing vector by a list read from a file. The refusal test and the
// opening come first, so either failure leaves entries and marks as they were.
void read_from_file(sim_vec* vec, const std::string& name, const char* cursor) {
  const std::string file = rest_of(cursor);
  if (sim_input_refused(file.c_str(), 2)) return;
  sim_note_run_input(file);
  FILE* f = std::fopen(file.c_str(), "r");
  if (f == nullptr) {
    sim_xpt_err(2, 20455, "Cannot open file '%s'. No change to vector %s.", file.c_str(), name.c_str());
    sim_note_input_not_read();
    return;
  }
  // The old marks must go while the old entries still exist, because the entries are the way to
  // reach the marked nets and buses.
  if (vec == print_vec) {
    mark_print(vec, false);
    default_print_vec = 0;
    print_vec_change_flag = 1;
  }
  if (vec == in_vec) mark_in(vec, false);
  free_entries(vec);
  read_ord_file(vec, name.c_str(), f, file.c_str());
  std::fclose(f);
  if (vec == in_vec) sim_map_in_vec();
  if (vec == in_vec || vec == testvec_vec) {
    sim_xpt_err(0, 20454, "You have changed the %s vector.", vec == in_vec ? "IN" : "TESTVEC");
    sim_verify_in_vec_entries(0);
  }
}

// All or nothing: the list is read in full first, and a single error or an empty list leaves the
// vector unchanged.
void add_to_vector(sim_vec* vec, const std::string& name, const char* cursor) {
  std::vector<item> items;
  int errors = collect(cursor, vec, name, {20456, 20501, 20458}, &items);
  if (errors) {
    sim_xpt_err(2, 20459, "Vector %s not changed because of errors.", name.c_str());
    return;
  }
  if (items.empty()) {
    sim_xpt_err(2, 20460, "Needs some net (or bus) names as arguments.\nVector %s not changed.", name.c_str());
    return;
  }
  append_items(vec, items);
  after_change(vec, 20461);
}

// Works name by name, unlike the other changes: entries already removed stay removed when a later
// name is unknown or not found.
void remove_from_vector(sim_vec* vec, const std::string& name, const char* cursor) {
  if (vec == print_vec) {
    // Marks are cleared before any entry is unlinked, since a removed entry could no longer be
    // reached. The call to set_marks after the loop restores those still needed, including a net
    // that is also a member of a remaining bus.
    mark_print(vec, false);
    default_print_vec = 0;
    print_vec_change_flag = 1;
  }
  if (vec == in_vec) mark_in(vec, false);
  bool any = false;
  while (sim_symbol* s = parse_exp(&cursor, SIM_SYM_NET)) {
    any = true;
    const bool is_net = s->kind == SIM_SYM_NET;
    const bool is_bus = s->kind == SIM_SYM_BUS;
    if (!is_net && !is_bus) {
      sim_xpt_err(2, 20466, "Unrecognized component %s. Cannot be removed from vector %s.", s->name ? s->name : "",
                  name.c_str());
      continue;
    }
    // For '$' the net is null, so naming it removes a placeholder column.
    sim_net* net = is_net ? net_of(static_cast<int>(s->value.num)) : nullptr;
    auto* bus = is_bus ? static_cast<sim_bus*>(s->value.ptr) : nullptr;
    sim_vec_entry* prev = nullptr;
    sim_vec_entry* e = vec->first;
    // Stops at the first match, so a net listed twice needs two removals. The kind is compared as
    // well as the pointer, because a bus entry has a null net too and would otherwise match '$'.
    for (; e; prev = e, e = e->next)
      if (is_net ? (e->kind == SIM_VEC_NET && e->net == net) : (e->kind == SIM_VEC_BUS && e->bus == bus)) break;
    if (e == nullptr) {
      if (is_net)
        sim_xpt_err(2, 20463, "Net %s not found in vector %s.", s->name, name.c_str());
      else
        sim_xpt_err(2, 20465, "Bus %s not found in vector %s.", s->name, name.c_str());
      continue;
    }
    (prev ? prev->next : vec->first) = e->next;
    // When the tail goes, its predecessor becomes the tail, or null if the vector is now empty.
    // append_items relies on this to choose between first and next.
    if (vec->last == e) vec->last = prev;
    m_free(e, sizeof(*e));
    --vec->entries;
    if (is_net)
      sim_xpt_err(0, 20462, "Net %s removed from vector %s.", s->name, name.c_str());
    else
      sim_xpt_err(0, 20464, "Bus %s removed from vector %s.", s->name, name.c_str());
  }
  if (!any) sim_xpt_err(2, 20467, "Needs some net (or bus) names as arguments.\nVector %s not changed.", name.c_str());
  set_marks(vec, true);
  if (vec == in_vec) sim_map_in_vec();
  if (vec == in_vec || vec == testvec_vec) sim_verify_in_vec_entries(0);
}

// Replaces the entries by a new list. The marks are cleared first, while the old entries can still
// be reached, and the entries are freed after the new list has proved usable.
void redefine_vector(sim_vec* vec, const std::string& name, const char* cursor) {
  set_marks(vec, false);
  std::vector<item> items;
  int errors = collect(cursor, vec, name, {20468, 20504, 20470}, &items);
  if (errors || items.empty()) {
    if (errors)
      sim_xpt_err(2, 20471, "Vector %s not changed because of errors.", name.c_str());
    else
      sim_xpt_err(2, 20472, "Needs some net (or bus) names as arguments.\nVector %s not changed.", name.c_str());
    set_marks(vec, true);  // the entries stay, and so do their marks
    return;
  }
  free_entries(vec);
  append_items(vec, items);
  after_change(vec, 20473);
}

// Creates a vector from a file or from a list in the command. In both forms the symbol is
// installed after the checks, so a refused file, a failed opening or a bad list leaves no
// half-made name behind.
void new_vector(const std::string& name, const char* cursor, bool from_file) {
  if (from_file) {
    const std::string file = rest_of(cursor);
    if (sim_input_refused(file.c_str(), 2)) return;
    sim_note_run_input(file);
    FILE* f = std::fopen(file.c_str(), "r");
    if (f == nullptr) {
      sim_xpt_err(2, 20474, "Cannot open file '%s'. Vector %s not created.", file.c_str(), name.c_str());
      sim_note_input_not_read();
      return;
    }
    sim_vec* vec = sim_new_vec(name.c_str());
    sim_install(name.c_str(), SIM_SYM_VECTOR, sim_symbol_value(vec));
    read_ord_file(vec, name.c_str(), f, file.c_str());
    std::fclose(f);
    return;
  }
  std::vector<item> items;
  // No existing vector is passed, so the rules for IN and PRINT do not apply and an unknown name
  // counts as an error.
  int errors = collect(cursor, nullptr, name, {0, 0, 20479}, &items);
  if (errors) {
    sim_xpt_err(2, 20480, "Vector %s not created because of errors.", name.c_str());
    return;
  }
  if (items.empty()) {
    sim_xpt_err(2, 20481, "Needs some net (or bus) names as arguments.\nVector %s not created.", name.c_str());
    return;
  }
  sim_vec* vec = sim_new_vec(name.c_str());
  append_items(vec, items);
  sim_install(name.c_str(), SIM_SYM_VECTOR, sim_symbol_value(vec));
}

// The position in this table is the code stored in bus->format: hex is 0, decimal 2, jedec 5. The
// order must agree with the SIM_BUS_ constants, and format_code's loop bound with the length.
const char* const kFormats[] = {"hex", "octal", "decimal", "binary", "bidir", "jedec"};

int format_code(const std::string& word) {
  for (int i = 0; i < 6; ++i)
    if (same_word(word, kFormats[i])) return i;
  return -1;
}

// Reads bus members into a new member-only bus; returns the error count.
int collect_members(const char* cursor, const std::string& name, int unknown_msg, sim_bus* into) {
  // A bus holds nets alone; the name of another bus is reported and counted as an error. Members
  // read before or after a bad name are still added, so the caller must discard the bus when the
  // count is not zero.
  int errors = 0;
  while (sim_symbol* s = parse_exp(&cursor, SIM_SYM_NET)) {
    if (s->kind == SIM_SYM_NET) {
      sim_add_net_to_bus(into, static_cast<int>(s->value.num));
    } else {
      sim_xpt_err(2, unknown_msg, "Unrecognized net %s in bus %s.", s->name ? s->name : "", name.c_str());
      ++errors;
    }
  }
  return errors;
}

}  // namespace

void vector_cmd(char* args) {
  const char* cursor = args != nullptr ? args : "";
  std::string name;
  if (get_token(&cursor, name, 0) == 0) {
    sim_xpt_err(2, 20447, "Argument expected, request ignored.");
    return;
  }
  if (sim_lookup_specific_type(name.c_str(), SIM_SYM_BUS))
    sim_xpt_err(2, 20448, "The name %s has already been assigned to a bus.", name.c_str());
  else if (sim_lookup_specific_type(name.c_str(), SIM_SYM_NET))
    sim_xpt_err(2, 20449, "The name %s has already been assigned to a net.", name.c_str());
  else if (sim_symbol* any = sim_lookup_any_type(name.c_str()); any && any->kind != SIM_SYM_VECTOR)
    sim_xpt_err(2, 20450, "The name %s has already been assigned.", name.c_str());

  // These four vectors are refused in any mixture of upper and lower case, before the operator is
  // looked at.
  for (const char* fixed : {"ALLINPUTVEC", "ALLOUTPUTVEC", "ALLBIDIRVEC", "ALLVEC"}) {
    if (same_word(name, fixed)) {
      sim_xpt_err(2, 20496, "The '%s' vector cannot be changed.\nVector not changed.", name.c_str());
      return;
    }
  }
  sim_vec* vec = nullptr;
  // The three built-in vectors are reached through their global pointers and match in any case;
  // other names go through the symbol table.
  if (same_word(name, "IN")) {
    vec = in_vec;
  } else if (same_word(name, "PRINT")) {
    vec = print_vec;
  } else if (same_word(name, "TESTVEC")) {
    vec = testvec_vec;
  } else if (sim_symbol* s = sim_lookup_specific_type(name.c_str(), SIM_SYM_VECTOR)) {
    vec = static_cast<sim_vec*>(s->value.ptr);
  }
  // The operator is read through a copy of the cursor, since the next word may be the first name
  // of a list. For "v + a b" the list starts after the sign; for "v a b" the word read is "a", and
  // redefine_vector starts again from cursor so that "a" is not lost.
  const char* after = cursor;
  std::string op;
  get_token(&after, op, 0);
  // The flag stays up while one of the branches below runs and is lowered once after them. The
  // early returns above come before it is raised, so they need no clean-up.
  sim_cmd_in_vector_cmd_flag = 1;
  if (vec == nullptr) {
    new_vector(name, op == "<" ? after : cursor, op == "<");
  } else if (op == "<") {
    read_from_file(vec, name, after);
  } else if (op == "+") {
    add_to_vector(vec, name, after);
  } else if (op == "-") {
    remove_from_vector(vec, name, after);
  } else {
    redefine_vector(vec, name, cursor);
  }
  sim_cmd_in_vector_cmd_flag = 0;
}

void bus_cmd(char* args) {
  const char* cursor = args != nullptr ? args : "";
  std::string name;
  if (get_token(&cursor, name, 0) == 0) {
    sim_xpt_err(2, 20482, "Argument expected, request ignored.");
    return;
  }
  if (sim_lookup_specific_type(name.c_str(), SIM_SYM_NET)) {
    sim_xpt_err(2, 20483, "The name %s has already been assigned to a net. Bus not created.", name.c_str());
    return;
  }
  if (sim_lookup_specific_type(name.c_str(), SIM_SYM_VECTOR))
    sim_xpt_err(2, 20484, "The name %s has already been assigned to a vector.", name.c_str());
  else if (sim_symbol* any = sim_lookup_any_type(name.c_str()); any && any->kind != SIM_SYM_BUS)
    sim_xpt_err(2, 20485, "The name %s has already been assigned.", name.c_str());

  std::string word;
  const bool has_format = get_token(&cursor, word, 0) > 0;
  // A missing format and an unknown one both give -1; has_format tells them apart for the
  // messages.
  const int format = has_format ? format_code(word) : -1;
  sim_symbol* existing = sim_lookup_specific_type(name.c_str(), SIM_SYM_BUS);
  if (existing != nullptr) {
    auto* bus = static_cast<sim_bus*>(existing->value.ptr);
    if (!has_format) {
      sim_xpt_err(2, 20486, "Needs a format and some net names as arguments. No change made to bus %s.", name.c_str());
      return;
    }
    if (format < 0) {
      sim_xpt_err(2, 20487, "%s not a valid format. Bus %s not changed. Type 'help bus'.", word.c_str(), name.c_str());
      return;
    }
    // The mark is kept by mark_in. Taking the bus out of IN clears it and allows the change.
    if (bus->in_in_vec) {
      sim_xpt_err(2, 20509, "Bus %s is included in the %s vector. It cannot be changed.", name.c_str(), "IN");
      return;
    }
    // The new members are gathered in a scratch bus, so a bad name leaves the existing bus as it
    // was.
    sim_bus* fresh = sim_new_bus("", static_cast<uint32_t>(format));
    int errors = collect_members(cursor, name, 20488, fresh);
    if (errors) {
      sim_xpt_err(2, 20489, "Bus %s not changed because of errors.", name.c_str());
    } else if (fresh->members > 0) {
      // Swap the member lists in place, so that vectors holding the bus see
      // the new members; the old ones go with the scratch bus.
      std::swap(bus->first, fresh->first);
      std::swap(bus->last, fresh->last);
      std::swap(bus->members, fresh->members);
      bus->format = static_cast<uint32_t>(format);
      // Nets that have just joined a bus held by PRINT need the print flag, so it is set again
      // over the whole vector.
      if (print_vec != nullptr) mark_print(print_vec, true);
    } else {
      // A format without any names changes the format and keeps the members.
      bus->format = static_cast<uint32_t>(format);
      sim_xpt_err(0, 20490, "Format of %s changed to %s format.  No change to its elements.", name.c_str(), word.c_str());
    }
    // Reached from all three outcomes. After a swap the scratch bus holds the old members,
    // otherwise what was collected, and either way they go with it.
    sim_free_bus(fresh);
    return;
  }
  if (!has_format) {
    sim_xpt_err(2, 20491, "Needs a format and some net names as arguments. Bus %s not created.", name.c_str());
    return;
  }
  if (format < 0) {
    sim_xpt_err(2, 20492, "%s not a valid format. Bus %s not created. Type 'help bus'.", word.c_str(), name.c_str());
    return;
  }
  sim_bus* bus = sim_new_bus(name.c_str(), static_cast<uint32_t>(format));
  int errors = collect_members(cursor, name, 20493, bus);
  // An empty bus is not allowed. The bus is not in the symbol table yet, so freeing it is the
  // whole clean-up; sim_install follows once it has at least one member and no errors.
  if (errors || bus->members == 0) {
    if (errors)
      sim_xpt_err(2, 20494, "Bus %s not created because of errors.", name.c_str());
    else
      sim_xpt_err(2, 20495, "Needs some net names as arguments. Bus %s not created.", name.c_str());
    sim_free_bus(bus);
    return;
  }
  sim_install(name.c_str(), SIM_SYM_BUS, sim_symbol_value(bus));
}
