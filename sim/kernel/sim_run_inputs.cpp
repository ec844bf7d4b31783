// The run's input files (see sim_run_inputs.h).
#include "sim/kernel/sim_run_inputs.h"

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_fileguard.h"
#include "lib/xpt/xpt_syscalls.h"
#include "lib/xpt/xpt_util.h"
#include "sim/kernel/sim_kernel_settings.h"
#include "sim/kernel/sim_scan_descr.h"
#include "sim/sim_control_settings.h"

namespace {

// Files noted while the run read them.
std::vector<std::string>& noted() {
  static std::vector<std::string> files;
  return files;
}

// Set when a file the run was asked to read later on was not read.
bool late_input_missed = false;

bool is_special(const char* name) {
  return name == nullptr || *name == '\0' || xpt_strcaseeq(name, "null") || xpt_strcaseeq(name, "stdout");
}

void add(std::vector<std::string>& list, const char* name) {
  if (!is_special(name)) list.emplace_back(name);
}

// The vector sources a simulator run reads: the named file (or each file
// of a comma-separated list), or the first of <name>.vec, .tvc, .bvc that
// exists. Filter commands "(...)" are no files.
void add_vector_sources(std::vector<std::string>& list) {
  // The advisor's vector file is one named file, settled before the run.
  if (kyp_duve_flag) add(list, vector_file_name);
  if (atpg_flag || tap_flag || kyp_duve_flag || KYP_VAVAVU) return;
  const std::string spec = vector_file_name != nullptr ? vector_file_name : "";
  if (spec.find('(') != std::string::npos) return;
  if (spec.find(',') != std::string::npos) {
    size_t start = 0;
    for (size_t comma; (comma = spec.find(',', start)) != std::string::npos; start = comma + 1)
      add(list, spec.substr(start, comma - start).c_str());
    add(list, spec.substr(start).c_str());
    return;
  }
  if (!spec.empty()) list.push_back(spec);
  const std::string base = spec.empty() ? std::string(modelname != nullptr ? modelname : "") : spec;
  if (base.empty()) return;
  for (const char* ext : {".vec", ".tvc", ".bvc"}) {
    const std::string candidate = base + ext;
    if (xpt_read_access(candidate.c_str())) {
      list.push_back(candidate);
      return;
    }
  }
}

// The output fault list may take the place of the run's own fault list
// under that list's own name (the list is updated in place: the new list is
// renamed onto it). Reached through a symbolic link, the list would be
// rewritten wherever the link points, so a link on either side is no update
// in place. The fault list is the name given or that name with ".flt".
bool updates_fault_list_in_place(const std::string& out_flt) {
  if (is_special(fault_file_name)) return false;
  struct stat so {};
  if (::lstat(out_flt.c_str(), &so) != 0 || !S_ISREG(so.st_mode)) return false;
  for (const std::string& name : {std::string(fault_file_name), std::string(fault_file_name) + ".flt"}) {
    struct stat si {};
    if (::lstat(name.c_str(), &si) == 0 && S_ISREG(si.st_mode) && si.st_dev == so.st_dev && si.st_ino == so.st_ino)
      return true;
  }
  return false;
}

// The inputs `output` must not be: all of them, but the run's own fault
// list for the output fault list that updates it in place.
std::vector<std::string> inputs_barred_for(const std::string& output) {
  std::vector<std::string> list = sim_run_inputs();
  if (out_modelname == nullptr || output != kyp_sysfile(out_modelname, "out.flt") ||
      !updates_fault_list_in_place(output))
    return list;
  const std::string names[] = {fault_file_name, std::string(fault_file_name) + ".flt"};
  std::erase_if(list, [&](const std::string& in) { return in == names[0] || in == names[1]; });
  return list;
}

void refuse_output(int severity, const std::string& output, const std::string& input) {
  sim_xpt_err(severity, 20728, "Output file '%s' is the input file '%s' of this run; it is not written.",
              output.c_str(), input.c_str());
}

}  // namespace

