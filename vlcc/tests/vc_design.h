// Builds designs for the elaboration tests directly as the parse tree holds
// them after parsing, library resolution and scalarisation: modules with
// their declarations, bit nets and snet lists, gate, primitive and module
// instances with their scalar connection lists. Then runs the output step
// of one top level (flatten, resolve, number, write) in the current folder
// and decodes the compiled files with readers of its own (big-endian bytes
// read here, not through the suite's record layer).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "lib/vcmsg/vcmalloc.h"
#include "lib/vcmsg/vcmsg.h"
#include "lib/xpt/dict.h"
#include "tests/support/kyp_test.h"
#include "vlcc/tests/vc_test_util.h"
#include "vlcc/vc_flat.h"
#include "vlcc/vc_flatten.h"
#include "vlcc/vc_gates.h"
#include "vlcc/vc_nametab.h"
#include "vlcc/vc_globals.h"
#include "vlcc/vc_outfiles.h"
#include "vlcc/vc_tree.h"
#include "vlcc/vc_writers.h"

namespace vctest {

// ---- Building the parse tree ---------------------------------------------

inline vc::vc_id* module(const char* name, std::uint8_t flags = 0) {
  vc::vc_id* m = vc::makeid(name, vc::ID_MODULE);
  m->flags = flags;
  auto* scope = vc::vcnew<vc::vc_scope>();
  scope->owner = m;
  scope->declarations = vc::make_nametab();
  vc::module_of(m)->scope = scope;
  if (vc::moduletab) dict_insert(name, vc::moduletab, m);
  return m;
}

// A declaration of `cls` (ID_INPUT, ID_OUTPUT, ID_INOUT, ID_NET, ...) in m:
// a scalar for width 0, else [width-1:0]. Ports go into port_snets and their
// direction list, nets into internal_snets, each in declaration order.
inline vc::vc_id* declare(vc::vc_id* m, const char* name, std::int32_t cls, int width = 0,
                          std::uint8_t net_type = vc::NET_WIRE, bool in_port_list = true) {
  vc::vc_module* mod = vc::module_of(m);
  vc::vc_id* id = vc::makeid(name, cls);
  id->scope = mod->scope;
  vc::nametab_put(mod->scope->declarations, name, id);
  vc::vc_decl* d = vc::decl_of(id);
  d->net_type = net_type;
  d->charge = 1;
  std::vector<vc::snet*> bits;
  if (width > 0) {
    d->is_vector = 1;
    vc::vc_vector* v = vc::make_vector_net(id, 0, vc::makerange(num(width - 1), num(0)));
    d->bits = v;
    for (int i = 0; i < width; ++i) bits.push_back(&v->bits[i]);
  } else {
    auto* s = vc::vcnew<vc::snet>();
    s->owner = id;
    s->scalar = 1;
    s->fanout = makelist();
    d->bits = s;
    bits.push_back(s);
  }
  xreflist* dir = nullptr;
  if (cls & vc::ID_OUTPUT) {
    dir = mod->out_snets;
    list_append(id, mod->outputs);
  } else if (cls & vc::ID_INPUT) {
    dir = mod->in_snets;
    list_append(id, mod->inputs);
  } else if (cls & vc::ID_INOUT) {
    dir = mod->inout_snets;
    list_append(id, mod->inouts);
  }
  for (vc::snet* s : bits) {
    if (dir && in_port_list) {
      list_append(s, mod->port_snets);
      list_append(s, dir);
    } else if (!dir) {
      list_append(s, mod->internal_snets);
    }
  }
  if (cls & vc::ID_NET) list_append(id, mod->nets);
  return id;
}

inline vc::vc_id* input(vc::vc_id* m, const char* name, int width = 0) {
  return declare(m, name, vc::ID_INPUT, width);
}
inline vc::vc_id* output(vc::vc_id* m, const char* name, int width = 0) {
  return declare(m, name, vc::ID_OUTPUT, width);
}
inline vc::vc_id* inout(vc::vc_id* m, const char* name, int width = 0) {
  return declare(m, name, vc::ID_INOUT, width);
}
inline vc::vc_id* wire(vc::vc_id* m, const char* name, int width = 0,
                       std::uint8_t net_type = vc::NET_WIRE) {
  return declare(m, name, vc::ID_NET, width, net_type);
}

// The bit net of a scalar, or bit b of a vector declared [w-1:0].
inline vc::snet* sn(vc::vc_id* id, int b = -1) {
  vc::vc_decl* d = vc::decl_of(id);
  if (!d->is_vector) return vc::scalar_of(d);
  vc::vc_vector* v = vc::vector_of(d);
  return &v->bits[v->range->left_value - b];
}

inline xreflist* snet_list(std::initializer_list<vc::snet*> conns) {
  xreflist* l = makelist();
  for (vc::snet* s : conns) list_append(s, l);
  return l;
}

// A gate instance of the gate keyword (with "vc_" prefix) or suite
// primitive name `type`.
inline vc::vc_id* gate(vc::vc_id* m, const char* type, const char* name,
                       std::initializer_list<vc::snet*> conns) {
  vc::vc_id* g = vc::makeid(name, vc::ID_GATE_INSTANCE);
  g->scope = vc::module_of(m)->scope;
  vc::vc_inst* d = vc::inst_of(g);
  d->master_name = vc::vcstrdup(type);
  vc::set_scalar_connections(d, snet_list(conns));
  list_append(g, vc::module_of(m)->gate_instances);
  return g;
}

// A module instance of `master` in m.
inline vc::vc_id* instance(vc::vc_id* m, vc::vc_id* master, const char* name,
                           std::initializer_list<vc::snet*> conns) {
  vc::vc_id* u = vc::makeid(name, vc::ID_MODULE_INSTANCE);
  u->scope = vc::module_of(m)->scope;
  vc::vc_inst* d = vc::inst_of(u);
  d->master = master;
  d->master_name = master->name;
  vc::set_scalar_connections(d, snet_list(conns));
  list_append(u, vc::module_of(m)->module_instances);
  return u;
}

// A user-defined primitive with the terminal names (output first); `reg`
// makes it sequential with the initial value code `init`. Rows are strings
// of symbols (an edge written as "(01)").
inline vc::vc_id* udp(const char* name, std::initializer_list<const char*> terminals, bool reg,
                      int init, std::initializer_list<const char*> rows) {
  vc::vc_id* u = vc::makeid(name, vc::ID_UDP);
  vc::vc_udp* d = vc::udp_of(u);
  d->terminals = makelist();
  for (const char* t : terminals) list_append(vc::makeid(t, vc::ID_UDP_TERMINAL), d->terminals);
  d->input_count = static_cast<std::int32_t>(terminals.size()) - 1;
  d->output = vc::makeid(*terminals.begin(), vc::ID_UDP_OUTPUT);
  if (reg) {
    d->reg = vc::makeid(*terminals.begin(), vc::ID_UDP_REG);
    vc::set_udp_reg_init(d->reg, init);
  }
  d->table = makelist();
  for (const char* row : rows) {
    xreflist* syms = makelist();
    for (const char* p = row; *p; ++p) {
      if (*p == '(') {
        list_append(vc::make_udpsymbol(0, static_cast<std::uint8_t>(p[1]),
                                           static_cast<std::uint8_t>(p[2])),
                        syms);
        p += 3;
      } else if (*p != ' ' && *p != ':') {
        list_append(vc::make_udpsymbol(static_cast<std::uint8_t>(*p), 0, 0), syms);
      }
    }
    list_append(syms, d->table);
  }
  return u;
}

// An instance of user-defined primitive `prim` in m.
inline vc::vc_id* udp_instance(vc::vc_id* m, vc::vc_id* prim, const char* name,
                               std::initializer_list<vc::snet*> conns) {
  vc::vc_id* g = vc::makeid(name, vc::ID_UDP_INSTANCE);
  g->scope = vc::module_of(m)->scope;
  vc::vc_inst* d = vc::inst_of(g);
  d->master = prim;
  d->master_name = prim->name;
  vc::set_scalar_connections(d, snet_list(conns));
  list_append(g, vc::module_of(m)->udp_instances);
  return g;
}

// ---- Running the output step ------------------------------------------------

// Elaborates top-level module `top` (instance tree, arrays, flattening,
// resolution, numbering) and, when no hard error was counted, writes its
// files as the driver does. Returns the hard error count.
inline int compile_top(vc::vc_id* top) {
  vc::reset_error_counts();
  vc::vc_toplevel* t = vc::make_toplevel(top, nullptr);
  dict_insert(top->name, vc::topleveltab, t);
  vc::build_xpModInst_hierarchy(top->name, t, nullptr);
  vc::alloc_toplevel_xpModInst_nets(top->name, t, nullptr);
  vc::setHasBidirGates(0);
  vc::flatten_design(t);
  vc::insert_resolution_functions(top);
  vc::assignNetNumbers(top);
  vc::check_ckt_limits(top);
  const int errors = vc::get_hard_error_count();
  if (errors) return errors;
  vc::write_model_files(top);
  vc::vc_commit_outputs();
  return 0;
}

// A fixture that runs every test in a fresh empty folder with fresh run
// tables.
class DesignTest : public VcFixture {
 protected:
  void SetUp() override {
    VcFixture::SetUp();
    vc::init_gatetab();
    vc::init_kypgatetab();
    vc::moduletab = makedict();
    vc::topleveltab = makedict();
    vc::hierreftab = makedict();
    vc::uname_flg = 0;
    vc::vc_wire_net_count = vc::vc_wire_gate_count = vc::vc_bidir_gate_count = 0;
    vc::vc_unused_net_count = 0;
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
  }
  void TearDown() override { std::filesystem::current_path(old_); }
  std::filesystem::path path(const std::string& name) const { return dir_ / name; }

