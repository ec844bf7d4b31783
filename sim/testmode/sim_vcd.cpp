// The value-change dump writer (see sim_vcd.h).
#include "sim/testmode/sim_vcd.h"
#include "sim/testmode/sim_vector_bits.h"

#include <sys/stat.h>

#include <cstring>
#include <ctime>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_nam.h"
#include "lib/xpt/xpt_nam_query.h"
#include "lib/xpt/xpt_prim.h"
#include "lib/xpt/xpt_syscalls.h"
#include "lib/xpt/xpt_util.h"
#include "sim/control/sim_messages.h"
#include "sim/control/sim_options.h"
#include "sim/control/sim_output_file_cmds.h"
#include "sim/control/sim_startup.h"
#include "sim/kernel/sim_run_state.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_file_names.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/stimulus/sim_run.h"
#include "sim/testmode/sim_testmode_settings.h"

// Writes the value changes of simulated nets as VCD text to the open vcd_file.
// sim_print_vcd_header declares nets scope by scope, marking them with SIM_NET_VCD, and then dumps
// the start values of the marked nets; sim_print_vcd_event later adds a line per change. A null
// vcd_file means that output is off, and the public functions that write test it first, so a
// failure ends the dump by clearing it. A failed write also sets vcd_output_lost, which stays set
// for the rest of the process.
char* vcd_file_name = nullptr;

