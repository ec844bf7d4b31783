// The files of the scan-advice commands (see duve_scan_files.h).
#include "duve/duve_scan_files.h"

#include <cstdio>

#include "duve/duve_advisor.h"
#include "duve/duve_ridovedor.h"
#include "lib/xpt/sim_core_links.h"
#include "sim/control/sim_messages.h"
#include "sim/control/sim_options.h"
#include "sim/control/sim_startup.h"

namespace {

// A failure is only reported. The other files are still opened, and later steps test is_open
// before they use this one.
void open_one(dft_out_file& f, const std::string& name) {
  if (!f.open(name)) std::fprintf(sim_stdout, "\nCan't write %s file.\n\n", name.c_str());
}

// A file that was not wanted or could not be opened is skipped silently.
void commit_one(dft_out_file& f) {
  if (f.is_open() && !f.commit()) std::fprintf(sim_stdout, "\nCan't write %s file.\n\n", f.name().c_str());
}

}  // namespace

void dft_scan_files::open(const std::string& report_suffix, const std::string& violation_suffix,
                          const std::string& cmd_suffix, const std::string& stitched_suffix) {
  violation_entry_number = 1;
  open_one(report, sim_sysfile(out_modelname, report_suffix.c_str()));
  open_one(violations, sim_sysfile(out_modelname, violation_suffix.c_str()));
  // The order of the tests matters: verify_map_file prints a notice when no map file is set, which
  // should appear only if command files were asked for.
  if (write_cmd_file == 1 && verify_map_file()) {
    open_one(cmd, sim_sysfile(out_modelname, cmd_suffix.c_str()));
    const std::string stitched_model = std::string(out_modelname) + "_stitched";
    open_one(stitched, sim_sysfile(stitched_model.c_str(), stitched_suffix.c_str()));
  }
}

void dft_scan_files::violation_entry(int el) {
  if (!violations.is_open()) return;
  violations.printf("\n%d. ", violation_entry_number++);
  // print_violation writes to sim_stdout, so the stream is swapped for the call and must be put
  // back afterwards, or later screen output would land in the violation file.
  FILE* screen = sim_stdout;
  sim_stdout = violations.stream();
  print_violation(el);
  sim_stdout = screen;
}

void dft_scan_files::close() {
  if (cmd.is_open()) {
    // Repairs come first, because ScanChainPrint uses their count and empties the chain list.
    ScanViolPrint(cmd.stream());
    ScanChainPrint(cmd.stream(), stitched.is_open() ? stitched.stream() : nullptr);
  } else {
    // Without this, elements chosen by this command would turn up in the chains of the next one.
    ScanChainPrint(nullptr, nullptr);  // empties the list
  }
  // The commits come last, when all sections have been written.
  commit_one(report);
  commit_one(violations);
  commit_one(cmd);
  commit_one(stitched);
}

void dft_print_scan_table_head(dft_scan_files& files) {
  std::fprintf(sim_stdout,
               "------------------------------------\n\n"
               "             Element                      Control Score       FEs Obs.\n"
               "             -------                      -------------       --------\n"
               "                                                          Additional(Total)\n"
               "                                                          -----------------\n\n");
  // In the report the heading lines start with "--", unlike on the screen.
  files.report.printf("--             Element                      Control Score         FEs Obs.\n");
  files.report.printf("--                                                         Additional(Total)\n");
}
