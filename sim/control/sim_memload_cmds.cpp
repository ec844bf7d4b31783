// The memory load commands (see sim_memload_cmds.h).
#include "sim/control/sim_memload_cmds.h"

#include <cstdio>
#include <string>

#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_symtab.h"
#include "lib/xpt/xpt_prim.h"
#include "lib/xpt/xpt_prim_names.h"
#include "sim/control/sim_cmd_exec.h"
#include "sim/control/sim_messages.h"
#include "sim/kernel/sim_cmd_args.h"
#include "sim/kernel/sim_ram_access.h"
#include "sim/kernel/sim_run_inputs.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/sim_vec.h"
#include "sim/stimulus/sim_memload.h"

namespace {

// 0 when the net is driven by a memory primitive, else 1 after the report.
int check_ram_net(const sim_net* n, const char* vec_name, int no_driver_msg, int bad_el_msg) {
  const int net = static_cast<int>(n - net_array);
  const int el = sim_get_net_driver_el_num(net);
  // A driver number of 0 or below is not looked up; it ends in the same message as an element that
  // sim_get_valid_el_ptr rejects.
  const sim_el* e = el > 0 ? sim_get_valid_el_ptr(el) : nullptr;
  if (e == nullptr) {
    sim_xpt_err(2, no_driver_msg, "Vector %s contains an invalid RAM net %s.", vec_name, sim_get_esc_net_name(net));
    return 1;
  }
  // The range test must come first because e->type indexes kyp_prim; a type outside the table is
  // rejected like a primitive without the memory mark.
  if (e->type < 1 || e->type >= KYP_PRIM_TABLE_SIZE || !kyp_prim[e->type].memory) {
    const std::string el_name = sim_get_esc_el_name(el);
    sim_xpt_err(2, bad_el_msg, "Vector %s contains an invalid RAM element %s (%s).", vec_name, el_name.c_str(),
                xpt_comp_type_name(e->type));
    return 1;
  }
  return 0;
}

// The vector named by the first token, or null after the matching message.
sim_vec* named_vector(const char** cursor, std::string* name, int none_msg, const char* none_text, int not_vec_msg,
                      const char* not_vec_text, int invalid_msg, const char* invalid_text) {
  // get_token moves the caller's cursor past the name, so memload_cmd can take the rest of the
  // line as its file name. The two later texts serve as formats with one %s for the name, while
  // none_text is printed as it stands.
  if (get_token(cursor, *name, 0) == 0) {
    sim_xpt_err(2, none_msg, "%s", none_text);
    return nullptr;
  }
  sim_symbol* s = sim_lookup_specific_type(name->c_str(), SIM_SYM_VECTOR);
  if (s == nullptr) {
    sim_xpt_err(2, not_vec_msg, not_vec_text, name->c_str());
    return nullptr;
  }
  auto* vec = static_cast<sim_vec*>(s->value.ptr);
  // For IN or a bad net the check has already reported the cause, and this adds that the command
  // is ignored. For a symbol holding a null vector the check is silent, so this is the only
  // message.
  if (sim_check_ram_vector(vec, name->c_str())) {
    sim_xpt_err(2, invalid_msg, invalid_text, name->c_str());
    return nullptr;
  }
  return vec;
}

}  // namespace

// Stops at the first failure. A vector without entries passes with 0; a null one fails without a
// message, which leaves the report to the caller.
int sim_check_ram_vector(sim_vec* vec, const char* name) {
  if (vec == nullptr) return 1;
  if (vec == in_vec) {
    sim_xpt_err(2, 20525, "Vector %s cannot be used with this command.", name);
    return 1;
  }
  for (const sim_vec_entry* e = vec->first; e; e = e->next) {
    if (e->kind == SIM_VEC_BUS) {
      for (const sim_bus_member* m = e->bus->first; m; m = m->next)
        if (m->net != nullptr && check_ram_net(m->net, name, 20528, 20529)) return 1;
    } else if (e->net != nullptr && check_ram_net(e->net, name, 20526, 20527)) {
      return 1;
    }
  }
  return 0;
}

