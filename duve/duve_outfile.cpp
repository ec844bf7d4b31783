// The advisor's complete-or-absent output files (see duve_outfile.h).
#include "duve/duve_outfile.h"

#include <cstdarg>

#include "sim/kernel/sim_run_inputs.h"

// Keeps output only when it is committed: open first discards any unfinished file, printf records
// a failed write in failed_, and commit abandons the file if that flag is set. Destroying the
// object discards whatever was not committed.
dft_out_file::~dft_out_file() { discard(); }

bool dft_out_file::open(const std::string& name, bool replaces_input) {
  discard();
  name_ = name;
  failed_ = false;
  if (!replaces_input && sim_output_refused(name.c_str(), 2)) return false;
  return out_.open(name);
}

void dft_out_file::printf(const char* format, ...) {
  if (!out_.is_open()) return;
  va_list args;
  va_start(args, format);
  if (std::vfprintf(out_.fp(), format, args) < 0) failed_ = true;
  va_end(args);
}

bool dft_out_file::commit() {
  if (!out_.is_open()) return false;
  if (failed_) {
    out_.abandon();
    return false;
  }
  return out_.commit();
}

void dft_out_file::discard() { out_.abandon(); }
