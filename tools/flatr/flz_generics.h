// Generic-map expressions: each element and structural instance carries its
// generic map as postfix integer texts over the containing entity's generic
// names; these are evaluated with the values the instance received from its
// parent, and a leaf element's values become its record's generic words.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/flatr/flz_model.h"

// Values of the element or instance whose record is `rec`, in the context of
// the containing module `m`, with the parent's values or none (null);
// `inst_model` is the instance's own module for a structural instance (its
// generic count is the expected count), null for a leaf element.
// Returns 0, -108 (fewer maps than generics) or -109 (more maps); the caller
// reports a non-zero code with the module's name. `out` gets the values.
int flzGetGenerics(const unsigned char* rec, const flz_smodel* inst_model, flz_smodel* m, std::vector<int32_t>& out,
                   const std::vector<int32_t>* parent);

// Writes `values` as the generic words of a leaf element record (types 1..127
// and 4097..6144); the record is resized to header, pins and generic words.
// Warning -110 for a negative value, fatal -716 for any other type.
void flzAssignGenerics(std::vector<unsigned char>& rec, const std::vector<int32_t>& values, const flz_smodel* m);

// The top's leaf element: values without parent values, reported with the
// top's name, then written into the record.
void flzTopLevelGens(flz_smodel* top, std::vector<unsigned char>& rec);

// The names of `expr` replaced by the parent's values (or "0").
std::string flzSubstGenerics(const std::string& expr, flz_smodel* m, const std::vector<int32_t>* parent);

// The integer value of a postfix expression of numbers and * + - /. Stack
// faults end the program with status 255; a division by zero or a value
// outside 32 bits is fatal -715 with the expression.
int32_t xrEvalPostfix(const std::string& text);

inline bool xrLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool xrDigit(int c) { return c >= '0' && c <= '9'; }
