// The model tree and the component libraries (see vh_models.h).
#include "vhcc/vh_models.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "lib/xpt/xpt_endian.h"
#include "vhcc/vh_driver.h"
#include "vhcc/vh_msg.h"
#include "vhcc/vh_scope.h"
#include "vhcc/vh_slisp.h"

namespace vh {

// The primitives the compiler knows, sorted by name for the binary search.
// The base library's table is indexed by code and gives other input counts
// for a few entries; the compiler's pin-count checks use these.
const prim_desc prim_table[PRIM_COUNT] = {
    {16, 1, 2, 0, 1, "AND", "OII"},
    {22, 1, 1, 0, 0, "BUF", "OI"},
    {95, 1, 1, 0, 0, "BUFF", "OI"},
    {42, 1, 2, 0, 0, "BUFIF0", "OII"},
    {43, 1, 2, 0, 0, "BUFIF1", "OII"},
    {98, 1, 3, 0, 0, "CMOS", "OIII"},
    {68, 1, 9, 0, 1, "CMPRAM", "OIIIIIIIII"},
    {67, 1, 5, 0, 1, "CRAM", "OIIIII"},
    {36, 1, 1, 0, 0, "DEL", "OI"},
    {49, 1, 4, 0, 0, "DFF1", "OIIII"},
    {48, 1, 4, 0, 0, "DLATCH", "OIIII"},
    {23, 1, 1, 0, 0, "INV", "OI"},
    {96, 1, 1, 0, 0, "INVF", "OI"},
    {66, 1, 8, 0, 1, "MPRAM", "OIIIIIIII"},
    {17, 1, 2, 0, 1, "NAND", "OII"},
    {46, 1, 2, 0, 0, "NAND_LATCH", "OII"},
    {90, 1, 2, 0, 0, "NMOS", "OII"},
    {19, 1, 2, 0, 1, "NOR", "OII"},
    {47, 1, 2, 0, 0, "NOR_LATCH", "OII"},
    {44, 1, 2, 0, 0, "NOTIF0", "OII"},
    {45, 1, 2, 0, 0, "NOTIF1", "OII"},
    {18, 1, 2, 0, 1, "OR", "OII"},
    {91, 1, 2, 0, 0, "PMOS", "OII"},
    {104, 1, 0, 0, 0, "PULLDOWN", "O"},
    {103, 1, 0, 0, 0, "PULLUP", "O"},
    {65, 1, 3, 0, 1, "RAM", "OIII"},
    {99, 1, 3, 0, 0, "RCMOS", "OIII"},
    {92, 1, 2, 0, 0, "RNMOS", "OII"},
    {93, 1, 2, 0, 0, "RPMOS", "OII"},
    {31, 1, 2, 0, 0, "TSB", "OII"},
    {32, 1, 2, 0, 0, "TSI", "OII"},
    {33, 1, 2, 0, 1, "WIRED_AND", "OII"},
    {35, 1, 2, 0, 1, "WIRED_BUS", "OII"},
    {38, 1, 2, 0, 1, "WIRED_F0", "OII"},
    {39, 1, 2, 0, 1, "WIRED_F1", "OII"},
    {34, 1, 2, 0, 1, "WIRED_OR", "OII"},
    {37, 1, 2, 0, 1, "WIRED_REG", "OII"},
    {40, 1, 2, 0, 1, "WIRED_TRI0", "OII"},
    {41, 1, 2, 0, 1, "WIRED_TRI1", "OII"},
    {25, 1, 2, 0, 1, "XNOR", "OII"},
    {24, 1, 2, 0, 1, "XOR", "OII"},
};

// Maps a primitive's code to its row in prim_table, or -1 for a code without one; code 16 leads to
// row 0, "AND". It holds usable values only after init_function_code_to_index has run.
std::int32_t func2index[128];
// Models in the order of their numbers: model n is at index n - 1. models_root finds the same
// records by name.
std::vector<model_record*> model_list;
std::int32_t model_count = 0;
std::int32_t h_flag = 225;

namespace {

// The entity's model tree: lower-case name to model.
std::map<std::string, model_record*> models_root;

// The run's name tree: an unbalanced binary tree ordered by byte
// comparison, walked in pre-order for the top-level search, so that the
// order of the messages follows the order in which names arrived.
struct name_node {
  std::string name;
  int used_as_component = 0;
  // Children are indices into name_tree, not pointers, because the nodes move when the vector
  // grows; -1 means no child.
  int left = -1, right = -1;
};
// reset_models leaves this tree alone, so it gathers names over all entities while the models are
// dropped.
std::vector<name_node> name_tree;
// Result of the last check_top_level_entities. The name pointers handed out point into these
// strings and hold only until the next check.
std::vector<std::string> top_level;
std::int32_t top_level_count = 0;

int is_structural = 0;
int is_behavior = 0;

std::string lowered(const char* name) {
  std::string s = name ? name : "";
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  // Only ASCII letters change, whatever the locale.
  return s;
}

// Enters the name; `mark` 1 sets the used mark, 0 keeps an existing one.
void enter_name_node(const std::string& name, int mark) {
  // Walks down to the name or to the free link where it belongs. Slot stays null only for the very
  // first name, which becomes the root at index 0.
  int* slot = nullptr;
  int at = name_tree.empty() ? -1 : 0;
  while (at >= 0) {
    name_node& n = name_tree[static_cast<std::size_t>(at)];
    const int cmp = name.compare(n.name);
    if (cmp == 0) {
      // The used mark is only ever set here, so it does not matter whether an entity is written
      // before or after its use as a component.
      if (mark) n.used_as_component = 1;
      return;
    }
    slot = cmp < 0 ? &n.left : &n.right;
    at = *slot;
  }
  const int index = static_cast<int>(name_tree.size());
  // The slot points into the vector: store before it can grow.
  if (slot) *slot = index;
  name_tree.push_back({name, mark, -1, -1});
}

// Ends the program with status 4. Callers rely on it not returning and do not check for a missing
// model afterwards.
[[noreturn]] void model_not_available(const std::string& what) {
  xptMsgManager(package_name, "smo", SEV_ERROR, 4, what.c_str());
  std::fflush(stdout);
  if (log_file) std::fflush(log_file);
  std::exit(4);
}

model_record* append_model(model_record* m) {
  m->model_number = ++model_count;
  model_list.push_back(m);
  return m;
}

// Reads the header and port records of a .smo; false when the file is
// short, not version 3, its counts do not add up or a pin number lies
// outside 1..total.
bool read_smo_ports(const std::string& path, model_record* m) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  unsigned char header[28];
  if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return false;
  const std::int32_t outputs = xpt_get_be16s(header + 2);
  const std::int32_t inputs = xpt_get_be16s(header + 4);
  const std::int32_t total = xpt_get_be16s(header + 6);
  const std::int32_t version = xpt_get_be32s(header + 24);
  // Whatever the total has beyond outputs and inputs is bidirectional. With 2 outputs, 3 inputs
  // and a total of 6, one pin is left over.
  if (version != 3 || outputs < 0 || inputs < 0 || total < outputs + inputs) return false;
  m->pin_count = total;
  m->bidirectional = total - outputs - inputs;
  // Pins count from 1, so slot 0 is unused and the vector is one longer than the pin count.
  m->direction.assign(static_cast<std::size_t>(total) + 1, 0);
  for (std::int32_t i = 0; i < total; ++i) {
    unsigned char record[8];
    if (!in.read(reinterpret_cast<char*>(record), sizeof record)) return false;
    const std::int32_t pin = xpt_get_be32s(record);
    // Must come before the store below, since the number from the file is used as an index.
    if (pin < 1 || pin > total) return false;
    // The direction follows from the record's position, not its contents. In the example of 2, 3
    // and 6, records 0 and 1 give 1, records 2 to 4 give 2 and record 5 gives 3.
    m->direction[static_cast<std::size_t>(pin)] = i < outputs ? 1 : i < outputs + inputs ? 2 : 3;
  }
  return true;
}

}  // namespace