namespace {

// Value letter of each logic_state 0..22.
constexpr char vcd_value_letters[] = "01x01xzzz010101xxxxxxxx";
// The terminating null is not counted, which leaves 23 letters for states 0 to 22; value_letter
// gives 'x' outside that range.
constexpr int kStates = sizeof vcd_value_letters - 1;

// Time of the last time line written by a value change; never a real time
// at first, and kept across files.
double vcd_last_time = 9e15;

// Set by the first write failure: a dump was cut short, so the run fails.
bool vcd_output_lost = false;

char value_letter(int state) { return state >= 0 && state < kStates ? vcd_value_letters[state] : 'x'; }

bool in_net_range(int net) { return net >= 1 && net <= net_count; }

// Write failure of the stream `f` (already closed when `closed`): one
// warning, the incomplete file removed, output off.
void vcd_write_failed(FILE* f, bool closed) {
  // Must be compared while the stream is known: standard output is neither closed nor removed, and
  // its name is kept.
  const bool is_stdout = f == stdout;
  sim_xpt_err(2, 23100,
              "VCD write to %s failed during vector %d at time %6.0f.\nPerhaps the file system is full. The VCD file "
              "is closed.",
              vcd_file_name != nullptr ? vcd_file_name : "", vector_count, wheel_timestep);
  // Clearing the stream here makes later writes return at once, which keeps the warning to one per
  // dump.
  vcd_file = nullptr;
  vcd_output_lost = true;
  if (is_stdout) return;
  // The stream is closed before its file is removed. After a failed fclose it is already gone and
  // must not be closed again.
  if (!closed) std::fclose(f);
  // Only a regular file is removed (never a device such as /dev/full).
  struct stat st;
  if (vcd_file_name != nullptr && stat(vcd_file_name, &st) == 0 && S_ISREG(st.st_mode)) std::remove(vcd_file_name);
  vcd_file_name = strsave("null");
}

void vcd_write_failed() {
  if (vcd_file != nullptr) vcd_write_failed(vcd_file, false);
}

// Name-file failure: warning 23101, the file closed and output off.
void vcd_setup_failed() {
  sim_xpt_err(2, 23101, "VCD setup failed during read of NAM file.\n");
  // Unlike a write failure, this leaves the file in place and vcd_output_lost unchanged.
  if (vcd_file != nullptr && vcd_file != stdout) std::fclose(vcd_file);
  vcd_file = nullptr;
  vcd_file_name = strsave("null");
}

// The identifier code written straight to the stream.
bool put_code(int net) {
  // Must produce the same digits as sim_vcd_id_code. Net 100 gives 100 % 94 = 6, character 39,
  // then 100 / 94 = 1, character 34. The loop tests at its end, so at least one character is
  // written.
  unsigned v = static_cast<unsigned>(net);
  do {
    if (putc_unlocked(static_cast<int>(33 + v % 94), vcd_file) == EOF) return false;
    v /= 94;
  } while (v != 0);
  return true;
}

bool selected(int net) { return in_net_range(net) && (net_array[net].flags & SIM_NET_VCD_SELECT) != 0; }

// The supply flags win over the driver. Without a driver, with a type outside the primitive table,
// or with a primitive that is not wired, the net is a plain "wire"; the range test has to come
// before kyp_prim is indexed.
const char* vcd_net_type(int net) {
  if (in_net_range(net)) {
    if (net_array[net].flags & SIM_NET_SUPPLY0) return "supply0";
    if (net_array[net].flags & SIM_NET_SUPPLY1) return "supply1";
  }
  const int driver = sim_get_net_driver_el_num(net);
  if (driver <= 0) return "wire";
  const int type = sim_get_el_primitive_type(driver);
  if (type < 1 || type >= KYP_PRIM_TABLE_SIZE) return "wire";
  xpt_init_kyp_prim();
  if (!kyp_prim[type].wired) return "wire";
  switch (type) {
    case WIRED_AND: return "wand";
    case WIRED_OR: return "wor";
    case WIRED_REG: return "trireg";
    case WIRED_F0:
    case WIRED_TRI0: return "tri0";
    case WIRED_F1:
    case WIRED_TRI1: return "tri1";
    default: return "wire";
  }
}

// One declaration. Name-file entries outside the model's nets are not
// declared: they have no value to dump.
void print_vcd_var(int net, const char* name, bool as_port) {
  if (vcd_file == nullptr || !in_net_range(net) || name == nullptr) return;
  sim_net& n = net_array[net];
  // A port is declared in every scope that has it, even if the net already has a declaration; all
  // of them share one identifier code. An internal node is declared just once, by the first scope
  // that reaches it.
  if (as_port) {
    if (vcd_dumpvars_flag && !selected(net)) return;
  } else if ((n.flags & SIM_NET_VCD) || (vcd_dumpvars_flag && !selected(net))) {
    return;
  }
  std::fprintf(vcd_file, "$var %s 1 ", vcd_net_type(net));
  put_code(net);
  n.flags |= SIM_NET_VCD;
  // A port is tested by its own name, a node by its full net name, but the text before the bracket
  // is taken from `name`. A port "a[3]" is written as "a [3]".
  const char* tested = as_port ? name : sim_get_net_name(net);
  int index = 0;
  const char* open = std::strrchr(name, sim_vector_bit_brackets().open);
  if (tested != nullptr && sim_name_is_valid_vector_bit(tested, &index) && open != nullptr)
    std::fprintf(vcd_file, " %.*s [%d] $end\n", static_cast<int>(open - name), name, index);
  else
    std::fprintf(vcd_file, " %s $end\n", name);
}

// The component's model record, or null after the set-up failure.
xpt_nam_model* model_of(const xpt_nam_comp* comp) {
  xpt_nam_model* model = comp != nullptr ? xpt_get_nam_smodel(comp->model) : nullptr;
  // model_of has already shut the dump down when it returns null, so callers need only return.
  if (model == nullptr) vcd_setup_failed();
  return model;
}

// 1 when the component and everything below it has nothing to dump.
bool vcd_scope_is_empty(const xpt_nam_comp* comp) {
  const xpt_nam_model* model = model_of(comp);
  if (model == nullptr) return true;
  if (vcd_dumpvars_flag) {
    // Pins count from 0, while nodes and component slots count from 1.
    for (int j = 0; j < model->port_count; ++j)
      if (selected(comp->pins[j].net)) return false;
    for (int i = 1; i <= model->node_count; ++i)
      if (selected(comp->node_nets[i])) return false;
  } else if (model->port_count > 0 || model->node_count > 0) {
    return false;
  }
  for (int k = 1; k <= model->comp_count; ++k) {
    const int slot = comp->slots[k];
    // A negative slot is the number of a component below this one; other slots are passed over.
    if (slot < 0 && !vcd_scope_is_empty(xpt_get_nam_scomp(-slot))) return false;
    // A failure below also answers "empty", so the stream has to be tested to stop the search.
    if (vcd_file == nullptr) return true;
  }
  return true;
}

void print_vcd_scope(const xpt_nam_comp* comp, const char* scope, bool top) {
  const xpt_nam_model* model = model_of(comp);
  if (model == nullptr) return;
  // Empty scopes are left out whole. The emptiness test can itself fail and clear vcd_file, hence
  // the second condition.
  if (vcd_scope_is_empty(comp) || vcd_file == nullptr) return;
  std::fprintf(vcd_file, "$scope module %s $end\n", scope);
  for (int j = 0; j < model->port_count; ++j) {
    const int net = comp->pins[j].net;
    // Port names start at index 1, so pin j takes name j + 1.
    if (!vcd_dumpvars_flag || selected(net)) print_vcd_var(net, model->port_names[j + 1], true);
    if (top && vcd_dumpvars_flag && in_net_range(net) && net_array[net].port_kind == SIM_PORT_OUTPUT &&
        (net_array[net].flags & SIM_NET_SPLIT_BIDIR)) {
      // A split bidirectional port has a separate input net, which no port of the scope need name;
      // it is added under its own net name if selected.
      const int input_side = sim_get_bid_input_net_num(net);
      if (input_side != net && selected(input_side))
        print_vcd_var(input_side, sim_get_net_name(input_side), false);
    }
  }
  for (int i = 1; i <= model->node_count; ++i) {
    const int net = comp->node_nets[i];
    if (!vcd_dumpvars_flag || selected(net)) print_vcd_var(net, model->node_names[i], false);
  }
  if (top && vcd_dumpvars_flag) {
    // Selected nets that feed a wired gate may be missing from the name file's scopes. Those
    // already declared are turned away by the SIM_NET_VCD test in print_vcd_var.
    for (int net = 1; net <= ckt_file_net_count && net <= net_count; ++net) {
      int out = 0;
      if (selected(net) && sim_net_drives_wired_gate(net, &out)) print_vcd_var(net, sim_get_net_name(net), false);
    }
  }
  for (int k = 1; k <= model->comp_count; ++k) {
    const int slot = comp->slots[k];
    if (slot < 0) print_vcd_scope(xpt_get_nam_scomp(-slot), model->comp_names[k], false);
    if (vcd_file == nullptr) return;
  }
  std::fprintf(vcd_file, "$upscope $end\n");
}

}  // namespace

