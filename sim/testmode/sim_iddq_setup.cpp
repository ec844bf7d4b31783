// The IDDQ fault list (one model and status array per element and per cell
// instance) and the detection of IDDQ faults from the present states.
#include <cstring>
#include <string>
#include <vector>

#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_nam.h"
#include "lib/xpt/xpt_nam_query.h"
#include "lib/xpt/xpt_prim.h"
#include "lib/xpt/xpt_prim_names.h"
#include "sim/kernel/sim_atg_target.h"
#include "sim/kernel/sim_dead_ends.h"
#include "sim/kernel/sim_fault_detect.h"
#include "sim/kernel/sim_run_state.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/testmode/sim_cell_level.h"
#include "sim/testmode/sim_iddq.h"
#include "sim/testmode/sim_iddq_internal.h"

// Builds the fault list once and then compares circuit states with the patterns of each instance's
// model. sim_setup_iddq_faults assigns models to cells first and to elements second, adds up the
// faults and creates a status array for each instance that has faults. sim_detect_iddq_faults,
// which runs the set-up itself if needed, builds a state string per instance in the shared
// state_buf and passes it to match_entries. Its mark argument decides whether detections are kept
// (status 1) or just counted for this pass (status 2). Shorts and stuck-at faults are handled in
// the same pass, and the counters live in iddq_struct.
sim_iddq_rec iddq_struct;

// A0 "0", A1 "1", F0 F1 FX "Z", every other state "X".
const char iddq_state_class[24] = "01XXXXZZZXXXXXXXXXXXXXX";

