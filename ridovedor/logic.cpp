/*
 * Plans which modules of a design are copied and how their instances are linked into scan chains,
 * then writes the result. set_top must succeed before full_scan or partial_scan, which use top_
 * without setting it. Both runs collect module copies in a SubInfo list, refuse clashing file
 * names, let the map write the repair modules, write the copies and the scan file, and commit the
 * shared output set last. Links are numbers: 1 is a chain's scan-in, 0 its scan-out, other
 * positive ones pass through a port, negative ones are nets local to one module, and -1 means not
 * set.
 */
#include "ridovedor/logic.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <unordered_map>

#include "lib/xpt/xpt_fileguard.h"
#include "ridovedor/log.h"

namespace rv {
namespace {
// Repair bits that full_scan refuses on a cell with a scan rule. create_scanfile_output passes
// over flip-flops with these bits, and write_scanfile lists their repairs from the command file
// instead.
constexpr int kSourceBits =
    CommandFile::EL | CommandFile::ESRCCK | CommandFile::ESRCSET | CommandFile::ESRCCLR | CommandFile::WSRCTSE;

// A key that two paths share exactly when they name one file: the device
// and inode of a file that exists, else the path made canonical as far as
// it exists; empty (matching nothing) when the path cannot be resolved.
std::string file_identity(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0)
    return "I" + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
  std::error_code e;
  auto c = std::filesystem::weakly_canonical(path, e);
  return e ? std::string() : "P" + c.string();
}

// The line of the module's source file at its port list (at its name when
// it has none); 0 when the file cannot be read again.
int port_list_line(const zModule& m) {
  const std::int64_t pos = m.ports_pos >= 0 ? m.ports_pos : m.name_pos;
  std::ifstream in(m.name.c_str(), std::ios::binary);
  if (!in || pos < 0) return 0;
  int line = 1;
  std::int64_t at = 0;
  for (char c; at < pos && in.get(c); ++at)
    if (c == '\n') ++line;
  return at == pos ? line : 0;
}

// An error about the top module's ports, located at its port list.
void top_port_error(const zModule& top, const std::string& text) {
  const int line = port_list_line(top);
  if (line > 0) Log::error_at(top.name.c_str(), line, "%s", text.c_str());
  else Log::error("%s: %s", top.name.c_str(), text.c_str());
}
}  // namespace

// chain_count_ is taken once, so the command file has to be read before this. The database, map
// and command file are held by reference and must outlive the object.
Logic::Logic(zDataBase& db, Mapfile& map, CommandFile& cmd, const char* progname, const char* outdir)
    : db_(db), map_(map), cmd_(cmd), progname_(progname), outdir_(outdir), chain_count_(cmd.chains.count()),
      sout_(std::make_unique<ScanFileOut>()) {}

int Logic::set_top(const char* name) {
  for (int i = 0; i < db_.n_modules(); ++i) {
    zModule* m = db_.module(i);
    if (m->interface && m->interface->name == name) {
      top_ = m;
      return 1;
    }
  }
  Log::error("Can't find top module %s", name);
  return 0;
}

void Logic::define_scan_port_names() {
  if (cmd_.chains.count() == 0) return;
  ScanChain* c0 = cmd_.chains.item(0);
  auto name = [](const ScanPin* p) { return p ? p->name.c_str() : ""; };
  map_.define_portnames(name(c0->control()), name(c0->scan_enable()), name(c0->clock()));
  for (int i = 0; i < chain_count_; ++i) {
    ScanChain* c = cmd_.chains.item(i);
    map_.define_portnames_chain(i, name(c->data_in()), name(c->data_out()));
  }
  if (!top_) Log::fatal("Internal: no top defined");
  zCell* cell = top_->interface;
  for (int i = 0; i < cell->n_ports(); ++i) {
    zPort* p = cell->port(i);
    // Kinds 0 to 5 are the three control names, each followed by its _n form; 6 and 7 are the
    // first chain's scan-in and scan-out. An existing input or inout may serve as a control pin,
    // but no existing port may serve as scan-in or scan-out.
    for (int k = 0; k < 8; ++k) {
      StrRef n = map_.portname(k);
      if (n.empty()) break;
      if (n != p->name) continue;
      if (k <= 5) {
        if (p->dir == zPort::Input || p->dir == zPort::InOut) {
          Log::log("Using top level pin '%s' as scan pin", p->name.c_str());
          continue;
        }
        top_port_error(*top_, "Can't use top level pin '" + std::string(p->name.c_str()) +
                                  "' as scan pin: pin has wrong direction");
        std::exit(1);
      }
      top_port_error(*top_, "Can't use top level pin '" + std::string(p->name.c_str()) + "' as " +
                                (k % 2 == 0 ? "ScanIn" : "ScanOut"));
      std::exit(1);
    }
  }
}

