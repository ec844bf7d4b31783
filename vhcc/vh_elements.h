// Vector elements, port declarations and process-local signal copies.
//
// Once single bits have to be named, a vector signal or port is never used
// as a whole: every bit is an identifier of its own, "name(i)", with its own
// pin number. Inside a process a signal is used through a process-local
// identifier of the same name (its copy) whose `sub_level` records the
// process's access: bit 2 read, bit 4 driven. These routines make the
// element identifiers and copies, set the modes and pin numbers of declared
// ports, and turn the signal operands of sensitivity lists and positional
// port maps into lists of element identifiers.
//
// A signal slice node is (slisp_ArrayRef_id S (to|downto low high)): the
// range node holds the lower number first in both directions; the parser
// value's vleft/vright give the bounds in written order.
#pragma once

#include <cstdint>

#include "vhcc/vh_tree.h"

namespace vh {

// Set by the grammar while the arguments of a decode call are parsed: copies
// made then get no access bit (as in a port map).
extern int in_decode;

// Access bits ORed into a process-local copy's sub_level.
inline constexpr int ACCESS_READ = 2;
inline constexpr int ACCESS_DRIVEN = 4;

// The dialect's largest vector: a range of more elements is never expanded.
inline constexpr std::int64_t MAX_VECTOR_ELEMENTS = 8192;

// Number of elements of left..right (either direction) in 64 bits, or 0
// when it exceeds MAX_VECTOR_ELEMENTS (such a range yields no elements).
std::int64_t element_count(std::int64_t left, std::int64_t right);

// The element identifier "name(index)" of a vector signal or port, found in
// currentscope or made there (class, element type and port mode of the
// vector; declared, used and assigned set; a new pin number).
id_record* expand_vector_element(id_record* vector, int index);

// The process-local copy of a signal or port identifier (itself when it was
// declared in currentscope), made when missing; `access` (ACCESS_READ or
// ACCESS_DRIVEN) is ORed into its sub_level unless a port map or decode call
// is being parsed. Any other identifier is returned unchanged.
id_record* search_signal(id_record* id, int access);

// A signal read inside a process: marks the copies of the signal (or of
// every element in the value's bounds) read. A single element read leaves
// the value's head on that element's copy. Changes value in place.
void signal_reference(yystype_record* value);

// One entry of a process sensitivity list: the list of element copies it
// names (marked read), or NULL after error 22 / compiler error 2.
slisp_object* sensitivity_list(yystype_record* value);

// One actual of a positional port map: afterwards value's head/tail hold
// the list of signal identifiers it connects (logic one/zero constants
// become the signals vcc/gnd), or NULL after error 22 or 108.
void positional_expression(yystype_record* value);

// The element identifiers name(i) of every port along the chain from `first`
// for i from left to right (either direction), declared in currentscope
// with the port's class and element type, port mode from `mode_token`;
// linked through `next` and returned as a list in that order. No pin
// numbers.
slisp_object* expand_vector_list(id_record* first, int left, int right, int mode_token);

// Port mode from the mode token (buffer/out 1, in 0, inout 2) along the
// chain; another token changes nothing. The two names are one operation.
void declare_pin_vector(id_record* first, int mode_token);
void build_mode(id_record* first, int mode_token);

// Port mode and pin direction (buffer/out 1, in 2, inout 3) along the chain;
// another token is compiler error 2 and changes nothing.
void set_pin_direction(id_record* first, int mode_token);

// A new pin number (inc_pin_number) under pkey_pin_nums for every identifier
// along the chain.
void declare_pin_list(id_record* first);

}  // namespace vh
