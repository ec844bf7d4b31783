// Declaration sections: register declarations, port-element vectors and
// their patch lines, the inputs-outputs section, the memory allocation line
// and the initialisation section.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "vhcc/bmg/bg_generator.h"
#include "vhcc/vh_opcheck.h"
#include "vhcc/vh_scope.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_types.h"

namespace vh {

// Writes the declaration parts of the output, each to its own stream, from lists kept as
// properties of a process or owner. The register routines share one choice: a marked identifier,
// or any identifier while `independent` is off, is declared whole with its range, and others are
// split into one name per bit. Port patches write assignments between port elements and registers,
// and record each vector so that it is declared once. They also raise number_of_new_registers,
// which the memory allocation line reads, so that line must come after them.
std::int32_t title_shown = 0;
// Grows across calls of generate_patch_for_list, so a vector met in several port lists is still
// declared and counted only once.
slisp_object* declared_port_vectors = nullptr;

namespace {

// Calls fn for every identifier of every entry (identifier list, type).
template <typename Fn>
void for_each_register(slisp_object* list, Fn fn) {
  // An entry's first element is its identifier list; elements that are not identifiers are
  // skipped.
  for (slisp_object* e = list; as_cons(e); e = as_cons(e)->cdr)
    for (slisp_object* i = nth(0, as_cons(e)->car); as_cons(i); i = as_cons(i)->cdr)
      if (id_record* id = as_id(as_cons(i)->car)) fn(id);
}

bool marked(const id_record* id) { return id->mark == 1; }

// Declares one identifier whole or bit by bit; `list_line` writes the
// bit-wise array's line after warning 16 once per process.
void declare_register(id_record* x, bool list_line) {
  // -1 on both sides stands for no range. It has to be set beforehand because get_vector_range is
  // not called for a bit.
  std::int32_t left = -1, right = -1;
  if (!check_logic_state_or_bit(x)) get_vector_range(x, &left, &right);
  std::int32_t wl = -1, wr = -1;
  if (!memory_vector_size(x, &wl, &wr)) wl = wr = -1;
  if (marked(x) || !independent) {
    const char* name = bif_rename(x, current_process_name, name_base);
    if (!name) return;
    std::fputs(name, register_declarations_file);
    if (left == -1 && right == -1)
      std::fputs(";\n", register_declarations_file);
    else if (wl == -1 && wr == -1)
      std::fprintf(register_declarations_file, "[%d:%d];\n", left, right);
    else
      std::fprintf(register_declarations_file, "[%d:%d,%d:%d];\n", left, right, wl, wr);
    return;
  }
  if (left != right) {
    if (list_line) {
      // title_shown holds the warning back after the first split array, while the array's name
      // line is still written for each one. generate_register_declarations resets it.
      if (!title_shown) xpt_error(kyp_name, software_name, BIF_WARNING, 16, current_line_number);
      const char* name = bif_rename(x, current_process_name, name_base);
      if (name) std::fprintf(register_declarations_file, "    %s \n", name);
      title_shown = 1;
    } else {
      xpt_error(kyp_name, software_name, BIF_WARNING, 16, current_line_number);
    }
  }
  if (left == -1 && right == -1) {
    const char* name = bif_rename(x, current_process_name, name_base);
    if (name) std::fprintf(register_declarations_file, "%s;\n", name);
    return;
  }
  // Puts the bounds in ascending order, so a range of 3 down to 0 gives `_name_0` to `_name_3`.
  if (right < left) std::swap(left, right);
  // The 64-bit index lets the loop end even if right is the largest 32-bit value.
  for (std::int64_t i = left; i <= right; ++i) {
    const char* name = bif_rename(x, current_process_name, name_base);
    if (name) std::fprintf(register_declarations_file, "_%s_%d;\n", name, static_cast<int>(i));
  }
}

// Takes the first element of the pin list; a port without a constant there gets 0.
std::int32_t pin_number(id_record* port) {
  const_record* c = as_const(nth(0, get(port, pkey_pin_nums)));
  return c ? c->value.i : 0;
}

}  // namespace

std::int32_t count_register(slisp_object* list) {
  std::int32_t n = 0;
  for_each_register(list, [&](id_record* x) {
    // Starts from 0 and 0, unlike the declarations, so a bit counts as 1. A split range of 7 down
    // to 0 counts as 8, and a register declared whole counts as 1 whatever its width.
    std::int32_t left = 0, right = 0;
    if (!check_logic_state_or_bit(x)) get_vector_range(x, &left, &right);
    n += marked(x) || !independent ? 1 : std::max(left, right) + 1;
  });
  return n;
}

// Counts identifiers regardless of width or marking.
std::int32_t count_register_id(slisp_object* list) {
  std::int32_t n = 0;
  for_each_register(list, [&](id_record*) { ++n; });
  return n;
}

std::int32_t count_reg(slisp_object* list) {
  std::int32_t n = 0;
  // Adds the list lengths without looking at the elements, so something other than an identifier
  // counts here but not in count_register_id.
  for (slisp_object* e = list; as_cons(e); e = as_cons(e)->cdr) n += length(nth(0, as_cons(e)->car));
  return n;
}

// Reads the counters as they stand at the call, so they must be final. number_of_new_registers
// enters the first total but not the second.
void generate_memory_allocation() {
  std::fprintf(memory_allocation_file, "0 %d %d \n",
               number_of_actual_registers + number_of_new_registers + number_of_pseudo_registers + number_of_signals,
               number_of_variables + number_of_inputs + number_of_outputs + number_of_bidirections + temp_count +
                   number_of_actual_registers + number_of_pseudo_registers + number_of_signals);
}

void print_registers(slisp_object* list) {
  for_each_register(list, [](id_record* x) { declare_register(x, true); });
}

void generate_register_declarations(id_record* process) {
  print_registers(get(process, pkey_registers));
  print_registers(get(process, pkey_pseudo_registers));
  // Closes the list of split arrays with an empty line, and the reset lets the next process warn
  // again.
  if (title_shown == 1) std::fputs("\n", register_declarations_file);
  title_shown = 0;
}

void generate_signal_register_declarations(id_record* owner) {
  for_each_register(get(owner, pkey_signal), [](id_record* x) {
    // Bounds from get_vector_bound, which gives -1/-1 when it fails.
    std::int32_t left = -1, right = -1;
    if (!get_vector_bound(x, &left, &right)) left = right = -1;
    std::int32_t wl = -1, wr = -1;
    if (!memory_vector_size(x, &wl, &wr)) wl = wr = -1;
    const char* name = bif_rename(x, current_process_name, name_base);
    if (!name) return;
    if (marked(x) || !independent) {
      std::fputs(name, register_declarations_file);
      if (left == -1 && right == -1)
        std::fputs(";\n", register_declarations_file);
      else if (wl == -1 && wr == -1)
        std::fprintf(register_declarations_file, "[%d:%d];\n", left, right);
      else
        std::fprintf(register_declarations_file, "[%d:%d,%d:%d];\n", left, right, wl, wr);
      return;
    }
    // Unlike declare_register, this warns for each split signal and does not touch title_shown.
    if (left != right) xpt_error(kyp_name, software_name, BIF_WARNING, 16, current_line_number);
    if (left == -1 && right == -1) {
      std::fprintf(register_declarations_file, "%s;\n", name);
      return;
    }
    if (right < left) std::swap(left, right);
    for (std::int64_t i = left; i <= right; ++i)
      std::fprintf(register_declarations_file, "_%s_%d;\n", name, static_cast<int>(i));
  });
}

void generate_inputs_outputs_section(id_record* owner) {
  struct Heading {
    id_record* key;
    const char* text;
  };
  const Heading headings[3] = {{pkey_inputs, "inputs\n    "},
                               {pkey_outputs, "outputs\n    "},
                               {pkey_bidirectional, "bidirectional\n    "}};
  for (const Heading& h : headings) {
    slisp_object* value = h.key ? get(owner, h.key) : nullptr;
    if (!value) continue;
    std::fputs(h.text, inputs_outputs_file);
    int on_line = 0;
    // Walks the identifier list of the property's first entry only.
    for (slisp_object* c = nth(0, nth(0, value)); as_cons(c); c = as_cons(c)->cdr) {
      id_record* port = as_id(as_cons(c)->car);
      if (port) std::fprintf(inputs_outputs_file, "%s %d ", port->name ? port->name : "", pin_number(port));
      // The end of the list is tested before the line is full, so a list of exactly ten ports
      // closes with ` ;` on the same line and leaves no empty continuation line.
      if (!as_cons(c)->cdr) {
        std::fputs(" ;\n", inputs_outputs_file);
      } else if (++on_line == 10) {
        std::fputs("\n    ", inputs_outputs_file);
        on_line = 0;
      }
    }
  }
}

void generate_initialization_section(id_record* owner) {
  slisp_object* list = get(owner, pkey_init);
  slisp_object* saved_top = cond_stack_top;
  const std::int32_t saved_level = level;
  FILE* saved_stream = main_program_file;
  // With no enclosing entries and level 0, the statements are not printed under conditions of the
  // code being generated at the time of the call.
  cond_stack_top = nullptr;
  level = 0;
  // The printing code looks up main_program_file at each write, so redirecting the global sends
  // the statements to the initialisation stream. It must be restored afterwards, or the main
  // program would go on there.
  main_program_file = initialization_file;
  for (slisp_object* c = list; as_cons(c); c = as_cons(c)->cdr) {
    cons_cell* cell = as_cons(c);
    generate_statement(cell->car);
    // Comes after generation, so the statement still has its line number while it is written. The
    // owner's list is changed in place.
    cell->car = delete_line_number(cell->car);
  }
  cond_stack_top = saved_top;
  level = saved_level;
  main_program_file = saved_stream;
}

// Recognises two spellings of an element: `bus(3)` and `bus__3` both give base `bus` and index 3.
// The base is then searched from the element's own scope with its class. The index may be set even
// if that search finds nothing.
id_record* find_port_element_vector(id_record* q, std::int32_t* index) {
  if (!q || !q->name) return nullptr;
  const std::string s = q->name;  // any length: nothing is truncated
  std::string base;
  const std::size_t open = s.find('(');
  int value = 0;
  // If the text after the parenthesis is no number, the suffix form is tried, which fails at once
  // because the name does not end in a digit.
  if (open != std::string::npos && !s.empty() && s.back() == ')' &&
      std::sscanf(s.c_str() + open + 1, "%d", &value) == 1) {
    base = s.substr(0, open);
  } else {
    if (s.empty()) return nullptr;
    std::size_t p = s.size();
    while (p > 0 && std::isdigit(static_cast<unsigned char>(s[p - 1]))) --p;
    if (p == s.size() || p == 0) return nullptr;  // no digit ends it, or all digits
    std::size_t k = p - 1;                        // the first non-digit from the end
    if (k <= 1) return nullptr;
    // Steps over a minus sign, so `bus__-3` gives index -3. The k + 1 below then points at the
    // sign, and the base is cut before both underscores.
    if (s[k] == '-') --k;
    if (k < 2 || s[k] != '_' || s[k - 1] != '_') return nullptr;
    base = s.substr(0, k - 1);
    if (std::sscanf(s.c_str() + k + 1, "%d", &value) != 1) return nullptr;
  }
  if (index) *index = value;
  return search_all_IDtrees(q->decl_scope, base.c_str(), q->id_class);
}

void generate_patch_for_list(slisp_object* ports) {
  for (slisp_object* c = ports; as_cons(c); c = as_cons(c)->cdr) {
    id_record* q = as_id(as_cons(c)->car);
    if (!q) continue;
    std::int32_t i = 0;
    id_record* v = find_port_element_vector(q, &i);
    if (!v) {
      // A port that belongs to no vector needs a declaration only in mode 1, and no patch line.
      if (q->port_mode == 1 && q->name) std::fprintf(register_declarations_file, "%s;\n", q->name);
      continue;
    }
    const bool veri = check_veri_bus_or_port(v, "VERI_BUS") || check_veri_bus_or_port(v, "VERI_PORT");
    if (!veri) {
      const char* in_line = "%s[%d] = %s(%d) ; # Created by BIF generator\n";
      const char* out_line = "%s(%d) = %s[%d] ; # Created by BIF generator\n";
      // Brackets name the register and parentheses the port. Mode 0 copies the port into the
      // register, mode 1 the register to the port, and mode 2 writes both lines.
      if (v->port_mode == 0 || v->port_mode == 2) std::fprintf(main_program_file, in_line, v->name, i, v->name, i);
      if (v->port_mode == 1 || v->port_mode == 2) std::fprintf(main_program_file, out_line, v->name, i, v->name, i);
    }
    // Checked only after the patch lines, since each element needs its own assignment while the
    // vector is declared once. Vectors are compared by name.
    bool seen = false;
    for (slisp_object* d = declared_port_vectors; as_cons(d); d = as_cons(d)->cdr) {
      id_record* w = as_id(as_cons(d)->car);
      if (w && w->name && v->name && std::strcmp(w->name, v->name) == 0) seen = true;
    }
    if (seen) continue;
    declared_port_vectors = new_cons(v, declared_port_vectors);
    // Counted before the test of veri, so those vectors add to the total although no declaration
    // is written for them.
    ++number_of_new_registers;
    if (veri) continue;
    std::int32_t left = 0, right = 0;
    get_vector_range(v, &left, &right);
    std::fputs(v->name, register_declarations_file);
    if (left != 0 || right != 0)
      std::fprintf(register_declarations_file, "[%d:%d];\n", left, right);
    else
      std::fputs(";\n", register_declarations_file);
  }
}

// Returns 1 when the identifier is dealt with, which includes a bit or a vector without an output
// name, where nothing is written. Null and other classes or types give 0.
int print_vector_in_register_dec_section(id_record* id) {
  if (!id) return 0;
  if (check_bit(id)) return 1;
  const std::int32_t c = id->id_class;
  if ((c == IC_VARIABLE || c == IC_SIGNAL || c == IC_PORT || c == IC_FUNCTION || c == IC_TEMP) &&
      check_vector_type(id)) {
    std::int32_t l = 0, r = 0, m1 = -1, m2 = -1;
    get_vector_range(id, &l, &r);
    if (!memory_vector_size(id, &m1, &m2)) m1 = m2 = -1;
    const char* name = bif_rename(id, current_process_name, name_base);
    if (!name) return 1;
    std::fputs(name, register_declarations_file);
    // Here 0 and 0 stand for no range, so a vector whose bounds are both 0 is declared without
    // brackets.
    if (l == 0 && r == 0)
      std::fputs(";\n", register_declarations_file);
    else if (m1 == -1 && m2 == -1)
      std::fprintf(register_declarations_file, "[%d:%d];\n", l, r);
    else
      std::fprintf(register_declarations_file, "[%d:%d,%d:%d];\n", l, r, m1, m2);
    return 1;
  }
  return 0;
}

}  // namespace vh
