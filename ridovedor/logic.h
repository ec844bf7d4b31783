// Logic: the stitching engine. Finds the top module, plans the module
// copies and their rewritten instances (full scan: every flip-flop with a
// scan rule joins the one chain, module by module in component order), then
// writes the repaired flip-flop modules (kyp_repairs.ver), the module copies
// and the scan output file with its sed script into the output folder.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ridovedor/cmdfile.h"
#include "ridovedor/database.h"
#include "ridovedor/mapfile.h"
#include "ridovedor/scanfile_out.h"
#include "ridovedor/subst.h"

namespace rv {

class Logic {
 public:
  Logic(zDataBase& db, Mapfile& map, CommandFile& cmd, const char* progname, const char* outdir);
  // The files the run read (map, command, library and source files): no
  // output may be one of them.
  void set_inputs(std::vector<std::string> inputs) { inputs_ = std::move(inputs); }
  // 1 and `top` set to the first module whose cell has the name; else
  // "Can't find top module %s" and 0.
  int set_top(const char* name);
  // Full-scan stitching; 1 on success, 0 after a reported failure.
  int full_scan(int debug);
  // Partial-scan stitching: every chain element by its instance path, in
  // chain order, each module copied once per instance path on the way.
  int partial_scan(int debug);
  zModule* top() const { return top_; }

 private:
  void define_scan_port_names();
  void set_polarity();
  zComp* find_component(const std::string& path) const;
  zComp* component_named(zModule* m, const std::string& name) const;
  mutable std::unordered_map<zModule*, std::unordered_map<std::string, zComp*>> comp_index_;
  bool has_rule_below(zCell* cell, bool scan);
  void set_ioports_and_scan_pins(SubCopyModule* t, ScanChain* c);
  bool check_outputs(const SubInfo& info);
  int write_module_copies(SubInfo& info);
  // Renames every output of the run into place at once; false (logged) when
  // one failed, every output then being as it was before the run.
  bool commit_outputs();
  int write_scanfile(SubCopyModule* t);
  void create_scanfile_output(ScanChain& c, SubCopyModule* m, const std::string& prefix);

  // Partial scan.
  int create_subinsts(Element& e, SubInfo& info);
  void connect_chain(ScanChain& c);
  void create_link(ChainElement* a, ChainElement* b, int pos_b);
  void add_output_port(const std::string& path, int c, int out);
  void add_input_port(const std::string& path, int c, int in);
  void attach_element_in(ChainElement& e, int c, int in);
  void attach_element_out(ChainElement& e, int c, int out);
  std::unordered_map<std::string, SubHierInst*> inst_tab_;
  std::unordered_map<std::string, SubFlipFlop*> chain_ff_tab_;
  std::unordered_map<std::string, SubCopyModule*> mod_tab_;

  std::map<std::pair<zCell*, bool>, int> below_memo_;

  zDataBase& db_;
  Mapfile& map_;
  CommandFile& cmd_;
  std::string progname_, outdir_;
  std::vector<std::string> inputs_;
  zModule* top_ = nullptr;
  int chain_count_ = 0;
  int polarity_ = 15;
  std::unique_ptr<ScanFileOut> sout_;
  xpt_outset outputs_;  // the output folder's files, committed together
};

}  // namespace rv
