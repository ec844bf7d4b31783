// The netlist database: seeded random sequences of operations, each step
// checked by a checker written here (every link confirmed by its partner's
// list, list orders as a simple model predicts, no "intern:" line), then the
// edge cases as a table.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "ridovedor/database.h"

using namespace rv;

namespace {

// Copies a list into a vector so that one comparison covers both contents and order.
template <class T>
std::vector<T*> items(const PtrList<T>& l) {
  std::vector<T*> v;
  for (int i = 0; i < l.count(); ++i) v.push_back(l.item(i));
  return v;
}

// Counts instead of stopping at the first match, so a link entered twice fails as well as one that
// is missing.
template <class T>
int occurrences(const PtrList<T>& l, const T* p) {
  int n = 0;
  for (int i = 0; i < l.count(); ++i) n += l.item(i) == p;
  return n;
}

using PinRef = std::pair<zComp*, int>;

// What the operations must leave behind, kept by the test.
struct Model {
  // The vectors hold the order the database's lists must have, so most operations are modelled as
  // an erase plus a push_back.
  std::vector<zModule*> modules;
  std::map<zModule*, std::vector<zComp*>> comps;
  std::map<zModule*, std::vector<zNet*>> nets;
  std::vector<zCell*> cells;
  std::map<zCell*, std::vector<zComp*>> instances;
  // A pin is kept as component and index, not by address. check() works out the address afresh,
  // whatever an operation did to the pin array.
  std::map<zNet*, std::vector<PinRef>> pins;

  // Goes through all nets, so it works without reading the component's own links and can run
  // before or after they change.
  void drop_pins_of(zComp* c) {
    for (auto& [net, list] : pins)
      list.erase(std::remove_if(list.begin(), list.end(), [c](const PinRef& p) { return p.first == c; }), list.end());
  }
  // The component must be in the vector: erasing at end() would be undefined.
  void leave(std::vector<zComp*>& v, zComp* c) { v.erase(std::find(v.begin(), v.end(), c)); }
};

// A failed ASSERT only returns from this function, so the caller must look at HasFatalFailure()
// before going on.
void check(const zDataBase& db, const Model& m) {
  ASSERT_EQ(items(db.cells), m.cells);
  ASSERT_EQ(items(db.modules), m.modules);
  for (zCell* c : m.cells) {
    ASSERT_EQ(c->db, &db);
    // at() is used because each object needs an entry in the model, even an empty one; a missing
    // entry throws instead of passing as empty.
    ASSERT_EQ(items(c->instances), m.instances.at(c));
    for (zComp* k : m.instances.at(c)) {
      ASSERT_EQ(k->cellref, c);
      ASSERT_EQ(k->type, zComp::Instance);
    }
    for (int i = 0; i < c->n_ports(); ++i) {
      zPort* p = c->port(i);
      ASSERT_EQ(p->cell, c);
      if (p->net) { ASSERT_EQ(p->net->masterport, p); }
      if (p->bundle) { ASSERT_EQ(occurrences(p->bundle->subports, p), 1); }
    }
    if (c->implementation) { ASSERT_EQ(c->implementation->interface, c); }
  }
  for (zModule* mod : m.modules) {
    ASSERT_EQ(mod->db, &db);
    ASSERT_EQ(items(mod->comps), m.comps.at(mod));
    ASSERT_EQ(items(mod->nets), m.nets.at(mod));
    if (mod->interface) { ASSERT_EQ(mod->interface->implementation, mod); }
    for (zComp* k : m.comps.at(mod)) {
      ASSERT_EQ(k->module, mod);
      if (k->cellref) {
        // Exactly one entry: none would be a broken back link, and two would leave one behind when
        // the component goes.
        ASSERT_EQ(occurrences(k->cellref->instances, k), 1);
      }
      for (int i = 0; i < k->n_pins; ++i) {
        ASSERT_EQ(k->pins[i].comp, k);
        if (k->pins[i].net) { ASSERT_EQ(occurrences(k->pins[i].net->pins, &k->pins[i]), 1); }
      }
    }
    for (zNet* n : m.nets.at(mod)) {
      ASSERT_EQ(n->module, mod);
      if (n->masterport) { ASSERT_EQ(n->masterport->net, n); }
      std::vector<zPin*> expect;
      // The model's list is in order of connection, so this checks the order of the net's pins and
      // not only which pins are there.
      for (auto [k, i] : m.pins.at(n)) expect.push_back(&k->pins[i]);
      ASSERT_EQ(items(n->pins), expect);
      for (zPin* p : expect) ASSERT_EQ(p->net, n);
    }
  }
}

// Ports are all Input and are named p0, p1 and so on. The cell belongs to no database until the
// caller appends it.
zCell* make_cell(const std::string& name, int ports) {
  auto* c = new zCell(name.c_str());
  for (int i = 0; i < ports; ++i) {
    auto* p = new zPort(zPort::Input);
    p->name = ("p" + std::to_string(i)).c_str();
    c->append_port(p);
  }
  return c;
}

}  // namespace