void Logic::set_polarity() {
  // A missing pin gives -1, so only a pin with polarity 0 clears its bit. Starting from 15, a
  // control pin and a clock at 0 leave 15 - 1 - 4 = 10. Bit 8 belongs to the single flip-flop and
  // is not touched here.
  auto pol = [](const ScanPin* p) { return p ? p->polarity : -1; };
  if (cmd_.chains.count() == 0) return;
  ScanChain* c0 = cmd_.chains.item(0);
  if (pol(c0->control()) == 0) polarity_ &= ~1;
  if (pol(c0->clock()) == 0) polarity_ &= ~4;
  if (pol(c0->scan_enable()) == 0) polarity_ &= ~2;
}

// The index is not refreshed after the first lookup in a module, so components added to it later
// would not be found. A null module gives null, which create_subinsts relies on.
zComp* Logic::component_named(zModule* m, const std::string& name) const {
  if (!m) return nullptr;
  // An index of the module's components by name, built on first use; the
  // first component of a name wins, as a search in component order would.
  auto [it, fresh] = comp_index_.try_emplace(m);
  if (fresh)
    for (int i = m->n_comps() - 1; i >= 0; --i) it->second[m->comp(i)->name.c_str()] = m->comp(i);
  auto c = it->second.find(name);
  return c == it->second.end() ? nullptr : c->second;
}

// For u1.u2.ff this finds u1 in the top, u2 in the implementation of u1 and ff in that of u2. A
// missing name or implementation on the way gives null.
zComp* Logic::find_component(const std::string& path) const {
  zModule* m = top_;
  std::size_t start = 0;
  for (;;) {
    std::size_t dot = path.find('.', start);
    std::string name = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    zComp* found = component_named(m, name);
    if (!found) return nullptr;
    if (dot == std::string::npos) return found;
    if (!found->cellref || !found->cellref->implementation) return nullptr;
    m = found->cellref->implementation;
    start = dot + 1;
  }
}

// The cell's own rule is not looked at, only those of components beneath it; callers test the cell
// first. The flag is part of the memo key because a module that holds rule0 cells alone gives
// different answers with and without scan.
bool Logic::has_rule_below(zCell* cell, bool scan) {
  // Memoised per cell; a cell being visited counts as having none (cycles).
  auto& memo = below_memo_;
  auto key = std::make_pair(cell, scan);
  auto it = memo.find(key);
  if (it != memo.end()) return it->second == 1;
  memo[key] = 0;
  bool found = false;
  if (zModule* m = cell->implementation) {
    for (int i = 0; i < m->n_comps() && !found; ++i) {
      zCell* c = m->comp(i)->cellref;
      if (!c) continue;
      const Mapfile::Rule* r = map_.rule(c->name.c_str());
      if (r && (!scan || r->n_scan > 0)) found = true;
      else found = has_rule_below(c, scan);
    }
  }
  memo[key] = found ? 1 : 0;
  return found;
}

// Settles which control pins the stitched top has. A pin that is already a port of the top clears
// its bit (1, 4 or 16) in top_ports. A pin that is not a port and whose bit is also clear is
// dropped from the chain, so that the scan file does not name it.
void Logic::set_ioports_and_scan_pins(SubCopyModule* t, ScanChain* c) {
  if (!t) Log::fatal("Internal: No top copy module");
  if (!c) Log::fatal("Internal: No scan chain");
  bool te = false, sm = false, sc = false;
  zCell* cell = top_->interface;
  for (int i = 0; i < cell->n_ports() && !(te && sm && sc); ++i) {
    const StrRef& n = cell->port(i)->name;
    if (!te && c->control() && n == c->control()->name) te = true, t->top_ports &= ~1;
    else if (!sm && c->scan_enable() && n == c->scan_enable()->name) sm = true, t->top_ports &= ~4;
    else if (!sc && c->clock() && n == c->clock()->name) sc = true, t->top_ports &= ~16;
  }
  if (!te && !(t->top_ports & 1)) c->control(nullptr);
  if (!sm && !(t->top_ports & 4)) c->scan_enable(nullptr);
  if (!sc && !(t->top_ports & 16)) c->clock(nullptr);
}