namespace {

std::string state_buf;  // the state string of one instance

char class_of(int v) { return v >= 0 && v < 23 ? iddq_state_class[v] : 'X'; }

bool no_model_type(int code) {
  if (code == 95 || code == 96 || code == 103 || code == 104) return true;
  if (code >= 0 && code < KYP_PRIM_TABLE_SIZE) return kyp_prim[code].storage || kyp_prim[code].wired;
  return false;
}

// With /dev/null as the model file, instances without a model get an empty one without a message.
bool quiet_missing() {
  return iddq_struct.model_file_name != nullptr && std::strcmp(iddq_struct.model_file_name, "/dev/null") == 0;
}

// The model is linked into the list, so the next instance of the same type finds it in the search;
// that is why a missing model is reported once and not per instance. It relies on m_alloc
// returning zeroed memory: fault_count stays 0, and the instance therefore adds no faults.
iddq_fault_model* new_empty_model(int kind, int type, int inputs, int outputs) {
  auto* m = static_cast<iddq_fault_model*>(m_alloc(sizeof(iddq_fault_model)));
  m->kind = kind;
  m->type = type;
  m->inputs = inputs;
  m->outputs = outputs;
  m->pattern_length = inputs + outputs;
  m->next = iddq_struct.fault_models;
  iddq_struct.fault_models = m;
  return m;
}

// Marks everything inside component c excluded, to any depth.
void exclude_cell_contents(int c) {
  const xpt_nam_comp* comp = xpt_get_nam_scomp(c);
  if (comp == nullptr) return;
  const xpt_nam_model* model = xpt_get_nam_smodel(comp->model);
  if (model == nullptr) return;
  // Slots are numbered from 1. A positive slot is an element and a negative one a component, so
  // slots 5 and -3 exclude element 5, then component 3 and what lies inside it. The model is
  // cleared along with setting the flag because an earlier turn of setup_cells may already have
  // assigned one to an inner cell.
  for (int k = 1; k <= model->comp_count; ++k) {
    const int s = comp->slots[k];
    if (s < 0) {
      if (-s < iddq_struct.cell_recs) {
        iddq_struct.cells[-s].excluded = 1;
        iddq_struct.cells[-s].model = nullptr;
      }
      exclude_cell_contents(-s);
    } else if (s > 0 && s < iddq_struct.element_recs) {
      iddq_struct.elements[s].excluded = 1;
      iddq_struct.elements[s].model = nullptr;
    }
  }
}

void setup_cells() {
  for (int c = 1; c < iddq_struct.cell_recs; ++c) {
    iddq_cell_rec& rec = iddq_struct.cells[c];
    if (rec.excluded) continue;
    const xpt_nam_comp* comp = xpt_get_nam_scomp(c);
    const int m = comp != nullptr ? comp->model : 0;
    // A component whose model lacks flag bit 8 is not tested as a cell. It loses any model it had,
    // but its contents are not excluded here, so they can still get models of their own.
    if (m <= 0 || (xpt_get_nam_model_flag(m) & 8) == 0) {
      rec.model = nullptr;
      continue;
    }
    if (rec.model == nullptr) {
      for (iddq_fault_model* f = iddq_struct.fault_models; f != nullptr; f = f->next)
        if (f->kind == 1 && f->type == m && !f->named_only) {
          rec.model = f;
          break;
        }
      if (rec.model == nullptr) {
        rec.model = new_empty_model(1, m, 0, 0);
        if (!quiet_missing()) {
          const char* path = xpt_get_nam_scomp_name(c);
          const char* mname = xpt_get_nam_smodel_name(m);
          sim_xpt_err(2, 22030,
                      "Did not find an IDDQ fault model for cell instance %s.\nThe cell type is %s.\nAdditional "
                      "messages for this primitive will not be printed.",
                      path != nullptr ? path : "", mname != nullptr ? mname : "");
        }
      }
    }
    // This is reached with an empty model too. The contents are then tested neither as elements
    // nor as inner cells, so a cell without a real model contributes no faults at all.
    exclude_cell_contents(c);
  }
}

// Switch gates qualify at once. Other elements need one active strength, and are then turned down
// in a single case: the net on their first pin is an input port that also carries the
// split-bidirectional flag.
bool default_candidate(int e) {
  const sim_el& el = el_array[e];
  if (el.type >= 0 && el.type < KYP_PRIM_TABLE_SIZE && kyp_prim[el.type].switch_gate) return true;
  if (!sim_el_has_one_active_strg(e)) return false;
  const int n = el.pins != nullptr ? el.pins[0].net : 0;
  if (n > net_count || n < 1) return true;
  const bool split = (net_array[n].flags & SIM_NET_SPLIT_BIDIR) != 0;
  return net_array[n].port_kind != SIM_PORT_INPUT || !split;
}

void setup_element_iddq_model(int e) {
  iddq_element_rec& rec = iddq_struct.elements[e];
  const sim_el& el = el_array[e];
  // Tested before an assigned model is accepted, so an element outside the selection or inside a
  // tested cell loses even a model it already has.
  if ((iddq_submodule_on && !el_supp_array[e].select_mark) || rec.excluded) {
    rec.model = nullptr;
    return;
  }
  if (rec.model != nullptr) return;
  if (!default_candidate(e) || no_model_type(el.type)) return;
  for (iddq_fault_model* f = iddq_struct.fault_models; f != nullptr; f = f->next)
    // A model comparing more output positions than the element has does not
    // match it.
    if (f->kind == 0 && f->type == el.type && !f->named_only && f->inputs == el.inputs && f->outputs <= el.outputs) {
      rec.model = f;
      return;
    }
  if (el.type == 36) return;  // DEL
  rec.model = new_empty_model(0, el.type, el.inputs, el.outputs);
  if (!quiet_missing())
    sim_xpt_err(2, 22030,
                "Did not find an IDDQ fault model for primitive instance %s.\nThe element type is %s, and the number "
                "of inputs is %d.\nAdditional messages for this primitive will not be printed.",
                sim_get_esc_el_name(e), xpt_comp_type_name(el.type), el.inputs);
}

// Faults in entries that start with "*" begin as detected and raise detected_faults before the
// first strobe. The array must come zeroed from m_alloc, and the test for 0 keeps a repeated fault
// from counting twice: a star entry with identifiers 1, 2, 2 in a model of 3 faults gives statuses
// 1, 1, 0 and adds 2.
uint8_t* new_status(const iddq_fault_model* m) {
  auto* s = static_cast<uint8_t*>(m_alloc(static_cast<size_t>(m->fault_count)));
  for (const iddq_detect_entry* d = m->entries; d != nullptr; d = d->next) {
    if (d->pattern[0] != '*') continue;
    for (int k = 0; k < d->fault_n; ++k) {
      const int id = d->faults[k];
      if (s[id - 1] == 0) {
        s[id - 1] = 1;
        ++iddq_struct.detected_faults;
      }
    }
  }
  return s;
}

bool in_submodule_list(int el) {
  for (const iddq_submodule_cell* c = submodule_list; c != nullptr; c = c->next)
    if (c->el == el) return true;
  return false;
}

// The first flat element at or below component c, or 0.
int first_member(int c) {
  const xpt_nam_comp* comp = xpt_get_nam_scomp(c);
  if (comp == nullptr) return 0;
  const xpt_nam_model* model = xpt_get_nam_smodel(comp->model);
  if (model == nullptr) return 0;
  for (int k = 1; k <= model->comp_count; ++k) {
    const int s = comp->slots[k];
    if (s > 0) return s;
    if (s < 0)
      if (const int f = first_member(-s)) return f;
  }
  return 0;
}

void match_entries(const iddq_fault_model* m, uint8_t* status, int mark) {
  // A 2 was left by an earlier pass that did not mark. It is cleared so that the fault can be
  // counted again, and marked, in this pass.
  for (int k = 0; k < m->fault_count; ++k)
    if (status[k] == 2) status[k] = 0;
  for (const iddq_detect_entry* d = m->entries; d != nullptr; d = d->next) {
    bool match = true;
    // The caller must have filled state_buf to at least pattern_length characters. A "+" accepts
    // any class, so "1+0" matches "1X0" and "1Z0" but not "X10". Star entries do not match,
    // because class_of never yields a star.
    for (int k = 0; k < m->pattern_length && match; ++k)
      match = d->pattern[k] == state_buf[static_cast<size_t>(k)] || d->pattern[k] == '+';
    if (!match) continue;
    for (int k = 0; k < d->fault_n; ++k) {
      uint8_t& s = status[d->faults[k] - 1];
      // A fault listed in two matching entries counts once, since the first match has already set
      // it to 1 or 2.
      if (s != 0) continue;
      ++iddq_struct.detected_this_vector;
      if (mark) {
        s = 1;
        ++iddq_struct.detected_faults;
      } else {
        s = 2;
      }
    }
    // In an exclusive model the first matching entry ends the search, even if its faults were all
    // detected earlier.
    if (m->exclusive) break;
  }
}

}  // namespace