void init_function_code_to_index() {
  // Zero is a valid row, so codes without a primitive need -1.
  for (std::int32_t& i : func2index) i = -1;
  for (int i = 0; i < PRIM_COUNT; ++i)
    if (prim_table[i].code >= 0 && prim_table[i].code < 128) func2index[prim_table[i].code] = i;
}

const prim_desc* prim_of_code(std::int32_t code) {
  if (code < 0 || code >= 128) return nullptr;
  // The index may not be filled yet (a caller before the environment).
  for (const prim_desc& p : prim_table)
    if (p.code == code) return &p;
  return nullptr;
}

const prim_desc* prim_of_name(const char* name) {
  if (!name) return nullptr;
  std::string key = name;
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  // "and_gate" becomes "AND" and finds the primitive. The length test leaves a bare "_GATE" as it
  // is rather than emptying it.
  if (key.size() > 5 && key.compare(key.size() - 5, 5, "_GATE") == 0) key.resize(key.size() - 5);
  // The search needs prim_table in strcmp order. Underscore sorts after the capitals, and a name
  // sorts before its own extensions, so "NAND" precedes "NAND_LATCH". A row added out of order
  // could hide itself or others.
  int low = 0, high = PRIM_COUNT - 1;
  while (low <= high) {
    const int mid = (low + high) / 2;
    const int cmp = std::strcmp(key.c_str(), prim_table[mid].name);
    if (cmp == 0) return &prim_table[mid];
    if (cmp < 0) high = mid - 1;
    else low = mid + 1;
  }
  return nullptr;
}

