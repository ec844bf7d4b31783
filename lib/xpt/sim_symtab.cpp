// The shared symbol table (see sim_symtab.h).
#include "lib/xpt/sim_symtab.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_prim_names.h"
#include "lib/xpt/xpt_util.h"

sim_symbol* hashtab[SIM_HASH_BUCKETS + 1] = {};
long symbol_count = 0;

namespace {

// The shared pin symbol that every successful pin resolution overwrites.
sim_symbol pin_symbol = {};

// The lookup index: 2^index_bits chain heads keyed by the full name hash,
// grown so that chains stay about one symbol long.
std::vector<sim_symbol*> index_heads;
int index_bits = 0;
size_t index_count = 0;

size_t index_slot(uint32_t hash) {
  return index_bits == 0 ? 0 : (hash * 0x9E3779B1u) >> (32 - index_bits);
}

// For each kind, one bit per bucket that holds at least one symbol of that
// kind, so that a walk over one kind (sim_get_next_symbol, the wildcard
// iteration over vectors, buses and timeplates) passes over the empty
// buckets 64 at a time instead of reading all 65537 heads for a handful of
// symbols. A kind's map is made with its first symbol.
constexpr int kBucketWords = (SIM_HASH_BUCKETS + 63) / 64;
std::vector<uint64_t> kind_buckets[256];

void mark_bucket(int kind, int bucket) {
  std::vector<uint64_t>& map = kind_buckets[kind & 0xff];
  if (map.empty()) map.assign(kBucketWords, 0);
  map[static_cast<size_t>(bucket) >> 6] |= uint64_t{1} << (bucket & 63);
}

// Clears the bucket's bit of a kind unless another symbol of the kind is
// still in the bucket.
void unmark_bucket(int kind, int bucket) {
  std::vector<uint64_t>& map = kind_buckets[kind & 0xff];
  if (map.empty()) return;
  for (const sim_symbol* s = hashtab[bucket]; s != nullptr; s = s->next)
    if (s->kind == kind) return;
  map[static_cast<size_t>(bucket) >> 6] &= ~(uint64_t{1} << (bucket & 63));
}

// The first bucket from `bucket` on that holds a symbol of the kind;
// SIM_HASH_BUCKETS when there is none.
int next_marked_bucket(int kind, int bucket) {
  const std::vector<uint64_t>& map = kind_buckets[kind & 0xff];
  if (map.empty() || bucket >= SIM_HASH_BUCKETS) return SIM_HASH_BUCKETS;
  size_t w = static_cast<size_t>(bucket) >> 6;
  uint64_t bits = map[w] & (~uint64_t{0} << (bucket & 63));
  while (bits == 0) {
    if (++w >= map.size()) return SIM_HASH_BUCKETS;
    bits = map[w];
  }
  const int b = static_cast<int>(w * 64) + __builtin_ctzll(bits);
  return b < SIM_HASH_BUCKETS ? b : SIM_HASH_BUCKETS;
}

// The smallest index: 2^10 heads. A run with a small circuit touches only
// those; the index doubles as symbols are added.
constexpr int kMinIndexBits = 10;

// Rebuilds the index with 2^bits heads from the present one. Every symbol
// of one full name hash sits on one chain, newest first; each chain is
// entered again oldest first at the new heads, so symbols of equal hash
// keep their newest-first order.
void rebuild_index(int bits) {
  std::vector<sim_symbol*> old(size_t{1} << bits, nullptr);
  old.swap(index_heads);
  index_bits = bits;
  std::vector<sim_symbol*> chain;
  for (sim_symbol* first : old) {
    chain.clear();
    for (sim_symbol* s = first; s != nullptr; s = s->next_in_index) chain.push_back(s);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      sim_symbol*& head = index_heads[index_slot((*it)->hash)];
      (*it)->next_in_index = head;
      head = *it;
    }
  }
}

// The index size for `count` symbols: at least the smallest, one head per
// symbol.
int index_bits_for(size_t count) {
  int bits = kMinIndexBits;
  while ((size_t{1} << bits) < count) ++bits;
  return bits;
}

// Net and element names ignore case only in circuits compiled from VHDL;
// every other kind always ignores case. Both rules skip backslashes.
bool names_match(const sim_symbol* s, const char* name) {
  if ((s->kind == SIM_SYM_ELEMENT || s->kind == SIM_SYM_NET) && !kyp_env.vhdl_names)
    return xpt_nameeq(s->name, name) != 0;
  return xpt_namecaseeq(s->name, name) != 0;
}

// The newest symbol of that kind and name. Names equal by either rule hash
// alike, so they share a bucket and an index chain, in the same order; the
// stored hash rejects almost every other symbol without touching its name.
sim_symbol* find(const char* name, uint32_t hash, int kind) {
  for (sim_symbol* s = sim_symtab_index_chain(hash); s != nullptr; s = s->next_in_index)
    if (s->hash == hash && s->kind == kind && names_match(s, name)) return s;
  return nullptr;
}

sim_symbol* find(const char* name, int kind) { return find(name, sim_symbol_hash(name), kind); }