void sim_setup_iddq_faults() {
  sim_iddq_rec& q = iddq_struct;
  // 1-2.
  if (q.set_up) return;
  q.cell_instances = q.primitive_instances = q.detected_faults = q.sa_detected = 0;
  q.strobes_performed = q.strobes_counted = q.last_strobe_vector = q.last_detect_vector = 0;
  q.detected_this_vector = 0;
  q.elements = nullptr;
  q.cells = nullptr;
  q.element_recs = q.cell_recs = 0;
  q.detected_shorts = q.detected_shorts_tail = nullptr;
  q.fault_models = nullptr;
  q.counts_file = q.curve_file = nullptr;
  q.counts_file_name = q.curve_file_name = nullptr;
  // Shorts detected by an earlier, failed attempt count as undetected again.
  q.total_faults = q.short_count;
  // 3.
  if (dead_el_inp_count > 0) test_circuit_connect_okay_for_iddq_strobe();
  // 4. Records: elements of the compiled circuit, components of the .nam.
  xpt_load_nam_data();
  q.element_recs = ckt_file_element_count + 1;
  q.elements = static_cast<iddq_element_rec*>(m_alloc(sizeof(iddq_element_rec) * static_cast<size_t>(q.element_recs)));
  q.cell_recs = xpt_get_nam_scomp_count() + 1;
  q.cells = static_cast<iddq_cell_rec*>(m_alloc(sizeof(iddq_cell_rec) * static_cast<size_t>(q.cell_recs)));
  // 5-6. The submodule and cell-level selections.
  if (q.exclude_mode)
    for (int e = 1; e <= element_count; ++e) el_supp_array[e].select_mark = el_supp_array[e].select_mark ? 0 : 1;
  if (q.reverse_cell_sense) reverse_toggle_cell_sense();
  // 7.
  read_iddq_fault_model_file();
  if (!q.disabled) {
    // 8-9.
    setup_cells();
    // This must follow setup_cells, which flags the contents of tested cells. Without those flags
    // an element inside such a cell could get a model and faults of its own beside those of the
    // cell.
    for (int e = 1; e < q.element_recs; ++e) setup_element_iddq_model(e);
    // 10.
    for (int e = 1; e < q.element_recs; ++e) {
      iddq_element_rec& rec = q.elements[e];
      if (rec.model == nullptr || rec.model->fault_count == 0) continue;
      ++q.primitive_instances;
      // Faults count per instance, not per model: 3 shorts and two elements sharing a model of 4
      // faults give a total of 3 + 4 + 4 = 11. Hence each instance also has its own status array.
      q.total_faults += rec.model->fault_count;
      rec.status = new_status(rec.model);
    }
    // 11.
    if (iddq_submodule_on && submodule_list != nullptr) {
      for (int c = 1; c < q.cell_recs; ++c) {
        iddq_cell_rec& rec = q.cells[c];
        if (rec.excluded) continue;
        const int first = first_member(c);
        if (first == 0) continue;
        const bool selected = in_submodule_list(first);
        // A cell is judged by the first element found in it. Exclude mode is tested again here
        // because the list, unlike the select marks inverted above, still names the cells to leave
        // out. A cell dropped at this point does not free its elements: setup_cells has already
        // excluded them.
        if (q.exclude_mode ? selected : !selected) {
          rec.excluded = 1;
          rec.model = nullptr;
        }
      }
    }
    // 12.
    for (int c = 1; c < q.cell_recs; ++c) {
      iddq_cell_rec& rec = q.cells[c];
      if (rec.excluded || rec.model == nullptr) continue;
      const iddq_fault_model* m = rec.model;
      const xpt_nam_comp* comp = xpt_get_nam_scomp(c);
      const xpt_nam_model* cm = comp != nullptr ? xpt_get_nam_smodel(comp->model) : nullptr;
      if (m->pattern_length > 0) {
        rec.port_nets = static_cast<int32_t*>(m_alloc(sizeof(int32_t) * static_cast<size_t>(m->pattern_length)));
        // Resolves each pattern position to a net number once, so that a strobe need not go
        // through the hierarchy again. A position without a usable port gets net 0.
        for (int k = 0; k < m->pattern_length; ++k) {
          const int port = m->port_map != nullptr ? m->port_map[k] : -1;
          rec.port_nets[k] = cm != nullptr && port >= 0 && port < cm->port_count ? comp->pins[port].net : 0;
        }
      }
      if (m->fault_count == 0) continue;
      ++q.cell_instances;
      q.total_faults += m->fault_count;
      rec.status = new_status(m);
    }
  }
  // 13.
  if (q.disabled) {
    sim_xpt_err(2, 22006, "Setup of IDDQ options failed. IDDQ disabled.");
    sim_clear_iddq_strobe_options();
    q.set_up = 0;
    return;
  }
  // 14.
  q.disabled = 0;
  q.set_up = 1;
  size_t longest = static_cast<size_t>(max_el_npins) + 4;
  for (const iddq_fault_model* m = q.fault_models; m != nullptr; m = m->next)
    longest = std::max(longest, static_cast<size_t>(m->pattern_length) + 1);
  state_buf.reserve(longest);
}

