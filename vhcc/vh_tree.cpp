// Constructors, string functions, class words and the block allocator of
// the compiler's object representation.
#include "vhcc/vh_tree.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "lib/xpt/xpt_sf.h"
#include "lib/xpt/xpt_syscalls.h"
#include "vhcc/vh_msg.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_scope.h"

namespace vh {

namespace {

// A value-initialised T in cleared memory that is never freed.
template <class T>
T* make_object() {
  // The cast-free placement new runs after sf_malloc has already cleared the bytes, and T{} then
  // sets every field, so constructors name only the fields that differ from zero or NULL.
  return new (sf_malloc(sizeof(T))) T{};
}

// A heap copy of `text` (sf_malloc, never freed).
char* heap_text(const std::string& text) {
  // The extra byte holds the terminating NUL, which the copy on the next line takes from c_str.
  char* s = static_cast<char*>(sf_malloc(text.size() + 1));
  std::memcpy(s, text.c_str(), text.size() + 1);
  return s;
}

// Indexed directly by the IC_ class numbers, so the order must follow that enumeration. Ports (11)
// share the word "signal" with signals (9), so messages do not tell the two apart.
constexpr const char* kClassWords[32] = {
    "unknown identifier class", "attribute", "label", "generic", "constant", "type",
    "forward type", "field", "variable", "signal", "external file variable", "signal",
    "procedure", "forward procedure", "standard procedure", "function", "forward function",
    "standard function", "value parameter", "var parameter", "procedure parameter",
    "function parameter", "program", "module", "component", "package",
    "library logical name", "enumeration literal", "entity/architecture", "time unit",
    "slisp temp", "temp"};

// Must stay in step with kClassWords, entry for entry. Besides the capital, entry 28 differs: it
// reads "Entity" alone.
constexpr const char* kClassCWords[32] = {
    "Unknown identifier class", "Attribute", "Label", "Generic", "Constant", "Type",
    "Forward type", "Field", "Variable", "Signal", "External file variable", "Signal",
    "Procedure", "Forward procedure", "Standard procedure", "Function", "Forward function",
    "Standard function", "Value parameter", "Var parameter", "Procedure parameter",
    "Function parameter", "Program", "Module", "Component", "Package",
    "Library logical name", "Enumeration literal", "Entity", "Time unit",
    "Slisp temp", "Temp"};

// The allocator's current block: next free byte and end.
char* ealloc_position = nullptr;
// Both pointers stay NULL until the first small ealloc request and are replaced together whenever
// a new block is taken.
char* ealloc_end = nullptr;

}  // namespace

void init_yylval(yystype_record* value) {
  // The whole-record assignment below also overwrites the status byte, so it is held here and put
  // back afterwards.
  std::uint8_t status = value->status;
  *value = yystype_record{};
  value->status = status;
}

cons_cell* new_cons(slisp_object* car, slisp_object* cdr) {
  cons_cell* c = make_object<cons_cell>();
  c->kind = KIND_CONS;
  c->car = car;
  c->cdr = cdr;
  return c;
}

token_record* new_token(std::int32_t code, const char* text) {
  token_record* t = make_object<token_record>();
  t->kind = KIND_TOKEN;
  t->code = code;
  t->text = text;
  return t;
}

const_record* new_const(std::int32_t const_kind) {
  const_record* c = make_object<const_record>();
  c->kind = KIND_CONST;
  c->const_kind = const_kind;
  c->value.i = 0;
  // The predefined type pointers are read at the time of the call, so a constant made before they
  // are set keeps the value they had then.
  switch (const_kind) {
    case CK_BOOLEAN: c->type = ptr2bool; break;
    case CK_INTEGER: c->type = ptr2int; break;
    case CK_WIDE:
      // Each wide constant gets its own type record, so bounds later set on one constant's type do
      // not reach another's.
      c->type = new_type(TC_ARRAY);
      c->type->base = ptr2bit_vector;
      break;
    default: break;
  }
  return c;
}

const_record* copy_const(const const_record* c) {
  const_record* n = make_object<const_record>();
  *n = *c;
  // Only string text is duplicated. The type, the wide value and any identifier remain shared with
  // the original after the field-by-field copy.
  if (c->const_kind == CK_STRING) n->value.s = save_string(c->value.s);
  return n;
}

const_record* make_integer(std::int32_t n) {
  // Constants 0 to 32 are shared by every user, so nobody may write to the result: changing the
  // one returned for 5 would change each 5 in the program. A call with 33 or -1 makes a fresh
  // record.
  if (n >= 0 && n <= 32) return predefined_const[static_cast<std::size_t>(n)];
  const_record* c = new_const(CK_INTEGER);
  c->value.i = n;
  return c;
}

const_record* make_string(char* text) {
  const_record* c = new_const(CK_STRING);
  c->value.s = text;
  return c;
}

id_record* new_id(std::int32_t id_class) {
  id_record* id = make_object<id_record>();
  id->kind = KIND_ID;
  id->id_class = id_class;
  // These three fields are set because their neutral value is not zero: a port mode of 0 would
  // mean "in", a balance of 0 a left-heavy tree node, and a pof level of 0 would look like an
  // entered identifier.
  id->port_mode = 3;
  id->balance = 1;
  id->pof_level = -1;
  return id;
}

id_record* make_id(std::int32_t id_class, char* name) {
  id_record* id = new_id(id_class);
  id->name = name;
  id->declared = id->used = id->assigned = 1;
  return id;
}

id_record* copy_id(const id_record* id) {
  // Built through new_id rather than make_id, so declared, used and assigned stay 0 in the copy,
  // and its type, value and property list start empty.
  id_record* n = new_id(id->id_class);
  n->name = id->name;
  n->own_scope = id->own_scope;
  return n;
}

type_record* new_type(std::int32_t type_class) {
  type_record* t = make_object<type_record>();
  t->kind = KIND_TYPE;
  t->type_class = type_class;
  // build_int_type relies on this base, since it sets none itself.
  if (type_class == TC_INTEGER) t->base = ptr2int;
  return t;
}

scope_record* new_scope() {
  scope_record* s = make_object<scope_record>();
  s->level = 999;
  s->pof_level = 999;
  return s;
}

char* save_string(const char* s) { return s ? heap_text(s) : nullptr; }

char* concat_string(char* a, const char* b) {
  if (!b) return a;
  if (!a) return save_string(b);
  return heap_text(std::string(a) + b);
}

char* get_new_temp(const char* prefix, int n) {
  // Prefix "T" with n 7 gives "T7"; a NULL prefix counts as empty and gives "7".
  return heap_text(std::string(prefix ? prefix : "") + std::to_string(n));
}

char* get_pin_element(const char* name, int i) {
  // Name "d" with i 3 gives "d(3)".
  return heap_text(std::string(name ? name : "") + "(" + std::to_string(i) + ")");
}

const char* idclass_name(int id_class) {
  // The bounds test comes first so that IC_CASE_CHOICE (32), which has no word, gives NULL instead
  // of reading past the table.
  return id_class >= 0 && id_class < 32 ? kClassWords[id_class] : nullptr;
}

const char* idclass_cName(int id_class) {
  return id_class >= 0 && id_class < 32 ? kClassCWords[id_class] : nullptr;
}

void* ealloc(std::size_t size) {
  void* p = nullptr;
  if (size > EALLOC_BLOCK) {
    // A size that cannot be rounded up is more than any system gives.
    if (size <= SIZE_MAX - 3) p = std::malloc((size + 3) & ~static_cast<std::size_t>(3));
    // Reached with p still NULL both when malloc fails and when the size was too large to round
    // up, so one exit serves both cases.
    if (!p) {
      yyerror(" Internal memory exhuasted");
      xpt_exit(1);
    }
    return p;
  }
  // Rounding up to 4 turns 5 into 8. EALLOC_BLOCK is itself a multiple of 4, so a size that passed
  // the test above still fits one block after rounding. Addresses are spaced by multiples of 4
  // only, and a caller needing stricter alignment cannot count on it.
  size = (size + 3) & ~static_cast<std::size_t>(3);
  // Compare remaining room rather than pointers past the block's end; a
  // request that would fill the block exactly takes a new block.
  if (!ealloc_position || static_cast<std::size_t>(ealloc_end - ealloc_position) <= size) {
    char* block = static_cast<char*>(std::malloc(EALLOC_BLOCK));
    if (!block) {
      yyerror(" Internal memory exhausted");
      xpt_exit(1);
    }
    // The rest of the previous block is given up and not used again, while pieces already handed
    // out from it stay valid. With 8 bytes left, a request for 8 comes here too.
    ealloc_position = block;
    ealloc_end = block + EALLOC_BLOCK;
  }
  p = ealloc_position;
  ealloc_position += size;
  return p;
}

}  // namespace vh
