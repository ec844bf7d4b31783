// The test generator's pattern file and fault list as a pair (see
// sim_tvc_pair.h).
#include "sim/control/sim_tvc_pair.h"

#include <cerrno>

#include "lib/xpt/xpt_outfile.h"
#include "sim/control/sim_fault_reports.h"
#include "sim/control/sim_output_file_cmds.h"

namespace {

// The pattern file of the run (one per process, like tvc_file). Static: an
// exit before the rename still removes the temporary file.
xpt_outfile& pending() {
  static xpt_outfile out;
  return out;
}

}  // namespace

std::FILE* sim_open_tvc_pair(const char* name) {
  if (name == nullptr || !pending().open(name)) return nullptr;
  return pending().fp();
}

bool sim_tvc_pair_pending() { return pending().is_open(); }

bool sim_tvc_pair_flush() {
  if (!pending().is_open()) return true;
  if (std::fflush(pending().fp()) == 0 && std::ferror(pending().fp()) == 0) return true;
  pending().abandon();
  tvc_file = nullptr;
  return false;
}

void sim_tvc_pair_abandon() {
  if (pending().is_open()) pending().abandon();
  tvc_file = nullptr;
}

bool sim_tvc_pair_commit() {
  if (!pending().is_open()) {
    print_new_flt_file();
    return true;
  }
  tvc_file = nullptr;
  if (!sim_new_flt_file_due()) {
    // No fault to list: the patterns alone, and no older list beside them.
    if (!pending().commit()) return false;
    sim_remove_stale_flt_file();
    return true;
  }
  xpt_outfile list;
  if (!write_new_flt_file(&list)) {
    pending().abandon();  // the list could not be written: both stay old
    return false;
  }
  return xpt_commit_together(list, pending());
}