TEST(RvDatabase, RandomSequencesKeepEveryLinkSymmetric) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    std::mt19937 rng(seed);
    // The vector must not be empty, since the index is taken modulo its size. The conditions on
    // the branches below see to that.
    auto pick = [&](auto& v) { return v[rng() % v.size()]; };
    zDataBase db;
    Model m;
    // The capture covers a whole seed, so a consistency message from any step is found by the
    // search for "intern:" at the end.
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i) {
      auto* mod = new zModule;
      db.append_module(mod, 1);
      m.modules.push_back(mod);
      // Indexing creates the empty entry that check() needs to find with at().
      m.comps[mod];
      m.nets[mod];
    }
    int serial = 0;
    for (int step = 0; step < 600; ++step) {
      unsigned op = rng() % 15;
      // Collected again at each step, because components and nets may have been deleted or moved
      // by the step before.
      std::vector<zComp*> all;
      for (zModule* mod : m.modules) all.insert(all.end(), m.comps[mod].begin(), m.comps[mod].end());
      std::vector<zNet*> nets;
      for (zModule* mod : m.modules) nets.insert(nets.end(), m.nets[mod].begin(), m.nets[mod].end());
      // Whatever op was drawn, a cell is made while there are fewer than two. The deleting branch
      // needs more than two, so later branches can always pick a cell.
      if (op == 0 || m.cells.size() < 2) {
        zCell* c = make_cell("c" + std::to_string(serial++), static_cast<int>(rng() % 5));
        db.append_cell(c);
        m.cells.push_back(c);
        m.instances[c];
      } else if (op == 1 && m.cells.size() > 1) {
        // move a cell to the end of the list
        zCell* c = pick(m.cells);
        db.append_cell(c);
        m.cells.erase(std::find(m.cells.begin(), m.cells.end(), c));
        m.cells.push_back(c);
      } else if (op == 2 || nets.size() < 3) {
        zModule* mod = pick(m.modules);
        auto* n = new zNet(("n" + std::to_string(serial++)).c_str());
        mod->append_net(n);
        m.nets[mod].push_back(n);
        m.pins[n];
      } else if (op == 3 || all.empty()) {
        zModule* mod = pick(m.modules);
        zCell* c = rng() % 4 ? pick(m.cells) : nullptr;
        auto* k = new zComp(c);
        mod->append_comp(k);
        m.comps[mod].push_back(k);
        if (c) m.instances[c].push_back(k);
      } else if (op == 4) {
        // move a component to the end of a (maybe the same) module
        zComp* k = pick(all);
        zModule* to = pick(m.modules);
        // The model has to use k->module before append_comp changes it. Leaving first also covers
        // a move within the same module, where the component goes to the end.
        m.leave(m.comps[k->module], k);
        to->append_comp(k);
        m.comps[to].push_back(k);
      } else if (op == 5) {
        zComp* k = pick(all);
        zCell* c = rng() % 5 ? pick(m.cells) : nullptr;
        // Rebinding drops all connections, even when the new cell is the one the component already
        // has.
        m.drop_pins_of(k);
        if (k->cellref) m.leave(m.instances[k->cellref], k);
        k->set_cellref(c);
        if (c) m.instances[c].push_back(k);
      } else if (op == 6) {
        zComp* k = pick(all);
        m.drop_pins_of(k);
        if (k->cellref) m.leave(m.instances[k->cellref], k);
        int t = static_cast<int>(rng() % 3);
        k->force_pins(static_cast<int>(rng() % 4), static_cast<zComp::Type>(t));
        // Of the types passed in, only Assign is stored as given; the others become Undefined.
        ASSERT_EQ(k->type, t == zComp::Assign ? zComp::Assign : zComp::Undefined);
      } else if (op <= 8) {
        zComp* k = pick(all);
        // Skips the check as well, which is harmless because nothing was changed in this step.
        if (k->n_pins == 0) continue;
        int i = static_cast<int>(rng() % k->n_pins);
        zNet* n = rng() % 6 ? pick(nets) : nullptr;
        if (zNet* old = k->pins[i].net) {
          auto& list = m.pins[old];
          // The old entry goes first even if n is the same net, so connecting again moves the pin
          // to the end of that net's list.
          list.erase(std::find(list.begin(), list.end(), PinRef{k, i}));
        }
        k->pin(i)->connect_to(n);
        if (n) m.pins[n].push_back({k, i});
        ASSERT_EQ(k->pins[i].net, n);
        if (n) {
          ASSERT_EQ(n->pin(n->n_pins() - 1), &k->pins[i]);
        }
      } else if (op == 9) {
        zComp* k = pick(all);
        if (k->n_pins == 0) continue;
        int i = static_cast<int>(rng() % k->n_pins);
        std::vector<zNet*> before;
        for (int j = 0; j < k->n_pins; ++j) before.push_back(k->pins[j].net);
        // The surviving pins are connected anew, so they all move to the end of their nets' lists,
        // including those before the removed one. Removing pin 1 of 3 leaves old pin 0 at index 0
        // and puts old pin 2 at index 1.
        m.drop_pins_of(k);
        k->remove_pin(i);
        int pos = 0;
        for (int j = 0; j < static_cast<int>(before.size()); ++j) {
          if (j == i) continue;
          if (before[j]) m.pins[before[j]].push_back({k, pos});
          ++pos;
        }
      } else if (op == 10) {
        zComp* k = pick(all);
        m.drop_pins_of(k);
        // The model reads cellref and module here, while the component still exists.
        if (k->cellref) m.leave(m.instances[k->cellref], k);
        m.leave(m.comps[k->module], k);
        delete k;
      } else if (op == 11) {
        zNet* n = pick(nets);
        m.nets[n->module].erase(std::find(m.nets[n->module].begin(), m.nets[n->module].end(), n));
        // The net's pins must be left with no net: check() follows every pin's link and would
        // otherwise reach the deleted object.
        m.pins.erase(n);
        delete n;
      } else if (op == 12) {
        // a master port, from the module's interface
        zModule* mod = pick(m.modules);
        zCell* c = pick(m.cells);
        mod->set_interface(c);
        // A cell is the interface of at most one module, so taking it over must have cleared the
        // link of the module that had it.
        for (zModule* other : m.modules)
          if (other != mod && other->interface == c) FAIL();
        if (c->n_ports() > 0 && !m.nets[mod].empty()) pick(m.nets[mod])->set_masterport(c->port(static_cast<int>(rng() % c->n_ports())));
      } else if (op == 13 && m.cells.size() > 2) {
        zCell* c = pick(m.cells);
        if (c->n_ports() == 0) continue;
        int i = static_cast<int>(rng() % c->n_ports());
        // Removing a port takes the matching pin out of every instance, so the model repeats the
        // steps for a single pin removal on each of them, in instance order.
        for (zComp* k : m.instances[c]) {
          std::vector<zNet*> before;
          for (int j = 0; j < k->n_pins; ++j) before.push_back(k->pins[j].net);
          m.drop_pins_of(k);
          int pos = 0;
          for (int j = 0; j < static_cast<int>(before.size()); ++j) {
            if (j == i) continue;
            if (before[j]) m.pins[before[j]].push_back({k, pos});
            ++pos;
          }
        }
        // Fetched before the removal, after which index i means the next port or none. The removed
        // port is not destroyed with its place in the cell, so the test deletes it.
        zPort* p = c->port(i);
        c->remove_port_and_update(i);
        EXPECT_EQ(p->cell, nullptr);
        EXPECT_EQ(p->net, nullptr);
        delete p;
      } else if (op == 14 && m.cells.size() > 2) {
        // destroying a cell leaves its instances alive with a null cell
        zCell* c = pick(m.cells);
        // Copied first, because the model's entry is erased and the cell's own list goes with the
        // cell.
        std::vector<zComp*> inst = m.instances[c];
        m.cells.erase(std::find(m.cells.begin(), m.cells.end(), c));
        m.instances.erase(c);
        delete c;
        for (zComp* k : inst) {
          ASSERT_EQ(k->cellref, nullptr);
          // keep the model simple: give the survivors no cell from now on
          m.drop_pins_of(k);
          // The instance kept its pins and connections when the cell was deleted; setting a null
          // cell now drops them, as the model has just done.
          k->set_cellref(nullptr);
        }
      }
      check(db, m);
      if (testing::Test::HasFatalFailure()) {
        // The capture has to be ended before leaving the test, since gtest allows only one stderr
        // capture at a time and the next test to start one would abort.
        testing::internal::GetCapturedStderr();
        FAIL() << "seed " << seed << " step " << step << " op " << op;
      }
    }
    db.clear();
    EXPECT_EQ(db.top, nullptr);
    EXPECT_EQ(db.n_cells(), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("intern:"), std::string::npos) << err.substr(0, 500);
  }
}

