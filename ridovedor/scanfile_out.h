// ScanFileOut: the scan output file of a stitching run in the suite's
// scan-file syntax (SCN_CHAIN blocks with their pins, SCN_CHAIN_EL lines,
// the repairs as comment lines, a fixed note for the user), and a sed script
// that moves instance paths below each replaced flip-flop one level down
// into its instance "i", for scan data of the unstitched design.
#pragma once

#include <string>

#include "lib/xpt/xpt_outset.h"
#include "ridovedor/cmdfile.h"
#include "ridovedor/ptrlist.h"

namespace rv {

class ScanFileOut {
 public:
  ScanFileOut() : chains(4), repairs(32) {}
  ~ScanFileOut();
  ScanFileOut(const ScanFileOut&) = delete;
  ScanFileOut& operator=(const ScanFileOut&) = delete;

  // Writes the scan output file at the path and the sed script at the path
  // followed by "_sed", under temporary names: into `set` when given (they
  // reach their names with the set's commit), else as a set of their own
  // committed here. 0 without a path or when a file cannot be written
  // ("Can't create scan output file %s", "Can't create sed script %s"),
  // else 1.
  int write(const char* path, const char* progname, xpt_outset* set = nullptr);
  // The sed line that moves paths below the element into its instance i:
  // the name matched literally at a line start or after white space.
  static std::string sed_line(const std::string& name);

  PtrList<ScanChain> chains;       // owned
  PtrList<RepairElement> repairs;  // owned

 private:
  void write_chain(const ScanChain& c);
  void write_pin(const char* keyword, const ScanPin* p);
  void write_element(const ChainElement& e, const ScanChain& c);
  void write_repair(const RepairElement& r);
  std::string sout_, sed_;
};

}  // namespace rv