bool Logic::check_outputs(const SubInfo& info) {
  // Every output against every input and against the other outputs. Two
  // paths name one file when file_identity gives both the same key, so
  // each path is looked up once and the pairs are found by key.
  std::vector<std::pair<std::string, std::string>> outputs;  // output, what writes it
  for (const SubCopyModule* c = info.head; c; c = c->next) outputs.push_back({c->output.c_str(), c->source.c_str()});
  std::string top = top_->interface->name.c_str();
  std::string sout = outdir_ + "/" + top + "_stitched.sout";
  outputs.push_back({outdir_ + "/kyp_repairs.ver", ""});
  outputs.push_back({sout, ""});
  outputs.push_back({sout + "_sed", ""});
  // The copies of one file (same output, same source) are one entry; the
  // first clash in the original order is always between first entries.
  std::set<std::pair<std::string, std::string>> seen;
  std::vector<std::pair<std::string, std::string>> unique;
  for (const auto& o : outputs)
    if (seen.insert(o).second) unique.push_back(o);
  std::vector<std::string> keys;
  keys.reserve(unique.size());
  for (const auto& o : unique) keys.push_back(file_identity(o.first));
  std::map<std::string, std::size_t> first_input;  // key -> first input with it
  for (std::size_t k = 0; k < inputs_.size(); ++k) first_input.emplace(file_identity(inputs_[k]), k);
  for (std::size_t i = 0; i < unique.size(); ++i) {
    if (keys[i].empty()) continue;
    const auto it = first_input.find(keys[i]);
    if (it != first_input.end()) {
      Log::error("input file %s and output file %s are identical", inputs_[it->second].c_str(),
                 unique[i].first.c_str());
      return false;
    }
  }
  std::map<std::string, std::size_t> next_with_key;  // key -> the entry after, scanning backwards
  std::vector<std::size_t> next(unique.size(), 0);
  // Going backwards leaves in next[i] the nearest later entry with the same key: keys X, Y, X give
  // 2, 0, 0. The value 0 can mean none because entry 0 is never later than another.
  for (std::size_t i = unique.size(); i-- > 0;) {
    if (keys[i].empty()) continue;
    const auto it = next_with_key.find(keys[i]);
    next[i] = it == next_with_key.end() ? 0 : it->second;
    next_with_key[keys[i]] = i;
  }
  for (std::size_t i = 0; i < unique.size(); ++i) {
    if (next[i] == 0) continue;
    const auto& a = unique[i];
    const auto& b = unique[next[i]];
    Log::error("output file %s would be written for both %s and %s", a.first.c_str(),
               a.second.empty() ? a.first.c_str() : a.second.c_str(),
               b.second.empty() ? b.first.c_str() : b.second.c_str());
    return false;
  }
  return true;
}

int Logic::write_module_copies(SubInfo& info) {
  // In partial scan several copies of one module share an output path, and the set keeps that file
  // from being announced more than once.
  std::set<std::string> announced;
  for (SubCopyModule* c = info.head; c; c = c->next)
    if (announced.insert(c->output.c_str()).second) Log::info("Creating file %s", c->output.c_str());
  return SubExecute(info, &outputs_);
}

bool Logic::commit_outputs() {
  std::string failed;
  if (outputs_.commit(&failed)) return true;
  Log::error("cannot write output file %s: no output file changed", failed.c_str());
  return false;
}

