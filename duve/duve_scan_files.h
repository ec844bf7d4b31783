// The four files of a scan-advice command (options 2, 3, X and module
// scan): the report in scan-file syntax, the numbered violation file, and,
// when stitcher command files are wanted and a map file is set, the
// stitcher command file and the stitched scan file. Each is complete or
// absent; one that cannot be written is reported and left out.
#pragma once

#include <string>

#include "duve/duve_outfile.h"

struct dft_scan_files {
  dft_out_file report, violations, cmd, stitched;
  int violation_entry_number = 1;

  // Opens <out>.<report>, <out>.<violations> and, with write_cmd_file and
  // a map file, <out>.<cmd> and <out>_stitched.<stitched>; each failure
  // prints "Can't write <file> file." and leaves that file out.
  void open(const std::string& report_suffix, const std::string& violation_suffix, const std::string& cmd_suffix,
            const std::string& stitched_suffix);

  // "\n<number>. " and the element's scan-rule report in the violation
  // file (sim_stdout switched to it for the call); the number then grows.
  void violation_entry(int el);

  // With the command file open: the repair and chain sections
  // (ScanViolPrint, then ScanChainPrint); otherwise the chain list is
  // emptied. Then every open file is put in place; a failure prints
  // "Can't write <file> file.".
  void close();
};

// The column heads of the scan-advice table on sim_stdout and in the
// report.
void dft_print_scan_table_head(dft_scan_files& files);