// Splits element.pin and finds the element and the pin number. Returns false
// (after warning 20106 for an invalid pin of a known element) when the name
// does not name a pin.
bool resolve_pin(const char* name, sim_symbol** element, int* pin) {
  if (name == nullptr) return false;
  const char* dot = std::strrchr(name, '.');
  if (dot == nullptr) return false;
  std::string el_name(name, static_cast<size_t>(dot - name));
  std::string pin_text(dot + 1);
  size_t blank = 0;
  while (blank < pin_text.size() && !std::isspace(static_cast<unsigned char>(pin_text[blank]))) ++blank;
  pin_text.resize(blank);

  sim_symbol* es = find(el_name.c_str(), SIM_SYM_ELEMENT);
  if (es == nullptr) return false;
  int64_t el = es->value.num;
  if (el < 1 || el > sim_links.element_count()) return false;
  int type = sim_links.el_type(static_cast<int>(el));
  int count = sim_links.el_pin_count(static_cast<int>(el));
  int p = xpt_pin_of_name(type, count, pin_text.c_str());
  if (p >= 1 && p <= count) {
    *element = es;
    *pin = p;
    return true;
  }
  std::string first(xpt_name_of_pin(type, 1));  // the pin-name buffer is shared
  std::string last(xpt_name_of_pin(type, count));
  sim_xpt_err(2, 20106,
              "Element %s invalid pin name or number '%s'.\nFirst pin number is 1 (%s), and last pin "
              "number is %d (%s).",
              es->name, pin_text.c_str(), first.c_str(), count, last.c_str());
  return false;
}

sim_symbol* make_symbol(const char* name, int kind, sim_symbol_value value) {
  // The symbol and its name in one block: a loaded circuit makes one symbol
  // per net and element, and none of them is freed before the run ends.
  size_t name_size = std::strlen(name) + 1;
  auto* s = static_cast<sim_symbol*>(m_alloc(sizeof(sim_symbol) + name_size));
  s->name = reinterpret_cast<char*>(s + 1);
  std::memcpy(s->name, name, name_size);
  s->kind = static_cast<uint8_t>(kind);
  s->value = value;
  s->spare = -1;
  ++symbol_count;
  sim_symtab_link_head(s);
  return s;
}

sim_symbol* el_symbol_of_driver(int net) {
  int driver = sim_links.net_driver_el(net);
  return driver > 0 ? sim_links.el_symbol(driver) : nullptr;
}

}  // namespace

namespace {

// One character's step of the name hash.
uint32_t hash_step(uint32_t h, char ch) {
  if (ch == '\\') return h;
  int c = static_cast<signed char>(ch);
  if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
  return 31u * h + static_cast<uint32_t>(c);
}

}  // namespace

uint32_t sim_symbol_hash(const char* name) {
  uint32_t h = 0;
  for (const char* p = name; *p != '\0'; ++p) h = hash_step(h, *p);
  return h;
}

void sim_symtab_prefetch(std::string_view name) {
  uint32_t h = 0;
  for (char c : name) h = hash_step(h, c);
  __builtin_prefetch(&hashtab[sim_hash_bucket(h)], 1);
  if (!index_heads.empty()) __builtin_prefetch(&index_heads[index_slot(h)], 1);
}

int sim_hash_bucket(uint32_t hash) {
  int64_t h = static_cast<int32_t>(hash);
  if (h < 0) h = -h;
  return static_cast<int>(h % SIM_HASH_BUCKETS);
}

int hash_str(const char* name) { return sim_hash_bucket(sim_symbol_hash(name)); }

void sim_symtab_link_head(sim_symbol* symbol) {
  symbol->hash = sim_symbol_hash(symbol->name);
  const int bucket = sim_hash_bucket(symbol->hash);
  sim_symbol*& head = hashtab[bucket];
  symbol->next = head;
  head = symbol;
  mark_bucket(symbol->kind, bucket);
  if (++index_count > index_heads.size()) rebuild_index(index_bits == 0 ? kMinIndexBits : index_bits + 1);
  sim_symbol*& index_head = index_heads[index_slot(symbol->hash)];
  symbol->next_in_index = index_head;
  index_head = symbol;
}

void sim_symtab_reserve(size_t more) {
  int bits = index_bits_for(index_count + more);
  if (bits > index_bits) rebuild_index(bits);
}

sim_symbol* sim_symtab_index_chain(uint32_t hash) {
  return index_heads.empty() ? nullptr : index_heads[index_slot(hash)];
}

void sim_symtab_unlink(sim_symbol** link) {
  sim_symbol* symbol = *link;
  *link = symbol->next;
  sim_symbol** in_index = &index_heads[index_slot(symbol->hash)];
  while (*in_index != symbol) in_index = &(*in_index)->next_in_index;
  *in_index = symbol->next_in_index;
  --index_count;
  unmark_bucket(symbol->kind, sim_hash_bucket(symbol->hash));
}

