// The IDDQ fault-model generator (see fmd_generator.h).
//
// The output file is written under a temporary name beside
// <model>.out.fmd and renamed into place once complete, so a run that ends
// early (an element type the engine cannot evaluate, a refused cell) never
// leaves a file that the model reader would take as a whole model.
#include "programs/kyp_vavavu/fmd_generator.h"

#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_deferred_signals.h"
#include "lib/xpt/xpt_outfile.h"
#include "lib/xpt/xpt_util.h"
#include "programs/kyp_vavavu/cell_implication.h"
#include "sim/control/sim_options.h"
#include "sim/control/sim_settings_cmds.h"
#include "sim/control/sim_startup.h"
#include "sim/kernel/sim_run_inputs.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/stimulus/sim_run.h"
#include "sim/testmode/sim_iddq.h"

namespace {

// The generator's process-wide state.
struct fmd_gen_state {
  uint64_t current_vector = 0;
  uint64_t vector_count = 0;
  fmd_port* ports = nullptr;
  int inputs = 0;
  int outputs = 0;
  int bidir_input_nets = 0;
  std::deque<fmd_port> records;               // stable addresses for the links
  std::vector<std::vector<uint8_t>> detected;  // per element: marks 1..fault count
};
fmd_gen_state gen;

int ONCE_ONLY = 1;
long _current_cursor_location = 0;  // running character count for the line continuation

fmd_port* new_port(int net, int is_output) {
  gen.records.push_back(fmd_port{net, nullptr, nullptr, 0, static_cast<uint8_t>(is_output)});
  return &gen.records.back();
}

bool ends_in_bidir_suffix(const char* name) {
  const size_t len = std::strlen(name);
  return len > 4 && xpt_strcaseeq(name + len - 4, "___I");
}

// `companion` is the output's name followed by "___I" (the suffix in any case).
bool is_companion_of(const char* output, const char* companion) {
  const size_t len = std::strlen(output);
  return std::strlen(companion) == len + 4 && std::strncmp(output, companion, len) == 0 &&
         xpt_strcaseeq(companion + len, "___I");
}

// Nothing is known or wanted: X or U.
inline bool unknown_value(int v) { return v == LS_AX || v == LS_U; }

// The output check of one combination; true when the cell can show it.
bool outputs_consistent() {
  const fmd_port* first_bad = nullptr;
  for (const fmd_port* p = gen.ports; p != nullptr; p = p->next)
    if (p->is_output && net_array[p->net].value != p->value) {
      first_bad = p;
      break;
    }
  if (first_bad == nullptr) return true;
  if (!unknown_value(net_array[first_bad->net].value)) return false;
  for (const fmd_port* p = gen.ports; p != nullptr; p = p->next) {
    if (!p->is_output) continue;
    const sim_net& n = net_array[p->net];
    if (!unknown_value(n.value)) {
      if (n.value != p->value) return false;
      continue;
    }
    if (n.drivers == 0) return false;
    if (!element_backtrace(n.conn[n.fanouts].el, p->value)) return false;
    if (net_array[p->net].value != p->value) return false;
  }
  return true;
}

// Statuses of a new combination: all 0, except the always-detected faults
// (entries of "*"), which a set-up marks at once.
void restart_statuses() {
  for (int e = 1; e < iddq_struct.element_recs; ++e) {
    iddq_element_rec& rec = iddq_struct.elements[e];
    if (rec.model == nullptr || rec.status == nullptr) continue;
    std::memset(rec.status, 0, static_cast<size_t>(rec.model->fault_count));
    for (const iddq_detect_entry* d = rec.model->entries; d != nullptr; d = d->next)
      if (d->pattern[0] == '*')
        for (int k = 0; k < d->fault_n; ++k) rec.status[d->faults[k] - 1] = 1;
  }
}

// The IDDQ fault list of a usable combination. The models are read once
// (at the first usable combination); every combination starts from the
// statuses of a fresh set-up.
bool iddq_ready() {
  static bool tried = false;
  if (!tried) {
    tried = true;
    iddq_struct.set_up = 0;
    sim_setup_iddq_faults();
    return iddq_struct.set_up != 0;
  }
  if (!iddq_struct.set_up) return false;
  restart_statuses();
  return true;
}

// True when the model file gave at least one model with detect lines (the
// set-up adds empty models for the primitives the file does not cover).
bool any_model_read() {
  for (const iddq_fault_model* m = iddq_struct.fault_models; m != nullptr; m = m->next)
    if (m->entries != nullptr) return true;
  return false;
}

void clear_written_marks() {
  for (int e = 1; e < iddq_struct.element_recs; ++e) iddq_struct.elements[e].written = 0;
}

const char* fault_name(const iddq_fault_model* m, int id) {
  for (const iddq_fault_name* f = m->fault_names; f != nullptr; f = f->next)
    if (f->id == id) return f->name;
  return nullptr;
}

// The status of a run that wrote no fault model (the loader's).
constexpr int kFailed = 18;

[[noreturn]] void finish(int total) {
  std::printf("\nTotal number of detectable IDDQ faults in %s = %d \n", modelname, total);
  std::fflush(stdout);
  std::exit(0);
}

}  // namespace

