// The list and property-list kernel.
//
// The whole compiler works on one tree representation (vh_tree.h): objects
// strung together with list cells. This file is the small set of list
// operations it uses on that representation, and the property lists that
// hang on identifiers.
//
// Lists end at NULL, and every walker also stops at the first cdr that is
// not a list cell, so a chain ending in any other object (an identifier, a
// constant, NilId) ends there. `NilId`, the identifier "nil", is the same as
// NULL for the equality operations, and `member` treats a NilId list as
// empty.
//
// A property list is a flat list (key value key value ...). Keys are
// identifiers compared by identity: the pkey_ identifiers below, or a user
// attribute's own identifier. A key occurs at most once; a new pair goes to
// the front, a value set again is replaced in place.
//
// Deep structures: `equal` and `copy` walk cdr chains iteratively and keep
// the pending cars on a heap stack, so lists of millions of cells and
// expression trees nested to any depth take no machine stack.
#pragma once

#include "vhcc/vh_tree.h"

namespace vh {

// ---- Operations ------------------------------------------------------------

// Equality of two constant records (both non-NULL): wide values first (no
// wide value never equals one; two through gvEQ), then by constant kind:
// boolean, integer, nil by the integer; character by the byte; real by the
// double; enumeration literals by identifier and position; strings by text;
// wide (7) and kinds above 8 never.
int equal_constants(const const_record* a, const const_record* b);
// Structural equality: the same object; NULL and NilId; two list cells whose
// cars and cdrs are equal; two constants by equal_constants. Anything else
// (identifiers, types, tokens) only when it is the same record.
int equal(slisp_object* a, slisp_object* b);
// The first cell of list whose car is x or equal to x; NULL when none or
// when list is NULL or NilId.
cons_cell* member(slisp_object* x, slisp_object* list);
// The last cell of list; list itself when it is NULL or not a list cell.
slisp_object* last(slisp_object* list);
// Destructive append: the last cell's cdr becomes tail. Returns list, or tail
// when list is NULL or not a list cell.
slisp_object* nconc(slisp_object* list, slisp_object* tail);
// The number of cells along the cdr chain.
int length(slisp_object* list);
// The value stored under key in id's property list; NULL when absent.
slisp_object* get(id_record* id, id_record* key);
// Stores value under key (new key: pair in front; known key: replaced in
// place). Returns value.
slisp_object* putprop(id_record* id, slisp_object* value, id_record* key);
// Removes key and its value. Returns the cell that held the value (its cdr
// still leads into the remaining list), NULL when the key was absent.
cons_cell* remprop(id_record* id, id_record* key);
// Deep copy: new cells and new constants (strings get their own text);
// identifiers, types and tokens are shared with the source.
slisp_object* copy(slisp_object* obj);
// The car of the n-th cell from 0 (a negative n gives the first); NULL past
// the end.
slisp_object* nth(int n, slisp_object* list);
// Reverses the chain in place and returns its new first cell; a tail that is
// not a list cell is dropped.
slisp_object* nreverse(slisp_object* list);

// Makes the kernel's scope (predefined_SLisp_scope), NilId, the property
// keys and the identifiers "arrayref" and "fieldref". Runs once at start-up,
// before any other scope exists; leaves the new scope current.
void Init_SLisp();

// ---- Globals -------------------------------------------------------------

extern id_record* NilId;
extern scope_record* predefined_SLisp_scope;
extern id_record* slisp_ArrayRef_id;  // "arrayref": head of array-reference nodes
extern id_record* slisp_FieldRef_id;  // "fieldref"
// The kernel's error flag. The driver clears it before each source; no
// operation of the kernel reports an error, so nothing sets it.
extern int SLispErr;

// Property keys (identifiers of class variable named like the key).
extern id_record* pkey_alias_id;
extern id_record* pkey_body;
extern id_record* pkey_bidirectional;
extern id_record* pkey_component_ports;
extern id_record* pkey_concurrent;
extern id_record* pkey_formal_params;
extern id_record* pkey_function_attr;
extern id_record* pkey_generics;
extern id_record* pkey_head;
extern id_record* pkey_init;
extern id_record* pkey_inputs;
extern id_record* pkey_last_line;
extern id_record* pkey_libpath;
extern id_record* pkey_line_number;
extern id_record* pkey_mode;
extern id_record* pkey_model_num;
extern id_record* pkey_model_pin_nums;
extern id_record* pkey_MVL;
extern id_record* pkey_net_alias;
extern id_record* pkey_outputs;
extern id_record* pkey_pin_nums;
extern id_record* pkey_pof;
extern id_record* pkey_porttype;
extern id_record* pkey_pseudo_registers;
extern id_record* pkey_registers;
extern id_record* pkey_signal;
extern id_record* pkey_subprogram_var;
extern id_record* pkey_subprograms;
extern id_record* pkey_var;

}  // namespace vh
