// The stitcher's netlist database: cells (interfaces), modules
// (implementations), ports and port bundles, components (instances) with
// their pins, nets and net bundles, and properties.
//
// Ownership: a zDataBase owns its cells and modules; a zCell owns its ports,
// port bundles and properties; a zModule owns its components, nets and net
// bundles; a zComp owns its pin array. Every owned object keeps a back-link
// to its owner, and is in the owner's list exactly when that link names the
// owner. The other links (component-cell, pin-net, port-bundle, net-bundle,
// port-master net, cell-module) are kept symmetric by the operations below:
// read the fields freely, change links only through the operations.
//
// Every append first removes the object from its current owner's list, so
// appending to the same owner moves the object to the end. Leaving a partner
// whose list does not confirm the link writes one "intern: bad ..." line to
// the standard error stream and clears the link all the same: the database
// never stops the program. Destructors cascade (see each class).
#pragma once

#include <cstdint>
#include <utility>

#include "ridovedor/ptrlist.h"
#include "ridovedor/strref.h"

namespace rv {

class zDataBase;
class zCell;
class zModule;
class zPort;
class zPortBundle;
class zComp;
class zPin;
class zNet;
class zNetBundle;

// A named value attached to a database object.
class zProperty {
 public:
  zProperty() = default;
  zProperty(StrRef n, StrRef v) : name(std::move(n)), value(std::move(v)) {}
  StrRef name;
  StrRef value;
};

// The property list shared by cells, ports, bundles, components and nets:
// created on the first append, owning its properties.
class zPropertyHolder {
 public:
  zPropertyHolder() = default;
  ~zPropertyHolder();
  zPropertyHolder(const zPropertyHolder&) = delete;
  zPropertyHolder& operator=(const zPropertyHolder&) = delete;
  void append_property(zProperty* p);
  // Removes entry i without destroying it; nothing without a list.
  void remove_property(int i);
  int n_properties() const { return properties ? properties->count() : 0; }
  zProperty* property(int i) const { return properties ? properties->item(i) : nullptr; }
  PtrList<zProperty>* properties = nullptr;
};

class zDataBase {
 public:
  zDataBase() = default;
  ~zDataBase();
  zDataBase(const zDataBase&) = delete;
  zDataBase& operator=(const zDataBase&) = delete;

  // Destroys every cell, then every module; empties both lists; clears top.
  void clear();
  int check_consistency() { return 1; }
  static const char* version_release() { return "1"; }
  static const char* version_level() { return "4"; }

  // Moves the cell here (from any database, also this one) to the end.
  void append_cell(zCell* c);
  // Unlinks cell i (not destroyed).
  void remove_cell(int i);
  int n_cells() const { return cells.count(); }
  zCell* cell(int i) const { return cells.item(i); }
  // Moves the module here (clearing the old database's top if it was it);
  // a non-zero flag makes it the top.
  void append_module(zModule* m, int flag);
  void remove_module(int i);
  int n_modules() const { return modules.count(); }
  zModule* module(int i) const { return modules.item(i); }

  PtrList<zCell> cells;
  PtrList<zModule> modules;
  zModule* top = nullptr;
};

// The interface of a design unit: name, ordered ports, bundles, instances.
class zCell : public zPropertyHolder {
 public:
  explicit zCell(StrRef n = StrRef()) : name(std::move(n)) {}
  // Clears cellref of every instance (which survive), unlinks the module,
  // destroys ports and port bundles.
  ~zCell();

  void append_port(zPort* p);
  void append_portbundle(zPortBundle* b);
  void remove_port(int i);
  void remove_portbundle(int i);
  // Removes port i from the cell, its master net and its bundle, then the
  // matching pin of every instance, so pins stay aligned with ports.
  void remove_port_and_update(int i);
  int n_ports() const { return ports.count(); }
  zPort* port(int i) const { return ports.item(i); }
  int n_portbundles() const { return portbundles.count(); }
  zPortBundle* portbundle(int i) const { return portbundles.item(i); }
  // Makes every port belong to exactly one bundle, bundles in port order
  // (a port without a bundle gets one named like it). 0 and no change when
  // the cell has no bundles or a bundle is not a run of this cell's ports in
  // its own order.
  int force_bundle_semantic();

  StrRef name;
  unsigned is_udp : 1 = 0;
  unsigned is_gate : 1 = 0;
  unsigned is_predefined : 1 = 0;
  PtrList<zComp> instances;
  zModule* implementation = nullptr;
  PtrList<zPort> ports;
  PtrList<zPortBundle> portbundles;
  zDataBase* db = nullptr;
};

// The implementation of a cell: components, nets, net bundles, and where
// its text lies in its source file.
class zModule {
 public:
  zModule() = default;
  ~zModule();
  zModule(const zModule&) = delete;
  zModule& operator=(const zModule&) = delete;

