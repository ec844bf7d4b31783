// Reads Verilog files with the stitcher's reader and prints the database:
//   rv_read_probe [-library files...] [-source files...]
// Cells (flags, ports with direction and bundle), modules (file, offsets),
// components (cell, name, offsets, by_name, each pin's net), nets (global
// flag, master port), then the default top. Exit status 1 when a read
// failed, else 0. Messages go to the standard error stream.
#include <cstdio>
#include <cstring>
#include <vector>

#include "ridovedor/log.h"
#include "ridovedor/verilog_in.h"

using namespace rv;

namespace {
const char* name_or_dash(const StrRef& s) { return s.empty() ? "-" : s.c_str(); }
}  // namespace

int main(int argc, char** argv) {
  Log::open_from_progname(argv[0]);  // rv_read_probe.log in the current folder
  std::vector<const char*> lib, src;
  std::vector<const char*>* list = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "-library")) list = &lib;
    else if (!std::strcmp(argv[i], "-source")) list = &src;
    else if (list) list->push_back(argv[i]);
  }
  lib.push_back(nullptr);
  src.push_back(nullptr);
  zDataBase db;
  zVERILOG_in reader;
  int ok = 1;
  if (lib.size() > 1) ok = reader.read(db, lib.data(), 1);
  if (ok && src.size() > 1) ok = reader.read(db, src.data(), 0);
  for (int i = 0; i < db.n_cells(); ++i) {
    zCell* c = db.cell(i);
    std::printf("cell %s udp=%d gate=%d predefined=%d\n", c->name.c_str(), c->is_udp, c->is_gate, c->is_predefined);
    for (int k = 0; k < c->n_ports(); ++k) {
      zPort* p = c->port(k);
      std::printf("  port %s %s bundle=%s\n", name_or_dash(p->name), zPort::dir_text(p->dir),
                  p->bundle ? name_or_dash(p->bundle->name) : "-");
    }
  }
  for (int i = 0; i < db.n_modules(); ++i) {
    zModule* m = db.module(i);
    std::printf("module %s file=%s module_pos=%lld name_pos=%lld ports_pos=%lld ports_end_pos=%lld end_pos=%lld\n",
                m->interface ? m->interface->name.c_str() : "-", m->name.c_str(),
                static_cast<long long>(m->module_pos), static_cast<long long>(m->name_pos),
                static_cast<long long>(m->ports_pos), static_cast<long long>(m->ports_end_pos),
                static_cast<long long>(m->end_pos));
    for (int k = 0; k < m->n_comps(); ++k) {
      zComp* c = m->comp(k);
      std::printf("  comp %s %s type=%d cell_pos=%lld inst_pos=%lld conn_pos=%lld by_name=%d\n",
                  c->cellref ? c->cellref->name.c_str() : "-", name_or_dash(c->name), static_cast<int>(c->type),
                  static_cast<long long>(c->cell_pos), static_cast<long long>(c->inst_pos),
                  static_cast<long long>(c->conn_pos), c->by_name);
      for (int p = 0; p < c->n_pins; ++p)
        std::printf("    pin %d %s\n", p, c->pins[p].net ? c->pins[p].net->name.c_str() : "-");
    }
    for (int k = 0; k < m->n_nets(); ++k) {
      zNet* n = m->net(k);
      std::printf("  net %s global=%d master=%s\n", n->name.c_str(), n->globalflag,
                  n->masterport ? name_or_dash(n->masterport->name) : "-");
    }
  }
  Log::close();
  std::printf("top %s\n", db.top && db.top->interface ? db.top->interface->name.c_str() : "-");
  return ok ? 0 : 1;
}
