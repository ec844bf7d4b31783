// The VHDL compiler's object representation.
//
// Everything the compiler knows about a design is made of five kinds of
// record that all begin with the same 32-bit `kind` word, so that a slot of a
// list, a property list or a statement tree can hold any of them and a reader
// tells them apart by that word:
//
//   kind 0  const_record  a constant (boolean, character, integer, real,
//                         enumeration literal, string, wide bit vector, nil)
//   kind 1  id_record     an identifier; also the node of its scope's tree
//   kind 2  type_record   a type
//   kind 3  cons_cell     a list cell (car, cdr); NULL is the empty list
//   kind 6  token_record  a token (parser token code and spelling)
//
// Statement and expression trees, declaration lists and property lists are
// chains of list cells whose cars are such objects.
//
// Ownership: nothing made here is ever freed. Every object, string and
// allocator block lives until the program ends; sharing is the norm (names,
// token records, the integer constants 0 to 32, the predefined types).
// Objects come from the base library's clearing allocator `sf_malloc`, so
// every field a constructor does not name starts as zero or NULL.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vh {

struct scope_record;  // vh_scope.h
struct Gv;            // wide value of the behaviour-model generator

// Kind words.
enum : std::int32_t {
  KIND_CONST = 0,
  KIND_ID = 1,
  KIND_TYPE = 2,
  KIND_CONS = 3,
  KIND_TOKEN = 6,
};

// Constant kinds (const_record::const_kind).
enum : std::int32_t {
  CK_BOOLEAN = 0,
  CK_CHARACTER = 1,
  CK_INTEGER = 2,
  CK_REAL = 3,
  CK_ENUMLIT = 4,
  CK_ENUMLIT2 = 5,  // never made; compared like 4
  CK_STRING = 6,
  CK_WIDE = 7,
  CK_NIL = 8,
  CK_OTHER = 9,
};

// Type classes that occur (type_record::type_class).
enum : std::int32_t {
  TC_CHARACTER = 0,
  TC_INTEGER = 1,
  TC_REAL = 2,
  TC_ENUMERATION = 3,
  TC_ARRAY = 4,
  TC_RECORD = 5,  // known to the constructor; never made
  TC_UNKNOWN = 8,
  TC_NIL = 10,
  TC_TEXT = 11,
  TC_VALUE_SET = 14,
  TC_INDEX = 15,
  TC_LOGIC_STATE = 19,
  TC_REGISTER = 20,
  TC_TIME_UNIT = 21,
  TC_PORT = 22,
};

// Identifier classes (id_record::id_class); idclass_name gives their words.
enum : std::int32_t {
  IC_UNKNOWN = 0,
  IC_ATTRIBUTE = 1,
  IC_LABEL = 2,
  IC_GENERIC = 3,
  IC_CONSTANT = 4,
  IC_TYPE = 5,
  IC_FORWARD_TYPE = 6,
  IC_FIELD = 7,
  IC_VARIABLE = 8,
  IC_SIGNAL = 9,
  IC_EXTERNAL_FILE = 10,
  IC_PORT = 11,
  IC_PROCEDURE = 12,
  IC_FORWARD_PROCEDURE = 13,
  IC_STANDARD_PROCEDURE = 14,
  IC_FUNCTION = 15,
  IC_FORWARD_FUNCTION = 16,
  IC_STANDARD_FUNCTION = 17,
  IC_VALUE_PARAMETER = 18,
  IC_VAR_PARAMETER = 19,
  IC_PROCEDURE_PARAMETER = 20,
  IC_FUNCTION_PARAMETER = 21,
  IC_PROGRAM = 22,
  IC_MODULE = 23,
  IC_COMPONENT = 24,
  IC_PACKAGE = 25,
  IC_LIBRARY = 26,
  IC_ENUMLIT = 27,
  IC_ENTITY = 28,  // entities, architectures and processes
  IC_TIME_UNIT = 29,
  IC_SLISP_TEMP = 30,
  IC_TEMP = 31,
  IC_CASE_CHOICE = 32,  // choices of a case statement; no word
};

struct id_record;
struct type_record;

// The common head of every object.
struct slisp_object {
  std::int32_t kind;
};

// A list cell. Its car is any object or NULL; its cdr the next cell or NULL.
struct cons_cell : slisp_object {
  std::int32_t reserved;  // always 0
  slisp_object* car;
  slisp_object* cdr;
};

// A token: the parser's token number and its spelling (not owned).
struct token_record : slisp_object {
  std::int32_t code;
  const char* text;
};

// A constant. `value` holds, by constant kind: the int32 (boolean, integer,
// nil), the character, the double, the text (string) or the literal's
// identifier (enumeration literal, with `position`).
struct const_record : slisp_object {
  type_record* type;
  Gv* wide;  // the wide value of a bit-vector constant; NULL otherwise
  std::int32_t const_kind;
  const_record* overload;  // character literal: the same character one scope out
  union {
    std::int32_t i;
    char c;
    double d;
    char* s;
    id_record* id;
  } value;
  std::int32_t position;
};

// A type.
struct type_record : slisp_object {
  std::int32_t type_class;
  id_record* name_id;          // the identifier naming the type; NULL if anonymous
  slisp_object* elements;      // arrays: list whose car is the element type
  type_record* base;           // the predefined parent type
  std::int32_t left, right;    // integer-range bounds; 2147483647 = open
  slisp_object* literals;      // enumerations: the literal identifiers
  slisp_object* ranges;        // list of range types
  type_record* element_type;   // vector element; value type of text/time/port
  slisp_object* index_types;   // arrays: list of index types (class 15)
  const_record* left_const, *right_const;
  void* record_words[2];       // class-specific words of real and record types; stay clear
};