// The early returns all come before the vector is changed, so a refused load leaves it as it was.
void memload_cmd(char* args) {
  const char* cursor = args != nullptr ? args : "";
  std::string name;
  sim_vec* vec = named_vector(&cursor, &name, 20544, "Vector name argument expected, memload request ignored.", 20545,
                              "The name %s has not been assigned to a vector.\nMemload request ignored.", 20532,
                              "Invalid vector %s.  Memload request ignored.");
  if (vec == nullptr) return;
  // Data columns per line: an 8-member bus, one net and one '$' give width 10 and placeholders 1.
  int width = 0;
  int placeholders = 0;
  auto repeated = [&](const sim_net* n, int msg) {
    const int count = sim_count_net_in_vector(vec, n);
    if (count > 1)
      sim_xpt_err(2, msg, "The %s vector contains %d entries of %s.\nThe last value in the vector data will be used.",
                  name.c_str(), count, sim_get_esc_net_name(static_cast<int>(n - net_array)));
  };
  for (const sim_vec_entry* e = vec->first; e; e = e->next) {
    if (e->kind == SIM_VEC_BUS) {
      width += e->bus->members;
      for (const sim_bus_member* m = e->bus->first; m; m = m->next)
        if (m->net != nullptr) repeated(m->net, 20534);
    } else {
      ++width;
      if (e->net == nullptr)
        ++placeholders;
      else
        repeated(e->net, 20533);
    }
  }
  if (placeholders > 0)
    sim_xpt_err(0, 20538, "Vector %s contains '$'.\nColumns (%d) of data in the memload input will be skipped.",
                name.c_str(), placeholders);
  // Only time 0 with delta 0 passes quietly; time 0 with delta 2 already enters here. Fault
  // simulation gives up before opening the file, other runs warn and load anyway.
  if (wheel_timestep != 0 || delta_count != 0) {
    if (fault_sim_flag) {
      sim_xpt_err(2, 20535, "Memory data cannot be loaded at time %6.0f delta %d.", wheel_timestep, delta_count);
      return;
    }
    sim_xpt_err(2, 20536,
                "Memory data should not be loaded at time %6.0f delta %d.\nThis is a warning because data can only be "
                "loaded at time 0 during fault simulation.",
                wheel_timestep, delta_count);
  }
  // The rest of the line is trimmed at both ends but keeps inner blanks, so "  ram.dat \n" becomes
  // "ram.dat". If nothing is left, the data lines come from sim_stdin.
  std::string file = cursor;
  while (!file.empty() && (file.back() == ' ' || file.back() == '\t' || file.back() == '\n' || file.back() == '\r'))
    file.pop_back();
  const auto first = file.find_first_not_of(" \t");
  file = first == std::string::npos ? "" : file.substr(first);
  FILE* stream = sim_stdin;
  if (!file.empty()) {
    // A file the run is writing (its log) would be read without end.
    if (sim_input_refused(file.c_str(), 2)) return;
    sim_note_run_input(file);
    stream = std::fopen(file.c_str(), "r");
    if (stream == nullptr) {
      sim_xpt_err(2, 20537, "Memload cannot open file %s.\nMemload request ignored.", file.c_str());
      sim_note_input_not_read();
      return;
    }
  }
  // The load works on the vector itself, so its width and values are swapped for a scratch buffer
  // of this load's width and put back afterwards. A return added between the swap and the restore
  // would leave the vector with the wrong width and buffer.
  uint8_t* saved_values = vec->values;
  const int32_t saved_width = vec->width;
  vec->width = width;
  vec->values = static_cast<uint8_t*>(m_alloc(static_cast<size_t>(width) + 8));
  sim_load_ram_memory(vec, stream, file.empty() ? "stdin" : file.c_str());
  m_free(vec->values, static_cast<size_t>(width) + 8);
  vec->values = saved_values;
  vec->width = saved_width;
  // sim_stdin stays open because the command loop goes on reading from it after the data.
  if (stream != sim_stdin) std::fclose(stream);
  if (file.empty())
    std::fprintf(sim_stdout, "Memload using vector %s completed.\n", name.c_str());
  else
    std::fprintf(sim_stdout, "Memload using vector %s from file %s completed.\n", name.c_str(), file.c_str());
}

// Reads only the vector name; further arguments are ignored. Contents and closing line both go to
// sim_stdout, so they stay in order.
void memunload_cmd(char* args) {
  const char* cursor = args != nullptr ? args : "";
  std::string name;
  sim_vec* vec = named_vector(&cursor, &name, 20540, "Vector name argument expected, memunload request ignored.", 20541,
                              "The name %s has not been assigned to a vector.\nMemunload request ignored.", 20542,
                              "Invalid vector %s.  Memunload request ignored.");
  if (vec == nullptr) return;
  sim_unload_ram_memory(vec, sim_stdout);
  std::fprintf(sim_stdout, "Memunload using vector %s completed.\n", name.c_str());
}