TEST(RvDatabase, OwnersMoveObjectsAndTop) {
  zDataBase a, b;
  zCell* c1 = make_cell("c1", 0);
  zCell* c2 = make_cell("c2", 0);
  a.append_cell(c1);
  a.append_cell(c2);
  a.append_cell(c1);  // already there: moves to the end
  EXPECT_EQ(items(a.cells), (std::vector<zCell*>{c2, c1}));
  b.append_cell(c2);  // another database: leaves the first
  EXPECT_EQ(items(a.cells), (std::vector<zCell*>{c1}));
  EXPECT_EQ(c2->db, &b);

  auto* m1 = new zModule;
  auto* m2 = new zModule;
  a.append_module(m1, 1);
  a.append_module(m2, 0);
  EXPECT_EQ(a.top, m1);  // a zero flag never changes top
  a.append_module(m1, 0);  // moving the top clears it
  EXPECT_EQ(a.top, nullptr);
  EXPECT_EQ(items(a.modules), (std::vector<zModule*>{m2, m1}));
  a.append_module(m2, 1);
  // Appending m2 again moved it behind m1, so index 1 is m2, the current top. Removal clears top
  // and the module's db link but leaves the object alive, and it goes into b next.
  a.remove_module(1);
  EXPECT_EQ(a.top, nullptr);
  EXPECT_EQ(m2->db, nullptr);
  b.append_module(m2, 1);
  b.clear();
  EXPECT_EQ(b.top, nullptr);
  EXPECT_EQ(b.n_modules(), 0);
  EXPECT_STREQ(zDataBase::version_release(), "1");
  EXPECT_STREQ(zDataBase::version_level(), "4");
  EXPECT_STREQ(zPort::dir_text(zPort::InOut), "InOut");
  EXPECT_STREQ(zPort::dir_text(zPort::Unknown), "Unknown");
}