  // Unlinks the previous cell; links both ways (null only unlinks).
  void set_interface(zCell* c);
  void append_comp(zComp* c);
  void append_net(zNet* n);
  void append_netbundle(zNetBundle* b);
  void remove_comp(int i);
  void remove_net(int i);
  void remove_netbundle(int i);
  // Puts c at index i (moving it from its module); the component there
  // loses its module link and is not destroyed.
  void replace_comp(int i, zComp* c);
  int n_comps() const { return comps.count(); }
  zComp* comp(int i) const { return comps.item(i); }
  int n_nets() const { return nets.count(); }
  zNet* net(int i) const { return nets.item(i); }
  int n_netbundles() const { return netbundles.count(); }
  zNetBundle* netbundle(int i) const { return netbundles.item(i); }

  StrRef name;  // path of the source file
  std::int64_t module_pos = 0, name_pos = 0, ports_pos = 0, ports_end_pos = 0, end_pos = 0;
  zCell* interface = nullptr;
  PtrList<zComp> comps;
  PtrList<zNet> nets;
  PtrList<zNetBundle> netbundles;
  zDataBase* db = nullptr;
};

class zPort : public zPropertyHolder {
 public:
  enum Dir { Unknown = 0, Input = 1, Output = 2, InOut = 3 };
  explicit zPort(Dir d = Unknown) : dir(d) {}
  // Unlinks the master net, leaves the bundle.
  ~zPort();
  void set_dir(Dir d) { dir = d; }
  // "Unknown", "Input", "Output", "InOut".
  static const char* dir_text(Dir d);
  // Leaves the current bundle, then joins b (at its end) unless null.
  void bundle_to(zPortBundle* b);
  void unbundle() { bundle_to(nullptr); }

  StrRef name;
  Dir dir;
  zNet* net = nullptr;
  zPortBundle* bundle = nullptr;
  zCell* cell = nullptr;
};

class zPortBundle : public zPropertyHolder {
 public:
  explicit zPortBundle(StrRef n = StrRef()) : name(std::move(n)) {}
  // Clears the bundle link of every member.
  ~zPortBundle();
  int n_subports() const { return subports.count(); }
  zPort* subport(int i) const { return subports.item(i); }

  StrRef name;
  PtrList<zPort> subports;
  zCell* cell = nullptr;
};

class zPin {
 public:
  // Leaves the current net, then joins n (at the end of its pins) unless null.
  void connect_to(zNet* n);
  void disconnect() { connect_to(nullptr); }
  zComp* comp = nullptr;
  zNet* net = nullptr;
};

class zComp : public zPropertyHolder {
 public:
  enum Type { Undefined = 0, Assign = 1, Instance = 2 };
  explicit zComp(zCell* cell = nullptr);
  // set_cellref(null): the pins leave their nets and are discarded.
  ~zComp();
  zComp(const zComp&) = delete;
  zComp& operator=(const zComp&) = delete;

  // Leaves the old cell, drops every connection and pin, binds the cell
  // (type Instance) and makes one unconnected pin per port of it.
  void set_cellref(zCell* cell);
  // Drops all pins and makes one unconnected pin per port of cellref.
  void update_pins();
  // Leaves the cell and makes n unconnected pins; type t (Instance is
  // stored as Undefined).
  void force_pins(int n, Type t);
  // Removes pin i; later pins move down one place keeping their nets.
  void remove_pin(int i);
  // Pin i, or null after "intern: Pin 0x%p bad index %d (n_pins == %d)".
  zPin* pin(int i);
  // The cell's port at the pin's position; null without a cell, when the
  // pin count differs from the port count or the pin is not ours.
  zPort* portref(const zPin* p) const;

  StrRef name;
  unsigned by_name : 1 = 0;
  std::int64_t cell_pos = 0, inst_pos = 0, conn_pos = 0;
  zCell* cellref = nullptr;
  Type type = Undefined;
  zPin* pins = nullptr;
  int n_pins = 0;
  zModule* module = nullptr;

 private:
  void leave_cell();
  void drop_pins();
  void make_pins(int n);
};

class zNet : public zPropertyHolder {
 public:
  enum GlobalFlag { NoGlobal = 0, Supply0 = 1, Supply1 = 2 };
  explicit zNet(StrRef n = StrRef()) : name(std::move(n)) {}
  // Unlinks the master port, leaves the bundle, disconnects every pin.
  ~zNet();
  // Unlinks the previous port; links both ways (null only unlinks).
  void set_masterport(zPort* p);
  // Clears the net of every connected pin and empties pins.
  void disconnect_all();
  void bundle_to(zNetBundle* b);
  void unbundle() { bundle_to(nullptr); }
  void set_globalflag(GlobalFlag g) { globalflag = g; }
  int n_pins() const { return pins.count(); }
  zPin* pin(int i) const { return pins.item(i); }

  StrRef name;
  zPort* masterport = nullptr;
  zNetBundle* bundle = nullptr;
  int globalflag = NoGlobal;
  PtrList<zPin> pins;
  zModule* module = nullptr;
};

class zNetBundle : public zPropertyHolder {
 public:
  explicit zNetBundle(StrRef n = StrRef()) : name(std::move(n)) {}
  // Clears the bundle link of every member.
  ~zNetBundle();
  int n_subnets() const { return subnets.count(); }
  zNet* subnet(int i) const { return subnets.item(i); }

  StrRef name;
  PtrList<zNet> subnets;
  zModule* module = nullptr;
};

}  // namespace rv