// Rebuilds the one full-scan chain by walking the records in planned order and going down into the
// copies of instances. The path grows by each component name, so one module copy yields separate
// elements for u1 and u2.
void Logic::create_scanfile_output(ScanChain& c, SubCopyModule* m, const std::string& prefix) {
  if (!m || !m->insts) return;
  bool started = false;
  for (SubInst* r = m->insts; r; r = r->next) {
    std::string path = prefix.empty() ? std::string(r->comp->name.c_str()) : prefix + "." + r->comp->name.c_str();
    if (r->is_hier()) {
      auto* h = static_cast<SubHierInst*>(r);
      if (h->triplets.empty()) continue;
      // The chain enters a module at link 1 and leaves it at link 0, so records before the first
      // and after the last are passed over.
      if (!started && h->triplets[0].in != 1) continue;
      started = true;
      bool done = h->triplets[0].out == 0;
      create_scanfile_output(c, h->target, path);
      if (done) return;
    } else {
      auto* f = static_cast<SubFlipFlop*>(r);
      // Flip-flops outside the chain (repairs only) are not chain elements.
      if ((f->repair & kSourceBits) || f->chain < 0) continue;
      if (!started && f->in != 1) continue;
      started = true;
      bool last = f->out == 0;
      auto* e = new ChainElement(path.c_str());
      e->polarity = (f->polarity & 8) ? 1 : 0;
      cmd_.elements.append(e);
      c.elements.append(e);
      const Mapfile::Rule* rule = map_.rule(f->cell_name.c_str());
      if (!rule || rule->n_scan == 0) {
        Log::error("No map rule for chain element %s", path.c_str());
        std::exit(1);
      }
      e->rule = rule->scan_name;
      if (f->repair) {
        auto* re = new RepairElement(path.c_str());
        re->repair = f->repair;
        sout_->repairs.append(re);
      }
      if (last) return;
    }
  }
}

// A full scan passes its top copy and the chain is built here. A partial scan passes null, because
// partial_scan and connect_chain have already filled sout_.
int Logic::write_scanfile(SubCopyModule* t) {
  if (t) {
    // These repairs are taken from the command file because the walk below skips flip-flops with
    // source bits.
    for (int i = 0; i < cmd_.elements.count(); ++i) {
      Element* e = cmd_.elements.item(i);
      if (e->is_chain_element() || !(e->repair & kSourceBits)) continue;
      auto* r = new RepairElement(e->name);
      r->repair = e->repair;
      sout_->repairs.append(r);
    }
    if (chain_count_ > 1) Log::fatal("Internal: Don't use create_scanfile_output() in partial scan mode");
    auto* c = new ScanChain(*cmd_.chains.item(0));
    sout_->chains.append(c);
    create_scanfile_output(*c, t, "");
  }
  std::string path = outdir_ + "/" + top_->interface->name.c_str() + "_stitched.sout";
  return sout_->write(path.c_str(), progname_.c_str(), &outputs_);
}

