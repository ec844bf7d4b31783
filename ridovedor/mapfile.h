// Mapfile: the technology library as the map file describes it (rule and
// rule0 lines for flip-flop and latch cells, gate lines for the gates the
// stitcher inserts, define lines for name prefixes), and every name the
// stitcher adds to a netlist (scan ports, local nets and instances, chain
// nets and chain ports).
//
// Map file lines: "#", "//" or blank lines are comments; a backslash right
// before the line end continues the line (an error is reported with the
// number of its last physical line); then
//   define <LocalChain|LocalNet|LocalInst> <value>
//   gate <inv|tree_buf|and|nand|or|nor|mux|latch> <cell> (<roles>)
//   rule <cell> (<ports>) -> <scan cell> (<ports and scan roles>) [, key = value ...]
//   rule0 <cell> (<ports>) [, key = value ...]
// Lines are read whole, whatever their length.
#pragma once

#include <string>
#include <vector>

#include "lib/xpt/xpt_outset.h"
#include "ridovedor/cmdfile.h"
#include "ridovedor/database.h"
#include "ridovedor/strtable.h"

namespace rv {

class SubInfo;
class RepairModule;

// 1 in full-scan runs ("-sf"); scan port naming differs in full scan.
extern int scan_full;

class Mapfile {
 public:
  // Flag bits of port specifications and pin references.
  enum { kOutput = 1, kInverted = 2, kActiveLow = 4, kPresent = 8 };
  // Gate kinds in record order.
  enum Gate { Inv, TreeBuf, And, Or, Nand, Nor, Latch, Mux, kGates };

  struct PinRef {
    short index = 0;
    short flags = 0;
    bool present() const { return flags & kPresent; }
  };
  struct PortSpec {
    StrRef name;
    short index = 0;
    short flags = 0;
  };
  struct Rule {
    StrRef name;       // the library cell
    StrRef scan_name;  // the scan cell replacing it; empty for rule0
    StrRef primitive;
    std::vector<PortSpec> ports;
    int n_scan = 0;
    PinRef clock, set, clr;
    PinRef key[5];  // TestEnable, ScanMode, ScanClock, ScanIn, ScanOut
  };
  struct GateRecord {
    StrRef name;  // empty: not defined
    int out = -1, in0 = -1, in1 = -1;
  };

  Mapfile();
  ~Mapfile();
  Mapfile(const Mapfile&) = delete;
  Mapfile& operator=(const Mapfile&) = delete;

  // Reads the map file. 1 when every line was accepted; 0 when it cannot be
  // opened ("Can't open map file %s") or any line was rejected (every
  // rejected line is reported, the others are kept).
  int read(const char* path);
  // The rule read last for the cell, or null.
  const Rule* rule(const char* cell) const;
  const GateRecord& gate(Gate g) const { return gates_[g]; }
  int select() const { return select_; }
  // Appends, for every stored rule, a predefined cell with its ports.
  void create_lib_from_rules(zDataBase& db) const;

  // ---- repaired flip-flop modules ----
  // Writes every distinct repaired module the copies' flip-flops need into
  // the file at path (kyp_repairs.ver; into `set` when given, else renamed
  // into place at once), gives each flip-flop record its port mask and
  // propagates the needed control signals up the copies. 0 when the file
  // cannot be created. Reported problems are counted in
  // repair_errors().
  int repair(SubInfo& info, const char* path, const char* progname, xpt_outset* set = nullptr);
  // The name of the repaired module registered for the cell, repair word and
  // polarity mask (fatal when none is).
  StrRef map(const char* cell, int repair_word, int polarity) const;
  // One inverter or tree-buffer line "    <cell> <inst>(<nets>);".
  std::string print_inverter(const std::string& inst, const std::string& in, const std::string& out);
  std::string print_tree_buf(const std::string& inst, const std::string& in, const std::string& out);
  int repair_errors() const { return repair_errors_; }

  // ---- names ----
  // The scan role and attribute texts by index (5 is none).
  static const char* keyword(int i);
  void define_portnames(const char* test_enable, const char* scan_mode, const char* scan_clock);
  // Chain number i counted from 0; 2000 and above are ignored.
  void define_portnames_chain(int i, const char* scan_in, const char* scan_out);
  static StrRef make_not(const StrRef& s);
  static StrRef repaired(const StrRef& s);
  // Port kinds 0..7: test enable, its inversion, scan mode, its inversion,
  // scan clock, its inversion, scan in, scan out. Empty for other kinds.
  static StrRef keyname(int kind);
  StrRef portname(int kind) const;
  StrRef local_portname(int kind) const;
  StrRef local_net_TB(int n) const;
  StrRef local_instance_TB(int n) const;
  // Chain nets and chain ports by chain number (from 1) and link number;
  // empty ("none") where no such name exists.
  StrRef SI_name(int chain, int link) const;
  StrRef SO_name(int chain, int link) const;
  StrRef SI_portname(int chain, int link) const;
  StrRef SO_portname(int chain, int link) const;
  int n_chains() const { return n_chains_; }
  const StrRef& local_net_prefix() const { return local_net_; }
  const StrRef& local_inst_prefix() const { return local_inst_; }
  const StrRef& local_chain_prefix() const { return local_chain_; }

 private:
  bool line(const std::string& text, int number);
  bool define_line(const std::string& rest, int number);
  bool gate_line(const std::string& rest, int number);
  bool rule_line(const std::string& rest, int number, bool rule0);
  // "<path>: map file line <number>", the start of a line's error message.
  std::string where(int number) const;

  friend class RepairModule;
  // The gate record, made a commented placeholder (once reported) when the
  // map file does not define the gate.
  GateRecord& need_gate(Gate g);
  std::string print_two(Gate g, const std::string& inst, const std::string& in, const std::string& out);

  std::string path_;  // the map file read, named in its line errors
  GateRecord gates_[kGates];
  StrTable<RepairModule> repair_modules_{32};
  std::vector<RepairModule*> owned_repairs_;
  int repair_errors_ = 0;
  int select_ = -1;
  StrTable<Rule> rules_;
  std::vector<Rule*> owned_;
  std::vector<StrRef> portnames_;
  StrRef local_net_, local_inst_, local_chain_;
  int n_chains_ = 0;
};

}  // namespace rv
