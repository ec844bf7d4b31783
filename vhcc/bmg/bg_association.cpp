// Constant association assignments: a block of constant single-bit
// assignments to neighbouring bits of one vector (the C branch of a signal
// assignment that has no BIF form) printed as one slice assignment of a
// constant, "v[7:4] = 10", once per combination of the open levels.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "vhcc/bmg/bg_generator.h"
#include "vhcc/vh_exprutil.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_tokens.h"

namespace vh {

namespace {

FILE* out() { return main_program_file; }

char digit_of(slisp_object* value) {
  if (value == stdbml_A0_id) return '0';
  if (value == stdbml_A1_id) return '1';
  const_record* c = as_const(value);
  return static_cast<char>('0' + (c ? c->value.i : 0));
}

std::int32_t low_bit(slisp_object* element) {
  const_record* c = as_const(nth(2, element));
  return c ? c->value.i : 0;
}

// The element of a bit: its identifier (signal form) or its low bit number
// (insert form), and the digit it assigns.
void print_association(const std::vector<slisp_object*>& elements, bool insert) {
  slisp_object* first_element = elements.front();
  std::string digits;  // one digit per element, any number of elements
  std::int32_t first = 0;
  std::int32_t last = 0;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    slisp_object* e = elements[i];
    const std::int32_t bit = insert ? low_bit(e) : generate_signal_vector_index_from_signal_bit(as_id(nth(1, e)));
    if (i == 0) first = bit;
    last = bit;
    digits += digit_of(nth(insert ? 4 : 2, e));
  }
  if (insert) {
    const std::int32_t saved = dimension_information_on;
    dimension_information_on = 0;
    generate_variable(nth(1, first_element));
    dimension_information_on = saved;
  } else {
    id_record* bit = as_id(nth(1, first_element));
    std::fprintf(out(), "%s", bit && bit->name ? get_id_before_index(bit->name) : "");
  }
  if (first == last)
    std::fprintf(out(), "[%d] = ", first);
  else
    std::fprintf(out(), "[%d:%d] = ", first, last);
  std::fprintf(out(), "%s", constInAssociation2String(digits.c_str()).c_str());
}

// Ends a copy: "  ;" when every condition statically holds, else the
// condition list.
void end_association_line() {
  if (cond_stack_top && check_cond_list_true_or_false(cond_stack_top) == 1) {
    std::fputs("  ;", out());
    if (show_line_number) fprintf_line_number_in_main_program_section();
    std::fputc('\n', out());
    return;
  }
  generate_condition_list(cond_stack_top);
}

}  // namespace

std::int32_t generate_signal_vector_index_from_signal_bit(id_record* bit) {
  const char* name = bit ? bit->name : nullptr;
  if (name) {
    const std::size_t n = std::strlen(name);
    const char* open = std::strchr(name, '(');
    if (open && n > 0 && name[n - 1] == ')' && std::isdigit(static_cast<unsigned char>(open[1])))
      return static_cast<std::int32_t>(std::strtol(open + 1, nullptr, 10));
    if (const char* u = std::strstr(name, "__"))
      return std::isdigit(static_cast<unsigned char>(u[2])) ? static_cast<std::int32_t>(std::strtol(u + 2, nullptr, 10))
                                                             : 0;
  }
  xpt_error(kyp_name, software_name, BIF_HAZARD, 0, "generate_signal_vector_index_from_signal_bit",
            current_line_number);
  return 0;
}

void generate_constant_association_assignment(slisp_object* c_branch) {
  slisp_object* block = nth(0, c_branch);
  if (as_const(block)) block = nth(1, c_branch);
  std::vector<slisp_object*> elements;
  for (cons_cell* c = as_cons(block) ? as_cons(as_cons(block)->cdr) : nullptr; c; c = as_cons(c->cdr))
    if (!as_const(c->car)) elements.push_back(c->car);  // line markers between elements are skipped
  if (elements.empty()) return;
  const bool insert = as_id(nth(0, elements.front())) != nullptr;
  std::function<void()> once;
  if (insert) once = [&] { current_line_number = expand_without_index_variables(nth(1, elements.front())); };
  guarded_emission([&] { print_association(elements, insert); }, once, end_association_line);
}

}  // namespace vh