int Logic::full_scan(int debug) {
  define_scan_port_names();
  set_polarity();
  if (std::strchr(top_->interface->name.c_str(), '/')) {
    Log::error("top module name %s cannot name an output file", top_->interface->name.c_str());
    return 0;
  }
  // 1. Repair targets by component.
  std::unordered_map<zComp*, RepairElement*> repairs;
  std::vector<std::unique_ptr<RepairElement>> merged;
  for (int i = 0; i < cmd_.elements.count(); ++i) {
    Element* e = cmd_.elements.item(i);
    if (e->is_chain_element()) continue;
    // Repairs are collected by component, not by path. A full scan makes one copy per module, so
    // if u1 and u2 are the same module, a repair of u1.ff also applies to u2.ff.
    zComp* comp = find_component(e->name.c_str());
    if (!comp) {
      Log::error_at(cmd_.path(), e->line, "Component %s doesn't exist", e->name.c_str());
      return 0;
    }
    const char* cell = comp->cellref ? comp->cellref->name.c_str() : "";
    const Mapfile::Rule* r = map_.rule(cell);
    if (!r) {
      Log::error_at(cmd_.path(), e->line, "No map rule for repair element %s (module %s)", e->name.c_str(), cell);
      return 0;
    }
    if (r->n_scan > 0 && (e->repair & kSourceBits)) {
      Log::error_at(cmd_.path(), e->line, "Can't do source repair for scan element %s", e->name.c_str());
      return 0;
    }
    auto it = repairs.find(comp);
    if (it != repairs.end()) {
      it->second->repair |= e->repair;
    } else {
      merged.emplace_back(new RepairElement(e->name));
      merged.back()->repair = e->repair;
      repairs[comp] = merged.back().get();
    }
  }
  // 2. Planning, module by module.
  SubInfo info(&map_);
  std::unordered_map<std::string, SubCopyModule*> copies;
  SubCopyModule* top_copy = nullptr;
  bool any_record = false;
  for (int i = 0; i < db_.n_modules(); ++i) {
    zModule* m = db_.module(i);
    zCell* cell = m->interface;
    if (!cell || cell->is_udp || cell->is_gate || cell->is_predefined) continue;
    // k counts links within this module and prev is the last output net. Three scan cells get
    // in/out 1/-2, -2/-3 and -3/-4, and the last output is then replaced by 0, the module's
    // scan-out. k is raised before it is negated, so -1 stays free to mean not set.
    int k = 1, prev = -1;
    bool scan_part = false;
    std::vector<SubInst*> recs;
    int* last_out = nullptr;
    for (int j = 0; j < m->n_comps(); ++j) {
      zComp* comp = m->comp(j);
      if (!comp->cellref) continue;
      auto rit = repairs.find(comp);
      RepairElement* R = rit == repairs.end() ? nullptr : rit->second;
      const Mapfile::Rule* r = map_.rule(comp->cellref->name.c_str());
      // A cell with a scan rule joins the chain even without a repair, while a rule0 cell gets a
      // record only when it is to be repaired.
      if (r && (r->n_scan > 0 || R)) {
        auto* f = new SubFlipFlop(comp, R ? static_cast<unsigned>(R->repair) : 0u, static_cast<unsigned>(polarity_));
        if (r->n_scan > 0) {
          f->chain = 1;
          f->in = k == 1 ? 1 : prev;
          ++k;
          f->out = -k;
          prev = f->out;
          scan_part = true;
          last_out = &f->out;
        }
        recs.push_back(f);
      } else if (has_rule_below(comp->cellref, false)) {
        auto* h = new SubHierInst(comp);
        // An instance with scan cells below takes one link like a flip-flop, since each module has
        // one scan-in and one scan-out here. Without them it is recorded but takes no link.
        if (has_rule_below(comp->cellref, true)) {
          int in = k == 1 ? 1 : prev;
          ++k;
          h->triplets.push_back({1, in, -k});
          prev = -k;
          scan_part = true;
          // The address stays good because this instance gets no second triplet, which could move
          // the vector's storage.
          last_out = &h->triplets.back().out;
        }
        recs.push_back(h);
      }
    }
    if (scan_part && last_out) *last_out = 0;
    if (recs.empty()) continue;
    auto* copy = new SubCopyModule(m, module_output_path(outdir_, m), m == top_, 1);
    for (SubInst* r : recs) copy->append(r);
    copies[cell->name.c_str()] = copy;
    info.push(copy);
    any_record = true;
    if (scan_part) {
      copy->has_chain = 1;
      copy->scan_ports.push_back({1, 1, 0});
    }
    if (m == top_) top_copy = copy;
  }
  // 3. Resolution. An instance whose module got no copy (rule0 cells only,
  // no repairs) stays as it is.
  for (SubCopyModule* c = info.head; c; c = c->next)
    for (SubInst* r = c->insts; r; r = r->next)
      if (r->is_hier()) {
        auto it = copies.find(r->cell_name.c_str());
        static_cast<SubHierInst*>(r)->target = it == copies.end() ? nullptr : it->second;
      }
  if (!any_record) {
    Log::info("Nothing to do (no map rule match)");
    return 0;
  }
  if (!top_copy) {
    // The top holds nothing to rewrite: it still needs a copy for its ports.
    top_copy = new SubCopyModule(top_, module_output_path(outdir_, top_), 1, 1);
    info.push(top_copy);
  }
  create_unmodified_copies(info, db_, top_, outdir_);
  if (debug) SubDump(info);
  // The check comes before the first write, so a clash ends the run with no output begun.
  if (!check_outputs(info)) std::exit(1);
  if (!map_.repair(info, (outdir_ + "/kyp_repairs.ver").c_str(), progname_.c_str(), &outputs_)) return 0;
  // This has to come before write_scanfile, which copies the chain changed here; a pin dropped
  // later would still be listed.
  set_ioports_and_scan_pins(top_copy, cmd_.chains.item(0));
  int ok = write_module_copies(info);
  if (!write_scanfile(top_copy)) ok = 0;
  if (!commit_outputs()) ok = 0;
  if (map_.repair_errors() > 0) ok = 0;
  return ok;
}

// ---- partial scan ----

