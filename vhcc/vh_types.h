// Type marks, object references and the type builders.
//
// The compiler's types are bit-level: every integer and enumeration type
// carries an encoding range (a `ranges` entry with the bits that encode its
// values, b = ceil(log2 n) for n values), a vector type its index range.
// Range nodes arrive from the grammar as (to|downto lower upper), lower
// bound first in both directions; types store bounds in declaration order.
// The bound 2147483647 of a vector means "open": its bound constant is NULL.
#pragma once

#include <cstdint>

#include "vhcc/vh_tree.h"

namespace vh {

// Resolves the value's name as a type mark, searching from pofscope. A name
// that is no type reports error 23 and leaves the value typed ptr2unknown.
yystype_record* type_reference(yystype_record* value);
// Resolves an object reference (a constant, literal, attribute, generic,
// variable, signal or port) from currentscope and sets the value's one-object
// list, status and bounds (vleft/vright). Anything else reports error 23.
yystype_record* var_reference(yystype_record* value, int id_class);
// The constrained vector type of a type conversion or index constraint:
// `mark` names the vector type, `constraint` carries the index constraint
// (its list's first element a range node). Errors 62/63 (register types,
// continued as logic_vector), 99 (no array type), 56 (several indexes), 98
// (no range). Returns mark.
yystype_record* type_id(yystype_record* mark, yystype_record* constraint);
// For a variable, signal or port of a general vector type: 1 and the bounds
// of its type's first range; else 0 (left/right untouched).
int get_vector_bound(id_record* id, std::int32_t* left, std::int32_t* right);
// 1 for an integer, enumeration or array type with a range, or an MVL
// vector type; else 0 (also for NULL).
int is_general_vector_type(const type_record* type);
// A new vector type over base (ptr2bit_vector: bit elements, else logic
// states) with the index range left..right.
type_record* build_vector_type(std::int32_t left, std::int32_t right, type_record* base);
// A new enumeration type over a chain of literals (identifiers linked by
// `next`, character-literal constants by their value word): positions from 0,
// the literal list, the encoding range, the first and last literal constants.
type_record* build_enum_type(slisp_object* chain);
// A new integer range type from a range node, with its encoding range.
type_record* build_int_type(slisp_object* range);
// A subtype: an integer range base gives build_int_type(range), an
// enumeration base a new empty enumeration; any other base NULL.
type_record* build_subtype_by_range(type_record* base, slisp_object* range);
// Stores value under the attribute identifier on every identifier of the
// chain (along `next`). Returns the attribute identifier.
id_record* assign_attr_val(id_record* attribute, id_record* ids, slisp_object* value);

// Encoding range of n values: b = ceil(log2 n) bits, (0, b-1) for a `to`
// range, (b-1, 0) otherwise. Exposed for the builders' tests.
type_record* encoding_range(std::int64_t n, bool to);

}  // namespace vh
