// Operand printing: variables, constants, logic states, temporaries,
// elements, slices and memory words, with their indices and the display
// forms of generated element names, into the main program stream.
#include <cstring>

#include "vhcc/bmg/bg_generator.h"
#include "vhcc/vh_exprutil.h"
#include "vhcc/vh_opcheck.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_tokens.h"

namespace vh {

// Prints an operand as text by recursing over its tree: generate_variable picks the form and hands
// array references and extractions to printers that call it back for the base and
// print_index_expression for the indices. Two globals carry context between these calls.
// dimension_information_on is cleared just before a base is printed, and generate_variable sets it
// to 1 when it returns, so it must be cleared anew for the next base. memory_variable_reference is
// raised around the indices of a memory word and makes print_index_expression take the
// memory_index path for indices that are not static.
std::int32_t dimension_information_on = 1;
std::int32_t memory_variable_reference = 0;

namespace {

FILE* out() { return main_program_file; }

void hazard(int code, const char* where) {
  xpt_error(kyp_name, software_name, BIF_HAZARD, code, where, current_line_number);
}

// The independent-bits form applies to the base of an extraction.
bool underscore_form(slisp_object* base) {
  id_record* id = as_id(base);
  // Only an unmarked identifier of vector type qualifies, and only while `independent` is set. A
  // range such as 7:0 passes the last test, while 3:3, a single bit, keeps the bracket form.
  if (!independent || (id && id->mark != 0) || !check_vector_type(base) || !id) return false;
  std::int32_t l = 0, r = 0;
  get_vector_range(id, &l, &r);
  return l != r;
}

// Writes the base part of an extraction: "_base_" or "base[".
bool base_part(slisp_object* base) {
  const bool u = underscore_form(base);
  // Cleared straight before the base is printed, because generate_variable puts it back to 1 on
  // return.
  dimension_information_on = 0;
  if (u) std::fputc('_', out());
  generate_variable(base);
  std::fputc(u ? '_' : '[', out());
  return u;
}

// The indices of one extraction level (x l r), in bracket form when `!u`.
void level_indices(slisp_object* node, bool u) {
  slisp_object* l = nth(2, node);
  slisp_object* r = nth(3, node);
  dimension_information_on = 1;
  // Raised for the indices alone and lowered again below, so that a later operand is not printed
  // by the memory rules.
  if (check_memory_ref(node)) memory_variable_reference = 1;
  print_index_expression(l);
  // Equal bounds name one bit, so 3 3 gives "3" and 7 4 gives "7:4". The underscore form takes the
  // first index alone.
  if (!u && !check_equality(l, r)) {
    std::fputc(':', out());
    dimension_information_on = 0;
    print_index_expression(r);
  }
  memory_variable_reference = 0;
}

// The index of a memory reference (memory_variable_reference is 1).
void memory_index(slisp_object* e) {
  // A temporary recorded for the index wins over its expression, and this exit gives no warning.
  if (slisp_object* t = get_temp(e)) {
    generate_variable(t);
    return;
  }
  if (check_extract(e)) {
    slisp_object* x = nth(1, e);
    // One level: base m with indices 5 5 and a word range of 7:0 gives "m[5,7:0]".
    if (!check_extract(x)) {
      const bool u = base_part(x);
      level_indices(e, u);
      if (!u) {
        std::int32_t wl = 0, wr = 0;
        if (memory_vector_size(x, &wl, &wr)) std::fprintf(out(), ",%d:%d", wl, wr);
        std::fputc(']', out());
      }
      return;
    }
    slisp_object* y = nth(1, x);
    // With two nested levels the inner one comes first and both share a bracket: ((m 5 5) 3 0)
    // gives "m[5,3:0]".
    if (!check_extract(y)) {
      const bool u = base_part(y);
      level_indices(x, u);
      std::fputc(',', out());
      level_indices(e, u);
      std::fputc(']', out());
      return;
    }
    slisp_object* z = nth(1, y);
    if (!check_extract(z)) {
      const bool u = base_part(z);
      level_indices(y, u);
    } else {
      const std::int32_t saved = memory_variable_reference;
      generate_bit_subscript_ref(z, 0);
      // generate_bit_subscript_ref lowers the flag on its way out, so the value it had on entry is
      // put back for the levels still to print.
      memory_variable_reference = saved;
      std::fputc(',', out());
      level_indices(y, false);
      std::fputc(']', out());
    }
    std::fputc(',', out());
    level_indices(x, false);
    std::fputc(']', out());
    std::fputc(',', out());
    level_indices(e, false);
    std::fputc(']', out());
    return;
  }
  if (check_array(e)) {
    print_array_reference(e);
  } else if (check_variable(e)) {
    generate_expression(e);
  } else {
    generate_expression(e);
    if (display_warning_message(11)) xpt_error(kyp_name, software_name, BIF_WARNING, 7, current_line_number);
  }
}

// The closing part of a one-level bracket form: word range and "]".
void close_level(slisp_object* base) {
  std::int32_t wl = 0, wr = 0;
  if (memory_vector_size(base, &wl, &wr)) std::fprintf(out(), ",%d:%d", wl, wr);
  std::fputc(']', out());
}

// Prints one level (base l r) without its closing part; false when the
// independent-bits form was taken (nothing is to be closed).
bool open_level(slisp_object* node) {
  slisp_object* base = nth(1, node);
  // Only the first index enters the generated name: base b with index 3 gives "_b_3".
  if (underscore_form(base)) {
    std::fputc('_', out());
    dimension_information_on = 0;
    generate_variable(base);
    std::fputc('_', out());
    print_index_expression(nth(2, node));
    return false;
  }
  dimension_information_on = 0;
  generate_variable(base);
  std::fputc('[', out());
  if (check_memory_ref(node)) memory_variable_reference = 1;
  dimension_information_on = 1;
  print_index_expression(nth(2, node));
  if (!check_equality(nth(2, node), nth(3, node))) {
    std::fputc(':', out());
    dimension_information_on = 0;
    print_index_expression(nth(3, node));
  }
  memory_variable_reference = 0;
  return true;
}

}  // namespace

void generate_dimension_information(id_record* id) {
  if (!id || !use_bif() || !check_vector_type(id)) return;
  std::int32_t l = 0, r = 0;
  get_vector_range(id, &l, &r);
  std::fprintf(out(), "[%d:%d]", l, r);
}

std::string element_display_name(const char* name, std::int32_t u) {
  std::string s = name ? name : "";
  std::string r;
  if (u) r.push_back('_');
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    // A double underscore is one separator, and the extra step of `i` skips its second half:
    // "a__3" becomes "a[3" here and gets its closing bracket after the loop, or becomes "_a_3"
    // when `u` is set.
    if (c == '_' && i + 1 < s.size() && s[i + 1] == '_') {
      r.push_back(u ? '_' : '[');
      ++i;
    } else if (c == '(') {
      r.push_back(u ? '_' : '[');
    } else if (!u && c == ')' && i + 1 == s.size()) {
      r.push_back(']');
    } else {
      r.push_back(c);
    }
  }
  // A final ")" was already turned into "]" in the loop, so "a(3)" gives "a[3]" and not "a[3]]".
  if (!u && (s.empty() || s.back() != ')')) r.push_back(']');
  return r;
}