namespace {
std::string parent_path(const std::string& p) {
  std::size_t d = p.rfind('.');
  return d == std::string::npos ? std::string() : p.substr(0, d);
}
// A is above B: A empty, or B is A or begins with A and ".".
bool above(const std::string& a, const std::string& b) {
  // The test for the dot keeps u1 from passing as above u10, whose text begins the same.
  return a.empty() || b == a || (b.size() > a.size() && b.compare(0, a.size(), a) == 0 && b[a.size()] == '.');
}
// A triplet is open from the time its input is set until its output is. The port functions below
// allow an open triplet only at the end of a list.
bool complete(const Triplet& t) { return t.in != -1 && t.out != -1; }
}  // namespace

// Walks the element's path from the top and creates what is missing: instance records, a module
// copy per path, and a flip-flop record for the last name. After u1.ff1, the element u1.ff2 finds
// u1 and its copy again and adds only ff2. No links are set yet; create_link does that from the
// tables filled here.
int Logic::create_subinsts(Element& e, SubInfo& info) {
  std::string name = e.name.c_str();
  bool chain = e.is_chain_element();
  zModule* cur = top_;
  std::string path;
  std::size_t start = 0;
  for (bool first = true;; first = false) {
    std::size_t dot = name.find('.', start);
    bool last = dot == std::string::npos;
    std::string n = name.substr(start, last ? std::string::npos : dot - start);
    std::string key = first ? "no_path_to_top" : path;
    std::string p = path.empty() ? n : path + "." + n;
    auto find = [&](const std::string& comp) { return component_named(cur, comp); };
    SubInst* rec = nullptr;
    zComp* comp = nullptr;
    if (!last) {
      auto it = inst_tab_.find(p);
      if (it != inst_tab_.end()) {
        comp = it->second->comp;
      } else {
        comp = find(n);
        if (!comp) {
          Log::error_at(cmd_.path(), e.line, "Component %s doesn't exist", p.c_str());
          return 0;
        }
        auto* h = new SubHierInst(comp);
        inst_tab_[p] = h;
        rec = h;
      }
    } else {
      if (chain && chain_ff_tab_.count(name)) {
        Log::error_at(cmd_.path(), e.line, "Duplicate scan element %s", name.c_str());
        return 0;
      }
      comp = find(n);
      if (!comp) {
        Log::error_at(cmd_.path(), e.line, "Component %s doesn't exist", name.c_str());
        return 0;
      }
      const char* cell = comp->cellref ? comp->cellref->name.c_str() : "";
      const Mapfile::Rule* rule = map_.rule(cell);
      // A repair may name a rule0 cell, while a chain element needs a rule with a scan cell.
      if (!rule || (chain && rule->n_scan == 0)) {
        Log::error_at(cmd_.path(), e.line, "No map rule for element %s (module %s)", name.c_str(), cell);
        return 0;
      }
      auto* f = new SubFlipFlop(comp, static_cast<unsigned>(e.repair), static_cast<unsigned>(polarity_));
      if (chain) {
        auto& ce = static_cast<ChainElement&>(e);
        if (ce.polarity == 0) f->polarity &= ~8;
        ce.rule = rule->scan_name;
        chain_ff_tab_[name] = f;
      }
      rec = f;
    }
    auto mit = mod_tab_.find(key);
    if (mit == mod_tab_.end()) {
      auto* copy = new SubCopyModule(cur, module_output_path(outdir_, cur), first ? 1 : 0, 1);
      mit = mod_tab_.emplace(key, copy).first;
      info.push(copy);
    }
    // rec is null when the instance was already known; appending it again would list it twice in
    // the copy.
    if (rec) mit->second->append(rec);
    if (last) break;
    // Without an implementation cur becomes null, and the next step then reports that the
    // component does not exist.
    cur = comp->cellref ? comp->cellref->implementation : nullptr;
    path = p;
    start = dot + 1;
  }
  return 1;
}

// Closes the triplet that add_input_port opened on the instance. An output of 0 or more also
// leaves through a port of the surrounding module, so that module's open scan port is closed too;
// a negative one ends as a net there.
void Logic::add_output_port(const std::string& path, int c, int out) {
  auto it = inst_tab_.find(path);
  if (it == inst_tab_.end()) Log::fatal("Internal: No SubHierInst %s", path.c_str());
  SubHierInst* h = it->second;
  if (!h->owner) Log::fatal("Internal: SubHierInst %s is not in a SubCopyModule", path.c_str());
  if (h->triplets.empty() || h->triplets.back().chain != c || h->triplets.back().out != -1)
    Log::fatal("Internal: Instance %s has input/output mismatch", path.c_str());
  h->triplets.back().out = out;
  if (out >= 0) {
    auto& ports = h->owner->scan_ports;
    if (ports.empty() || ports.back().chain != c || ports.back().out != -1)
      Log::fatal("Internal: Instance containing %s has input/output mismatch", path.c_str());
    ports.back().out = out;
  }
}

