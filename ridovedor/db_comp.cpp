// Components, pins, nets and net bundles of the netlist database.
#include <cstdio>

#include "ridovedor/database.h"

namespace rv {

// ---- pins ----

void zPin::connect_to(zNet* n) {
  // Reconnecting to the same net is not a no-op: the pin moves to the end of that net's list, so
  // loops over a net's pins must not call this.
  if (net && !net->pins.remove_ptr(this))
    std::fprintf(stderr, "intern: bad Pin 0x%p -> Net 0x%p\n", static_cast<void*>(this), static_cast<void*>(net));
  net = nullptr;
  if (!n) return;
  net = n;
  n->pins.append(this);
}

// ---- components ----

zComp::zComp(zCell* cell) { set_cellref(cell); }

zComp::~zComp() {
  // Must come first: it takes this component out of the cell's instances and its pins out of their
  // nets while both links are still known.
  set_cellref(nullptr);
  if (module) module->comps.remove_ptr(this);
}

void zComp::leave_cell() {
  if (cellref && !cellref->instances.remove_ptr(this))
    std::fprintf(stderr, "intern: bad Comp 0x%p -> Cell 0x%p\n", static_cast<void*>(this),
                 static_cast<void*>(cellref));
  cellref = nullptr;
  type = Undefined;
}

void zComp::drop_pins() {
  // zPin has no destructor, so deleting a connected pin would leave its address in the net's list.
  for (int i = 0; i < n_pins; ++i)
    if (pins[i].net) pins[i].disconnect();
  delete[] pins;
  pins = nullptr;
  n_pins = 0;
}

// Call only after drop_pins: the old array is overwritten, not freed, and a count of zero or less
// relies on pins and n_pins being cleared already.
void zComp::make_pins(int n) {
  if (n <= 0) return;
  pins = new zPin[n];
  n_pins = n;
  for (int i = 0; i < n; ++i) pins[i].comp = this;
}

void zComp::set_cellref(zCell* cell) {
  if (cellref) leave_cell();
  if (cell) {
    type = Instance;
    cellref = cell;
    cell->instances.append(this);
  }
  drop_pins();
  if (cellref) make_pins(cellref->n_ports());
}

void zComp::update_pins() {
  drop_pins();
  if (cellref) make_pins(cellref->n_ports());
}

void zComp::force_pins(int n, Type t) {
  if (cellref) leave_cell();
  drop_pins();
  make_pins(n);
  // Set last because leave_cell resets the type. Instance is refused since no cell is bound here.
  type = t == Instance ? Undefined : t;
}

// Pins are rebuilt in a new array, so zPin pointers held by callers become invalid. Removing pin 1
// of 3 puts old pin 0 in slot 0 and old pin 2 in slot 1. Each surviving connected pin also moves
// to the end of its net's list.
void zComp::remove_pin(int i) {
  if (n_pins == 0 || i < 0 || i >= n_pins) return;
  zPin* fresh = n_pins > 1 ? new zPin[n_pins - 1] : nullptr;
  for (int k = 0; k + 1 < n_pins; ++k) fresh[k].comp = this;
  for (int k = 0; k < n_pins; ++k) {
    zNet* n = pins[k].net;
    if (n) pins[k].disconnect();
    if (k != i && n) fresh[k < i ? k : k - 1].connect_to(n);
  }
  delete[] pins;
  pins = fresh;
  --n_pins;
}

zPin* zComp::pin(int i) {
  if (i < 0 || i >= n_pins) {
    std::fprintf(stderr, "intern: Pin 0x%p bad index %d (n_pins == %d)\n", static_cast<void*>(this), i, n_pins);
    return nullptr;
  }
  return &pins[i];
}

zPort* zComp::portref(const zPin* p) const {
  // The counts can differ when the cell's ports change after the pins were made; position then no
  // longer identifies a port.
  if (!cellref || n_pins != cellref->n_ports() || p < pins || p >= pins + n_pins) return nullptr;
  return cellref->port(static_cast<int>(p - pins));
}

// ---- nets ----

zNet::~zNet() {
  set_masterport(nullptr);
  unbundle();
  disconnect_all();
  if (module) module->nets.remove_ptr(this);
}

void zNet::set_masterport(zPort* p) {
  if (masterport) masterport->net = nullptr;
  masterport = nullptr;
  if (!p) return;
  // Takes the port from another net: if A holds P, B.set_masterport(P) clears A's masterport
  // before P points to B.
  if (p->net && p->net != this) p->net->masterport = nullptr;
  p->net = this;
  masterport = p;
}

void zNet::disconnect_all() {
  // Clears the links directly, since disconnect would shrink the list during the walk.
  for (int i = 0; i < pins.count(); ++i) pins.item(i)->net = nullptr;
  pins.remove_all();
}

void zNet::bundle_to(zNetBundle* b) {
  if (bundle && !bundle->subnets.remove_ptr(this))
    std::fprintf(stderr, "intern: bad Net 0x%p -> NetBundle 0x%p\n", static_cast<void*>(this),
                 static_cast<void*>(bundle));
  bundle = nullptr;
  if (!b) return;
  bundle = b;
  b->subnets.append(this);
}

zNetBundle::~zNetBundle() {
  for (int i = 0; i < subnets.count(); ++i) subnets.item(i)->bundle = nullptr;
  subnets.remove_all();
  if (module) module->netbundles.remove_ptr(this);
}

}  // namespace rv
