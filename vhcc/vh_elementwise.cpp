// Element-wise expressions (see vh_elementwise.h).
#include "vhcc/vh_elementwise.h"

#include <climits>
#include <cstdint>
#include <cstdlib>

#include "vhcc/vh_decl.h"

namespace vh {

namespace {

// The bounds of a type's first index range; false when there is none.
bool index_bounds(const type_record* type, std::int64_t* left, std::int64_t* right) {
  cons_cell* indexes = as_cons(type->index_types);
  type_record* index = indexes ? as_type(indexes->car) : nullptr;
  if (index && index->left_const && index->right_const) {
    *left = index->left_const->value.i;
    *right = index->right_const->value.i;
    return true;
  }
  if (index && index->type_class == TC_INTEGER) {
    *left = index->left;
    *right = index->right;
    return true;
  }
  if (index) {  // an open index (class 15 without bound constants)
    *left = 0;
    *right = INT_MAX;
    return true;
  }
  return false;
}

}  // namespace

int vector_width(type_record* type) {
  if (!type) return INT_MAX;
  if (is_memory_type(type)) {
    cons_cell* elements = as_cons(type->elements);
    type_record* word = elements ? as_type(elements->car) : type->element_type;
    return word ? vector_width(word) : INT_MAX;
  }
  std::int64_t left = 0, right = 0;
  if (!index_bounds(type, &left, &right) || left == INT_MAX || right == INT_MAX) return INT_MAX;
  const std::int64_t n = std::llabs(left - right) + 1;
  return n >= INT_MAX ? INT_MAX : static_cast<int>(n);
}

}  // namespace vh
