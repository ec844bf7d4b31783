// Output files written as one set under temporary names (see vc_outfiles.h).
#include "vlcc/vc_outfiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "lib/vcmsg/vcmsg.h"
#include "lib/xpt/xpt_fileguard.h"
#include "lib/xpt/xpt_outfile.h"
#include "lib/xpt/xpt_tempfiles.h"
#include "vlcc/vc_globals.h"

namespace vc {

namespace {

// Files of the current set, and stale names to remove at commit.
std::vector<std::unique_ptr<vc_outfile>>& pending() {
  static auto* files = new std::vector<std::unique_ptr<vc_outfile>>();
  return *files;
}
std::vector<std::string>& stale() {
  static auto* names = new std::vector<std::string>();
  return *names;
}
// The files read so far.
std::vector<std::string>& inputs_read() {
  static auto* names = new std::vector<std::string>();
  return *names;
}

}  // namespace

void vc_unlink_output_temporaries() { xpt_temp_unlink_all(); }

void vc_note_input(const std::string& path) { inputs_read().push_back(path); }

bool vc_output_refused(const std::string& output) {
  std::vector<std::string> inputs = inputs_read();
  for (const mdo* node = sourceList; node; node = node->next)
    if (node->kind == MDO_SOURCE || node->kind == MDO_LIBFILE) inputs.emplace_back(mdo_path(node));
  std::string which;
  if (!xpt_output_is_input(output, inputs, &which)) return false;
  vcmsg_emit(SEV_ERROR, 0, "KYP/VLCC ERROR: output file `" + output + "' is the input file `" + which + "'\n");
  return true;
}

vc_outfile* vc_open_output(const std::string& final_name) {
  if (vc_output_refused(final_name)) vcabort(5, final_name);
  // The file at the end of the name's links is replaced, the links stay; a
  // FIFO or a device (-sdf_file /dev/null) is written in place: renaming
  // onto it would replace the node with a regular file.
  std::string replaced;
  bool direct = false;
  if (!xpt_output_target(final_name, &replaced, &direct)) vcabort(5, final_name);
  std::string templ;
  std::FILE* fp = nullptr;
  if (direct) {
    fp = std::fopen(replaced.c_str(), "wb");
    if (!fp) vcabort(5, final_name);
  } else {
    // The temporary file is removed at exit, on a signal or by the next run
    // unless the set is committed.
    const int fd = xpt_temp_create(replaced, &templ);
    if (fd < 0) vcabort(5, final_name);
    fp = ::fdopen(fd, "w+b");
    if (!fp) {
      ::close(fd);
      xpt_temp_remove(templ);
      vcabort(5, final_name);
    }
  }
  auto f = std::make_unique<vc_outfile>();
  f->fp = fp;
  f->final_name = final_name;
  f->replaced = replaced;
  f->temp_name = templ;  // empty: written in place
  f->failed = false;
  vc_outfile* raw = f.get();
  pending().push_back(std::move(f));
  return raw;
}

void vc_close_output(vc_outfile* f) {
  if (!f->fp) return;
  bool ok = !f->failed;
  if (std::fflush(f->fp) != 0 || std::ferror(f->fp)) ok = false;
  if (std::fclose(f->fp) != 0) ok = false;
  f->fp = nullptr;
  if (!ok) vcabort(6, f->final_name);
}

std::string vc_output_temp_name(const std::string& final_name) {
  for (auto it = pending().rbegin(); it != pending().rend(); ++it) {
    if ((*it)->final_name == final_name) return (*it)->temp_name;
  }
  return "";
}

void vc_output_remove_at_commit(const std::string& final_name) { stale().push_back(final_name); }

namespace {

bool is_circuit(const std::string& name) {
  return name.size() > 4 && name.compare(name.size() - 4, 4, ".ckt") == 0;
}

void rename_into_place(vc_outfile* f) {
  if (f->temp_name.empty()) return;  // written in place (a device)
  if (!xpt_temp_rename(f->temp_name, f->replaced)) vcabort(6, f->final_name);
  f->temp_name.clear();
}

}  // namespace

// The compiled circuit (.ckt) is what the loader opens first: the old one
// is removed before any file of the set is renamed and the new one is
// renamed last, so a run killed half-way through the renames leaves no
// circuit beside a mix of new and old files (the set is refused as
// missing, never read torn).
void vc_commit_outputs() {
  for (auto& f : pending()) {
    if (f->fp) vc_close_output(f.get());
  }
  for (auto& f : pending()) {
    if (is_circuit(f->final_name) && !f->temp_name.empty() && ::unlink(f->replaced.c_str()) != 0 &&
        errno != ENOENT) {
      vcabort(6, f->final_name);
    }
  }
  for (const std::string& name : stale()) ::unlink(name.c_str());
  stale().clear();
  for (auto& f : pending()) {
    if (!is_circuit(f->final_name)) rename_into_place(f.get());
  }
  for (auto& f : pending()) {
    if (is_circuit(f->final_name)) rename_into_place(f.get());
  }
  pending().clear();
}

}  // namespace vc