int isPrim(const char* name) { return prim_of_name(name) ? 1 : 0; }

std::int32_t PrimType(const char* name) {
  const prim_desc* p = prim_of_name(name);
  // No row has code 0, so 0 can mean that the name is not a primitive.
  return p ? p->code : 0;
}

void reset_models() {
  // Only the references go; the model records are not deleted, and pointers to them stay valid.
  model_list.clear();
  models_root.clear();
  model_count = 0;
}

model_record* search_model(const char* name) {
  const std::string key = lowered(name);
  // Each model is built once per entity; later requests get the same record.
  if (auto it = models_root.find(key); it != models_root.end()) return it->second;
  h_flag = 193;
  // A component declaration in scope takes precedence over a library file. If neither gives a
  // model the program ends inside new_model_from_smo, so m is not null below.
  model_record* m = new_model_from_component_declaration(key.c_str());
  if (!m) m = new_model_from_smo(key.c_str());
  // Records that something instantiates this name, which rules it out as a top-level entity.
  enter_name_node(key, 1);
  models_root.emplace(key, m);
  return m;
}

model_record* new_model_from_component_declaration(const char* name) {
  id_record* c = search_an_IDtree(currentscope, name, IC_COMPONENT);
  if (!c || c->id_class != IC_COMPONENT) return nullptr;
  slisp_object* formals = get(c, pkey_formal_params);
  // A component without formal parameters counts as not found here, and search_model goes on to
  // the .smo file.
  if (!formals) return nullptr;
  auto* m = new model_record;
  m->name = lowered(name);
  m->pin_count = length(formals);
  m->direction.assign(static_cast<std::size_t>(m->pin_count) + 1, 0);
  std::size_t i = 1;
  for (cons_cell* f = as_cons(formals); f; f = as_cons(f->cdr), ++i) {
    id_record* formal = as_id(f->car);
    const int d = formal ? formal->direction : 0;
    // The codes are those read_smo_ports assigns: 1 output, 2 input, 3 bidirectional. Any other
    // value is reported and leaves the pin at 0.
    if (d >= 1 && d <= 3) {
      m->direction[i] = d;
      if (d == 3) ++m->bidirectional;
    } else {
      xptMsgManager(package_name, "smo", SEV_HAZARD, 2, "direction",
                    "new_model_from_component_declaration");
    }
  }
  m->formal_ports = formals;
  return append_model(m);
}