void sim_note_run_input(const std::string& path) {
  if (is_special(path.c_str())) return;
  for (const std::string& p : noted())
    if (p == path) return;
  noted().push_back(path);
}

std::vector<std::string> sim_run_inputs() {
  std::vector<std::string> list = noted();
  if (modelname != nullptr) {
    for (const char* ext : {"ckt", "nnm", "nam", "ins", "scn", "fmd"}) list.push_back(std::string(modelname) + "." + ext);
  }
  add(list, fault_file_name);
  add(list, init_so_file_name);
  add(list, toggle_file_name);
  add(list, sdf_file_name);
  add(list, ord_file_name);
  add(list, config_file_name);
  add(list, ins_file_name);
  add(list, pscan_struct.scan_file_name);
  add_vector_sources(list);
  return list;
}

std::FILE* sim_open_regular_input(const char* name) {
  if (name == nullptr) return nullptr;
  if (sim_input_refused(name, 2)) {
    errno = EINVAL;
    return nullptr;
  }
  std::string why;
  if (!xpt_require_regular(name, &why)) {
    if (why != "does not exist") {
      sim_xpt_err(2, 20772, "Input file '%s' %s; it is not read.", name, why.c_str());
      errno = EINVAL;
    } else {
      errno = ENOENT;
    }
    return nullptr;
  }
  return std::fopen(name, "r");
}

bool sim_input_refused(const char* input, int severity) {
  if (is_special(input) || !(xpt_open_for_writing(input) || xpt_is_standard_output(input))) return false;
  sim_xpt_err(severity, 20774, "Input file '%s' is an output file of this run; it is not read.", input);
  sim_note_input_not_read();
  return true;
}

void sim_note_input_not_read() { late_input_missed = true; }

bool sim_input_not_read() { return late_input_missed; }

bool sim_output_refused(const char* output, int severity, const char* replaced) {
  if (is_special(output)) return false;
  std::string which;
  if (xpt_output_is_input(output, inputs_barred_for(output), &which)) {
    refuse_output(severity, output, which);
    return true;
  }
  // Two streams of the run on one file would mix their lines; the stream
  // that the new one takes the place of does not count.
  if (xpt_open_for_writing(output) && (is_special(replaced) || !xpt_same_file(output, replaced))) {
    sim_xpt_err(severity, 20775, "Output file '%s' is already written by this run; it is not opened again.", output);
    return true;
  }
  return false;
}

void sim_refuse_derived_outputs() {
  if (out_modelname == nullptr) return;
  std::vector<std::string> outputs;
  if (!tap_flag) add(outputs, log_file_name);
  auto derived = [&](const char* ext) { outputs.emplace_back(std::string(out_modelname) + "." + ext); };
  if (echo_command_echo_file && echo_file_name == nullptr) derived("ech");
  if (fault_sim_flag && !dfta_flag && !tap_flag) {
    derived("stt");
    if (dct_file_name == nullptr) derived("dct");
    else add(outputs, dct_file_name);
  }
  if (atpg_flag) {
    add(outputs, tvc_file_name);
    derived("diag");
    derived("scan.err");
    // The testability numbers its scoap child writes beside the output model.
    derived("tap");
  }
  std::string output, input;
  bool over = xpt_outputs_over_inputs(outputs, sim_run_inputs(), &output, &input);
  // The output fault list of a fault simulation or test generation, which
  // may update the run's own fault list in place.
  if (!over && (fault_sim_flag || atpg_flag) && !dfta_flag && !tap_flag) {
    output = kyp_sysfile(out_modelname, "out.flt");
    over = xpt_output_is_input(output, inputs_barred_for(output), &input);
  }
  if (!over) return;
  // Nothing has been read yet: the end of the run writes no reports.
  modelname = nullptr;
  refuse_output(4, output, input);
}

void sim_remove_stale_output(const std::string& output) {
  if (is_special(output.c_str())) return;
  struct stat st {};
  if (::lstat(output.c_str(), &st) != 0 || S_ISDIR(st.st_mode) || xpt_output_is_input(output, sim_run_inputs())) return;
  ::unlink(output.c_str());
}
