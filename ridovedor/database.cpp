// The database, cells, modules, ports and bundles (components, pins and nets
// are in db_comp.cpp).
#include <cstdio>

#include "ridovedor/database.h"

namespace rv {

// ---- properties ----

zPropertyHolder::~zPropertyHolder() {
  // The list is created by the first append_property(), so a holder without properties has none.
  if (!properties) return;
  for (int i = 0; i < properties->count(); ++i) delete properties->item(i);
  delete properties;
}

void zPropertyHolder::append_property(zProperty* p) {
  if (!properties) properties = new PtrList<zProperty>(1);
  properties->append(p);
}

// Takes the property off the list without deleting it; the caller has to.
void zPropertyHolder::remove_property(int i) {
  if (properties) properties->remove(i);
}

// ---- database ----

zDataBase::~zDataBase() { clear(); }

void zDataBase::clear() {
  for (int i = 0; i < cells.count(); ++i) {
    zCell* c = cells.item(i);
    // Cutting the back pointer first stops the destructor from removing the cell from the list
    // being walked, which would shift the indices. Modules below get the same treatment.
    c->db = nullptr;
    delete c;
  }
  for (int i = 0; i < modules.count(); ++i) {
    zModule* m = modules.item(i);
    m->db = nullptr;
    delete m;
  }
  cells.remove_all();
  modules.remove_all();
  top = nullptr;
}

// A cell belongs to one database at a time, so appending it moves it out of its old one. The other
// append methods follow this rule.
void zDataBase::append_cell(zCell* c) {
  if (c->db) c->db->cells.remove_ptr(c);
  c->db = this;
  cells.append(c);
}

void zDataBase::remove_cell(int i) {
  cells.item(i)->db = nullptr;
  cells.remove(i);
}

void zDataBase::append_module(zModule* m, int flag) {
  if (m->db) {
    // The old database must not keep a top that it no longer holds.
    if (m->db->top == m) m->db->top = nullptr;
    m->db->modules.remove_ptr(m);
  }
  m->db = this;
  modules.append(m);
  if (flag) top = m;
}

void zDataBase::remove_module(int i) {
  zModule* m = modules.item(i);
  if (top == m) top = nullptr;
  m->db = nullptr;
  modules.remove(i);
}

// ---- cells ----

zCell::~zCell() {
  // Instances outlive their cell; they are left with a null cellref, not a dangling one.
  for (int i = 0; i < instances.count(); ++i) instances.item(i)->cellref = nullptr;
  instances.remove_all();
  if (implementation) implementation->interface = nullptr;
  implementation = nullptr;
  for (int i = 0; i < ports.count(); ++i) {
    zPort* p = ports.item(i);
    p->cell = nullptr;
    delete p;
  }
  ports.remove_all();
  for (int i = 0; i < portbundles.count(); ++i) {
    zPortBundle* b = portbundles.item(i);
    b->cell = nullptr;
    delete b;
  }
  portbundles.remove_all();
  if (db) db->cells.remove_ptr(this);
}

void zCell::append_port(zPort* p) {
  if (p->cell) p->cell->ports.remove_ptr(p);
  p->cell = this;
  ports.append(p);
}

void zCell::append_portbundle(zPortBundle* b) {
  if (b->cell) b->cell->portbundles.remove_ptr(b);
  b->cell = this;
  portbundles.append(b);
}

void zCell::remove_port(int i) {
  ports.item(i)->cell = nullptr;
  ports.remove(i);
}

void zCell::remove_portbundle(int i) {
  portbundles.item(i)->cell = nullptr;
  portbundles.remove(i);
}

// Pin i of an instance stands for port i, so pin i is removed from every instance too, or later
// pins would no longer match their ports. The port is unlinked from net and bundle but not
// deleted.
void zCell::remove_port_and_update(int i) {
  zPort* p = ports.item(i);
  if (p->net) p->net->masterport = nullptr;
  p->net = nullptr;
  p->unbundle();
  p->cell = nullptr;
  ports.remove(i);
  for (int k = 0; k < instances.count(); ++k) instances.item(k)->remove_pin(i);
}

// Puts the bundles in port order and wraps each single port in a bundle of its own. With ports a0,
// a1, b and a bundle A of a0 and a1, k goes 0, 2, 3 and the result is A, b. It returns 0 when
// there are no bundles or when a bundle's ports are not consecutive and in order.
int zCell::force_bundle_semantic() {
  if (portbundles.count() == 0) return 0;
  PtrList<zPortBundle> walk(portbundles.count() + 1);
  PtrList<zPortBundle> created;
  bool ok = true;
  int k = 0;
  while (k < ports.count()) {
    zPort* p = ports.item(k);
    zPortBundle* b = p->bundle;
    if (b) {
      int n = b->n_subports();
      // An empty bundle would leave k where it is, and one running past the last port would index
      // outside the list.
      if (b->cell != this || n == 0 || k + n > ports.count()) {
        ok = false;
        break;
      }
      for (int m = 0; m < n && ok; ++m) ok = ports.item(k + m) == b->subport(m);
      if (!ok) break;
      walk.append(b);
      k += n;
    } else {
      auto* nb = new zPortBundle(p->name);
      p->bundle_to(nb);
      created.append(nb);
      walk.append(nb);
      ++k;
    }
  }
  if (!ok) {
    // Deleting the new bundles sets their ports' bundle back to null, and the old list has not
    // been touched yet.
    for (int i = 0; i < created.count(); ++i) delete created.item(i);
    return 0;
  }
  // Bundles are detached, not destroyed, because those in walk are appended again below; only
  // empty ones are deleted.
  while (portbundles.count() > 0) {
    zPortBundle* b = portbundles.item(portbundles.count() - 1);
    remove_portbundle(portbundles.count() - 1);
    if (b->n_subports() == 0) delete b;
  }
  for (int i = 0; i < walk.count(); ++i) append_portbundle(walk.item(i));
  return 1;
}

// ---- modules ----

zModule::~zModule() {
  for (int i = 0; i < comps.count(); ++i) {
    zComp* c = comps.item(i);
    c->module = nullptr;
    delete c;
  }
  comps.remove_all();
  for (int i = 0; i < nets.count(); ++i) {
    zNet* n = nets.item(i);
    n->module = nullptr;
    delete n;
  }
  nets.remove_all();
  for (int i = 0; i < netbundles.count(); ++i) {
    zNetBundle* b = netbundles.item(i);
    b->module = nullptr;
    delete b;
  }
  netbundles.remove_all();
  // Only the link is cut; the interface cell itself lives on.
  set_interface(nullptr);
  if (db) {
    if (db->top == this) db->top = nullptr;
    db->modules.remove_ptr(this);
  }
}

// Keeps the link one to one and equal on both sides. A cell taken from another module leaves that
// module without an interface.
void zModule::set_interface(zCell* c) {
  if (interface) interface->implementation = nullptr;
  interface = nullptr;
  if (!c) return;
  if (c->implementation && c->implementation != this) c->implementation->interface = nullptr;
  c->implementation = this;
  interface = c;
}

void zModule::append_comp(zComp* c) {
  if (c->module) c->module->comps.remove_ptr(c);
  c->module = this;
  comps.append(c);
}

void zModule::append_net(zNet* n) {
  if (n->module) n->module->nets.remove_ptr(n);
  n->module = this;
  nets.append(n);
}

void zModule::append_netbundle(zNetBundle* b) {
  if (b->module) b->module->netbundles.remove_ptr(b);
  b->module = this;
  netbundles.append(b);
}

void zModule::remove_comp(int i) {
  comps.item(i)->module = nullptr;
  comps.remove(i);
}

void zModule::remove_net(int i) {
  nets.item(i)->module = nullptr;
  nets.remove(i);
}

void zModule::remove_netbundle(int i) {
  netbundles.item(i)->module = nullptr;
  netbundles.remove(i);
}

// The new component takes the old one's place in the order; the old one is detached and not
// deleted.
void zModule::replace_comp(int i, zComp* c) {
  zComp* old = comps.item(i);
  if (old == c) return;
  // With the list c, x, old and i = 2, removing c moves old to index 1, so the index is looked up
  // again.
  if (c->module) {
    c->module->comps.remove_ptr(c);
    // The removal may have moved the old component down one place.
    if (c->module == this) i = comps.find(old);
  }
  c->module = this;
  old->module = nullptr;
  comps.set(i, c);
}

// ---- ports and port bundles ----

zPort::~zPort() {
  if (net) net->masterport = nullptr;
  net = nullptr;
  unbundle();
  if (cell) cell->ports.remove_ptr(this);
}

const char* zPort::dir_text(Dir d) {
  switch (d) {
    case Input: return "Input";
    case Output: return "Output";
    case InOut: return "InOut";
    default: return "Unknown";
  }
}

// Null just takes the port out of its bundle. A new bundle gets it as its last subport, so the
// order of calls sets the order of bits.
void zPort::bundle_to(zPortBundle* b) {
  if (bundle && !bundle->subports.remove_ptr(this))
    std::fprintf(stderr, "intern: bad Port 0x%p -> PortBundle 0x%p\n", static_cast<void*>(this),
                 static_cast<void*>(bundle));
  bundle = nullptr;
  if (!b) return;
  bundle = b;
  b->subports.append(this);
}

zPortBundle::~zPortBundle() {
  // A bundle does not own its ports; they stay alive, unbundled.
  for (int i = 0; i < subports.count(); ++i) subports.item(i)->bundle = nullptr;
  subports.remove_all();
  if (cell) cell->portbundles.remove_ptr(this);
}

}  // namespace rv
