// Libraries, top levels and master resolution (see vc_library.h).
#include "vlcc/vc_library.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "lib/vcmsg/vcmalloc.h"
#include "lib/vcmsg/vcmsg.h"
#include "lib/xpt/xpt_fileguard.h"
#include "vlcc/vc_globals.h"
#include "vlcc/vc_lex.h"
#include "vlcc/vc_outfiles.h"
#include "vlcc/vc_parse.h"
#include "vlcc/vc_tree.h"

namespace vc {

namespace {

constexpr std::int64_t kCountLimit = 10000;
void* const kPresent = reinterpret_cast<void*>(1);

bool is_gate_instance(const vc_id* inst) { return inst->idclass == ID_GATE_INSTANCE; }

// Makes `node` the input being read, parses `path` into the parse tree and
// closes it again; aborts 3 or 4 when the file cannot be opened or closed.
void parse_input(mdo* node, const std::string& path) {
  current_ifile = node;
  current_input_file = path;
  yylineno = 1;
  // A folder, device or FIFO is no library: it reads as nothing or never
  // ends.
  if (!xpt_require_regular(path)) vcabort(3, path);
  std::FILE* in = std::fopen(path.c_str(), "r");
  if (!in) vcabort(3, path);
  vc_note_input(path);
  lexinit();
  vc_parse(in);
  if (std::fclose(in) != 0) vcabort(4, path);
}

// The definition of `name` in one node of sourceList; source files define
// nothing here (their modules are in moduletab and udptab).
vc_id* probe(const char* name, mdo* node) {
  switch (node->kind) {
    case MDO_LIBFILE: return searchLibFile(name, node);
    case MDO_LIBDIR: return searchLibDir(name, node);
    default: return nullptr;
  }
}

vc_id* dict_id(const char* name, const ::dict* d) {
  return d ? static_cast<vc_id*>(dict_get(name, d)) : nullptr;
}

bool is_module(const vc_id* id) { return id && id->idclass == ID_MODULE; }

}  // namespace

std::string mdo_file_name(const mdo* node) {
  if (!node) return std::string();
  if (node->kind != MDO_LIBDIRFILE) return mdo_path(node);
  const auto* dir = static_cast<const mdo*>(node->path);
  std::string name = mdo_path(dir);
  name += '/';
  name += static_cast<const char*>(node->first);
  if (node->second) name += static_cast<const char*>(node->second);
  return name;
}

std::string instance_input_filename(const vc_id* instance) {
  if (!instance || !instance->scope || !instance->scope->owner) return std::string();
  const vc_id* owner = instance->scope->owner;
  if (owner->idclass != ID_MODULE) return std::string();
  return mdo_file_name(module_of(owner)->source);
}

vc_id* searchLibFile(const char* name, mdo* lib) {
  if (!lib->first) {
    lib->first = makedict();  // before parsing: the file is read at most once
    parse_input(lib, mdo_path(lib));
  }
  return dict_id(name, static_cast<::dict*>(lib->first));
}

vc_id* readLibDirFile(const char* name, const char* ext, mdo* dir) {
  // A master name is a file name inside the directory, never a path.
  if (!name || !*name || std::strchr(name, '/')) return nullptr;
  std::string path = mdo_path(dir);
  path += '/';
  path += name;
  if (ext) path += ext;
  if (!xpt_require_regular(path)) return nullptr;
  std::FILE* probe_file = std::fopen(path.c_str(), "r");
  if (!probe_file) return nullptr;
  std::fclose(probe_file);

  vcmsg(SEV_INFORMATION, 3, path);
  auto* node = vcnew<mdo>();
  node->kind = MDO_LIBDIRFILE;
  node->path = dir;
  node->first = vcstrdup(name);
  node->second = const_cast<char*>(ext);
  auto* defs = makedict();
  node->third = defs;
  if (!dir->first) dir->first = makelist();
  list_append(node, static_cast<xreflist*>(dir->first));
  parse_input(node, path);
  return dict_id(name, defs);
}

vc_id* searchLibDir(const char* name, mdo* dir) {
  if (!dir->second) dir->second = makedict();
  if (!dir->third) dir->third = makedict();
  auto* found = static_cast<::dict*>(dir->second);
  auto* absent = static_cast<::dict*>(dir->third);
  if (vc_id* id = dict_id(name, found)) return id;
  if (dict_get(name, absent)) return nullptr;

  vc_id* id = nullptr;
  if (!libext || list_isempty(libext)) {
    id = readLibDirFile(name, nullptr, dir);
  } else {
    for (xreflist* c = libext->next; c != libext && !id; c = c->next) {
      id = readLibDirFile(name, static_cast<const char*>(c->value), dir);
    }
  }
  if (id) {
    dict_insert(name, found, id);
  } else {
    dict_insert(name, absent, kPresent);
  }
  return id;
}

vc_id* circularSearchOtherLibs(const char* name, mdo* from) {
  for (mdo* n = from->next; n; n = n->next) {
    if (vc_id* id = probe(name, n)) return id;
  }
  for (mdo* n = sourceList; n && n != from; n = n->next) {
    if (vc_id* id = probe(name, n)) return id;
  }
  return nullptr;
}

vc_id* searchOtherLibsInOrder(const char* name) {
  for (mdo* n = sourceList; n; n = n->next) {
    if (vc_id* id = probe(name, n)) return id;
  }
  return nullptr;
}

vc_id* search_master(const char* name, mdo* from, vc_id* instance) {
  vc_id* id = nullptr;
  const std::int32_t kind = from ? from->kind : MDO_SOURCE;
  if (kind == MDO_LIBFILE) {
    if (libscanorder == 2) {
      id = searchOtherLibsInOrder(name);
    } else {
      id = probe(name, from);
      if (!id) id = circularSearchOtherLibs(name, from);
    }
  } else if (kind == MDO_LIBDIRFILE) {
    id = dict_id(name, static_cast<::dict*>(from->third));
    if (!id) {
      auto* dir = static_cast<mdo*>(from->path);
      if (libscanorder == 2) {
        id = searchOtherLibsInOrder(name);
      } else {
        id = searchLibDir(name, dir);
        if (!id) id = circularSearchOtherLibs(name, dir);
      }
    }
  } else {
    id = dict_id(name, moduletab);
    if (!id) id = dict_id(name, udptab);
    if (!id) {
      if (libscanorder == 1 && from) {
        id = circularSearchOtherLibs(name, from);
      } else {
        id = searchOtherLibsInOrder(name);
      }
    }
  }
  if (!id && !dict_get(name, notfoundtab)) {
    dict_insert(name, notfoundtab, kPresent);
    vcmsg(SEV_ERROR, 1, name, mdo_file_name(from), instance ? inst_of(instance)->line : 0, name,
          instance ? instance->name : "");
  }
  return id;
}

// Step 7: instantiation counts and masters found among the source modules.
void resolve_from_sources() {
  dict_operate(
      moduletab,
      [](const char*, void* value, void*) -> int {
        auto* module = static_cast<vc_id*>(value);
        xreflist* insts = module_of(module)->instances;
        for (xreflist* c = insts->next; c != insts; c = c->next) {
          auto* inst = static_cast<vc_id*>(c->value);
          if (!inst || is_gate_instance(inst)) continue;
          vc_inst* d = inst_of(inst);
          if (!d->master_name) continue;
          vc_id* master = dict_id(d->master_name, moduletab);
          if (!master) master = dict_id(d->master_name, udptab);
          if (!master) continue;
          d->master = master;
          if (is_module(master) && module_of(master)->instantiation_count < kCountLimit) {
            ++module_of(master)->instantiation_count;
          }
        }
        return 0;
      },
      nullptr);
}

namespace {

// Appends a chosen top level to the work list and to topleveltab. Its count
// becomes -1 like that of every queued module, so that a design in which
// the top level is instantiated again below itself does not queue it twice.
void add_top_level(vc_id* module, xreflist* worklist) {
  list_append(module, worklist);
  dict_insert(module->name, topleveltab, make_toplevel(module, nullptr));
  module_of(module)->instantiation_count = -1;
}

}  // namespace

// Step 8.
int choose_top_levels(xreflist* worklist) {
  if (top_selected) {
    vc_id* top = top_name ? dict_id(top_name, moduletab) : nullptr;
    if (!top) return 0;
    add_top_level(top, worklist);
    return 1;
  }
  // Chosen first, queued afterwards: the counts of the candidates must stay
  // 0 until every module has been looked at.
  std::vector<vc_id*> tops;
  dict_operate(
      moduletab,
      [](const char*, void* value, void* arg) -> int {
        auto* module = static_cast<vc_id*>(value);
        const vc_module* m = module_of(module);
        if (m->instantiation_count == 0 && !m->primitive && !(module->flags & MODFLAG_CELL)) {
          static_cast<std::vector<vc_id*>*>(arg)->push_back(module);
        }
        return 0;
      },
      &tops);
  for (vc_id* t : tops) add_top_level(t, worklist);
  return static_cast<int>(tops.size());
}

// Step 9: masters of the modules to elaborate, from the libraries.
int resolve_from_libraries(xreflist* worklist) {
  bool failed = false;
  for (xreflist* w = worklist->next; w != worklist; w = w->next) {
    auto* module = static_cast<vc_id*>(w->value);
    xreflist* insts = module_of(module)->instances;
    for (xreflist* c = insts->next; c != insts; c = c->next) {
      auto* inst = static_cast<vc_id*>(c->value);
      if (!inst || is_gate_instance(inst)) continue;
      vc_inst* d = inst_of(inst);
      if (!d->master) {
        d->master = search_master(d->master_name ? d->master_name : "", module_of(module)->source,
                                  inst);
        if (!d->master) {
          failed = true;
          continue;
        }
      }
      if (is_module(d->master) && module_of(d->master)->instantiation_count >= 0) {
        module_of(d->master)->instantiation_count = -1;
        list_append(d->master, worklist);
      }
    }
  }
  return failed ? 0 : 1;
}

// Step 9, continued: the class of every instance from its master.
void classify_instances(xreflist* worklist) {
  for (xreflist* w = worklist->next; w != worklist; w = w->next) {
    auto* module = static_cast<vc_id*>(w->value);
    vc_module* m = module_of(module);
    for (xreflist* c = m->instances->next; c != m->instances; c = c->next) {
      auto* inst = static_cast<vc_id*>(c->value);
      if (!inst || is_gate_instance(inst)) continue;
      const vc_id* master = inst_of(inst)->master;
      if (!master) continue;
      const bool primitive = master->idclass == ID_MODULE ? module_of(master)->primitive != nullptr
                                                          : udp_of(master)->primitive != nullptr;
      if (primitive) {
        inst->idclass = ID_GATE_INSTANCE;
        list_append(inst, m->gate_instances);
      } else if (master->idclass == ID_MODULE) {
        inst->idclass = ID_MODULE_INSTANCE;
        list_append(inst, m->module_instances);
      } else {
        inst->idclass = ID_UDP_INSTANCE;
        list_append(inst, m->udp_instances);
      }
    }
  }
}

namespace {

constexpr std::uint8_t kClean = MODFLAG_HIERARCHY_CLEAN;
constexpr std::uint8_t kBad = MODFLAG_ERRORS;

using Heights = std::unordered_map<const vc_id*, int>;

// Examines the hierarchy below module `top` depth first, without recursion:
// a module is bad when it was parsed with errors or instantiates a bad
// module or UDP (error 43 for the first such instance), clean otherwise. A
// module met again while it is still being examined instantiates itself;
// that instance is reported (error 8) and makes the module bad.
// `heights` receives, for every clean module, the number of module levels
// of its deepest instance path (1 for a module without module instances).
void examine_hierarchy(vc_id* top, Heights& heights) {
  struct Frame {
    vc_id* module;
    xreflist* cell;  // the instance being looked at
    int height;       // of the instances looked at so far
  };
  std::vector<Frame> stack;
  std::unordered_set<const vc_id*> open;
  auto push = [&](vc_id* m) {
    xreflist* insts = module_of(m)->instances;
    stack.push_back({m, insts->next, 1});
    open.insert(m);
  };
  auto mark = [&](vc_id* m, std::uint8_t flags) {
    m->flags |= flags;
    open.erase(m);
    stack.pop_back();
  };
  push(top);
  while (!stack.empty()) {
    Frame& f = stack.back();
    xreflist* insts = module_of(f.module)->instances;
    if (f.cell == insts) {
      heights[f.module] = f.height;
      mark(f.module, kClean);
      continue;
    }
    auto* inst = static_cast<vc_id*>(f.cell->value);
    vc_id* master = inst && !is_gate_instance(inst) ? inst_of(inst)->master : nullptr;
    if (!master) {
      f.cell = f.cell->next;
      continue;
    }
    if (master->flags & kBad) {
      vcmsg(SEV_SOURCE_ERROR, 43, f.module->name, master->name);
      mark(f.module, kClean | kBad);
      continue;
    }
    if (is_module(master) && !(master->flags & kClean)) {
      if (open.count(master)) {
        vcmsg(SEV_ERROR, 8, std::string("recursive instantiation of module `") + master->name + "'",
              inst->name, f.module->name);
        mark(f.module, kClean | kBad);
        continue;
      }
      push(master);  // f is not advanced: the instance is looked at again when master is settled
      continue;
    }
    if (is_module(master)) {
      auto h = heights.find(master);
      if (h != heights.end()) f.height = std::max(f.height, h->second + 1);
    }
    f.cell = f.cell->next;
  }
}

// A clean top level whose instance tree is deeper than kMaxHierarchyDepth
// levels is reported (error 8, naming the first instance below the limit
// on its deepest path) and made bad: the phases after this one walk the
// tree recursively.
void check_depth(vc_id* top, const Heights& heights) {
  auto at = heights.find(top);
  if (at == heights.end() || at->second <= kMaxHierarchyDepth) return;
  vc_id* module = top;
  vc_id* inst = nullptr;
  for (int level = 1; level <= kMaxHierarchyDepth; ++level) {
    const int want = heights.at(module) - 1;
    xreflist* insts = module_of(module)->instances;
    for (xreflist* c = insts->next; c != insts; c = c->next) {
      auto* i = static_cast<vc_id*>(c->value);
      vc_id* master = i && !is_gate_instance(i) ? inst_of(i)->master : nullptr;
      if (!master || !is_module(master)) continue;
      auto h = heights.find(master);
      if (h != heights.end() && h->second == want) {
        inst = i;
        break;
      }
    }
    if (level < kMaxHierarchyDepth) module = inst_of(inst)->master;
  }
  vcmsg(SEV_ERROR, 8,
        "instance hierarchy of top level `" + std::string(top->name) + "' deeper than " +
            std::to_string(kMaxHierarchyDepth) + " levels",
        inst->name, module->name);
  top->flags |= kBad;
}

}  // namespace

// Step 10.
int check_top_level_hierarchies() {
  struct State {
    int affected = 0;
    Heights heights;
  } state;
  dict_operate(
      topleveltab,
      [](const char*, void* value, void* arg) -> int {
        auto* st = static_cast<State*>(arg);
        vc_id* top = static_cast<vc_toplevel*>(value)->module;
        if (!(top->flags & kBad) && !(top->flags & kClean)) examine_hierarchy(top, st->heights);
        if (!(top->flags & kBad)) check_depth(top, st->heights);
        if (top->flags & kBad) ++st->affected;
        return 0;
      },
      &state);
  return state.affected;
}

}  // namespace vc