void print_element_name(id_record* holder, std::int32_t u) {
  if (!holder) return;
  std::fputs(element_display_name(holder->name, u).c_str(), out());
}

void print_index_expression(slisp_object* e) {
  if (as_const(e)) {
    generate_expression(e);
    return;
  }
  // Static indices are folded to their value before the memory and temporary paths are tried, so a
  // computed constant draws no warning.
  if (static_value* v = evaluate(e)) {
    if (v->tag == SV_WIDE)
      std::fputs(gvToString(displayBase, v->gv), out());
    else
      std::fprintf(out(), "%d", v->i);
    return;
  }
  if (memory_variable_reference) {
    memory_index(e);
    return;
  }
  if (slisp_object* t = get_temp(e))
    generate_variable(t);
  else
    generate_expression(e);
  // Reached after a temporary as well as after an expression: on this path an index without a
  // static value warns in both cases.
  if (display_warning_message(11)) xpt_error(kyp_name, software_name, BIF_WARNING, 7, current_line_number);
}

void print_array_reference(slisp_object* ref) {
  dimension_information_on = 0;
  slisp_object* array = nth(1, ref);
  generate_variable(array);
  if (!check_vector_slice(ref)) {
    // Skips the head and the array; each remaining index gets its own brackets, so array a with
    // indices 1 and 2 prints "a[1][2]".
    for (cons_cell* c = as_cons(as_cons(as_cons(ref)->cdr)->cdr); c; c = as_cons(c->cdr)) {
      std::fputc('[', out());
      print_index_expression(c->car);
      std::fputc(']', out());
    }
    return;
  }
  slisp_object* range = nth(2, ref);
  slisp_object* a = nth(1, range);
  slisp_object* b = nth(2, range);
  // The low bound is printed first whichever way the slice was written: 7 downto 4 and 4 to 7 both
  // give "[4:7]".
  const bool down = op(range) == XDOWNTO;
  slisp_object* low = down ? b : a;
  slisp_object* high = down ? a : b;
  if (check_equality(a, b)) {
    id_record* arr = as_id(array);
    // A one-element slice of a port at a static index is written in parentheses, as "p(3)"; other
    // arrays and non-static indices keep the brackets.
    const bool port = arr && arr->id_class == IC_PORT && evaluate(low);
    std::fputc(port ? '(' : '[', out());
    print_index_expression(low);
    std::fputc(port ? ')' : ']', out());
  } else {
    std::fputc('[', out());
    print_index_expression(low);
    std::fputc(':', out());
    print_index_expression(high);
    std::fputc(']', out());
  }
}