model_record* new_model_from_smo(const char* name) {
  const std::string file = lowered(name) + ".smo";
  std::string found;
  // The current directory comes first, then the entries of the library path in order; the first
  // file that opens wins.
  if (std::FILE* f = std::fopen(file.c_str(), "rb")) {
    std::fclose(f);
    found = file;
  } else {
    const char* path = std::getenv("KYP_LIB_PATH");
    if (!path) model_not_available(name);
    // Entries of any length, separated by ":".
    const std::string list = path;
    std::size_t start = 0;
    while (found.empty() && start <= list.size()) {
      std::size_t end = list.find(':', start);
      if (end == std::string::npos) end = list.size();
      std::string candidate = list.substr(start, end - start);
      if (candidate.empty() || candidate.back() != '/') candidate += '/';
      candidate += file;
      if (std::FILE* f = std::fopen(candidate.c_str(), "rb")) {
        std::fclose(f);
        found = candidate;
      }
      // For "a:b" the start runs 0, 2, 4 and the loop ends once it passes the length of 3.
      start = end + 1;
    }
    if (found.empty()) model_not_available(name);
  }
  auto* m = new model_record;
  m->name = lowered(name);
  // A file that cannot describe the model counts as no model at all.
  if (!read_smo_ports(found, m)) model_not_available(found);
  return append_model(m);
}

// Passes mark 0, so a name already used as a component stays marked.
void enter_written_entity(const char* name) { enter_name_node(lowered(name), 0); }

const char* check_top_level_entities() {
  top_level.clear();
  top_level_count = 0;
  // Pre-order: a node, its left subtree, its right subtree.
  std::vector<int> stack;
  if (!name_tree.empty()) stack.push_back(0);
  while (!stack.empty()) {
    const name_node& n = name_tree[static_cast<std::size_t>(stack.back())];
    stack.pop_back();
    if (!n.used_as_component) {
      top_level.push_back(n.name);
      ++top_level_count;
    }
    // The right child is pushed first so that the left one is popped, and visited, before it.
    if (n.right >= 0) stack.push_back(n.right);
    if (n.left >= 0) stack.push_back(n.left);
  }
  // Tested before the counts, because an empty tree also has no top-level entity and would
  // otherwise be reported as a circular dependency.
  if (name_tree.empty()) {
    std::printf("e***   No entity with an architecture has been compiled: there is no circuit to build.\n\n");
    std::fflush(stdout);
    return nullptr;
  }
  if (top_level_count >= 2) {
    std::printf(" w***   Do not expand top level module due to more than one top level\n");
    std::printf("        entity has been encountered:\n\n");
    for (const std::string& s : top_level) std::printf("                %s\n", s.c_str());
    std::fflush(stdout);
    return nullptr;
  }
  // Names exist but each one is used as a component somewhere, so no root is left to start from.
  if (top_level_count == 0) {
    std::printf("h****   -A option cannot be applied, because of circular\n");
    std::printf("        dependency, i.e. every entity is used by some other\n");
    std::printf("        entity as a component.\n\n");
    std::fflush(stdout);
    return nullptr;
  }
  return top_level.front().c_str();
}

std::int32_t get_count_of_top_level_entities() { return top_level_count; }

const char* get_top_level_entity_name() { return top_level.empty() ? nullptr : top_level.front().c_str(); }

void reset_model_type() { is_structural = is_behavior = 0; }
void set_structural_model() { is_structural = 1; }
void set_behavior_model() { is_behavior = 1; }
int pure_behavior_model() { return is_behavior; }
// The conditional applies to the whole "or" expression: the result is 1 whenever option[2] is 0,
// and otherwise only if the structural mark is set and the behaviour mark is not.
int pure_structural_model() { return option[2] == 0 || (is_structural && !is_behavior) ? 1 : 0; }

}  // namespace vh