TEST(RvDatabase, PinsRebindRemoveAndPortref) {
  zDataBase db;
  auto* mod = new zModule;
  db.append_module(mod, 1);
  zCell* c3 = make_cell("c3", 3);
  zCell* c5 = make_cell("c5", 5);
  db.append_cell(c3);
  db.append_cell(c5);
  zNet* n[3];
  for (int i = 0; i < 3; ++i) mod->append_net(n[i] = new zNet(std::string(1, static_cast<char>('A' + i)).c_str()));
  auto* k = new zComp(c3);
  mod->append_comp(k);
  // A component built on a cell gets one pin per port at once, all unconnected.
  ASSERT_EQ(k->n_pins, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(k->pins[i].net, nullptr);
  for (int i = 0; i < 3; ++i) k->pin(i)->connect_to(n[i]);
  EXPECT_EQ(k->portref(&k->pins[2]), c3->port(2));
  zPin outside;
  // A pin that is not one of the component's own has no port, so the answer is null.
  EXPECT_EQ(k->portref(&outside), nullptr);

  // Removing pin 1: two pins left on A and C; B lists none of them.
  k->remove_pin(1);
  ASSERT_EQ(k->n_pins, 2);
  EXPECT_EQ(k->pins[0].net, n[0]);
  // Old pin 2 is now pin 1 and still on net C: the connections follow the pins, not the indexes.
  EXPECT_EQ(k->pins[1].net, n[2]);
  EXPECT_EQ(n[1]->n_pins(), 0);
  EXPECT_EQ(n[0]->n_pins(), 1);
  EXPECT_EQ(n[2]->n_pins(), 1);
  EXPECT_EQ(k->portref(&k->pins[0]), nullptr);  // pin count no longer the port count
  k->remove_pin(2);  // out of range: nothing
  EXPECT_EQ(k->n_pins, 2);

  // Rebinding to a 5-port cell drops every connection.
  k->set_cellref(c5);
  EXPECT_EQ(k->n_pins, 5);
  EXPECT_EQ(n[0]->n_pins(), 0);
  EXPECT_EQ(n[2]->n_pins(), 0);
  // The component has left the old cell's instance list and stands in the new one exactly once.
  EXPECT_EQ(c3->instances.count(), 0);
  EXPECT_EQ(c5->instances.count(), 1);

  // force_pins stores Instance as Undefined and leaves the cell.
  k->force_pins(1, zComp::Instance);
  EXPECT_EQ(k->type, zComp::Undefined);
  EXPECT_EQ(k->cellref, nullptr);
  EXPECT_EQ(c5->instances.count(), 0);
  k->pin(0)->connect_to(n[1]);
  k->remove_pin(0);  // the only pin
  EXPECT_EQ(k->n_pins, 0);
  EXPECT_EQ(n[1]->n_pins(), 0);

  testing::internal::CaptureStderr();
  // An index out of range gives null and a message. With no pins left, -1 is below the range and 0
  // already above it.
  EXPECT_EQ(k->pin(-1), nullptr);
  EXPECT_EQ(k->pin(0), nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("bad index -1 (n_pins == 0)\n"), std::string::npos) << err;
  EXPECT_NE(err.find("bad index 0 (n_pins == 0)\n"), std::string::npos) << err;
  // Searching backwards from position 0 matches only at the start, so this tests a prefix. The
  // address after 0x differs from run to run and can't be compared.
  EXPECT_EQ(err.rfind("intern: Pin 0x", 0), 0u) << err;
}

TEST(RvDatabase, BrokenBackLinksAreReportedAndCleared) {
  zDataBase db;
  auto* mod = new zModule;
  db.append_module(mod, 1);
  auto* net = new zNet("x");
  mod->append_net(net);
  zCell* c = make_cell("c", 1);
  db.append_cell(c);
  auto* k = new zComp(c);
  mod->append_comp(k);
  k->pin(0)->connect_to(net);
  // The pin still points to the net, but the net no longer lists the pin; the instance and bundle
  // lists are emptied in the same way below.
  net->pins.remove_all();  // break the partner's list behind the database's back
  c->instances.remove_all();
  auto* b = new zPortBundle("b");
  c->append_portbundle(b);
  c->port(0)->bundle_to(b);
  b->subports.remove_all();
  testing::internal::CaptureStderr();
  // Each of the three calls looks for its object in the partner's list, doesn't find it, and
  // reports that. It must still clear its own side, or the broken link would stay for good.
  k->pin(0)->disconnect();
  k->set_cellref(nullptr);
  c->port(0)->unbundle();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("intern: bad Pin 0x"), std::string::npos) << err;
  EXPECT_NE(err.find("intern: bad Comp 0x"), std::string::npos) << err;
  EXPECT_NE(err.find("intern: bad Port 0x"), std::string::npos) << err;
  EXPECT_EQ(k->cellref, nullptr);
  EXPECT_EQ(k->n_pins, 0);
  EXPECT_EQ(c->port(0)->bundle, nullptr);
}