void sim_print_vcd_header() {
  if (vcd_file == nullptr) return;
  const std::time_t now = xpt_time();
  std::fprintf(vcd_file, "$date\n%s$end\n\n", xpt_ctime(now));
  std::fprintf(vcd_file, "$version\n");
  version_info_file(vcd_file);
  std::fprintf(vcd_file, "$end\n\n");
  std::fprintf(vcd_file, "$timescale\n%d ps\n$end\n\n", ps_precision);
  // Marks from an earlier dump must go first, or nodes would be taken as declared and left out of
  // this file.
  for (int net = 1; net <= net_count; ++net) net_array[net].flags &= static_cast<uint8_t>(~SIM_NET_VCD);
  const xpt_nam_comp* outer = xpt_get_nam_outer_scomp();
  if (outer == nullptr) {
    vcd_setup_failed();
    return;
  }
  print_vcd_scope(outer, modelname != nullptr ? modelname : "", true);
  if (vcd_file == nullptr) return;
  std::fprintf(vcd_file, "$enddefinitions $end\n\n");
  // vcd_last_time is not set here, so a first change at this same time may repeat the time line.
  std::fprintf(vcd_file, "#%1.0f\n", wheel_timestep);
  std::fprintf(vcd_file, "$dumpvars\n");
  for (int net = 1; net <= net_count; ++net) {
    const sim_net& n = net_array[net];
    if (!(n.flags & SIM_NET_VCD)) continue;
    const char letter = (n.flags & SIM_NET_SUPPLY0)   ? '0'
                        : (n.flags & SIM_NET_SUPPLY1) ? '1'
                                                      : value_letter(sim_get_net_state(net));
    if (putc_unlocked(letter, vcd_file) == EOF || !put_code(net) || putc_unlocked('\n', vcd_file) == EOF) {
      vcd_write_failed();
      return;
    }
  }
  std::fprintf(vcd_file, "$end\n");
  // The stream's error flag is sticky, so this one test also catches failures of the unchecked
  // prints above.
  if (std::ferror(vcd_file)) vcd_write_failed();
}

void sim_print_vcd_event(int net, int value) {
  if (vcd_file == nullptr) return;
  if (wheel_timestep != vcd_last_time) {
    if (std::fprintf(vcd_file, "#%1.0f\n", wheel_timestep) < 0) {
      vcd_write_failed();
      return;
    }
    vcd_last_time = wheel_timestep;
  }
  if (putc_unlocked(value_letter(value), vcd_file) == EOF || !put_code(net) || putc_unlocked('\n', vcd_file) == EOF)
    vcd_write_failed();
}

void sim_flush_vcd_file() {
  if (vcd_file != nullptr && (std::fflush(vcd_file) != 0 || std::ferror(vcd_file))) vcd_write_failed();
}

void sim_close_vcd_file() {
  if (vcd_file == nullptr) return;
  // Flushing first lets a late write error be handled while the stream is still open; vcd_file is
  // then null and nothing is left to close.
  sim_flush_vcd_file();
  if (vcd_file == nullptr || vcd_file == stdout) {
    vcd_file = nullptr;
    return;
  }
  FILE* f = vcd_file;
  vcd_file = nullptr;
  // The stream is gone after fclose even if it failed, so no pointer is passed on and `closed` is
  // true.
  if (std::fclose(f) != 0) vcd_write_failed(nullptr, true);
}

bool sim_vcd_output_failed() { return vcd_output_lost; }

std::string sim_vcd_id_code(int net) {
  std::string code;
  if (net < 1) return code;
  unsigned v = static_cast<unsigned>(net);
  do {
    code += static_cast<char>(33 + v % 94);
    v /= 94;
  } while (v != 0);
  return code;
}