  kyp::test::TempDir dir_;
  std::filesystem::path old_;
};

// ---- Decoding the files -------------------------------------------------------

// Reads big-endian fields from a byte string.
class Be {
 public:
  explicit Be(std::string bytes) : b_(std::move(bytes)) {}
  std::int32_t i32() {
    if (pos_ + 4 > b_.size()) throw std::runtime_error("past the end");
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(b_[pos_++]);
    return static_cast<std::int32_t>(v);
  }
  std::int16_t i16() {
    if (pos_ + 2 > b_.size()) throw std::runtime_error("past the end");
    std::uint16_t v = static_cast<std::uint16_t>((static_cast<unsigned char>(b_[pos_]) << 8) |
                                                 static_cast<unsigned char>(b_[pos_ + 1]));
    pos_ += 2;
    return static_cast<std::int16_t>(v);
  }
  std::string name() {
    const int len = i16();
    std::string s = b_.substr(pos_, static_cast<std::size_t>(len));
    pos_ += static_cast<std::size_t>(len);
    return s.substr(0, s.find('\0'));
  }
  unsigned char byte() { return static_cast<unsigned char>(b_.at(pos_++)); }
  bool at_end() const { return pos_ == b_.size(); }
  std::size_t pos() const { return pos_; }

 private:
  std::string b_;
  std::size_t pos_ = 0;
};

struct CktPin {
  std::int32_t dir, net;
};
struct CktElement {
  std::int32_t size, type;
  std::vector<CktPin> pins;
  std::vector<std::int32_t> params;
};
struct Ckt {
  std::int16_t flags, outputs, inputs, ports;
  std::int32_t elements, elem_size, nets, reserved, version;
  std::vector<std::pair<std::int32_t, std::int32_t>> port_records;  // {port, net}
  std::vector<CktElement> els;
};

inline Ckt read_ckt(const std::filesystem::path& p) {
  Be be(kyp::test::read_file(p));
  Ckt c{};
  c.flags = be.i16();
  c.outputs = be.i16();
  c.inputs = be.i16();
  c.ports = be.i16();
  c.elements = be.i32();
  c.elem_size = be.i32();
  c.nets = be.i32();
  c.reserved = be.i32();
  c.version = be.i32();
  for (int i = 0; i < c.ports; ++i) {
    const std::int32_t port = be.i32();
    c.port_records.push_back({port, be.i32()});
  }
  const std::size_t start = be.pos();
  for (int i = 0; i < c.elements; ++i) {
    CktElement e;
    e.size = be.i32();
    e.type = be.i32();
    const std::int32_t pins = be.i32();
    for (int k = 0; k < pins; ++k) {
      const std::int32_t dir = be.i32();
      e.pins.push_back({dir, be.i32()});
    }
    const int words = (e.size - 12 - 8 * pins) / 4;
    for (int k = 0; k < words; ++k) e.params.push_back(be.i32());
    c.els.push_back(e);
  }
  EXPECT_TRUE(be.at_end()) << "bytes after the last element record";
  EXPECT_EQ(static_cast<std::size_t>(c.elem_size), be.pos() - start);
  return c;
}

// The lines of a text file.
inline std::vector<std::string> lines(const std::filesystem::path& p) {
  std::vector<std::string> out;
  std::istringstream in(kyp::test::read_file(p));
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// One net line of a .nnm file: number, drivers, loads, kind, name.
struct NnmNet {
  int number, drivers, loads, kind;
  std::string name;
};
inline std::vector<NnmNet> nnm_nets(const std::filesystem::path& p, int count) {
  std::vector<NnmNet> out;
  auto ls = lines(p);
  for (int i = 0; i < count && i < static_cast<int>(ls.size()); ++i) {
    std::istringstream in(ls[static_cast<std::size_t>(i)]);
    NnmNet n;
    in >> n.number >> n.drivers >> n.loads >> n.kind >> n.name;
    out.push_back(n);
  }
  return out;
}
inline std::vector<std::string> nnm_elements(const std::filesystem::path& p, int nets) {
  std::vector<std::string> out;
  auto ls = lines(p);
  for (std::size_t i = static_cast<std::size_t>(nets); i < ls.size(); ++i) {
    std::istringstream in(ls[i]);
    int number;
    std::string name;
    in >> number >> name;
    out.push_back(name);
  }
  return out;
}

}  // namespace vctest
