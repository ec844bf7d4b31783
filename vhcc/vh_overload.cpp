// Enumeration literals, encodings and overloading (see vh_overload.h).
#include "vhcc/vh_overload.h"

#include <cstring>
#include <string>
#include <vector>

#include "vhcc/gv/gv_value.h"
#include "vhcc/vh_ident.h"
#include "vhcc/vh_msg.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_slisp.h"

namespace vh {
namespace {

// The constant for character c in `scope` or the nearest enclosing scope.
const_record* visible_char(scope_record* scope, char c) {
  // The innermost scope wins. Literals of the same character further out are reached through the
  // overload links, not by searching on.
  for (; scope; scope = scope->outer)
    if (const_record* k = scope_char(scope, c)) return k;
  return nullptr;
}

// True when `k` is `head` or one of the literals `head` overloads.
bool in_overload_chain(const const_record* head, const const_record* k) {
  for (const const_record* e = head; e; e = e->overload)
    if (e == k) return true;
  return false;
}

bool is_enumlit_const(const const_record* c) {
  return c && (c->const_kind == CK_ENUMLIT || c->const_kind == CK_ENUMLIT2);
}

// Shared by both resolvers for the case where no overload fits the expected type. It only warns;
// each caller then supplies its own fallback.
void warn_undetermined() { xptMsgManager(package_name, module_name, SEV_WARNING, 27); }

type_record* first_range(type_record* t) {
  cons_cell* r = as_cons(t->ranges);
  return r ? as_type(r->car) : nullptr;
}

// The type of a profile element (identifier or constant), or false when it
// is neither.
bool element_type(slisp_object* o, type_record** type) {
  // True means only that the element is an identifier or a constant; the type stored may still be
  // NULL.
  if (id_record* id = as_id(o)) {
    *type = id->type;
    return true;
  }
  if (const_record* c = as_const(o)) {
    *type = c->type;
    return true;
  }
  return false;
}

// Profile match with an optional result-type comparison.
int match_profile(slisp_object* formals, slisp_object* actuals, bool compare_results,
                  type_record* declared_result, type_record* result) {
  if (compare_results) {
    // Without a declared result type, only a NULL result matches. With one, the two must agree
    // under same_type.
    if (declared_result ? !same_type(declared_result, result) : result != nullptr) return 0;
  }
  cons_cell* f = as_cons(formals);
  cons_cell* a = as_cons(actuals);
  for (;;) {
    // Both lists must run out together: two formals against three actuals end here with an actual
    // left over and give 0, and the reverse case fails on the next line.
    if (!f) return a ? 0 : 1;
    if (!a) return 0;
    type_record* ft = nullptr;
    type_record* at = nullptr;
    if (!element_type(f->car, &ft) || !element_type(a->car, &at)) {
      xptMsgManager(package_name, module_name, SEV_WARNING, 28);
      return 0;
    }
    // Two elements that both have a NULL type count as matching, because same_type starts with a
    // pointer comparison.
    if (!same_type(ft, at)) return 0;
    f = as_cons(f->cdr);
    a = as_cons(a->cdr);
  }
}

}  // namespace

const_record* add_char_enumlit(yystype_record* value) {
  const char* text = value->token && value->token->text ? value->token->text : "";
  const char c = text[0];
  const_record* k = new_const(CK_ENUMLIT);
  // The value word stays clear: the grammar chains the literals of a type
  // definition through it (build_enum_type).
  k->overload = visible_char(currentscope, c);
  // The slot is overwritten only after visible_char has read it. In the reverse order the lookup
  // would return k itself, and its overload chain would never end.
  scope_char(currentscope, c) = k;
  cons_cell* list = new_cons(k, nullptr);
  value->head = value->tail = list;
  value->constant = k;
  // The grammar chains character literals through the value's id word, as
  // build_enum_type reads them.
  value->id = reinterpret_cast<id_record*>(static_cast<slisp_object*>(k));
  return k;
}

const_record* ref_char(scope_record* scope, yystype_record* value) {
  const char* text = value->token && value->token->text ? value->token->text : "";
  const_record* k = visible_char(scope, text[0]);
  // The type is that of the innermost literal only. The other candidates stay reachable through
  // its overload chain, which the resolving routines walk against an expected type.
  value->vtype = k ? lookup_type(k) : nullptr;
  return k;
}

int carryover_chars_from_pkg(id_record* package) {
  scope_record* own = package ? package->own_scope : nullptr;
  if (!own || !currentscope) return 0;
  for (int c = 0; c <= 125; ++c) {
    const_record* k = own->chars[static_cast<unsigned>(c)];
    if (!k) continue;
    // A literal already visible here (a package that uses the standard
    // package carries its literals, which the scope sees already) is not
    // chained again: chaining it to itself would close its overload list
    // into a ring that every later reference walks without end.
    const_record* visible = visible_char(currentscope, static_cast<char>(c));
    if (in_overload_chain(visible, k)) continue;
    k->overload = visible;
    currentscope->chars[static_cast<unsigned>(c)] = k;
  }
  return 0;
}

char* make_str_of_same_char(char c, std::size_t count) {
  std::string s(count, c);
  // The local string dies on return, so the result has to be the copy made by save_string.
  return save_string(s.c_str());
}

void update_scalar_enum_value(cons_cell* literal_cell, char c) {
  if (!literal_cell) return;
  // An identifier literal refers to its constant through value. For '0' and '1' that constant's
  // position is set, while 'D', 'U' and 'Z' redirect the identifier to the shared predefined
  // constants. A character outside these five changes nothing.
  if (id_record* id = as_id(literal_cell->car)) {
    switch (c) {
      case '0': if (id->value) id->value->position = 0; break;
      case '1': if (id->value) id->value->position = 1; break;
      case 'D': id->value = stdvhcc_D_enumval; break;
      case 'U': id->value = stdvhcc_U_enumval; break;
      case 'Z': id->value = stdvhcc_Z_enumval; break;
      default: break;
    }
  } else if (const_record* k = as_const(literal_cell->car)) {
    switch (c) {
      case '0': k->position = 0; break;
      case '1': k->position = 1; break;
      case 'D': k->position = -1; break;
      case 'U': k->position = -2; break;
      case 'Z': k->position = -3; break;
      default: break;
    }
  }
}

slisp_object* process_enum_encoding(id_record* type_id, const_record* encoding) {
  // NULL is returned on every path, so it does not signal failure; the effect is in the type and
  // its literals.
  if (!type_id || !type_id->type || !encoding || encoding->const_kind != CK_STRING ||
      !encoding->value.s)
    return nullptr;
  type_record* type = type_id->type;
  // The words, left to right, split on white space.
  std::vector<std::string> words;
  const char* p = encoding->value.s;
  // strchr also finds the terminating zero, so the blank-skipping loop must test *p first or it
  // would run past the end of the string.
  while (*p) {
    while (*p && std::strchr(" \t\n\v\f\r", *p)) ++p;
    const char* start = p;
    while (*p && !std::strchr(" \t\n\v\f\r", *p)) ++p;
    // Trailing white space leaves p equal to start, and no empty word is added.
    if (p > start) words.emplace_back(start, p);
  }
  if (words.empty()) return nullptr;
  // The first word alone decides between the one-character encoding and the wide one.
  const std::size_t n = words.front().size();
  cons_cell* lit = as_cons(type->literals);
  if (n == 1) {
    // One-character encodings make the type a scalar: its ranges are dropped and the type
    // identifier is marked with pkey_MVL.
    type->ranges = nullptr;
    putprop(type_id, make_integer(1), pkey_MVL);
    // Words and literals are paired by position, and the loop stops at the shorter list, leaving
    // surplus literals as they were.
    for (std::size_t i = 0; i < words.size() && lit; ++i, lit = as_cons(lit->cdr))
      update_scalar_enum_value(lit, words[i][0]);
    return nullptr;
  }
  // For the encoding "00 01 10" the width n is 2, so the left bound becomes 1. A type without a
  // range is left without one.
  if (type_record* range = first_range(type)) range->left = static_cast<std::int32_t>(n - 1);
  for (std::size_t i = 0; i < words.size() && lit; ++i, lit = as_cons(lit->cdr)) {
    std::string word = words[i];
    // One character other than 0 or 1 turns the whole word into Z of the same length, so "1-"
    // becomes "ZZ".
    if (word.find_first_not_of("01") != std::string::npos)
      word.assign(word.size(), 'Z');
    Gv* wide = gvNew(0, word.c_str(), 0);
    if (id_record* id = as_id(lit->car)) {
      // An identifier literal gets a fresh CK_WIDE constant as its value, whereas a character
      // literal keeps its constant and kind and only gains the wide value.
      const_record* k = new_const(CK_WIDE);
      k->wide = wide;
      id->value = k;
    } else if (const_record* k = as_const(lit->car)) {
      k->wide = wide;
    }
  }
  return nullptr;
}

int single_type(slisp_object* type) { return !type || type->kind == KIND_TYPE ? 1 : 0; }

int same_type(type_record* a, type_record* b) {
  // Identical pointers match, including two NULLs. Distinct records match only with the same
  // non-NULL base and equal first ranges: 7..0 equals another 7..0 but not 0..7. Without a range,
  // distinct records never match.
  if (a == b) return 1;
  if (!a || !b || !a->base || a->base != b->base) return 0;
  type_record* ra = first_range(a);
  type_record* rb = first_range(b);
  if (!ra || !rb) return 0;
  return ra->left == rb->left && ra->right == rb->right ? 1 : 0;
}

slisp_object* ya_resolve_overloading(type_record* expected, slisp_object* object,
                                     slisp_object** chosen_type) {
  if (id_record* o = as_id(object)) {
    // Objects that are not enumeration literals need no choice and go back unchanged, without a
    // warning and without touching chosen_type.
    if (o->id_class != IC_ENUMLIT) return object;
    for (id_record* l = o; l; l = l->overload) {
      if (same_type(l->type, expected)) {
        if (chosen_type) *chosen_type = l->type;
        // The result is the literal's constant, not its identifier, so callers get the same kind
        // of object as for a character literal.
        return l->value;
      }
    }
    warn_undetermined();
    // The fallback is the first literal of the chain. chosen_type is not written here, so a caller
    // must initialise it before the call.
    return o->value;
  }
  if (const_record* o = as_const(object)) {
    if (!is_enumlit_const(o)) return object;
    for (const_record* k = o; k; k = k->overload) {
      if (same_type(k->type, expected)) {
        if (chosen_type) *chosen_type = k->type;
        return k;
      }
    }
    warn_undetermined();
    return object;
  }
  warn_undetermined();
  return object;
}

// The return value is always the expected type, matched or not. The outcome is in value: its head
// and tail become a one-element list with the chosen constant, and vtype becomes that literal's
// type.
slisp_object* resolve_overloading(type_record* expected, yystype_record* value) {
  cons_cell* first = as_cons(value->head);
  slisp_object* o = first ? first->car : nullptr;
  if (id_record* id = as_id(o)) {
    if (id->id_class != IC_ENUMLIT) return expected;
    for (id_record* l = id; l; l = l->overload) {
      if (same_type(l->type, expected)) {
        value->head = value->tail = new_cons(l->value, nullptr);
        value->vtype = l->type;
        return expected;
      }
    }
    warn_undetermined();
    // An unmatched identifier is still replaced by its own constant, but vtype keeps its earlier
    // setting. An unmatched character literal is already a constant, so its branch leaves the list
    // alone.
    value->head = value->tail = new_cons(id->value, nullptr);
    return expected;
  }
  if (const_record* k = as_const(o)) {
    if (!is_enumlit_const(k)) return expected;
    for (const_record* c = k; c; c = c->overload) {
      if (same_type(c->type, expected)) {
        value->head = value->tail = new_cons(c, nullptr);
        value->vtype = c->type;
        return expected;
      }
    }
    warn_undetermined();
    return expected;
  }
  // An empty value is passed over silently here, while ya_resolve_overloading warns for a NULL
  // object as well.
  if (o) warn_undetermined();
  return expected;
}

scope_record* build_new_pofscope() {
  scope_record* s = new_scope();
  if (currentscope) {
    // The nesting level grows by one while pof_level is inherited unchanged. With no current
    // scope, both keep what new_scope gave them.
    s->level = static_cast<std::int16_t>(currentscope->level + 1);
    s->pof_level = currentscope->pof_level;
  }
  return s;
}

int match_param_profile(slisp_object* formals, type_record* declared_result,
                        slisp_object* actuals, type_record* result) {
  return match_profile(formals, actuals, true, declared_result, result);
}

id_record* match_param_profile_all(id_record* function, slisp_object* formals,
                                   type_record* result) {
  // The first match in chain order wins, so the order of the overload links matters if two
  // profiles both fit.
  for (id_record* f = function; f; f = f->overload)
    if (match_param_profile(get(f, pkey_formal_params), f->type, formals, result)) return f;
  return nullptr;
}

// This looks only at the outgoing link: the last function of an overload chain answers 0 although
// others lead to it.
int is_func_overloaded(const id_record* id) { return id && id->overload ? 1 : 0; }

id_record* resolve_funcid(id_record* function, slisp_object* actuals) {
  // Result types are not compared, so of two functions that differ only in their result the one
  // nearer the head of the chain is returned.
  for (id_record* f = function; f; f = f->overload)
    if (match_profile(get(f, pkey_formal_params), actuals, false, nullptr, nullptr)) return f;
  return nullptr;
}

}  // namespace vh
