// Indexed names, slices, function calls and attributes.
//
// name(list) is an element or slice of an array object, a type conversion
// or a function call; prefix'attribute reads an attribute. These routines
// decide by the class of the named identifier, check index ranges against
// the declared range and fill the name's parser value with the node that
// stands for it, its type and its bounds (vleft/vright in written order).
// Status 0: no usable object; 1: an object; 2: a list passed through
// unresolved (port maps).
//
// Nodes built: (z_extract V left right) for bits of a variable; the element
// identifier of a signal or port; (slisp_ArrayRef_id S (to|downto lo hi))
// for a slice of a signal or port, or (slisp_ArrayRef_id S (to e e)) for an
// element whose index e is not a constant.
#pragma once

#include <cstdint>

#include "vhcc/vh_tree.h"

namespace vh {

// 1 once a read of the statement's target overlaps the range it writes.
extern int overlapped;

// Resolves name(list); the name value becomes the result.
void slice_or_index_name(yystype_record* name, yystype_record* list);

// A call of a function: the result carries (function argument ...) or, for
// a transparent function, its first argument; type and bounds of the
// function's result.
void function_id(id_record* function, yystype_record* result, yystype_record* arguments);

// An element or slice of a variable, signal or port.
void variable_id(id_record* id, yystype_record* result, yystype_record* arguments);

// Bounds and type of an indexed or sliced object from the first index.
void set_up_min_max(id_record* id, yystype_record* result, yystype_record* arguments);

// 1 when left..right is a valid index or slice of the declared range
// dleft..dright (a one-element range counts as "to"); else error 97 (a
// slice against the declared direction) or 96 (outside), held instead of
// reported while a port map is parsed, and 0.
int check_index_bound(id_record* id, std::int32_t dleft, std::int32_t dright, std::int32_t left,
                      std::int32_t right);

// The three kinds of indexed objects: bits of a variable, words of a memory,
// elements and slices of a signal or port.
void register_id(id_record* id, yystype_record* result, yystype_record* arguments);
void memory_id(id_record* id, yystype_record* result, yystype_record* arguments);
void port_id(id_record* id, yystype_record* result, yystype_record* arguments);

// Resolves prefix'attribute; the prefix value becomes the result. 'event
// of a one-bit signal is (or (up_edge S) (down_edge S)); another attribute
// is the value assign_attr_val stored on the prefix (error 58 when none).
void attribute_name(yystype_record* prefix, yystype_record* attribute);

// The identifier token naming a process: "owner___label" (the label value's
// identifier), "owner___number" without a label, "dummy___number" without an owner. Any length.
token_record* generate_process_name(const yystype_record* label, const id_record* owner, int number);

}  // namespace vh