// Prints one extraction, or two nested ones in a shared bracket. With a single level, a nonzero
// `open` leaves the bracket for the caller to finish. Deeper nesting recurses through
// generate_variable: (((v 1 1) 2 2) 3 3) gives "v[1][2,3]" when v has no word range.
void generate_bit_subscript_ref(slisp_object* node, std::int32_t open) {
  slisp_object* base = nth(1, node);
  if (!check_extract(base)) {
    if (!open_level(node) || open) return;
    close_level(base);
    return;
  }
  const bool bracket = open_level(base);
  (void)bracket;
  std::fputc(',', out());
  // open_level lowered the flag after the inner level, so it is raised again for this one.
  if (check_memory_ref(node)) memory_variable_reference = 1;
  print_index_expression(nth(2, node));
  if (!check_equality(nth(2, node), nth(3, node))) {
    std::fputc(':', out());
    print_index_expression(nth(3, node));
  }
  memory_variable_reference = 0;
  std::fputc(']', out());
}

void generate_variable(slisp_object* p) {
  struct restore_dimension {
    // A destructor does this because the function has many early returns, which would bypass an
    // assignment at its end.
    ~restore_dimension() { dimension_information_on = 1; }
  } restore;
  if (!p) {
    if (display_error_message(15))
      xpt_error(kyp_name, software_name, BIF_HAZARD, 5, current_line_number);
    return;
  }
  slisp_object* e = remove_paren(p);
  if (id_record* id = as_id(e)) {
    if (id->id_class == IC_CONSTANT) {
      const_record* v = id->value;
      if (v && (v->const_kind == CK_ENUMLIT || v->const_kind == CK_ENUMLIT2))
        std::fprintf(out(), "%d", v->position);
      else
        std::fputs(constString(v, displayBase).c_str(), out());
      return;
    }
    if (id->id_class == IC_FUNCTION) {
      // A function's name stands for the temporary recorded for it; without one, nothing is
      // printed.
      if (id_record* t = as_id(get_temp(id))) print_out_identifier_subprogram_argument_or_variable(t);
      return;
    }
    // A known value replaces the name, so this test has to come before the branches that print
    // names.
    if (static_value* v = get_value(id)) {
      if (v->tag == SV_WIDE)
        std::fputs(gvToString(displayBase, v->gv), out());
      else
        std::fprintf(out(), "%d", v->i);
      return;
    }
    std::int32_t u = 0;
    // The check also fills `u`, which selects between the "_a_3" and "a[3]" spellings of a
    // generated name.
    if (check_signal_bit_and_set_independent(id, &u)) {
      print_element_name(id, u);
      return;
    }
    print_out_identifier_subprogram_argument_or_variable(id);
    return;
  }
  if (as_const(e)) {
    std::fputs(constString(e, displayBase).c_str(), out());
    return;
  }
  if (as_cons(e)) {
    slisp_object* head = nth(0, e);
    if (head == slisp_FieldRef_id) {
      if (display_error_message(7)) xpt_error(kyp_name, software_name, BIF_ERROR, 7, current_line_number);
    } else if (as_id(head) && as_id(head)->name && std::strcmp(as_id(head)->name, "ptrref") == 0) {
      if (display_error_message(8)) xpt_error(kyp_name, software_name, BIF_ERROR, 8, current_line_number);
    } else if (check_array(e)) {
      print_array_reference(e);
    } else if (check_extract(e)) {
      generate_bit_subscript_ref(e, 0);
    } else if (check_function_call(e)) {
      // The call's own expansion; the function's latest one otherwise.
      generate_variable(get_temp(e) ? get_temp(e) : get_temp(head));
    } else if (check_c_bif_branch(e)) {
      generate_variable(get_exp_for_bif(e));
    } else if (op(e) == XMINUS) {
      // constString is given the whole list, so the minus sign stays part of the constant.
      std::fputs(constString(e, displayBase).c_str(), out());
    } else {
      hazard(1, "generate_variable");
    }
    return;
  }
  hazard(1, "generate_variable");
}

}  // namespace vh