// Opens a triplet whose output is still -1. An instance can have several: a chain through u1, u2
// and back into u1 gives u1 the pairs 1/-2 and -3/0, so the earlier one must be closed first. An
// input of 0 or more arrives by a port of the surrounding module, which is opened as well.
void Logic::add_input_port(const std::string& path, int c, int in) {
  auto it = inst_tab_.find(path);
  if (it == inst_tab_.end()) Log::fatal("Internal: No SubHierInst %s", path.c_str());
  SubHierInst* h = it->second;
  if (!h->owner) Log::fatal("Internal: SubHierInst %s is not in a SubCopyModule", path.c_str());
  if (!h->triplets.empty() && !complete(h->triplets.back()))
    Log::fatal("Internal: Instance %s has input/output mismatch", path.c_str());
  h->triplets.push_back({c, in, -1});
  if (in >= 0) {
    auto& ports = h->owner->scan_ports;
    if (!ports.empty() && !complete(ports.back()))
      Log::fatal("Internal: Instance containing %s has input/output mismatch", path.c_str());
    ports.push_back({c, in, -1});
  }
}

// A positive link comes from a port, so a scan port is opened on the copy that holds the
// flip-flop. A negative one is fed by a net inside that copy and needs none.
void Logic::attach_element_in(ChainElement& e, int c, int in) {
  auto it = chain_ff_tab_.find(e.name.c_str());
  if (it == chain_ff_tab_.end()) Log::fatal("Internal: No SubFlipFlop for element %s", e.name.c_str());
  SubFlipFlop* f = it->second;
  if (!f->owner) Log::fatal("Internal: SubFlipFlop %s is not in a SubCopyModule", e.name.c_str());
  if (f->chain != -1 && f->chain != c) Log::fatal("FlipFlop %s is in more than one chain", e.name.c_str());
  if (f->in != -1) Log::fatal("FlipFlop %s occurs more than once in the chain", e.name.c_str());
  f->chain = c;
  f->in = in;
  if (in >= 0) {
    auto& ports = f->owner->scan_ports;
    if (!ports.empty() && !complete(ports.back()))
      Log::fatal("Internal: Instance containing %s has input/output mismatch", e.name.c_str());
    ports.push_back({c, in, -1});
  }
}

// The port closed here was opened when the chain entered this copy. Link 0 also counts as leaving
// by a port.
void Logic::attach_element_out(ChainElement& e, int c, int out) {
  auto it = chain_ff_tab_.find(e.name.c_str());
  if (it == chain_ff_tab_.end()) Log::fatal("Internal: No SubFlipFlop for element %s", e.name.c_str());
  SubFlipFlop* f = it->second;
  if (!f->owner) Log::fatal("Internal: SubFlipFlop %s is not in a SubCopyModule", e.name.c_str());
  if (f->chain != -1 && f->chain != c) Log::fatal("FlipFlop %s is in more than one chain", e.name.c_str());
  if (f->out != -1) Log::fatal("FlipFlop %s occurs more than once in the chain", e.name.c_str());
  f->chain = c;
  f->out = out;
  if (out >= 0) {
    auto& ports = f->owner->scan_ports;
    if (ports.empty() || ports.back().chain != c || ports.back().out != -1)
      Log::fatal("Internal: Instance containing %s has input/output mismatch", e.name.c_str());
    ports.back().out = out;
  }
}

