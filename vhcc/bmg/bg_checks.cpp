// The generator's checks needed by its frame and by semantic analysis: the
// names base, element-name readers, behaviour-language states, loop
// control variables, bits, shapes of calls and references, and the
// fresh-generation tests of unrolled loops.
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <cstring>

#include "lib/xpt/xpt_sf.h"
#include "lib/xpt/xpt_util.h"
#include "vhcc/bmg/bg_generator.h"
#include "vhcc/vh_exprutil.h"
#include "vhcc/vh_opcheck.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_slisp.h"

namespace vh {

// Answers the questions the generator asks about names and expressions before it prints them. The
// names base is a binary tree ordered by lower-cased name under a nameless root;
// check_name_conflict both searches it and inserts into it, and leaves the node concerned in this
// variable. The other checks read the shape of list expressions, the type of identifiers or the
// text of names. check_new and check_new_entity walk the binding stack to decide whether an
// unrolled loop may reuse earlier output.
names_base_node* id_in_subprogram_name_base = nullptr;

namespace {

// Byte order of the lower-cased texts (the names base's order).
int lower_compare(const char* a, const char* b) {
  // Only the letters A to Z are folded, so "Ab" equals "aB". The terminating zero takes part in
  // the comparison, which puts "ab" before "abc".
  for (;; ++a, ++b) {
    const unsigned char x = static_cast<unsigned char>(*a >= 'A' && *a <= 'Z' ? *a - 'A' + 'a' : *a);
    const unsigned char y = static_cast<unsigned char>(*b >= 'A' && *b <= 'Z' ? *b - 'A' + 'a' : *b);
    if (x != y) return x < y ? -1 : 1;
    if (!x) return 0;
  }
}

// Both texts are stored through save_string, and a null owner becomes an empty one.
names_base_node* new_node(const char* owner, const char* name) {
  auto* n = static_cast<names_base_node*>(sf_malloc(sizeof(names_base_node)));
  n->owner = save_string(owner ? owner : "");
  n->name = save_string(name);
  return n;
}

}  // namespace

// Inserts a name that is not found and returns 0. For a known name, a nonzero flag makes any match
// a conflict, whereas flag 0 reports one only when the owners differ. Thus a second "tmp" of the
// same owner gives 0 with flag 0 and 1 with flag 1.
int check_name_conflict(const char* owner, id_record* id, names_base_node* root, int flag) {
  id_in_subprogram_name_base = nullptr;
  if (!id || !id->name || !root) return 0;
  names_base_node* parent = root;
  names_base_node* node = root->right;  // the root has no name: every name sorts right
  bool went_left = false;
  while (node) {
    const int c = lower_compare(id->name, node->name ? node->name : "");
    if (c == 0) {
      if (flag) {
        id_in_subprogram_name_base = node;
        return 1;
      }
      // The shared node pointer stays null on this path, whichever answer is returned.
      return lower_compare(owner ? owner : "", node->owner ? node->owner : "") == 0 ? 0 : 1;
    }
    parent = node;
    went_left = c < 0;
    node = went_left ? node->left : node->right;
  }
  // parent and went_left still describe the last step of the search, so the leaf goes exactly
  // where a later search for the name will look.
  names_base_node* leaf = new_node(owner, id->name);
  if (parent == root || !went_left)
    parent->right = leaf;
  else
    parent->left = leaf;
  id_in_subprogram_name_base = leaf;
  return 0;
}

// Searches the bases in list order and returns the first match without inserting. The comparison
// has to agree with the order used for insertion, or the walk would take the wrong branch.
names_base_node* bg_lookup_name_in_namebase(const char* name, slisp_object* bases) {
  id_in_subprogram_name_base = nullptr;
  if (!name) return nullptr;
  // Each cell holds the base root second and the next cell third.
  for (slisp_object* cell = bases; cell;) {
    auto* root = reinterpret_cast<names_base_node*>(nth(1, cell));
    for (names_base_node* n = root ? root->right : nullptr; n;) {
      const int c = xpt_strcasecmp(name, n->name);
      if (c == 0) return n;
      n = c < 0 ? n->left : n->right;
    }
    cell = nth(2, cell);
  }
  return nullptr;
}

// Cuts a copy, so the caller's text stays whole: "data__3" gives "data" and "d(5)" gives "d". The
// "__" form is tried first, and a name with neither mark is returned in full.
char* get_id_before_index(const char* name) {
  if (!name) return nullptr;
  char* copy = save_string(name);
  if (char* p = std::strstr(copy, "__"))
    *p = '\0';
  else if (char* q = std::strchr(copy, '('))
    *q = '\0';
  return copy;
}

int check_veri_bus_or_port(slisp_object* x, const char* prefix) {
  id_record* id = as_id(x);
  if (!id || id->undeclared || !id->name || !prefix) return 0;
  return std::strncmp(id->name, prefix, std::strlen(prefix)) == 0 ? 1 : 0;
}

int check_bml_state(const slisp_object* object) {
  if (!object || object->kind != KIND_ID) return 0;
  const id_record* id = static_cast<const id_record*>(object);
  for (const id_record* s :
       {stdbml_A0_id, stdbml_A1_id, stdbml_AX_id, stdbml_P0_id, stdbml_P1_id, stdbml_PX_id,
        stdbml_F0_id, stdbml_F1_id, stdbml_FX_id, stdbml_AP0_id, stdbml_AP1_id, stdbml_PF0_id,
        stdbml_PF1_id, stdbml_AF0_id, stdbml_AF1_id, stdbml_PFX_id, stdbml_FPX_id, stdbml_AFX_id,
        stdbml_FAX_id, stdbml_APX_id, stdbml_PAX_id, stdbml_U_id, stdbml_C_id})
    if (s && s == id) return 1;
  return 0;
}

// "data__3" yields 3 and "d(5)" yields 5. The result is 1 as soon as a mark is found; if no number
// follows it, *index keeps its old value, so callers should set it beforehand.
int check_signal_bit_and_get_index(id_record* x, std::int32_t* index) {
  if (!x || !x->name) return 0;
  const char* p = std::strstr(x->name, "__");
  if (p)
    p += 2;
  else if ((p = std::strchr(x->name, '(')) != nullptr)
    ++p;
  else
    return 0;
  int v = 0;
  if (std::sscanf(p, "%d", &v) == 1 && index) *index = v;
  return 1;
}

// An identifier that is not a constant yet has a value now is taken as loop-controlled.
int check_loop_control_var(slisp_object* x, std::int32_t* value) {
  id_record* id = as_id(x);
  if (!id || id->id_class == IC_CONSTANT) return 0;
  static_value* v = get_value(id);
  if (!v) return 0;
  if (value) *value = v->i;
  return 1;
}

// Array references have the same list shape as calls, so their head is excluded by name.
int check_function_call(slisp_object* x) {
  cons_cell* c = as_cons(x);
  id_record* head = c ? as_id(c->car) : nullptr;
  return head && head->id_class == IC_FUNCTION && head != slisp_ArrayRef_id ? 1 : 0;
}

int check_array(slisp_object* x) {
  cons_cell* c = as_cons(x);
  if (!c || !slisp_ArrayRef_id || c->car != slisp_ArrayRef_id) return 0;
  id_record* base = as_id(nth(1, x));
  return base && base->type ? 1 : 0;
}

// A slice is recognised by its third element: a list headed by a token, where a plain index is
// not.
int check_vector_slice(slisp_object* x) {
  if (!as_cons(x)) return 0;
  cons_cell* range = as_cons(nth(2, x));
  return range && as_token(range->car) ? 1 : 0;
}

// A size of -1 marks a single bit as opposed to a vector. For a call, the function identifier's
// own size is asked.
int check_bit(slisp_object* x) {
  if (as_id(x)) return extract_vector_size_from_variable(x) == -1 ? 1 : 0;
  if (cons_cell* c = as_cons(x)) {
    id_record* f = as_id(c->car);
    if (f && f != slisp_ArrayRef_id && (f->id_class == IC_FUNCTION || f->id_class == IC_STANDARD_FUNCTION))
      return extract_vector_size_from_variable(f) == -1 ? 1 : 0;
  }
  return 0;
}

int check_normalization(int k) {
  switch (k) {
    case 1: return exp_normalization_on;
    case 2: return cond_normalization_on;
    case 3: return exp_both;
    default: return 0;
  }
}

// Tells whether the name is bound by one of the inner loops, up to and including the innermost one
// past its first pass.
int check_new(id_record* id) {
  if (!id || id->id_class == IC_CONSTANT || !id->name) return 0;
  for (binding_entry* b = binding_stack; b; b = b->next) {
    if (b->name && std::strcmp(b->name, id->name) == 0) return 1;
    // Loops further out are not searched: with j in pass 1 inside i in pass 2, both are examined,
    // but nothing around i is.
    if (b->iteration_count > 1) break;
  }
  return 0;
}

int check_new_entity(slisp_object* e) {
  bool all_first = true;
  for (binding_entry* b = binding_stack; b; b = b->next)
    if (b->iteration_count != 1) all_first = false;
  // Holds also when no loop is open, so reuse is considered only once some loop has left its first
  // pass.
  if (all_first) return 1;
  // Search every list cell, heads and rests, with an explicit stack.
  std::vector<slisp_object*> todo{e};
  while (!todo.empty()) {
    slisp_object* o = todo.back();
    todo.pop_back();
    if (id_record* id = as_id(o)) {
      // A name the unrolled body assigns may hold another value in each
      // pass: what reads or writes it is generated again.
      if (check_new(id) || assigned_in_unrolled_loops(id)) return 1;
    } else if (cons_cell* c = as_cons(o)) {
      todo.push_back(c->cdr);
      todo.push_back(c->car);
    }
  }
  return 0;
}

}  // namespace vh