fmd_port* build_primary_IO_port_list(int nets, const sim_net* net_records) {
  fmd_port* inputs = nullptr;
  fmd_port* inputs_tail = nullptr;
  fmd_port* outputs = nullptr;
  fmd_port* outputs_tail = nullptr;
  fmd_port* companions = nullptr;
  gen.inputs = gen.outputs = gen.bidir_input_nets = 0;
  for (int n = 1; n <= nets; ++n) {
    const char* name = sim_get_net_name(n);
    if (name != nullptr && ends_in_bidir_suffix(name)) {
      ++gen.bidir_input_nets;
      fmd_port* c = new_port(n, 0);
      c->next = companions;
      companions = c;
      continue;
    }
    const int kind = net_records[n].port_kind;
    if (kind != SIM_PORT_INPUT && kind != SIM_PORT_OUTPUT) continue;
    fmd_port* p = new_port(n, kind == SIM_PORT_OUTPUT ? 1 : 0);
    fmd_port*& head = kind == SIM_PORT_OUTPUT ? outputs : inputs;
    fmd_port*& tail = kind == SIM_PORT_OUTPUT ? outputs_tail : inputs_tail;
    (head == nullptr ? head : tail->next) = p;
    tail = p;
    ++(kind == SIM_PORT_OUTPUT ? gen.outputs : gen.inputs);
  }
  // Each input side belongs to the output of exactly its name.
  for (fmd_port* c = companions; c != nullptr; c = c->next) {
    const char* cname = sim_get_net_name(c->net);
    for (fmd_port* o = outputs; o != nullptr; o = o->next) {
      const char* oname = sim_get_net_name(o->net);
      if (oname != nullptr && is_companion_of(oname, cname)) {
        if (o->bidir_input == nullptr) o->bidir_input = c;
        break;
      }
    }
  }
  if (inputs == nullptr) return outputs;
  inputs_tail->next = outputs;
  return inputs;
}

uint64_t build_vectors(const fmd_port* first) {
  uint64_t count = 1;
  for (const fmd_port* p = first; p != nullptr; p = p->next) {
    const uint64_t base = p->is_output ? 3 : 2;
    if (count > UINT64_MAX / base) return UINT64_MAX;
    count *= base;
  }
  return count;
}

std::string fmd_combination_text(int inputs, int outputs, uint64_t index) {
  std::string text(static_cast<size_t>(inputs + outputs), '0');
  for (int k = inputs + outputs - 1; k >= inputs; --k) {
    text[static_cast<size_t>(k)] = "01Z"[index % 3];
    index /= 3;
  }
  for (int k = inputs - 1; k >= 0; --k) {
    text[static_cast<size_t>(k)] = static_cast<char>('0' + (index & 1));
    index >>= 1;
  }
  return text;
}

int create_el_iddq_fmd_entry(int el, std::FILE* out, int check) {
  if (el < 1 || el >= iddq_struct.element_recs) return 0;
  iddq_element_rec& rec = iddq_struct.elements[el];
  if (rec.written) return 0;
  rec.written = 1;
  if (rec.model == nullptr || rec.status == nullptr) return 0;
  const iddq_fault_model* m = rec.model;
  const char* name = sim_get_esc_el_name(el);
  const long name_len = static_cast<long>(std::strlen(name));
  for (int id = 1; id <= m->fault_count; ++id) {
    if (rec.status[id - 1] != 1) continue;
    const char* fault = fault_name(m, id);
    if (fault == nullptr) continue;
    if (check) return 1;
    const long fault_len = static_cast<long>(std::strlen(fault));
    const long next = _current_cursor_location + name_len + fault_len + 5;
    if (next >= 8192) {
      std::fputs("\\\n", out);
      _current_cursor_location = 0;
    } else {
      _current_cursor_location = next;
    }
    std::fprintf(out, "\\%s", name);
    std::fprintf(out, ".%s ", fault);
    _current_cursor_location += name_len + fault_len + 4;
    std::vector<uint8_t>& marks = gen.detected[static_cast<size_t>(el)];
    if (static_cast<size_t>(id) < marks.size()) marks[static_cast<size_t>(id)] = 1;
  }
  return 0;
}

