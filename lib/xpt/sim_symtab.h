// The shared symbol table of the simulation core and its programs: nets,
// elements, vectors, buses, timeplates, command keywords, behavioural
// variables and the hierarchy names of the .nam file, in one chained hash
// table of 65537 buckets.
//
// Net and element names compare exactly (backslashes ignored) in circuits
// compiled from Verilog and ignoring case in circuits compiled from VHDL;
// every other kind always ignores case. Pins have no symbols of their own:
// a name element.pin resolves on demand into one shared pin symbol.
//
// The 65537 bucket chains (`hashtab`, newest symbol first) fix the order in
// which symbols are iterated. With millions of names those chains grow long,
// so lookups go through a second index that grows with the table: every
// symbol is also on a short chain keyed by its full name hash, in the same
// newest-first order, so a lookup finds exactly the symbol the bucket walk
// would find. A map per kind of the buckets holding symbols of that kind
// lets a walk over one kind pass the other buckets by. Symbols enter and
// leave the table only through `sim_symtab_link_head` and
// `sim_symtab_unlink`, which keep all three in step; a symbol's kind does not
// change while it is in the table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Symbol kinds (`sim_symbol_type`).
enum sim_symbol_type : uint8_t {
  SIM_SYM_COMMAND = 1,
  SIM_SYM_PIN = 7,
  SIM_SYM_ELEMENT = 8,
  SIM_SYM_NET = 9,
  SIM_SYM_VECTOR = 21,
  SIM_SYM_BUS = 22,
  SIM_SYM_TIMEPLATE = 23,
  SIM_SYM_BEHAVE_VAR = 26,
  SIM_SYM_NAM_MODEL = 27,
  SIM_SYM_NAM_COMP = 28,
};

// The value of a symbol: a number (element, net, pin-owner element, model or
// component number, command code) or a record pointer (vector, bus,
// timeplate, command, behavioural variable).
union sim_symbol_value {
  int64_t num;
  void* ptr;
  sim_symbol_value() : num(0) {}
  sim_symbol_value(int64_t n) : num(n) {}
  template <class T>
  sim_symbol_value(T* p) : ptr(const_cast<void*>(static_cast<const void*>(p))) {}
};

struct sim_symbol {
  sim_symbol* next;        // next symbol of the same bucket
  char* name;              // the symbol's own copy of the name (in the symbol's block
                           // when made by sim_install / sim_blind_install)
  uint8_t kind;            // sim_symbol_type
  sim_symbol_value value;
  uint16_t pin;            // pin number, kind 7 only
  int16_t spare;           // -1 when made; set later by the symbol's owner
  uint32_t hash;           // full name hash (sim_symbol_hash), set when the symbol is linked
  sim_symbol* next_in_index;  // next symbol of the same lookup-index chain
};

// Number of buckets; `hashtab` has one slot more.
constexpr int SIM_HASH_BUCKETS = 65537;

extern sim_symbol* hashtab[SIM_HASH_BUCKETS + 1];
extern long symbol_count;  // symbols installed through sim_install / sim_blind_install

// The full 32-bit hash of a name: h = 31 h + c over every character except
// backslashes, c the signed byte value with ASCII letters lowered. Names that
// differ only in letter case or backslashes hash alike.
uint32_t sim_symbol_hash(const char* name);

// The bucket of a name: |h| modulo 65537 with h the signed hash above.
int hash_str(const char* name);

// The bucket of a full hash value.
int sim_hash_bucket(uint32_t hash);

// Links a ready symbol at the head of its bucket without looking for an
// existing one, setting its hash field from its name. The hierarchy-name
// reader enters its symbols this way.
void sim_symtab_link_head(sim_symbol* symbol);

// Sizes the lookup index for `more` symbols beyond those in the table, so
// that installing them never rebuilds it. The circuit loader calls it with
// the net and element counts before it installs their names.
void sim_symtab_reserve(size_t more);

// A hint that a symbol of this name is about to be linked: brings its bucket
// head and lookup-index head into the cache. The circuit loader calls it a
// few names ahead of the one it installs; it changes nothing.
void sim_symtab_prefetch(std::string_view name);

// The first symbol of the lookup-index chain that holds every symbol whose
// full name hash is `hash`, newest first; walk it through `next_in_index`
// and compare `hash` (the chain also holds symbols of other hashes).
sim_symbol* sim_symtab_index_chain(uint32_t hash);

// Takes a symbol out of the table (its bucket chain and the lookup index);
// `link` is the pointer that points to it in its bucket chain (the bucket
// head or the previous symbol's next). The caller frees the symbol.
void sim_symtab_unlink(sim_symbol** link);

// Installs a new symbol (own copy of the name, spare -1) unless one of that
// kind and name exists: then warning 20107 (not for unused-net names) and
// null, except that a second symbol named as an unused net is installed.
sim_symbol* sim_install(const char* name, int kind, sim_symbol_value value);

// Installs a new symbol without looking for an existing one.
sim_symbol* sim_blind_install(const char* name, int kind, sim_symbol_value value);

// The symbol of that kind and name, or null; kind 7 resolves element.pin.
sim_symbol* sim_lookup_specific_type(const char* name, int kind);

// The first symbol of the name's bucket whose name matches by the rule of
// its own kind; otherwise the pin resolution of the name, or null.
sim_symbol* sim_lookup_any_type(const char* name);

// The symbol of the wanted kind, translating between nets and elements: a
// net asked by an element or element.pin name gives the net on that pin (or
// on the element's output); an element asked by a net or element.pin name
// gives the net's driving element (pin 1 gives the element itself).
sim_symbol* sim_lookup_target_type(const char* name, int kind);

// Net / element number found by sim_lookup_target_type with kind 9 / 8 when
// the symbol found has that kind; 0 otherwise.
int sim_lookup_net_num(const char* name);
int sim_lookup_el_num(const char* name);

// Iterates the symbols of one kind in table order (bucket by bucket, each
// bucket newest first): null previous starts; null at the end; always null
// for kind 7.
sim_symbol* sim_get_next_symbol(sim_symbol* previous, int kind);

// Resolves element.pin (the pin a number or a pin name; text after the first
// white space of the pin part ignored) into the shared pin symbol: kind 7,
// the element's name, value the element number, pin the pin number. The
// next pin resolution overwrites it. An invalid pin gives warning 20106 and
// null; an unknown element or a name without '.' gives null.
sim_symbol* sim_lookup_pin_symbol(const char* name);