sim_symbol* sim_install(const char* name, int kind, sim_symbol_value value) {
  if (name == nullptr) return nullptr;
  sim_symbol* existing = kind == SIM_SYM_PIN ? sim_lookup_pin_symbol(name) : find(name, kind);
  if (existing != nullptr && !xpt_netname_is_UNUSED(existing->name)) {
    if (!xpt_netname_is_UNUSED(name)) sim_xpt_err(2, 20107, "install: symbol %s already installed.", name);
    return nullptr;
  }
  return make_symbol(name, kind, value);
}

sim_symbol* sim_blind_install(const char* name, int kind, sim_symbol_value value) {
  if (name == nullptr) return nullptr;
  return make_symbol(name, kind, value);
}

sim_symbol* sim_lookup_specific_type(const char* name, int kind) {
  if (name == nullptr) return nullptr;
  if (kind == SIM_SYM_PIN) return sim_lookup_pin_symbol(name);
  return find(name, kind);
}

sim_symbol* sim_lookup_any_type(const char* name) {
  if (name == nullptr) return nullptr;
  uint32_t hash = sim_symbol_hash(name);
  for (sim_symbol* s = sim_symtab_index_chain(hash); s != nullptr; s = s->next_in_index)
      if (s->hash == hash && names_match(s, name)) return s;
  return sim_lookup_pin_symbol(name);
}

sim_symbol* sim_lookup_pin_symbol(const char* name) {
  sim_symbol* element = nullptr;
  int pin = 0;
  if (!resolve_pin(name, &element, &pin)) return nullptr;
  pin_symbol.next = nullptr;
  pin_symbol.name = element->name;
  pin_symbol.kind = SIM_SYM_PIN;
  pin_symbol.value = element->value;
  pin_symbol.pin = static_cast<uint16_t>(pin);
  pin_symbol.spare = -1;
  pin_symbol.hash = element->hash;
  return &pin_symbol;
}

sim_symbol* sim_lookup_target_type(const char* name, int kind) {
  if (name == nullptr) return nullptr;
  if (kind == SIM_SYM_PIN) return sim_lookup_pin_symbol(name);
  if (sim_symbol* s = find(name, kind)) return s;

  if (kind == SIM_SYM_NET) {
    sim_symbol* element = nullptr;
    int pin = 0;
    if (resolve_pin(name, &element, &pin)) {
      int net = sim_links.el_pin_net(static_cast<int>(element->value.num), pin);
      return net > 0 ? sim_links.net_symbol(net) : nullptr;
    }
    sim_symbol* es = find(name, SIM_SYM_ELEMENT);
    if (es == nullptr) return nullptr;
    int64_t el = es->value.num;
    if (el < 1 || el > sim_links.element_count()) return nullptr;
    int net = sim_links.el_pin_net(static_cast<int>(el), 1);
    if (net <= 0) return nullptr;
    sim_symbol* ns = sim_links.net_symbol(net);
    if (sim_cmd_in_vector_cmd_flag) {
      if (ns != nullptr)
        std::fprintf(stderr, "WARNING: Pin name '%s' mapped to '%s' net.\n", name, ns->name);
      else
        std::fprintf(stderr, "WARNING: Pin name '%s' has no mapping net name.\n", name);
    }
    return ns;
  }

  if (kind == SIM_SYM_ELEMENT) {
    sim_symbol* element = nullptr;
    int pin = 0;
    if (resolve_pin(name, &element, &pin)) {
      if (pin == 1) return element;
      int net = sim_links.el_pin_net(static_cast<int>(element->value.num), pin);
      return net > 0 ? el_symbol_of_driver(net) : nullptr;
    }
    sim_symbol* ns = find(name, SIM_SYM_NET);
    if (ns == nullptr) return nullptr;
    return el_symbol_of_driver(static_cast<int>(ns->value.num));
  }
  return nullptr;
}

int sim_lookup_net_num(const char* name) {
  sim_symbol* s = sim_lookup_target_type(name, SIM_SYM_NET);
  return s != nullptr && s->kind == SIM_SYM_NET ? static_cast<int>(s->value.num) : 0;
}

int sim_lookup_el_num(const char* name) {
  sim_symbol* s = sim_lookup_target_type(name, SIM_SYM_ELEMENT);
  return s != nullptr && s->kind == SIM_SYM_ELEMENT ? static_cast<int>(s->value.num) : 0;
}

sim_symbol* sim_get_next_symbol(sim_symbol* previous, int kind) {
  if (kind == SIM_SYM_PIN) return nullptr;
  int bucket;
  sim_symbol* s;
  if (previous != nullptr) {
    bucket = sim_hash_bucket(previous->hash);
    s = previous->next;
  } else {
    bucket = next_marked_bucket(kind, 0);
    if (bucket >= SIM_HASH_BUCKETS) return nullptr;
    s = hashtab[bucket];
  }
  for (;;) {
    for (; s != nullptr; s = s->next)
      if (s->kind == kind) return s;
    bucket = next_marked_bucket(kind, bucket + 1);
    if (bucket >= SIM_HASH_BUCKETS) return nullptr;
    s = hashtab[bucket];
  }
}