TEST(RvDatabase, ForceBundleSemantic) {
  // Builds ports a, b[0], b[1] and c with only the two b ports bundled. The flag swaps the order
  // in which they join the bundle, so that it no longer follows the port order.
  auto cell_with = [](bool reversed) {
    zCell* c = new zCell("c");
    const char* names[] = {"a", "b[0]", "b[1]", "c"};
    for (const char* n : names) {
      auto* p = new zPort(zPort::Input);
      p->name = n;
      c->append_port(p);
    }
    auto* b = new zPortBundle("b");
    c->append_portbundle(b);
    c->port(reversed ? 2 : 1)->bundle_to(b);
    c->port(reversed ? 1 : 2)->bundle_to(b);
    return c;
  };
  zCell* good = cell_with(false);
  // Ports a and c each get a bundle of their own, named after the port. The bundles come out in
  // port order, so b ends up second although it was there first.
  ASSERT_EQ(good->force_bundle_semantic(), 1);
  ASSERT_EQ(good->n_portbundles(), 3);
  const char* expect[] = {"a", "b", "c"};
  for (int i = 0; i < 3; ++i) EXPECT_STREQ(good->portbundle(i)->name.c_str(), expect[i]);
  for (int i = 0; i < 4; ++i) EXPECT_NE(good->port(i)->bundle, nullptr);
  EXPECT_EQ(good->portbundle(1)->n_subports(), 2);
  delete good;

  // With the subports against port order the call gives 0 and must change nothing: still one
  // bundle, and a and c still without any.
  zCell* bad = cell_with(true);
  EXPECT_EQ(bad->force_bundle_semantic(), 0);
  EXPECT_EQ(bad->n_portbundles(), 1);
  EXPECT_EQ(bad->port(0)->bundle, nullptr);
  EXPECT_EQ(bad->port(3)->bundle, nullptr);
  delete bad;

  // A lone port that was given no name also gives 0, and no bundle is left behind.
  zCell plain("p");
  plain.append_port(new zPort(zPort::Output));
  EXPECT_EQ(plain.force_bundle_semantic(), 0);
  EXPECT_EQ(plain.n_portbundles(), 0);
}