void detect_el_iddq_faults(int e, int mark) {
  if (e < 1 || e >= iddq_struct.element_recs) return;
  iddq_element_rec& rec = iddq_struct.elements[e];
  if (rec.model == nullptr || rec.status == nullptr) return;
  const iddq_fault_model* m = rec.model;
  const sim_el& el = el_array[e];
  state_buf.clear();
  // The string must follow the pattern order, inputs before outputs, although the pins are stored
  // outputs first. With one output and two inputs, the inputs are pins 2 and 3; inputs at A1 and
  // A0 with the output at A1 give "101".
  for (int p = 1; p <= el.inputs; ++p) state_buf.push_back(class_of(sim_get_el_pin_state(e, el.outputs + p)));
  // Outputs: never more positions than the element has output pins (such
  // a model is not assigned to it).
  const int outs = std::min<int>(m->outputs, el.outputs);
  for (int k = 0; k < outs; ++k) state_buf.push_back(class_of(sim_get_net_wired_state(el.pins[k].net)));
  // match_entries reads pattern_length characters without a length check of its own, so a shorter
  // string must not reach it.
  if (static_cast<int>(state_buf.size()) < m->pattern_length) return;
  match_entries(m, rec.status, mark);
}

void detect_cell_iddq_faults(int c, int mark) {
  if (c < 1 || c >= iddq_struct.cell_recs) return;
  iddq_cell_rec& rec = iddq_struct.cells[c];
  if (rec.model == nullptr || rec.status == nullptr) return;
  const iddq_fault_model* m = rec.model;
  state_buf.clear();
  for (int k = 0; k < m->pattern_length; ++k) state_buf.push_back(class_of(sim_get_net_state(rec.port_nets[k])));
  match_entries(m, rec.status, mark);
}