// An identifier; also the node of its scope's identifier tree.
struct id_record : slisp_object {
  char* name;                  // spelling as declared (shared, not owned)
  std::int8_t pof_level;       // -1 until entered in a scope
  std::int8_t sub_level;       // scope level minus pof level (+ bits 2/4 on process copies)
  std::uint8_t direction;
  std::uint8_t mark;           // 'P' process, 1 compiler temporary
  std::uint8_t balance;        // tree balance: 0 left-heavy, 1 balanced, 2 right-heavy
  std::uint8_t declared, used, assigned;
  std::uint8_t undeclared;
  std::uint8_t port_bound;
  id_record* left;             // tree children
  id_record* right;
  id_record* next;             // next identifier of the same declaration
  id_record* same_name;
  id_record* overload;
  id_record* link;
  std::int32_t port_mode;      // 0 in, 1 out/buffer, 2 inout, 3 none
  type_record* type;
  std::int32_t id_class;
  const_record* value;
  scope_record* saved_scope;
  union {
    scope_record* own_scope;   // the pof scope opened for this identifier
    std::intptr_t case_line;   // on a case-choice identifier: its source line
  };
  scope_record* decl_scope;    // the pof scope current when it was entered
  slisp_object* plist;         // property list (key value key value ...)
};

// The parser's semantic value (the scanner's `yylval`, the parser's value
// stack entries) as the semantic routines read and fill it.
struct yystype_record {
  std::uint8_t status;
  const_record* constant;
  token_record* token;
  id_record* id;
  slisp_object* list;
  slisp_object* vtype;
  std::int32_t vleft;
  std::int32_t vright;
  slisp_object* head;
  slisp_object* tail;
};

// Clears every field of the value but the status byte.
void init_yylval(yystype_record* value);

// ---- Typed views ---------------------------------------------------------
// Each gives the object as that record when its kind matches, else NULL.
inline cons_cell* as_cons(slisp_object* o) {
  return o && o->kind == KIND_CONS ? static_cast<cons_cell*>(o) : nullptr;
}
inline id_record* as_id(slisp_object* o) {
  return o && o->kind == KIND_ID ? static_cast<id_record*>(o) : nullptr;
}
inline const_record* as_const(slisp_object* o) {
  return o && o->kind == KIND_CONST ? static_cast<const_record*>(o) : nullptr;
}
inline type_record* as_type(slisp_object* o) {
  return o && o->kind == KIND_TYPE ? static_cast<type_record*>(o) : nullptr;
}
inline token_record* as_token(slisp_object* o) {
  return o && o->kind == KIND_TOKEN ? static_cast<token_record*>(o) : nullptr;
}

// ---- Constructors (every field not named is zero or NULL) ---------------

// A list cell (car . cdr).
cons_cell* new_cons(slisp_object* car, slisp_object* cdr);
// A token record; the text is not copied.
token_record* new_token(std::int32_t code, const char* text);
// A constant of that kind with value 0. Boolean constants get the predefined
// boolean type, integers the predefined integer type, a wide bit vector (7) a
// fresh array type whose base is the predefined bit_vector type; the others
// no type.
const_record* new_const(std::int32_t const_kind);
// A new constant with every field of `c`; a string constant gets its own
// copy of the text.
const_record* copy_const(const const_record* c);
// The integer constant n: for 0..32 the shared predefined constant of that
// value (NULL while the predefined environment has not made it), otherwise a
// new kind-2 constant of the predefined integer type.
const_record* make_integer(std::int32_t n);
// A string constant whose value is `text` itself (not copied); no type.
const_record* make_string(char* text);
// An unnamed identifier of that class: port mode 3, balance 1, pof level -1.
id_record* new_id(std::int32_t id_class);
// As new_id with the name (not copied) and declared, used and assigned set.
id_record* make_id(std::int32_t id_class, char* name);
// A new identifier with the class, the name (shared) and the own scope of
// `id`; everything else fresh as in new_id.
id_record* copy_id(const id_record* id);
// A type of that class; an integer range gets the predefined integer type
// as base.
type_record* new_type(std::int32_t type_class);
// A cleared scope record with level and pof level 999 (see vh_scope.h).
scope_record* new_scope();

// ---- Strings (fresh heap strings, never freed) --------------------------

// A copy of s (NULL for NULL).
char* save_string(const char* s);
// a when b is NULL; a copy of b when a is NULL; else a new text a followed by b.
char* concat_string(char* a, const char* b);
// "%s%d" of prefix and n: the name of a compiler temporary. Any length.
char* get_new_temp(const char* prefix, int n);
// "%s(%d)" of name and i: the element name of a vector port or signal.
// Any length.
char* get_pin_element(const char* name, int i);

// ---- Identifier class words ---------------------------------------------

// The word messages use for an identifier class ("signal", "entity/
// architecture", ...); NULL outside 0..31.
const char* idclass_name(int id_class);
// The same word with a capital ("Signal"); "Entity" for class 28; NULL
// outside 0..31.
const char* idclass_cName(int id_class);

// ---- Block allocator -----------------------------------------------------

// Block size of ealloc.
inline constexpr std::size_t EALLOC_BLOCK = 262144;
// `size` bytes (rounded up to a multiple of 4, not cleared) that live until
// the program ends; never NULL. Small requests are carved from a current
// block of EALLOC_BLOCK bytes; a request that would reach the block's end
// takes a new block; one above EALLOC_BLOCK is a separate allocation and
// leaves the current block as it is. Memory exhaustion reports through
// yyerror and ends the program with status 1.
void* ealloc(std::size_t size);

}  // namespace vh