TEST(RvDatabase, DestructionCascades) {
  zDataBase db;
  zCell* c = make_cell("dff", 2);
  db.append_cell(c);
  auto* impl = new zModule;
  db.append_module(impl, 0);
  impl->set_interface(c);
  auto* master = new zNet("q");
  impl->append_net(master);
  // This links the module's net q with port 1 of its interface cell, the link that must go when
  // the module is destroyed.
  master->set_masterport(c->port(1));
  EXPECT_EQ(c->port(1)->net, master);

  auto* top = new zModule;
  db.append_module(top, 1);
  auto* use = new zComp(c);
  top->append_comp(use);
  auto* n = new zNet("n");
  top->append_net(n);
  use->pin(0)->connect_to(n);

  // Destroying the module detaches its nets from the cell's ports.
  db.remove_module(0);
  delete impl;
  EXPECT_EQ(c->implementation, nullptr);
  EXPECT_EQ(c->port(1)->net, nullptr);

  // Destroying the cell leaves the instance alive, pins unchanged.
  db.remove_cell(0);
  delete c;
  EXPECT_EQ(use->cellref, nullptr);
  EXPECT_EQ(use->type, zComp::Instance);
  EXPECT_EQ(use->n_pins, 2);
  // The connection itself survives the cell: the net still lists the same pin.
  EXPECT_EQ(n->pin(0), &use->pins[0]);

  // replace_comp swaps in place; the old one loses its module.
  auto* other = new zComp(nullptr);
  top->replace_comp(0, other);
  EXPECT_EQ(top->comp(0), other);
  EXPECT_EQ(use->module, nullptr);
  // The replaced component belongs to no module but was still connected to n until now. Destroying
  // it must take its pin off the net.
  delete use;
  EXPECT_EQ(n->n_pins(), 0);

  // Properties: list on first use, removal without destruction.
  zProperty* p = new zProperty("k", "v");
  EXPECT_EQ(n->n_properties(), 0);
  // With no property list yet, asking for an entry gives null.
  EXPECT_EQ(n->property(0), nullptr);
  n->append_property(p);
  EXPECT_EQ(n->property(0), p);
  n->remove_property(0);
  EXPECT_EQ(n->n_properties(), 0);
  // After its removal the property belongs to the test again, so it is deleted here.
  delete p;
}