void sim_detect_iddq_faults(int mark) {
  sim_iddq_rec& q = iddq_struct;
  // 1.
  if (trial_lsimg) return;
  if (!q.set_up) {
    sim_setup_iddq_faults();
    if (!q.set_up) return;
  }
  // 2-3.
  q.detected_this_vector = 0;
  if (q.primitive_instances > 0)
    for (int e = 1; e < q.element_recs; ++e) detect_el_iddq_faults(e, mark);
  if (q.cell_instances > 0)
    for (int c = 1; c < q.cell_recs; ++c) detect_cell_iddq_faults(c, mark);
  // 4. Short pairs.
  iddq_short_pair* prev = nullptr;
  // A pair moved to the detected list has its own link cleared, which is why the next pointer is
  // saved first. In that case prev stays where it is, since the pair has left this list; without
  // mark the pair is counted and stays.
  for (iddq_short_pair* s = q.undetected_shorts; s != nullptr;) {
    iddq_short_pair* next = s->next;
    const int a = sim_get_net_state(s->net_a), b = sim_get_net_state(s->net_b);
    // The two nets must be at opposite active values. A net in any other state does not detect the
    // short.
    const bool met = (a == LS_A0 && b == LS_A1) || (a == LS_A1 && b == LS_A0);
    if (met) {
      ++q.detected_this_vector;
      if (mark) {
        ++q.detected_faults;
        ++q.short_detects;
        s->detect_vector = vector_count;
        if (prev != nullptr)
          prev->next = next;
        else
          q.undetected_shorts = next;
        if (q.undetected_shorts_tail == s) q.undetected_shorts_tail = prev;
        s->next = nullptr;
        if (q.detected_shorts_tail != nullptr)
          q.detected_shorts_tail->next = s;
        else
          q.detected_shorts = s;
        q.detected_shorts_tail = s;
        s = next;
        continue;
      }
    }
    prev = s;
    s = next;
  }
  // 5. Stuck-at faults seen by the supply current.
  if (fault_sim_flag) {
    sim_iddq_sa01_detect = q.detect_stuck_at;
    sim_iddq_bus_conflict_detect = q.detect_conflicts;
    sim_iddq_vector_detections = 0;
    // The stuck-at counter runs on across strobes, so the gain of this pass is the difference. It
    // goes to sa_detected and not to detected_faults, which keeps stuck-at faults out of the IDDQ
    // coverage percentage.
    const int before = sim_iddq_detected_faults;
    sim_detect_faults_by_iddq(mark);
    q.detected_this_vector += sim_iddq_vector_detections;
    q.sa_detected += sim_iddq_detected_faults - before;
  }
  // 6.
  if (mark) q.last_strobe_vector = vector_count;
}
