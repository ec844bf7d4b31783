// A filter over condition trees: identifiers whose entry in a name table
// holds 0 are removed, and an operator left with one operand becomes that
// operand.
#include <cstring>

#include "vhcc/bmg/bg_generator.h"
#include "vhcc/xht/xht.h"

namespace vh {

namespace {

constexpr std::int32_t kRemovedBefore = 100000000;

}  // namespace

slisp_object* const removed_condition = reinterpret_cast<slisp_object*>(static_cast<std::intptr_t>(-1));

slisp_object* eliminate_redundant_cond(xht_table* table, slisp_object* cond) {
  if (!cond) return nullptr;
  if (cond->kind == KIND_CONST || cond->kind == KIND_TOKEN) return cond;
  if (id_record* id = as_id(cond)) {
    if (!table || !id->name) return cond;
    char* entry = xhtLookupEntry(table, id->name);
    if (xht_error_of(entry) || !entry) return cond;
    std::int16_t value = 0;
    std::memcpy(&value, entry + table->key.offset + XHT_STRREF, sizeof value);
    return value == 0 ? removed_condition : cond;
  }
  cons_cell* c = as_cons(cond);
  if (!c) return nullptr;
  slisp_object* a = eliminate_redundant_cond(table, c->car);
  slisp_object* d = eliminate_redundant_cond(table, c->cdr);
  if (a == removed_condition) {
    if (cons_cell* dc = as_cons(d)) dc->reserved += kRemovedBefore;
    return d == removed_condition ? nullptr : d;
  }
  if (d == removed_condition) d = nullptr;
  if (!d) return new_cons(a, nullptr);
  cons_cell* dc = as_cons(d);
  if (dc && dc->reserved >= kRemovedBefore) {
    dc->reserved -= kRemovedBefore;
    return dc->cdr ? dc->cdr : dc->car;
  }
  return new_cons(a, d);
}

}  // namespace vh
