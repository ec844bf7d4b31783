// The records that describe a stitched design's changes (substitutions):
// one SubCopyModule per module copy, with the instances in it that are
// rewritten: SubFlipFlop (a flip-flop replaced by its repaired module) and
// SubHierInst (a hierarchical instance that receives new scan and control
// connections). SubExecute writes every copy by splicing the changes into
// the module's source text at the offsets the reader recorded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lib/xpt/xpt_outset.h"
#include "ridovedor/database.h"
#include "ridovedor/strref.h"

namespace rv {

class Mapfile;
class SubCopyModule;

// A new scan connection pair of chain `chain`: scan-in link and scan-out
// link numbers (-1 unassigned; see Mapfile::SI_name).
struct Triplet {
  int chain, in, out;
};

class SubInst {
 public:
  explicit SubInst(zComp* c);
  virtual ~SubInst() = default;
  virtual int is_hier() const = 0;
  StrRef cell_name;
  std::int64_t cell_pos = 0, inst_pos = 0, conn_pos = 0;
  bool by_name = false;
  zComp* comp = nullptr;
  SubCopyModule* owner = nullptr;
  SubInst* next = nullptr;
};

class SubFlipFlop : public SubInst {
 public:
  SubFlipFlop(zComp* c, unsigned repair_bits, unsigned polarity_flags)
      : SubInst(c), repair(static_cast<int>(repair_bits)), polarity(static_cast<int>(polarity_flags)) {}
  int is_hier() const override { return 0; }
  int repair = 0;
  int chain = -1, in = -1, out = -1;
  int ports = 0;  // port kinds of its repaired module
  int polarity = 15;
};

class SubHierInst : public SubInst {
 public:
  explicit SubHierInst(zComp* c) : SubInst(c) {}
  int is_hier() const override { return 1; }
  SubCopyModule* target = nullptr;
  std::vector<Triplet> triplets;
};

class SubCopyModule {
 public:
  // A copy of the module: numbered copies are named "<name>_stitched" (top)
  // or "<name>_stitched<N>"; an unnumbered one keeps the module's name.
  SubCopyModule(zModule* m, const std::string& output, int is_top, int numbered);
  ~SubCopyModule();
  SubCopyModule(const SubCopyModule&) = delete;
  SubCopyModule& operator=(const SubCopyModule&) = delete;
  void append(SubInst* r);

  StrRef name, new_name, source, output;
  bool is_top = false;
  std::int64_t module_pos, name_pos, ports_pos, ports_end_pos, end_pos;
  int needs = 0;      // port kinds 0..7 its records use (0..5: the control signals it receives)
  int top_ports = 0;  // top copy: 1 test enable, 4 scan mode, 16 scan clock port
  int has_chain = 0;
  SubInst* insts = nullptr;
  SubInst* tail = nullptr;
  std::vector<Triplet> scan_ports;
  SubCopyModule* next = nullptr;
  zModule* module = nullptr;
};

class SubInfo {
 public:
  explicit SubInfo(Mapfile* m) : map(m) {}
  ~SubInfo();
  SubInfo(const SubInfo&) = delete;
  SubInfo& operator=(const SubInfo&) = delete;
  void push(SubCopyModule* c) {
    c->next = head;
    head = c;
  }
  Mapfile* map;
  SubCopyModule* head = nullptr;
};

// Adds unchanged copies of modules still used outside rewritten instances.
void create_unmodified_copies(SubInfo& info, zDataBase& db, zModule* top, const std::string& outdir);
// Writes the records to the log file.
int SubDump(const SubInfo& info);
// Writes every copy through one file copier, into `set` when given (the
// copies then reach their names with the set's commit); 0 when an output
// file could not be written completely.
int SubExecute(SubInfo& info, xpt_outset* set = nullptr);
// The output file of a module: the output folder, "/", the last component
// of the module's source path.
std::string module_output_path(const std::string& outdir, const zModule* m);

}  // namespace rv
