// The reader's builders of cells, modules, primitives, gates and instances.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "ridovedor/log.h"
#include "ridovedor/vreader.h"

namespace rv {

zDataBase* zVutil2::db_ = nullptr;
StrTable<zCell>* zVutil2::names_ = nullptr;
zVgate* zVutil2::gates_ = nullptr;
// Instances whose module has not been read yet, keyed by the called name; one key may hold
// several. The records are deleted by end_module() of that module, or by stop().
Table<StrRef, zVundefComp*>* zVutil2::waiting_ = nullptr;
zModule* zVutil2::module_ = nullptr;
zCell* zVutil2::udp_ = nullptr;
zVconnectList* zVutil2::ports_ = nullptr;
StrRef zVutil2::called_;
std::int64_t zVutil2::called_pos_ = 0;
int zVutil2::called_kind_ = 0;
// Neither start() nor stop() resets these two counters, so generated names keep counting up from
// one module to the next.
int zVutil2::bundle_counter_ = 0;
int zVutil2::instance_counter_ = 0;

namespace {

// mode picks how create() names and directs terminals. 1: output Z, then inputs lettered from A.
// -1: names from terms, the first an output, the rest inputs. -2: names from terms, the first two
// InOut, the rest inputs.
struct GateDef {
  const char* name;
  const char* terms[4];
  int mode;
};
const GateDef kGateDefs[] = {
    {"and", {"Z", "A"}, 1},          {"nand", {"Z", "A"}, 1},        {"nor", {"Z", "A"}, 1},
    {"or", {"Z", "A"}, 1},           {"xnor", {"Z", "A"}, 1},        {"xor", {"Z", "A"}, 1},
    {"buf", {"Z", "A"}, -1},         {"not", {"Z", "A"}, -1},        {"bufif0", {"Z", "A", "EN"}, -1},
    {"bufif1", {"Z", "A", "EN"}, -1}, {"notif0", {"Z", "A", "EN"}, -1}, {"notif1", {"Z", "A", "EN"}, -1},
    {"pulldown", {"Z"}, -1},         {"pullup", {"Z"}, -1},          {"nmos", {"D", "S", "G"}, -2},
    {"rnmos", {"D", "S", "G"}, -2},  {"pmos", {"D", "S", "G"}, -2},  {"rpmos", {"D", "S", "G"}, -2},
    {"tranif0", {"D", "S", "G"}, -2}, {"rtranif0", {"D", "S", "G"}, -2}, {"tranif1", {"D", "S", "G"}, -2},
    {"rtranif1", {"D", "S", "G"}, -2}, {"cmos", {"D", "S", "NG", "PG"}, -2}, {"rcmos", {"D", "S", "NG", "PG"}, -2},
    {"tran", {"D", "S"}, -2},        {"rtran", {"D", "S"}, -2},      {nullptr, {}, 0},
};

std::string fmt_index(const char* name, int i) { return std::string(name) + "[" + std::to_string(i) + "]"; }

}  // namespace

// Builds a gate cell with exactly n ports and files it under name and count, so "and" with three
// terminals and "and" with four are different cells. For "and" and n = 3 the ports are Z (output),
// A and B (inputs). The caller must append the cell to the database.
zCell* zVgate::create(const StrRef& name, int n) {
  auto* cell = new zCell(name);
  cell->is_gate = 1;
  const GateDef* def = nullptr;
  for (const GateDef* d = kGateDefs; d->name; ++d)
    if (name == d->name) def = d;
  for (int i = 0; i < n; ++i) {
    auto* p = new zPort;
    // A name missing from the table still gets a cell, with ports p0, p1 and so on of unknown
    // direction.
    if (!def) {
      p->name = ("p" + std::to_string(i)).c_str();
      p->dir = zPort::Unknown;
    } else if (def->mode == 1) {
      if (i == 0) {
        p->name = "Z";
      } else {
        // A, B, C ... (past Z the letters go on through the character set)
        char letter[2] = {static_cast<char>('A' + (i - 1 < 200 ? i - 1 : 200)), 0};
        p->name = letter;
      }
      p->dir = i == 0 ? zPort::Output : zPort::Input;
    } else {
      // The bound keeps the index inside the four-entry array; unused entries are null. A fourth
      // terminal on "nmos" therefore becomes a port named BAD.
      const char* t = i <= 3 ? def->terms[i] : nullptr;
      p->name = t ? t : "BAD";
      if (def->mode == -1)
        p->dir = i == 0 ? zPort::Output : zPort::Input;
      else
        p->dir = i <= 1 ? zPort::InOut : zPort::Input;
    }
    cell->append_port(p);
  }
  table_.insert(zVgateKey{name, n}, cell);
  return cell;
}

// Must run before the builders that use these tables. Cells already in the database are registered
// again, so that new source can instantiate what an earlier read defined.
void zVutil2::start(zDataBase* db) {
  db_ = db;
  names_ = new StrTable<zCell>(64);
  waiting_ = new Table<StrRef, zVundefComp*>(64);
  gates_ = new zVgate;
  for (int i = 0; i < db->n_cells(); ++i) {
    zCell* c = db->cell(i);
    // Gates stay out of names_, so looking up a module name cannot return a gate cell.
    if (c->is_gate)
      gates_->exists(c->name, c);
    else
      names_->insert(c->name.c_str(), c);
  }
}

void zVutil2::stop() {
  db_ = nullptr;
  delete names_;
  names_ = nullptr;
  // Count and destroy the instances still waiting, per called module.
  // Each line names where the first lost instance stands.
  struct Lost {
    StrRef name;
    int n;
    const char* file;
    int line;
  };
  std::vector<Lost> counts;
  std::map<std::string, std::size_t> index;
  for (TableIterator<StrRef, zVundefComp*> it(*waiting_); it.more(); it.next()) {
    // emplace leaves a known name's entry alone and returns its position, so counts holds one
    // record per module, in the order first met.
    auto [pos, fresh] = index.emplace(it.key().c_str(), counts.size());
    if (fresh) counts.push_back({it.key(), 0, "", 0});
    // Equal keys come newest first: the last one seen was read first.
    Lost& l = counts[pos->second];
    ++l.n;
    l.file = it.value()->file;
    l.line = it.value()->line;
  }
  for (TableIterator<StrRef, zVundefComp*> it(*waiting_); it.more(); it.next()) delete it.value();
  for (const Lost& l : counts)
    Log::error_at(l.file, l.line, "module %.30s is undefined: %4d instances lost", l.name.c_str(), l.n);
  delete waiting_;
  waiting_ = nullptr;
  delete gates_;
  gates_ = nullptr;
  module_ = nullptr;
  udp_ = nullptr;
  called_ = StrRef();
  called_kind_ = 0;
}

// Gives 0 outside start() and stop(), when names_ is null.
int zVutil2::is_a_known_udp(const char* name) {
  zCell* c = nullptr;
  return names_ && names_->find(name, c) && c->is_udp;
}

// The latest definition wins: an existing cell of this name is deleted with its module, and the
// new one takes its place in names_. Replacing a predefined cell is only reported as information,
// any other as an error.
zCell* zVutil2::new_cell(const char* name) {
  zCell* old = nullptr;
  if (names_->find_r(name, old)) {
    if (old->is_predefined)
      zVutil::info("override predefined", name);
    else
      zVutil::err("override existing", name);
    if (zModule* m = old->implementation) {
      // Instances waiting in the module that goes are lost with it.
      for (TableIterator<StrRef, zVundefComp*> it(*waiting_); it.more(); it.next())
        if (it.value()->holder == m) it.value()->holder = nullptr;
      // Holders must be cleared before this, because end_module() appends to every non-null holder
      // it finds.
      delete m;
    }
    delete old;
  }
  auto* c = new zCell(name);
  db_->append_cell(c);
  names_->insert(c->name.c_str(), c);
  return c;
}

void zVutil2::start_module(const char* name, std::int64_t module_pos, std::int64_t name_pos, int celldefine) {
  zCell* c = new_cell(name);
  c->is_udp = 0;
  // Marks cells from library files, so that new_cell() treats a later redefinition as an ordinary
  // override.
  c->is_predefined = zVutil::reading_library() ? 1 : 0;
  auto* m = new zModule;
  m->set_interface(c);
  // This field receives the name of the file being read; the module's own name is on its interface
  // cell.
  m->name = zVutil::current_file_name();
  m->module_pos = module_pos;
  m->name_pos = name_pos;
  m->ports_pos = -1;
  db_->append_module(m, celldefine ? 0 : 1);
  module_ = m;
  zVutil3::start_module(m);
  delete_list(ports_);
  ports_ = nullptr;
}

// Takes ownership of the list and frees the one before it. A null list leaves ports_pos at -1.
void zVutil2::define_ports(zVconnectList* list, std::int64_t end_pos) {
  if (module_) {
    module_->ports_pos = list ? list->pos : -1;
    module_->ports_end_pos = end_pos;
  }
  delete_list(ports_);
  ports_ = list;
  // 0 means that no direction has been declared yet; define_dir() relies on it to recognise the
  // first one.
  for (zVconnectList* e = list; e; e = e->next) e->dir = 0;
}

void zVutil2::add_module_prop(const zVname& name, const zVname& value) {
  if (module_ && module_->interface) module_->interface->append_property(new zProperty(name.text, value.text));
}

// Copies a declaration's direction and range onto the matching entries of the port list, then
// declares the nets. A range is copied only if it is wider than one bit and the entry has none, so
// a range in the port list itself is kept.
void zVutil2::define_dir(zVnameList* names, const zVrange* range, int dir) {
  for (zVnameList* n = names; n; n = n->next) {
    for (zVconnectList* e = ports_; e; e = e->next) {
      if (!e->concat) {
        if (!e->net.empty() && e->net == n->text) {
          e->dir = dir;
          if (range && range->width() > 1 && e->range.undefined()) e->range = *range;
        }
        continue;
      }
      bool member = false;
      for (zVconnectList* m = e->concat; m; m = m->next) {
        if (m->net == n->text) {
          member = true;
          m->dir = dir;
          if (range && range->width() > 1 && m->range.undefined()) m->range = *range;
        }
      }
      if (!member) continue;
      // The first declared member sets the direction of the whole concatenation. For {a, b} with a
      // as input and then b as output, the entry stays an input and b is reported.
      if (e->dir == 0)
        e->dir = dir;
      else if (e->dir != dir)
        zVutil::error_at(n->pos, "different directions in net concatenation");
    }
  }
  // Inside a UDP module_ is null, so its ports get directions but no nets.
  if (module_) define_nets(names, range);
}

void zVutil2::define_nets(zVnameList* names, const zVrange* range) {
  if (!module_) return;
  for (zVnameList* n = names; n; n = n->next) {
    // A one-bit range such as [2:2] is treated as a scalar: the net gets the bare name, without an
    // index.
    if (!range || range->width() == 1) {
      zVutil3::net(n->text);
      continue;
    }
    if (range->wide_width() > kMaxDeclaredWidth) {
      zVutil::err("range too wide", n->text);
      continue;
    }
    zNetBundle* b = zVutil3::netbundle(n->text, *range);
    if (!b) continue;
    // Bits are made in declared order, whichever way the range runs: [3:0] gives a[3], a[2], a[1],
    // a[0]. The loop tests for the last bit after using it, so both ends are included.
    int step = range->first <= range->second ? 1 : -1;
    for (long long i = range->first;; i += step) {
      zNet* net = zVutil3::net(fmt_index(n->text, static_cast<int>(i)).c_str());
      net->bundle_to(b);
      if (i == range->second) break;
    }
  }
}

void zVutil2::define_supply_net(const char* name, int value) {
  if (value != 0 && value != 1) {
    zVutil::err("can only assign 0 or 1 to net", name);
    return;
  }
  if (zNet* n = zVutil3::net(name)) n->set_globalflag(value ? zNet::Supply1 : zNet::Supply0);
}

// Turns one port list entry into ports of the cell: a concatenation or a wide range becomes a
// bundle with one port per bit, anything else a single port. The entry's direction must be final
// by now, since it is copied to each port.
void zVutil2::make_ports(zCell* cell, zVconnectList* e) {
  auto dir = static_cast<zPort::Dir>(e->dir);
  auto add = [&](const std::string& name, zPortBundle* b) {
    auto* p = new zPort(dir);
    p->name = name.c_str();
    if (b) p->bundle_to(b);
    cell->append_port(p);
  };
  if (e->concat) {
    std::string bname;
    if (!e->port.empty()) {
      bname = e->port.c_str();
    } else {
      char buf[32];
      std::snprintf(buf, sizeof buf, "_p%02d", ++bundle_counter_);
      bname = buf;
    }
    // The bits of a concatenation are renumbered as one vector, highest first: members [3:0] and
    // [1:0] give width 6 and ports [5] down to [0]. A sum that is too large is cut to the limit,
    // while a plain range that is too wide is reported and gets no ports.
    long long width = 0;
    for (zVconnectList* m = e->concat; m; m = m->next) width += m->range.wide_width();
    if (width > kMaxDeclaredWidth) width = kMaxDeclaredWidth;
    auto* b = new zPortBundle(bname.c_str());
    cell->append_portbundle(b);
    for (long long i = width - 1; i >= 0; --i) add(fmt_index(bname.c_str(), static_cast<int>(i)), b);
    return;
  }
  // A port with a name but no net still needs its place in the cell's interface.
  if (e->net.empty()) {
    add(e->port.c_str(), nullptr);
    return;
  }
  const char* base = e->port.empty() ? e->net.c_str() : e->port.c_str();
  if (e->range.undefined()) {
    add(base, nullptr);
  } else if (e->range.width() == 1) {
    // Without an explicit port name the index goes into the name: net a with range [2:2] becomes
    // port a_2.
    add(e->port.empty() ? std::string(e->net.c_str()) + "_" + std::to_string(e->range.first) : base, nullptr);
  } else {
    if (e->range.wide_width() > kMaxDeclaredWidth) {
      zVutil::err("range too wide", base);
      return;
    }
    auto* b = new zPortBundle(base);
    cell->append_portbundle(b);
    int step = e->range.first <= e->range.second ? 1 : -1;
    for (long long i = e->range.first;; i += step) {
      add(fmt_index(base, static_cast<int>(i)), b);
      if (i == e->range.second) break;
    }
  }
}

// Completes the module in a fixed order: the cell's ports are made first, then tied to the
// module's nets, and only then are waiting instances resolved, since their pins need those ports.
void zVutil2::end_module(std::int64_t end_pos) {
  called_ = StrRef();
  called_kind_ = 0;
  zModule* m = module_;
  if (!m) return;
  m->end_pos = end_pos;
  zCell* cell = m->interface;
  for (zVconnectList* e = ports_; e; e = e->next) make_ports(cell, e);
  if (cell->n_portbundles() > 0 && !cell->force_bundle_semantic())
    zVutil::err("internal: cannot force_bundle_semantic", nullptr);
  // Still reads the port list, so the list may be freed only afterwards.
  zVutil3::connect_ports(cell, ports_);
  delete_list(ports_);
  ports_ = nullptr;
  // Resolve the instances waiting for this module, the newest first; the
  // pin moves are carried out together, then the waiting ones go.
  zVundefComp* w = nullptr;
  std::vector<zVundefComp*> resolved;
  std::vector<zVutil3::Move> moves;
  while (waiting_->find_and_remove(cell->name, w)) {
    resolved.push_back(w);
    // The module that contained this instance was overridden. The record is still in resolved, so
    // it gets deleted below.
    if (!w->holder) continue;
    // A real instance of the finished cell replaces the placeholder, taking over its name and
    // source positions.
    auto* c = new zComp(cell);
    c->name = w->name;
    c->cell_pos = w->cell_pos;
    c->inst_pos = w->inst_pos;
    c->conn_pos = w->conn_pos;
    c->by_name = w->by_name;
    w->holder->append_comp(c);
    zVutil3::reconnect_pins(c, w, moves);
  }
  zVutil3::apply_moves(moves);
  for (zVundefComp* r : resolved) delete r;
  module_ = nullptr;
  zVutil3::end_module();
}

void zVutil2::start_udp(const char* name) {
  zCell* c = new_cell(name);
  c->is_udp = 1;
  c->is_predefined = 0;
  udp_ = c;
  delete_list(ports_);
  ports_ = nullptr;
}

// Makes one port per list entry, without expanding ranges, and prefers the explicit port name to
// the net name.
void zVutil2::end_udp() {
  called_ = StrRef();
  called_kind_ = 0;
  if (udp_) {
    for (zVconnectList* e = ports_; e; e = e->next) {
      auto* p = new zPort(static_cast<zPort::Dir>(e->dir));
      p->name = e->port.empty() ? e->net : e->port;
      udp_->append_port(p);
    }
  }
  delete_list(ports_);
  ports_ = nullptr;
  udp_ = nullptr;
}

// Remembers the called cell for the instances that follow, as one statement can create several.
// Kind 1 makes end_prim_instance() look among the gates; other kinds use names_. The end of a
// module or UDP clears it.
void zVutil2::calls(const zVname& cell, int kind) {
  called_ = cell.text;
  called_pos_ = cell.pos;
  called_kind_ = kind;
}

// Fills in the fields shared by real and waiting instances. An unnamed instance gets a generated
// name, such as _i01 for the first, and inst_pos -1 to show that the source has no name for it.
zComp* zVutil2::make_comp(zComp* c, const zVname& inst, zVconnectList* list, bool by_name) {
  if (inst.text) {
    c->name = inst.text;
    c->inst_pos = inst.pos;
  } else {
    char buf[32];
    std::snprintf(buf, sizeof buf, "_i%02d", ++instance_counter_);
    c->name = buf;
    c->inst_pos = -1;
  }
  c->cell_pos = called_pos_;
  c->conn_pos = list && !list->empty() ? list->pos : (list ? list->pos : -1);
  c->by_name = by_name ? 1 : 0;
  return c;
}

void zVutil2::module_instance(const zVname& inst, zVconnectList* list, bool by_name) {
  if (!module_) return;
  zCell* cell = nullptr;
  if (names_->find(called_.c_str(), cell)) {
    zComp* c = make_comp(new zComp(cell), inst, list, by_name);
    module_->append_comp(c);
    zVutil3::connect_pins(c, list);
    return;
  }
  // The called module is unknown, so a placeholder records the connections until end_module() of
  // that module can replace it.
  auto* w = new zVundefComp;
  make_comp(w, inst, list, by_name);
  w->file = zVutil::current_file_name();
  // An unnamed instance has no position of its own, so the called name's position supplies the
  // line that stop() reports.
  w->line = zVutil::line_at(inst.text ? inst.pos : called_pos_);
  int n = 0;
  for (zVconnectList* e = list; e; e = e->next) ++n;
  w->make_VportInfos(n);
  long long pins = 0;
  int i = 0;
  for (zVconnectList* e = list; e; e = e->next, ++i) {
    // An unconnected entry keeps width 0 and adds no pins. A four-bit net, an empty connection and
    // a scalar give 4 + 0 + 1 = 5 pins.
    long long width = 0;
    if (e->concat) {
      for (zVconnectList* m = e->concat; m; m = m->next) width += zVutil3::ref_width(m);
    } else if (!e->net.empty()) {
      width = zVutil3::ref_width(e);
    }
    if (width > kMaxDeclaredWidth) width = kMaxDeclaredWidth;
    w->infos[i].width = static_cast<int>(width);
    w->infos[i].port = e->port;
    pins += width;
  }
  if (pins > kMaxDeclaredWidth) pins = kMaxDeclaredWidth;
  w->force_pins(static_cast<int>(pins), zComp::Undefined);
  // Tells end_module() which module receives the real instance.
  w->holder = module_;
  waiting_->insert(called_, w);
  zVutil3::connect_pins(w, list);
}

void zVutil2::end_prim_instance(const zVname& inst, zVconnectList* list) {
  if (!module_) return;
  zCell* cell = nullptr;
  if (called_kind_ == 1) {
    int n = 0;
    for (zVconnectList* e = list; e; e = e->next) ++n;
    // The number of connections is part of the key, so a gate cell is created the first time each
    // count is used.
    cell = gates_->get(called_, n);
    if (!cell) {
      cell = gates_->create(called_, n);
      // Once in the database, the cell is found by a later start() through its is_gate flag.
      db_->append_cell(cell);
    }
  } else if (!names_->find(called_.c_str(), cell)) {
    // Unlike a module, a UDP must be defined before it is used: nothing is put on the waiting list
    // here.
    zVutil::err("internal bad udp", inst.text);
    return;
  }
  zComp* c = make_comp(new zComp(cell), inst, list, false);
  module_->append_comp(c);
  zVutil3::connect_pins(c, list);
}

// Follows next in a loop and recurses only into concatenations, so a long list does not deepen the
// stack. Null is accepted.
void zVutil2::delete_list(zVconnectList* list) {
  while (list) {
    zVconnectList* next = list->next;
    delete_list(list->concat);
    delete list;
    list = next;
  }
}

void zVutil2::delete_list(zVnameList* list) {
  while (list) {
    zVnameList* next = list->next;
    delete list;
    list = next;
  }
}

}  // namespace rv