void fmd_generator() {
  // 1. The output file, complete or absent.
  const std::string file_name = sim_sysfile(out_modelname, "out.fmd");
  static xpt_outfile out;  // static: an early exit still removes the unfinished file
  // The model never replaces an input: the circuit's files or the
  // primitive model file (a link or another name for one of them).
  if (iddq_struct.model_file_name == nullptr) find_default_fmd_file();
  sim_note_run_input(iddq_struct.model_file_name);
  if (sim_output_refused(file_name.c_str(), 2)) std::exit(kFailed);
  if (!out.open(file_name)) {
    sim_xpt_err(2, 22048, "Cannot open output file '%s'.", file_name.c_str());
    std::exit(kFailed);
  }
  std::FILE* f = out.fp();
  // 2. Ports, combinations, header.
  gen.ports = build_primary_IO_port_list(net_count, net_array);
  gen.vector_count = build_vectors(gen.ports);
  if (gen.vector_count > FMD_MAX_COMBINATIONS) {
    out.abandon();
    std::printf("Cell %s has %d inputs and %d outputs: more than %llu port combinations, too many to enumerate. "
                "No fault model is written.\n",
                modelname, gen.inputs, gen.outputs, static_cast<unsigned long long>(FMD_MAX_COMBINATIONS));
    std::fflush(stdout);
    std::exit(kFailed);
  }
  std::fputs("\n$IDDQ_MODEL\n", f);
  std::fprintf(f, "%s %d %d ", out_modelname, ckt_file_in_pin_count - gen.bidir_input_nets, ckt_file_out_pin_count);
  for (const fmd_port* p = gen.ports; p != nullptr; p = p->next) std::fprintf(f, "%s ", sim_get_net_name(p->net));
  std::fputs("\n$DETECT\n\n", f);
  gen.detected.assign(static_cast<size_t>(element_count) + 1, {});

  // 3. Every combination, each from the time-zero state.
  xpt_defer_termination();
  for (gen.current_vector = 0; gen.current_vector < gen.vector_count; ++gen.current_vector) {
    // Told to stop: the unfinished model goes, an older one stays.
    if (const int sig = xpt_termination_signal()) {
      out.abandon();
      xpt_end_by_signal(sig);
    }
    const std::string text = fmd_combination_text(gen.inputs, gen.outputs, gen.current_vector);
    initialize_circuit_at_time_zero();
    sim_settle_time_slot();
    clear_implication_layer();
    for (int n = 1; n <= net_count; ++n) {
      if (net_array[n].flags & SIM_NET_SUPPLY0) update_net(n, LS_A0);
      if (net_array[n].flags & SIM_NET_SUPPLY1) update_net(n, LS_A1);
    }
    size_t k = 0;
    for (fmd_port* p = gen.ports; p != nullptr; p = p->next, ++k) {
      const char c = text[k];
      p->value = static_cast<uint8_t>(c == 'Z' ? LS_FX : c - '0');
    }
    for (fmd_port* p = gen.ports; p != nullptr; p = p->next)
      if (!p->is_output) update_net(p->net, p->value);
    for (fmd_port* p = gen.ports; p != nullptr; p = p->next)
      if (p->is_output && p->bidir_input != nullptr) update_net(p->bidir_input->net, p->value);

    const bool usable = outputs_consistent();
    bool detecting = false;
    const bool ready = usable && iddq_ready();
    if (usable && (ready ? !any_model_read() : iddq_struct.disabled != 0)) {
      // No primitive models (the model file is missing, malformed or holds
      // none for this cell): a model without detect lines would pass for a
      // cell without faults.
      out.abandon();
      std::printf("No IDDQ fault model for the cell %s could be read from '%s'. No fault model is written.\n",
                  modelname, iddq_struct.model_file_name != nullptr ? iddq_struct.model_file_name : "");
      std::fflush(stdout);
      std::exit(kFailed);
    }
    if (ready) {
      detecting = true;
      if (ONCE_ONLY) {
        ONCE_ONLY = 0;
        for (int e = 1; e < iddq_struct.element_recs; ++e) {
          const iddq_element_rec& rec = iddq_struct.elements[e];
          if (rec.model != nullptr && static_cast<size_t>(e) < gen.detected.size())
            gen.detected[static_cast<size_t>(e)].assign(static_cast<size_t>(rec.model->fault_count) + 1, 0);
        }
      }
      iddq_struct.detected_this_vector = 0;
      for (int e = 1; e <= ckt_file_element_count; ++e) detect_el_iddq_faults(e, 1);
    }
    if (oscillation_flag) {
      std::printf("Warning -- Vector %s caused oscillation, generated fmd may not be valid.\n", text.c_str());
      oscillation_flag = 0;
    }
    if (detecting) {
      // A line when any element detected a named fault in this combination.
      clear_written_marks();
      bool any = false;
      for (int e = 1; e < iddq_struct.element_recs && !any; ++e) any = create_el_iddq_fmd_entry(e, f, 1) != 0;
      if (any) {
        std::fprintf(f, "%s  ", text.c_str());
        clear_written_marks();
        for (int e = 1; e < iddq_struct.element_recs; ++e) create_el_iddq_fmd_entry(e, f, 0);
        std::fputs("\n\n", f);
      }
    }
    oscillation_flag = 0;
  }

  // 4-5. The end of the model and the total.
  std::fputs("$IDDQ_END\n", f);
  if (!out.commit()) {
    sim_xpt_err(2, 22048, "Cannot open output file '%s'.", file_name.c_str());
    std::exit(kFailed);
  }
  int total = 0;
  for (const std::vector<uint8_t>& marks : gen.detected)
    for (size_t id = 1; id < marks.size(); ++id) total += marks[id];
  finish(total);
}
