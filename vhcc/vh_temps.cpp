// Compiler temporaries and their before-list statements (see vh_temps.h).
#include "vhcc/vh_temps.h"

#include <cstdlib>

#include "vhcc/vh_assign.h"
#include "vhcc/vh_decl_actions.h"
#include "vhcc/vh_levels.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_scope.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_tokens.h"
#include "vhcc/vh_types.h"

namespace vh {

// Creates bit-vector temporaries and queues the statements that must run before the one being
// built. process_aggregate_operand joins the two: it makes a temporary, assigns the aggregate to
// it through the before list and puts the temporary in the operand's place. The queues are kept
// per statement level, so statement_level must already be right when something is appended.
int vhdl_temp_count = 0;

namespace {

// The temporary's type: array of bit over an integer index w-1 downto 0.
type_record* temp_type(std::int32_t high) {
  type_record* t = new_type(TC_ARRAY);
  t->base = stdvhdl_bit_vector_id && stdvhdl_bit_vector_id->type ? stdvhdl_bit_vector_id->type
                                                                  : ptr2bit_vector;
  t->elements = new_cons(ptr2bit, nullptr);
  t->element_type = ptr2bit;
  // Each temporary gets an index type of its own because the bounds are stored in it. They are
  // repeated as constants below and must agree: a width of 4 gives 3 and 0 in both places.
  type_record* index = new_type(TC_INTEGER);
  index->base = ptr2int;
  index->left = high;
  index->right = 0;
  t->index_types = new_cons(index, nullptr);
  t->left_const = make_integer(high);
  t->right_const = make_integer(0);
  return t;
}

cons_cell* list3(slisp_object* a, slisp_object* b, slisp_object* c) {
  return new_cons(a, new_cons(b, new_cons(c, nullptr)));
}

}  // namespace

id_record* add_new_temp_width(std::int64_t width) {
  // A width below 1 is raised to 1, so the high bound never drops below 0.
  if (width < 1) width = 1;
  const auto high = static_cast<std::int32_t>(width - 1);
  ++vhdl_temp_count;
  char* name = get_new_temp("VHDL_TEMP__", vhdl_temp_count);
  id_record* temp = currentscope ? create_and_insert_id(currentscope, name, IC_VARIABLE, 1, 1, 1, 0) : nullptr;
  // Without a current scope, or if the insertion yields nothing, the temporary is an identifier
  // that was not entered in a scope here.
  if (!temp) temp = make_id(IC_VARIABLE, name);
  temp->type = temp_type(high);
  temp->mark = 1;
  if (id_record* owner = pofscope ? pofscope->owner : nullptr) {
    // The entry has the form ((temp) int) and is appended to the owner's existing variables, which
    // keeps them in creation order.
    cons_cell* entry = new_cons(new_cons(temp, nullptr), new_cons(ptr2int, nullptr));
    putprop(owner, nconc(get(owner, pkey_var), new_cons(entry, nullptr)), pkey_var);
  }
  return temp;
}

id_record* add_new_temp(const yystype_record* value) {
  // Widened to 64 bits before subtracting, so extreme bounds cannot overflow; 7 downto 0 and 0 to
  // 7 both give 8.
  return add_new_temp_width(std::llabs(static_cast<std::int64_t>(value->vleft) - value->vright) + 1);
}

void append_to_before_list(slisp_object* statements) {
  if (statement_level < 0 || !statements) return;
  const auto level = static_cast<std::size_t>(statement_level);
  if (!before_list_tail[level])
    before_list_head[level] = statements;
  else
    as_cons(before_list_tail[level])->cdr = statements;
  // The list is linked in without copying, so the caller must not add the same cells twice.
  // Outside any statement level the statements are dropped.
  before_list_tail[level] = last(statements);
}

yystype_record* process_aggregate_operand(yystype_record* value) {
  cons_cell* list = as_cons(expression_object(value));
  token_record* head = list ? as_token(list->car) : nullptr;
  if (!head || head != lparen_tok) return value;
  // The leading token is not an element: (lparen a b c) has length 4, so n is 3 and the temporary
  // runs 2 downto 0.
  const std::int64_t n = length(list) - 1;
  if (n < 1) return value;
  const auto high = static_cast<std::int32_t>(n - 1);
  value->vleft = high;
  value->vright = 0;
  id_record* temp = add_new_temp_width(n);
  yystype_record target{};
  target.status = 1;
  target.head = target.tail = temp;
  target.vtype = temp->type;
  target.vleft = high;
  target.vright = 0;
  // Taken after the new bounds are set, so source and target have the same range.
  yystype_record source = *value;
  source.head = source.tail = copy(list);
  source.status = 1;
  if (cons_cell* block = as_cons(slice_assignment(&target, &source)))
    append_to_before_list(block->cdr);
  // Both forms of the node name the same temporary.
  cons_cell* node = list3(c_or_bif_tok, temp, temp);
  value->head = value->tail = node;
  value->list = nullptr;
  value->vtype = build_vector_type(high, 0, ptr2bit_vector);
  bif_add_before_list = 1;
  return value;
}

void add_variable_assignment(id_record* target, std::int64_t target_left, std::int64_t target_right,
                             id_record* source, std::int64_t source_left, std::int64_t source_right,
                             slisp_object** head, slisp_object** tail) {
  // The count comes from the target alone, and source_right only sets the direction, so the ranges
  // must be equally long. Target 3 downto 0 with source 0 to 3 pairs 3 with 0, then 2 with 1.
  // Equal bounds give one step.
  const std::int64_t count = std::llabs(target_left - target_right) + 1;
  const std::int64_t dt = target_left < target_right ? 1 : -1;
  const std::int64_t ds = source_left < source_right ? 1 : -1;
  std::int64_t t = target_left, s = source_left;
  for (std::int64_t i = 0; i < count; ++i, t += dt, s += ds) {
    const_record* tk = make_integer(static_cast<std::int32_t>(t));
    const_record* sk = make_integer(static_cast<std::int32_t>(s));
    slisp_object* read = new_cons(z_extract_id, list3(source, sk, sk));
    slisp_object* write = new_cons(z_insert_id, new_cons(target, list3(tk, tk, read)));
    cons_cell* cell = new_cons(write, nullptr);
    if (!*head)
      *head = cell;
    else
      as_cons(*tail)->cdr = cell;
    *tail = cell;
  }
}

}  // namespace vh
