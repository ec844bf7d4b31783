// Scopes and identifier trees.
//
// Every name the compiler knows lives in a scope. A scope holds its
// identifiers in a height-balanced binary search tree (AVL) ordered by the
// lower-cased name, a second such tree of the packages that use clauses made
// visible in it, and a table of the character literals declared in it.
// Scopes nest; a name is looked up from the innermost open scope outwards and
// last in the predefined VHDL scope. Scopes of a procedure, function,
// process, entity, package or component ("pof scopes") carry an owner
// identifier whose property list collects what the compiler learns about the
// region. A separate chain of case scopes detects duplicate case choices.
//
// Tree nodes are the identifier records themselves: `left`/`right` are the
// children and `balance` is 0 left-heavy, 1 balanced, 2 right-heavy. Keys are
// compared with the letters A-Z lowered on both sides and the other bytes as
// signed characters, for names of any length; the stored name keeps its
// spelling. A scope holds at most one identifier per lower-cased name. Tree
// operations move records, never their contents, because other structures
// point at them. Scope records and identifiers are never freed.
#pragma once

#include <array>
#include <cstdint>

#include "vhcc/vh_tree.h"

namespace vh {

struct scope_record {
  scope_record* outer;        // enclosing scope (case scopes: enclosing case scope)
  std::int16_t level;         // -1 outermost, else outer's level + 1 (case scopes from 0)
  std::int16_t pof_level;     // -1 outermost; +1 in a pof scope
  std::int32_t in_model;      // copy of the global in_model when a pof scope opened
  id_record* owner;           // owner identifier (pof scopes, outermost scopes, case labels)
  id_record* ids;             // root of the identifier tree
  id_record* uses;            // root of the use tree (package identifiers)
  // Character literals declared here, indexed by the character's byte value
  // taken as unsigned (see scope_char), so no byte indexes outside the table.
  std::array<const_record*, 256> chars;
};

// The character-literal constant declared in `scope` for byte `c`, or NULL.
inline const_record*& scope_char(scope_record* scope, char c) {
  return scope->chars[static_cast<unsigned char>(c)];
}

// Globals of the scope stack.
extern scope_record* currentscope;  // innermost open scope; lookups start here
extern scope_record* pofscope;      // innermost pof scope
extern scope_record* casescope;     // innermost case scope; NULL outside case statements

// ---- Scope stack ----------------------------------------------------------

// Opens a plain scope inside currentscope. Without a current scope the new
// one is an outermost scope (levels -1) owned by a new program identifier
// "Predefined Scope" and becomes pofscope too.
scope_record* enter_new_scope();
// Opens a pof scope for the identifier named by `value` (its resolved `id`,
// else a new identifier of id_class named by a copy of the name token's
// text, of unknown type, in no tree), without looking for a forward
// declaration; stores the header (head NULL) under pkey_head on the owner.
// Used for architecture and package bodies. Returns the header list.
slisp_object* enter_brand_new_pof_scope(yystype_record* value, int id_class);
// Declares the value's name in currentscope (declare_ident) and opens its
// pof scope, or reopens the scope its forward declaration left (checking the
// level, errors 29/30 for a procedure/function mismatch, warning 8 when the
// forward declaration was never used). Returns the header list stored under
// pkey_head, or NULL when a forward scope was reopened.
slisp_object* enter_new_pof_scope(yystype_record* value, int id_class);
// Closes currentscope. An outermost scope (level below 0) is refused with a
// compiler error. Closing a process's pof scope files its owner in the
// pkey_pof list of the owner two scopes out. pofscope stays unchanged.
void leave_old_scope();
// Push and pop the chain of case scopes.
void enter_new_case_scope();
void leave_old_case_scope();

// ---- Trees ----------------------------------------------------------------

// The identifier for `name` in `scope` alone, or in a package its use tree
// holds (ascending key order, first hit wins); an identifier carrying
// pkey_alias_id yields that target (one step). NULL when not found.
// id_class is accepted but selects nothing.
id_record* search_an_IDtree(scope_record* scope, const char* name, int id_class);
// The identifier for `name` declared in `scope` itself (its own tree, no
// used package, no alias step), or NULL. Tells a name declared in a region
// from one a use clause made visible there.
id_record* search_own_IDtree(const scope_record* scope, const char* name);
// The identifier for `name` seen from `scope`: the scope, its outer scopes,
// then the predefined VHDL scope. NULL when not found.
id_record* search_all_IDtrees(scope_record* scope, const char* name, int id_class);
// Inserts `id` into the scope's identifier tree by its name. Returns id, or
// NULL when the scope already holds that name (nothing changes then).
id_record* insert_id(scope_record* scope, id_record* id);
// The AVL insertion on any tree root (a scope's ids or uses), ordered by
// `key` compared case-insensitively whatever its spelling. Returns id, or
// NULL when the tree already holds the key.
id_record* ins(id_record** root, id_record* id, const char* key);
// Removes from the scope's tree the identifier whose lower-cased name equals
// id's (the predecessor record takes a removed two-child node's place). The
// removed record gets no children and balance 1, so it may be inserted
// again. Nothing changes when the name is absent. Returns id.
id_record* remove_id(scope_record* scope, id_record* id);
// Makes an identifier of the class named `name` (not copied), with the
// scope's levels, the four flags and pofscope as declaring scope, and
// inserts it. Returns it, or NULL when the scope already holds the name.
id_record* create_and_insert_id(scope_record* scope, char* name, int id_class, int declared,
                                int used, int assigned, int undeclared);
// Calls fn for every node of the tree in ascending key order; stops and
// returns -1 as soon as fn returns -1, else returns 0.
int avl_operate(id_record* root, int (*fn)(id_record*));

// ---- Case choices ---------------------------------------------------------

// Checks the integer choice n of the current case statement: a duplicate
// reports error 138 naming the earlier line.
void check_in_case_item(int n);
// Checks a choice given as a constant: an enumeration literal by its name, a
// wide value by its decimal text, any other constant by its integer value.
// Character literals (no identifier) are never checked.
void check_case_choice(const const_record* choice);

// Compares two names as the trees order them: negative, 0 or positive.
int compare_names(const char* a, const char* b);

}  // namespace vh
