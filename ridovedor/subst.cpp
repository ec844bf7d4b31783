// Module copies: records, unchanged copies, the debug dump and the writer.
#include "ridovedor/subst.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "ridovedor/filecopy.h"
#include "ridovedor/log.h"
#include "ridovedor/mapfile.h"

namespace rv {
namespace {
// Numbered copies made per module (the top copy is not counted).
std::unordered_map<const zModule*, int>& mod_count() {
  // Keyed by module address and kept for the whole process; the SubCopyModule constructor raises a
  // count and create_unmodified_copies reads it.
  static std::unordered_map<const zModule*, int> t;
  return t;
}
}  // namespace

std::string module_output_path(const std::string& outdir, const zModule* m) {
  const char* src = m->name.c_str();
  const char* base = std::strrchr(src, '/');
  // With the folder "out", "lib/a.v" becomes "out/a.v"; a name without a slash is appended whole.
  return outdir + "/" + (base ? base + 1 : src);
}

// The name and offsets are copied here, so the record keeps its cell name after
// create_unmodified_copies clears the component's cellref.
SubInst::SubInst(zComp* c)
    : cell_name(c->cellref ? c->cellref->name : StrRef()),
      cell_pos(c->cell_pos),
      inst_pos(c->inst_pos),
      conn_pos(c->conn_pos),
      by_name(c->by_name),
      comp(c) {}

SubCopyModule::SubCopyModule(zModule* m, const std::string& out, int top, int numbered)
    : name(m->interface ? m->interface->name : StrRef()),
      source(m->name),
      output(out.c_str()),
      is_top(top),
      module_pos(m->module_pos),
      name_pos(m->name_pos),
      ports_pos(m->ports_pos),
      ports_end_pos(m->ports_end_pos),
      end_pos(m->end_pos),
      module(m) {
  if (!numbered) {
    new_name = name;
  } else if (top) {
    new_name = (std::string(name.c_str()) + "_stitched").c_str();
  } else {
    // Each numbered copy that is not the top raises its module's count: the first two of "alu"
    // become "alu_stitched1" and "alu_stitched2".
    int n = ++mod_count()[m];
    new_name = (std::string(name.c_str()) + "_stitched" + std::to_string(n)).c_str();
  }
}

SubCopyModule::~SubCopyModule() {
  while (insts) {
    SubInst* n = insts->next;
    delete insts;
    insts = n;
  }
}

// Takes ownership of the record, which the destructor deletes. Records stay in the order of
// appending; write_copy sorts its own list by position.
void SubCopyModule::append(SubInst* r) {
  r->owner = this;
  r->next = nullptr;
  if (tail)
    tail->next = r;
  else
    insts = r;
  tail = r;
}

// Deletes the copies, and with them their instance records; the Mapfile is not owned.
SubInfo::~SubInfo() {
  while (head) {
    SubCopyModule* n = head->next;
    delete head;
    head = n;
  }
}

// Call this after the numbered copies exist, because the first loop reads their counts. That loop
// clears the cellref of rewritten hierarchical components before the second loop looks at the
// instance counts.
void create_unmodified_copies(SubInfo& info, zDataBase& db, zModule* top, const std::string& outdir) {
  for (SubCopyModule* c = info.head; c; c = c->next) {
    for (SubInst* r = c->insts; r; r = r->next) {
      if (!r->is_hier()) continue;
      auto it = mod_count().find(r->comp->module);
      // Components whose module has no numbered copy or just one are detached; with two or more
      // copies the cellref stays.
      if (it == mod_count().end() || it->second == 1) r->comp->set_cellref(nullptr);
    }
  }
  for (int i = 0; i < db.n_modules(); ++i) {
    zModule* m = db.module(i);
    zCell* cell = m->interface;
    if (!cell || cell->is_udp || cell->is_gate || cell->is_predefined || m == top) continue;
    if (cell->instances.count() == 0) continue;
    // Such a copy has no instance records, so write_copy emits its name and returns.
    info.push(new SubCopyModule(m, module_output_path(outdir, m), 0, 0));
  }
}

int SubDump(const SubInfo& info) {
  for (const SubCopyModule* c = info.head; c; c = c->next) {
    Log::log("CopyModule %s->%s, file \"%s\" -> \"%s\"", c->name.c_str(), c->new_name.c_str(), c->source.c_str(),
             c->output.c_str());
    Log::log("  start=%d name=%d firstpin=%d endports=%d endmodule=%d", static_cast<int>(c->module_pos),
             static_cast<int>(c->name_pos), static_cast<int>(c->ports_pos), static_cast<int>(c->ports_end_pos),
             static_cast<int>(c->end_pos));
    for (const SubInst* r = c->insts; r; r = r->next) {
      if (!r->is_hier()) {
        auto* f = static_cast<const SubFlipFlop*>(r);
        Log::log("\tFlipFlop %s, chain=%d,in=%d,out=%d", f->cell_name.c_str(), f->chain, f->in, f->out);
      } else {
        auto* h = static_cast<const SubHierInst*>(r);
        // A missing target, or one without records, is logged as an error, and the offsets line
        // below is skipped for it.
        if (!h->target) {
          Log::error("HierInst %s cellref=0", h->cell_name.c_str());
          continue;
        }
        if (!h->target->insts) {
          Log::error("HierInst %s has no insts", h->cell_name.c_str());
          continue;
        }
        std::string t;
        for (const Triplet& x : h->triplets) t += ", " + std::to_string(x.chain) + "-" + std::to_string(x.in) + "," + std::to_string(x.out);
        Log::log("\tHierInst %s->%s%s", h->target->name.c_str(), h->target->new_name.c_str(), t.c_str());
      }
      Log::log("  crefname=%d, iname=%d, firstpin=%d", static_cast<int>(r->cell_pos), static_cast<int>(r->inst_pos),
               static_cast<int>(r->conn_pos));
    }
  }
  return 1;
}

namespace {

// Works through the module text from front to back: name, port list, declarations, then the
// rewritten instances. Source text between two changes is carried over by copy_up_to, so the
// offsets have to be visited in ascending order.
void write_copy(Filecopy& f, SubCopyModule& m, Mapfile& map) {
  f.copy_up_to(m.name_pos);
  f.substitute(m.new_name.c_str(), m.name.compute_length());
  // The rest of an unchanged module is copied by the next copy_up_to or copy_up_to_end call in
  // SubExecute.
  if (!m.insts) return;
  // A module without port list gets its new ports in parentheses after its
  // name.
  bool no_list = m.ports_pos < 0;
  if (!no_list) f.copy_up_to(m.ports_pos);
  int col = f.current_indent();
  std::vector<SubInst*> recs;
  for (SubInst* r = m.insts; r; r = r->next) recs.push_back(r);
  // Records arrive in the order of appending, but the text can only be spliced in source order.
  std::stable_sort(recs.begin(), recs.end(), [](SubInst* a, SubInst* b) { return a->cell_pos < b->cell_pos; });
  // New ports at the head of the port list.
  std::vector<std::string> inputs;
  std::string head;
  if (m.is_top) {
    // The top copy gets ports for the even kinds alone: top_ports 5 adds portname(0) and
    // portname(2). Other copies receive every local signal among kinds 0 to 5 that their needs
    // name.
    for (int k : {0, 2, 4})
      if (m.top_ports & (1 << k)) inputs.push_back(map.portname(k).c_str());
  } else {
    for (int k = 0; k < 6; ++k)
      if (m.needs & (1 << k)) inputs.push_back(map.local_portname(k).c_str());
  }
  for (const auto& n : inputs) head += n + ",";
  std::vector<std::string> outputs;
  // Scan ports follow the control ports, in pairs of scan-in and scan-out. Instances connected by
  // position rely on this order.
  for (const Triplet& t : m.scan_ports) {
    std::string si = map.SI_name(t.chain, t.in).c_str(), so = map.SO_name(t.chain, t.out).c_str();
    head += si + "," + so + ",";
    inputs.push_back(si);
    outputs.push_back(so);
  }
  // Without a port list the last comma is cut, so "a,b," becomes "(a,b)"; otherwise it stays, to
  // separate the new ports from the text that follows.
  if (no_list) head = "(" + head.substr(0, head.empty() ? 0 : head.size() - 1) + ")";
  f.print(head.c_str());
  if (!no_list) {
    f.print("\n");
    f.print_blanks(col);
  }
  f.copy_up_to(m.ports_end_pos);
  auto join = [](const std::vector<std::string>& v) {
    std::string s;
    for (std::size_t i = 0; i < v.size(); ++i) s += (i ? "," : "") + v[i];
    return s;
  };
  std::string decl = "\n    input  " + join(inputs);
  if (!outputs.empty()) decl += ";\n    output " + join(outputs);
  decl += ";\n";
  f.print(decl.c_str());
  // In the top copy the local control signals are driven from its ports. The buffers go in front
  // of the first rewritten instance, which the sort has put at the head of recs.
  if (m.is_top && !recs.empty()) {
    f.copy_up_to(recs.front()->cell_pos);
    int d = f.current_indent();
    std::string t = "\n";
    for (int k : {0, 2, 4}) {
      if (m.needs & (1 << k))
        t += map.print_tree_buf(map.local_instance_TB(k).c_str(), map.portname(k).c_str(), map.local_portname(k).c_str());
      // An odd kind is the inverse of the even one before it. For k = 2, portname(2) is inverted
      // onto local_net_TB(3) and buffered to local_portname(3), with instance indexes 12 and 13
      // that stay clear of the plain buffer's 2.
      if (m.needs & (1 << (k + 1))) {
        t += map.print_inverter(map.local_instance_TB(k + 10).c_str(), map.portname(k).c_str(), map.local_net_TB(k + 1).c_str());
        t += map.print_tree_buf(map.local_instance_TB(k + 11).c_str(), map.local_net_TB(k + 1).c_str(),
                                map.local_portname(k + 1).c_str());
      }
    }
    f.print(t.c_str());
    f.print_blanks(d);
  }
  for (SubInst* r : recs) {
    std::string text;
    if (r->is_hier()) {
      auto* h = static_cast<SubHierInst*>(r);
      SubCopyModule* t = h->target;
      f.copy_up_to(h->cell_pos);
      f.substitute(t ? t->new_name.c_str() : h->cell_name.c_str(), h->cell_name.compute_length());
      f.copy_up_to(h->conn_pos);
      // A target without records was written without new ports, so its instance gets no new
      // connections.
      if (!t || !t->insts) continue;
      int e = f.current_indent();
      // Control signals by ascending kind, then the triplets: the same order as the target's port
      // list. For connections by position, the triplets must also be in the order of the target's
      // scan_ports.
      for (int k = 0; k < 6; ++k) {
        if (!(t->needs & (1 << k))) continue;
        std::string l = map.local_portname(k).c_str();
        text += (h->by_name ? "." + l + "(" + l + ")" : l) + ",";
      }
      for (const Triplet& x : h->triplets) {
        std::string si = map.SI_name(x.chain, x.in).c_str(), so = map.SO_name(x.chain, x.out).c_str();
        // By name, the port side comes from SI_portname and SO_portname, the net side from SI_name
        // and SO_name.
        if (h->by_name) {
          text += "." + std::string(map.SI_portname(x.chain, x.in).c_str()) + "(" + si + "),";
          text += "." + std::string(map.SO_portname(x.chain, x.out).c_str()) + "(" + so + "),";
        } else {
          text += si + "," + so + ",";
        }
      }
      f.print(text.c_str());
      f.print("\n");
      f.print_blanks(e);
    } else {
      auto* ff = static_cast<SubFlipFlop*>(r);
      StrRef repl = map.map(ff->cell_name.c_str(), ff->repair, ff->polarity);
      f.copy_up_to(ff->cell_pos);
      f.substitute(repl.c_str(), ff->cell_name.compute_length());
      f.copy_up_to(ff->conn_pos);
      int g = f.current_indent();
      // Bits 0 to 5 of ports select control signals, bit 6 scan-in and bit 7 scan-out. A value of
      // 65 gives the kind 0 connection followed by the scan-in one.
      for (int k = 0; k < 6; ++k) {
        if (!(ff->ports & (1 << k))) continue;
        std::string l = map.local_portname(k).c_str();
        text += (ff->by_name ? "." + std::string(Mapfile::keyname(k).c_str()) + "(" + l + ")" : l) + ",";
      }
      if (ff->ports & (1 << 6)) {
        std::string si = map.SI_name(ff->chain, ff->in).c_str();
        text += (ff->by_name ? ".ScanIn(" + si + ")" : si) + ",";
      }
      if (ff->ports & (1 << 7)) {
        std::string so = map.SO_name(ff->chain, ff->out).c_str();
        text += (ff->by_name ? ".ScanOut(" + so + ")" : so) + ",";
      }
      // The text ends in a comma because the instance's own connections follow it.
      f.print(text.c_str());
      f.print("\n");
      f.print_blanks(g);
    }
  }
}

}  // namespace

int SubExecute(SubInfo& info, xpt_outset* set) {
  std::vector<SubCopyModule*> copies;
  for (SubCopyModule* c = info.head; c; c = c->next) copies.push_back(c);
  // Groups the copies by source file, so that each file is opened once, then by position. Copies
  // of one module become neighbours, ordered by new name.
  std::stable_sort(copies.begin(), copies.end(), [](SubCopyModule* a, SubCopyModule* b) {
    int s = std::strcmp(a->source.c_str(), b->source.c_str());
    if (s) return s < 0;
    if (a->name_pos != b->name_pos) return a->name_pos < b->name_pos;
    return std::strcmp(a->new_name.c_str(), b->new_name.c_str()) < 0;
  });
  Filecopy f;
  // A failure is remembered while the loop goes on with the remaining copies.
  int ok = 1;
  SubCopyModule* prev = nullptr;
  for (SubCopyModule* c : copies) {
    if (!f.is_current_file(c->source.c_str())) {
      f.copy_up_to_end();
      if (!f.close()) ok = 0;
      if (!f.open(c->source.c_str(), c->output.c_str(), set)) ok = 0;
      // Name offsets are comparable only within one source file.
      prev = nullptr;
    } else if (prev && prev->name_pos == c->name_pos) {
      f.copy_up_to(prev->end_pos);
      f.print("\n");
      f.seek(c->module_pos);
    }
    write_copy(f, *c, *info.map);
    prev = c;
  }
  // The last file has no successor in the loop to copy its tail and close it.
  f.copy_up_to_end();
  if (!f.close()) ok = 0;
  return ok;
}

}  // namespace rv
