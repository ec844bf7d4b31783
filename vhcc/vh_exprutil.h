// Small routines on expression trees and names shared by the whole
// compiler and by the behaviour-model generator: reading and building
// operator nodes, looking through parentheses, case conversion, the
// identifier trees' case-insensitive ordering, and the display form of
// generated element names.
//
// An expression node is a list whose first element is a token record with
// an operator code (vh_tokens.h) followed by the operands; "(" heads a
// parenthesised expression, XC_or_BIF a C-or-BIF node (token first second).
#pragma once

#include <cstdint>

#include "vhcc/vh_tree.h"

namespace vh {

// The token code heading the expression when it is a list whose first
// element is a token record; 0 otherwise (also for NULL).
std::int32_t op(slisp_object* expression);

// The node (token a b) with the shared record for the codes of and, nand,
// or, nor, xor, =, >=, >, <=, < and /=; NULL for any other code.
slisp_object* new_op(std::int32_t code, slisp_object* a, slisp_object* b);

// The node (not a).
slisp_object* new_not(slisp_object* a);

// Strips parenthesis nodes (their second element) and C-or-BIF nodes (their
// third element while use_bif answers 1, else their second) until something
// else is left, and returns it. NULL stays NULL.
slisp_object* remove_paren(slisp_object* expression);

// New copies with A-Z lowered / a-z raised; NULL for NULL.
char* lower_string(const char* text);
char* upper_string(const char* text);

// The identifier trees' ordering of a lower-case key against a name whose
// A-Z are lowered for the comparison: at the first difference key char
// minus name char (signed); 1 when the name ends first; -1 when the key ends
// first; 0 when both end together.
int strleftcmp(const char* key, const char* name);

// The display form of a generated element name: "name__12" (decimal digits
// after exactly two underscores, preceded by at least one character other
// than "_") gives a new text "name(12)"; any other name is returned itself.
char* underscore_to_index(char* name);

// A debugger hook the behaviour-model generator asks: always 0.
int dbxtool_on();

}  // namespace vh
