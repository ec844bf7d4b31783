// The reader's nets, bundles and connections of the module being read:
// master ports, instance pins, waiting instances and assignments.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <string>

#include "ridovedor/log.h"
#include "ridovedor/vreader.h"

namespace rv {

zModule* zVutil3::module_ = nullptr;
// Keyed by the name as written in the source. A constant net is entered twice, under its spelling
// and under its own name; see net().
Table<StrRef, zNet*>* zVutil3::nets_ = nullptr;
Table<StrRef, zNetBundle*>* zVutil3::bundles_ = nullptr;
Table<zNetBundle*, zVrange>* zVutil3::ranges_ = nullptr;
// Cursor of tie(): the bundle being filled and, in next_subport_, its next subport. It outlives
// one call so that the members of a concatenation fill one bundle in turn.
zPortBundle* zVutil3::last_bundle_ = nullptr;
int zVutil3::next_subport_ = 0;

const char* zVutil3::module_name() {
  return module_ && module_->interface ? module_->interface->name.c_str() : "";
}

void zVutil3::start_module(zModule* m) {
  end_module();
  module_ = m;
  nets_ = new Table<StrRef, zNet*>(64);
  bundles_ = new Table<StrRef, zNetBundle*>(64);
  ranges_ = new Table<zNetBundle*, zVrange>(64);
  last_bundle_ = nullptr;
  next_subport_ = 0;
}

void zVutil3::end_module() {
  // Deleting null does nothing, so start_module can call this first in any case. The pointers must
  // be cleared below, or the next call would delete the same tables again.
  delete nets_;
  delete bundles_;
  delete ranges_;
  nets_ = nullptr;
  bundles_ = nullptr;
  ranges_ = nullptr;
  module_ = nullptr;
  last_bundle_ = nullptr;
}

// Finds or makes the net of a name and appends a new one to the module. The result is null when no
// module is open; tie and connect_ref do not test for that, so a module must be open when they
// run.
zNet* zVutil3::net(const StrRef& name) {
  if (!module_) return nullptr;
  zNet* n = nullptr;
  if (nets_->find(name, n)) return n;
  if (name == "1'b1") {
    n = new zNet("supply_1");
    n->set_globalflag(zNet::Supply1);
  } else if (name == "1'b0") {
    n = new zNet("supply_0");
    n->set_globalflag(zNet::Supply0);
  } else {
    n = new zNet(name);
  }
  module_->append_net(n);
  nets_->insert(n->name, n);
  // The second entry lets the next lookup of 1'b1 find supply_1 instead of making another net. An
  // ordinary net has equal names and needs one entry.
  if (n->name != name) nets_->insert(name, n);
  return n;
}

// The range counts only when the bundle is made. For a known name it is ignored, so a select such
// as a[2] does not replace the range of a bundle made with [7:0].
zNetBundle* zVutil3::netbundle(const StrRef& name, const zVrange& range) {
  if (!module_) return nullptr;
  zNetBundle* b = nullptr;
  if (bundles_->find(name, b)) return b;
  b = new zNetBundle(name);
  module_->append_netbundle(b);
  bundles_->insert(name, b);
  ranges_->insert(b, range);
  return b;
}

zVrange zVutil3::get_range(const StrRef& name) {
  zVrange r;
  zNetBundle* b = nullptr;
  if (module_ && bundles_->find(name, b)) ranges_->find(b, r);
  return r;
}

int zVutil3::ref_width(const zVconnectList* e) {
  // Counted in long long and cut to kMaxDeclaredWidth before the cast, so a huge range is not
  // truncated to a wrong int.
  long long w = e->range.undefined() ? get_range(e->net).wide_width() : e->range.wide_width();
  return w > kMaxDeclaredWidth ? static_cast<int>(kMaxDeclaredWidth) : static_cast<int>(w);
}

// ---- master ports ----

void zVutil3::tie(zVconnectList* e, zCell* cell, zPortBundle* bundle, zPort* port) {
  // A new bundle starts at subport 0, while the same bundle goes on where the last entry stopped.
  // For {a, b[2:0]} on a 4-bit port, scalar a takes subport 0 and the three bits of b take 1 to 3.
  if (bundle && bundle != last_bundle_) {
    last_bundle_ = bundle;
    next_subport_ = 0;
  }
  const char* mod = cell->name.c_str();
  if (e->range.undefined()) {
    zNet* n = net(e->net);
    if (n->masterport) {
      zVutil::error_at(e->pos, "module '%s': net '%s' is already connected to masterport '%s'", mod,
                       n->name.c_str(), n->masterport->name.c_str());
      return;
    }
    if (bundle) {
      if (next_subport_ >= bundle->n_subports()) {
        zVutil::error_at(e->pos, "module '%s': port '%s': index out of range", mod, bundle->name.c_str());
        return;
      }
      n->set_masterport(bundle->subport(next_subport_++));
    } else {
      n->set_masterport(port);
    }
    return;
  }
  zNetBundle* b = netbundle(e->net, e->range);
  zVrange br;
  ranges_->find(b, br);
  int first = br.db_index(e->range.first);
  int last = e->range.width() > 1 ? br.db_index(e->range.second) : first;
  // A part select written against the declared direction walks the bundle
  // downwards, so each port still meets the bit of its own index.
  int step = first <= last ? 1 : -1;
  // The walk leaves at pos == last, after that bit is handled, so a one-bit select still runs
  // once. The bounds test has to come before subnet(pos), and it also stops a walk whose indexes
  // lie outside the bundle.
  for (int pos = first;; pos += step) {
    if (pos < 0 || pos >= b->n_subnets()) {
      zVutil::error_at(e->pos, "module '%s': net '%s': index out of range", mod, b->name.c_str());
      return;
    }
    zPort* sub = nullptr;
    if (bundle) {
      if (next_subport_ >= bundle->n_subports()) {
        zVutil::error_at(e->pos, "module '%s': port '%s': index out of range", mod, bundle->name.c_str());
        return;
      }
      sub = bundle->subport(next_subport_);
    } else {
      // A one-bit select in a port list of a cell without bundles: the port itself.
      sub = port;
    }
    zNet* n = b->subnet(pos);
    // A clash is reported but does not stop the walk. The cursor below still moves, so the
    // following bits keep their own subports.
    if (sub->net)
      zVutil::error_at(e->pos, "module '%s': port '%s' is already connected to net '%s'", mod, sub->name.c_str(),
                       sub->net->name.c_str());
    else if (n->masterport)
      zVutil::error_at(e->pos, "module '%s': net '%s' is already connected to masterport '%s'", mod,
                       n->name.c_str(), n->masterport->name.c_str());
    else
      n->set_masterport(sub);
    ++next_subport_;
    // Without a bundle there is a single port to give, so just the first bit of a select is tied.
    if (pos == last || !bundle) return;
  }
}

void zVutil3::connect_ports(zCell* cell, zVconnectList* list) {
  if (!cell || !list) return;
  // The cursor may still point at a bundle of an earlier call; without this reset, the same bundle
  // would go on at its old subport.
  last_bundle_ = nullptr;
  next_subport_ = 0;
  // Entries are matched by position with the cell's port bundles if it has them, else with its
  // ports, so one of b and p is null. Entries past the cell's count are ignored.
  bool bundles = cell->n_portbundles() > 0;
  int count = bundles ? cell->n_portbundles() : cell->n_ports();
  int k = 0;
  for (zVconnectList* e = list; e && k < count; e = e->next, ++k) {
    zPortBundle* b = bundles ? cell->portbundle(k) : nullptr;
    zPort* p = bundles ? nullptr : cell->port(k);
    // The loop header still advances k, so an empty entry keeps its place in the port order.
    if (e->empty()) continue;
    if (e->concat) {
      for (zVconnectList* m = e->concat; m; m = m->next)
        if (!m->net.empty()) tie(m, cell, b, p);
    } else {
      tie(e, cell, b, p);
    }
  }
}

// ---- pins ----

void zVutil3::connect_ref(const zVconnectList* e, zComp* comp, int& pin) {
  // Connects one reference to consecutive pins and leaves pin at the next one for the caller. A
  // 4-bit vector named without a select at pin 2 takes pins 2 to 5 and leaves 6.
  const char* mod = module_name();
  const char* inst = comp->name.c_str();
  // An assignment's sides that do not fit its pins are reported once, as
  // "assignment with different widths", by the caller.
  auto out_of_range = [&] {
    if (comp->type != zComp::Assign)
      zVutil::error_at(e->pos, "module '%s': instance '%s': pin index out of range", mod, inst);
  };
  zNetBundle* b = nullptr;
  if (e->range.undefined()) {
    bool vector = bundles_->find(e->net, b) && !get_range(e->net).undefined();
    if (!vector) {
      if (pin >= 0 && pin < comp->n_pins) {
        comp->pins[pin].connect_to(net(e->net));
        ++pin;
      } else {
        out_of_range();
      }
      return;
    }
    for (int i = 0; i < b->n_subnets(); ++i) {
      if (pin < 0 || pin >= comp->n_pins) {
        out_of_range();
        return;
      }
      comp->pins[pin++].connect_to(b->subnet(i));
    }
    return;
  }
  // A name without a bundle gets one here, with the select as its range. A known bundle keeps its
  // own range, and br is read back for that reason.
  b = netbundle(e->net, e->range);
  zVrange br;
  ranges_->find(b, br);
  int first = br.db_index(e->range.first);
  int last = e->range.second == -1 ? first : br.db_index(e->range.second);
  int step = first <= last ? 1 : -1;
  for (int pos = first;; pos += step) {
    // The pin is tested before the bit, so an assignment side that is too wide ends quietly here,
    // even if its next index is out of range too.
    if (pin < 0 || pin >= comp->n_pins) {
      out_of_range();
      return;
    }
    if (pos < 0 || pos >= b->n_subnets()) {
      zVutil::error_at(e->pos, "module '%s': net '%s': index out of range", mod, b->name.c_str());
      return;
    }
    zPin& p = comp->pins[pin];
    if (p.net)
      zVutil::error_at(e->pos, "module '%s': instance '%s': pin %d is already connected to net '%s'", mod, inst, pin,
                       p.net->name.c_str());
    else
      p.connect_to(b->subnet(pos));
    ++pin;
    if (pos == last) return;
  }
}

// Pins follow the port bundles in order, so a bundle starts at the sum of the widths before it:
// with widths 4, 1 and 8 the third starts at pin 5. Other names are looked up among the single
// ports, whose index is the pin. Without a cell or a match the result is -1.
int zVutil3::first_pin_of(zComp* comp, const StrRef& port) {
  zCell* cell = comp->cellref;
  if (!cell) return -1;
  int sum = 0;
  for (int i = 0; i < cell->n_portbundles(); ++i) {
    zPortBundle* b = cell->portbundle(i);
    if (b->name == port) return sum;
    sum += b->n_subports();
  }
  for (int i = 0; i < cell->n_ports(); ++i)
    if (cell->port(i)->name == port) return i;
  return -1;
}

void zVutil3::connect_pins(zComp* comp, zVconnectList* list) {
  if (!comp || !list) return;
  int pin = 0;
  // Judged by the first entry alone. It matters for empty entries, which skip pins in a positional
  // list and do nothing in a named one.
  bool by_name = !list->port.empty();
  for (zVconnectList* e = list; e; e = e->next) {
    if (!e->empty() && !e->port.empty()) {
      pin = first_pin_of(comp, e->port);
      if (pin < 0) {
        zVutil::error_at(e->pos, "module '%s': instance '%s': no port named '%s'", module_name(),
                         comp->name.c_str(), e->port.c_str());
        continue;
      }
    }
    if (e->concat) {
      for (zVconnectList* m = e->concat; m; m = m->next) connect_ref(m, comp, pin);
    } else if (!e->net.empty()) {
      connect_ref(e, comp, pin);
    } else if (!by_name) {
      if (pin >= comp->n_pins) {
        zVutil::error_at(e->pos, "module '%s': instance '%s': wrong number of pins", module_name(),
                         comp->name.c_str());
        return;
      }
      zPort* p = comp->cellref && pin < comp->cellref->n_ports() ? comp->cellref->port(pin) : nullptr;
      // An empty entry must skip its whole port, or the later ones would shift. For ports of 1, 4
      // and 1 bits with the middle entry empty, pin goes from 1 to 5 and the third entry lands on
      // pin 5.
      pin += p && p->bundle ? p->bundle->n_subports() : 1;
    }
  }
}

// Works without a cell: the pins are laid out by the widths in w->infos, one record per entry, and
// an empty entry moves no pin.
void zVutil3::connect_pins(zVundefComp* w, zVconnectList* list) {
  if (!w || !list) return;
  int pin = 0, k = 0;
  for (zVconnectList* e = list; e; e = e->next, ++k) {
    if (k >= w->count) {
      zVutil::error_at(e->pos, "module '%s': instance '%s': wrong number of ports", module_name(),
                       w->name.c_str());
      return;
    }
    if (e->empty()) continue;
    if (!e->port.empty()) {
      int start = 0, r = 0;
      // Adds the widths in front of the first record with this port name: records of 1, 4 and 2
      // bits put the third at pin 5. Reaching w->count means the name was not found.
      for (; r < w->count && w->infos[r].port != e->port; ++r) start += w->infos[r].width;
      if (r == w->count) {
        zVutil::error_at(e->pos, "module '%s': instance '%s': no port named '%s'", module_name(),
                         w->name.c_str(), e->port.c_str());
        continue;
      }
      pin = start;
    }
    if (e->concat)
      for (zVconnectList* m = e->concat; m; m = m->next) connect_ref(m, w, pin);
    else
      connect_ref(e, w, pin);
  }
}

// Pairs the pins of w with those of c by port and records a move for each connected one. No pin
// changes until apply_moves runs. The moves hold raw pointers to nets and pins, so both components
// must stay in place until then.
void zVutil3::reconnect_pins(zComp* c, zVundefComp* w, std::vector<Move>& moves) {
  if (!c || !w || !c->cellref) return;
  zCell* cell = c->cellref;
  const char* mod = cell->name.c_str();
  const char* holder = w->holder && w->holder->interface ? w->holder->interface->name.c_str() : "";
  bool bundles = cell->n_portbundles() > 0;
  int count = bundles ? cell->n_portbundles() : cell->n_ports();
  int real = 0, wpin = 0, k = 0;
  for (; k < w->count && k < count; ++k) {
    const zVundefComp::VportInfo& info = w->infos[k];
    if (info.width == 0) {
      // An unnamed empty entry has no pins in w, but its port has some in c, so real moves on
      // while wpin stays.
      if (info.port.empty()) real += bundles ? cell->portbundle(k)->n_subports() : 1;
      continue;
    }
    if (!info.port.empty()) {
      // Named entries may come in a different order than the cell's ports, so both cursors are
      // found again from the name.
      wpin = 0;
      for (int r = 0; r < w->count && w->infos[r].port != info.port; ++r) wpin += w->infos[r].width;
      real = first_pin_of(c, info.port);
      if (real < 0) {
        Log::error_at(w->file, w->line, "module '%s': instance '%s': no port named '%s'", mod, w->name.c_str(),
                      info.port.c_str());
        continue;
      }
    }
    if (real < cell->n_ports()) {
      zPort* p = cell->port(real);
      if (p->bundle && p->bundle->n_subports() != info.width)
        Log::error_at(w->file, w->line, "module '%s': instance '%s' in module '%s' has a wrong port width", mod,
                      w->name.c_str(), holder);
    }
    for (int j = 0; j < info.width; ++j) {
      if (real >= c->n_pins) return;
      // An unconnected pin gives no move, but both cursors still advance to keep the later bits
      // paired.
      zNet* n = wpin < w->n_pins ? w->pins[wpin].net : nullptr;
      if (n) moves.push_back({n, &w->pins[wpin], &c->pins[real]});
      ++real;
      ++wpin;
    }
  }
  if (w->count != count)
    Log::error_at(w->file, w->line, "module '%s': instance '%s' in module '%s' has wrong number of ports", mod,
                  w->name.c_str(), holder);
}

// Rebuilds the pin list of a net once for all its moves. Remaining pins keep their order and the
// new ones follow: pins p, q, r with q moved to s become p, r, s.
void zVutil3::apply_moves(const std::vector<Move>& moves) {
  // Nets in the order they are first moved on; per net its moves in order.
  std::unordered_map<zNet*, std::vector<const Move*>> by_net;
  // The map has no order to rely on, so the nets are walked through this vector, which makes the
  // result depend on the moves alone.
  std::vector<zNet*> order;
  for (const Move& m : moves) {
    auto [it, fresh] = by_net.try_emplace(m.net);
    if (fresh) order.push_back(m.net);
    it->second.push_back(&m);
  }
  for (zNet* net : order) {
    const std::vector<const Move*>& list = by_net[net];
    std::unordered_set<const zPin*> leaving;
    for (const Move* m : list) leaving.insert(m->from);
    std::vector<zPin*> kept;
    kept.reserve(static_cast<std::size_t>(net->n_pins()) + list.size());
    for (int i = 0; i < net->n_pins(); ++i)
      if (!leaving.count(net->pin(i))) kept.push_back(net->pin(i));
    for (const Move* m : list) {
      m->from->net = nullptr;
      // A new pin that was connected elsewhere leaves that net first.
      if (m->to->net) m->to->disconnect();
      m->to->net = net;
      kept.push_back(m->to);
    }
    net->pins.remove_all();
    for (zPin* p : kept) net->pins.append(p);
  }
}

// ---- assignments ----

void zVutil3::assign_side(zVconnectList* e, zComp* comp, int& pin, bool nested) {
  for (; e; e = e->next) {
    if (e->concat) {
      if (nested) {
        zVutil::error_at(e->pos, "complex net concatenation not supported");
        continue;
      }
      assign_side(e->concat, comp, pin, true);
    } else if (e->net.empty()) {
      ++pin;
    } else {
      connect_ref(e, comp, pin);
    }
  }
}

// Counts the bits that the side names: {a, b[3:0], c} with scalar a and a two-bit vector c gives 1
// + 4 + 2 = 7.
int zVutil3::side_width(const zVconnectList* e) {
  long long w = 0;
  for (; e; e = e->next) {
    if (e->concat) {
      w += side_width(e->concat);
    } else if (e->net.empty() || !e->range.undefined()) {
      w += e->range.wide_width();
    } else {
      // A name without a select: every net of a declared vector, as
      // connect_ref connects it; a scalar is one bit.
      zNetBundle* b = nullptr;
      w += bundles_->find(e->net, b) && !get_range(e->net).undefined() ? b->n_subnets() : 1;
    }
    // Cut inside the loop, so the sum stays small however long the list is.
    if (w > kMaxDeclaredWidth) return static_cast<int>(kMaxDeclaredWidth);
  }
  return static_cast<int>(w);
}

namespace {
zVconnectList entry_from(const zVname_IR& r) {
  zVconnectList e;
  e.pos = r.pos;
  e.net = r.text;
  e.range = r.range;
  return e;
}

// A new assignment component of 2 * w pins (w per side), appended to `m`.
zComp* new_assign(zModule* m, int w) {
  auto* c = new zComp(nullptr);
  // For w = 4 this makes 8 pins: 0 to 3 for the left side and 4 to 7 for the right.
  c->force_pins(2 * w, zComp::Assign);
  m->append_comp(c);
  return c;
}

// After a side is connected: an error at the assignment's line when it did
// not end at pin `expected`.
void check_assign_width(int pin, int expected, std::int64_t pos, const char* module) {
  if (pin != expected) zVutil::error_at(pos, "module '%s': assignment with different widths", module);
}
}  // namespace

// Every form takes the width of its left side, each reference counted with
// all the bits it names (a vector named without a select is the whole
// vector), so that `assign y = q;` of two 4-bit vectors assigns bit by bit.
void zVutil3::connect_ass(const zVname_IR& left, const zVname_IR& right) {
  if (!module_) return;
  zVconnectList l = entry_from(left), r = entry_from(right);
  connect_sides(&l, &r, left.pos);
}

void zVutil3::connect_ass(zVconnectList* left, const zVname_IR& right) {
  if (!module_) return;
  zVconnectList r = entry_from(right);
  connect_sides(left, &r, left ? left->pos : right.pos);
}

void zVutil3::connect_ass(const zVname_IR& left, zVconnectList* right) {
  if (!module_) return;
  zVconnectList l = entry_from(left);
  connect_sides(&l, right, left.pos);
}

void zVutil3::connect_ass(zVconnectList* left, zVconnectList* right) {
  if (!module_) return;
  connect_sides(left, right, left ? left->pos : right ? right->pos : -1);
}

// With 4 bits on the left, the left side must end at pin 4 and the right one at pin 8. A mismatch
// is reported, but the component and the connections made so far stay in the module.
void zVutil3::connect_sides(zVconnectList* left, zVconnectList* right, std::int64_t pos) {
  int w = side_width(left);
  zComp* c = new_assign(module_, w);
  int pin = 0;
  // A side is a reference or a concatenation's members: a member that is
  // itself a concatenation is refused.
  assign_side(left, c, pin, true);
  check_assign_width(pin, w, pos, module_name());
  // Goes on at the pin where the left side stopped. With 4 bits left and 6 right, pin halts at 8,
  // which looks complete, so the widths are compared as well and -1 is passed to force the error.
  assign_side(right, c, pin, true);
  // A right side wider than the left stops at the last pin: its width
  // tells.
  check_assign_width(side_width(right) == w ? pin : -1, 2 * w, pos, module_name());
}

}  // namespace rv