void Logic::create_link(ChainElement* a, ChainElement* b, int pos_b) {
  int c = b ? b->chain : a->chain;
  int p = b ? pos_b : 0;
  std::string A = a ? parent_path(a->name.c_str()) : "", B = b ? parent_path(b->name.c_str()) : "";
  bool same = a && b && A == B, up = false, down = false;
  if (!above(A, B)) {
    std::string S;
    for (;;) {
      S = A;
      A = parent_path(A);
      if (above(A, B)) break;
      add_output_port(S, c, p);
    }
    // S is now the last instance left, which sits in the common module, so its output is a local
    // net. At the chain's end p is 0, the scan-out port.
    add_output_port(S, c, b ? -p : p);
    up = true;
  }
  if (A.size() < B.size()) {
    bool first = true;
    while (A.size() < B.size()) {
      std::size_t from = A.empty() ? 0 : A.size() + 1;
      std::size_t dot = B.find('.', from);
      // Each round adds one name of B: from an empty A, u1.u2 gives u1 with -p and then u1.u2 with
      // p. Without an a, the first also gets p.
      A = B.substr(0, dot == std::string::npos ? std::string::npos : dot);
      add_input_port(A, c, first && a ? -p : p);
      first = false;
    }
    down = true;
  }
  // a drives a port if the climb left its module; otherwise b is in the same module or deeper, and
  // a local net leads there.
  if (a) attach_element_out(*a, c, same ? -p : up ? p : -p);
  // A chain's first element is fed from the scan-in port of its copy, also
  // when it lies directly in the top module.
  if (b) attach_element_in(*b, c, same ? -p : (down || !a) ? p : -p);
}

// Builds the copy of the chain that the scan file shows. Elements must be linked first to last,
// since each link closes the triplets and ports opened on the way to a.
void Logic::connect_chain(ScanChain& c) {
  auto* copy = new ScanChain(c);
  copy->number = c.number;
  sout_->chains.append(copy);
  ChainElement* a = nullptr;
  // Links are numbered in threaded order, so the chain's scan-in is link 1
  // also after sorting.
  for (int i = 0; i < c.elements.count(); ++i) {
    ChainElement* b = c.elements.item(i);
    create_link(a, b, i + 1);
    copy->elements.append(b);
    a = b;
  }
  if (a) create_link(a, nullptr, 0);
}

int Logic::partial_scan(int debug) {
  define_scan_port_names();
  set_polarity();
  if (std::strchr(top_->interface->name.c_str(), '/')) {
    Log::error("top module name %s cannot name an output file", top_->interface->name.c_str());
    return 0;
  }
  SubInfo info(&map_);
  for (int i = 0; i < cmd_.elements.count(); ++i) {
    Element* e = cmd_.elements.item(i);
    if (!e->is_chain_element()) {
      auto* r = new RepairElement(e->name);
      r->repair = e->repair;
      sout_->repairs.append(r);
      // A repair with one of these bits is only listed in the scan file; the others also get a
      // record in a module copy.
      if (e->repair & (CommandFile::ECKTGT | CommandFile::ESETTGT | CommandFile::ECLRTGT)) continue;
    }
    if (!create_subinsts(*e, info)) return 0;
  }
  // Every instance on an element's path leads to the copy made for its path.
  for (auto& [p, h] : inst_tab_) {
    auto mt = mod_tab_.find(p);
    if (mt == mod_tab_.end()) Log::fatal("Internal: No module copy for %s", p.c_str());
    h->target = mt->second;
  }
  for (int i = 0; i < cmd_.chains.count(); ++i) connect_chain(*cmd_.chains.item(i));
  create_unmodified_copies(info, db_, top_, outdir_);
  if (debug) SubDump(info);
  // The top copy is made by the first element that goes through create_subinsts; without one the
  // run stops here.
  auto it = mod_tab_.find("no_path_to_top");
  if (it == mod_tab_.end()) Log::fatal("Internal: No top copy module");
  if (!check_outputs(info)) std::exit(1);
  if (!map_.repair(info, (outdir_ + "/kyp_repairs.ver").c_str(), progname_.c_str(), &outputs_)) return 0;
  // Every chain names the same control pins: what the stitched top neither
  // has nor adds is dropped from all of them.
  int top_ports_before = it->second->top_ports;
  for (int i = 0; i < sout_->chains.count(); ++i) {
    // Each chain starts from the same bits, so one chain's result does not affect the next.
    it->second->top_ports = top_ports_before;
    set_ioports_and_scan_pins(it->second, sout_->chains.item(i));
  }
  if (sout_->chains.count() == 0) set_ioports_and_scan_pins(it->second, nullptr);
  int ok = write_module_copies(info);
  if (!write_scanfile(nullptr)) ok = 0;
  if (!commit_outputs()) ok = 0;
  if (map_.repair_errors() > 0) ok = 0;
  return ok;
}

}  // namespace rv
