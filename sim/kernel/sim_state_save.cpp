// Circuit state save and restore (see sim_state_save.h).
#include "sim/kernel/sim_state_save.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_prim.h"
#include "sim/kernel/sim_evaluate.h"
#include "sim/kernel/sim_ram_store.h"
#include "sim/kernel/sim_run_state.h"
#include "sim/kernel/sim_scan_chain.h"
#include "sim/kernel/sim_scan_descr.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/sim_command_output.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/sim_timepl_data.h"
#include "sim/sim_udp.h"
#include "sim/sim_vec.h"

namespace {

// One net's share of a snapshot. Net n is kept at index n - 1, since nets are numbered from 1.
struct saved_net_state {
  uint8_t flags, value, prev_value, pending_value;
  double change_time;
};

// A pending good event; `time` is absolute, so restoring has to turn it back into a delay.
struct saved_event {
  uint8_t value;
  double time;
  int32_t net;
};

// The element states and memory records carry no element numbers. They lie in the order of
// el_array, so each reader must walk the elements in that order and step its index for the same
// types as the save did.
struct ckt_state_slot {
  bool saved = false;
  double wheel_time = 0, cycle_start = 0;
  uint64_t created = 0, deleted = 0;
  int32_t last_stim_vector = 0, vector = 0;
  int32_t memory_word_count = 0;
  uint64_t pending_count = 0;
  int32_t scan_counter_b = 0;
  uint64_t evaluations = 0, delayed = 0, zero_delay = 0, executed = 0, cancelled = 0, altered = 0;
  int32_t unstable = 0;
  long unstable_vectors = 0;
  int32_t scan_vectors = 0, scan_count = 0;
  std::vector<saved_net_state> nets;
  std::vector<uint8_t> dff1_states, udp_states;
  std::vector<char> input_vector, incoming_vector;
  std::vector<ram_mem> memory_records;   // per memory element; `pages` holds its word count
  // For example 0x40000005 is value 1 at address 5.
  std::vector<uint32_t> memory_words;    // value in bits 31-30, address in 29-0
  std::vector<saved_event> events;
  int32_t scan_state = 0, scan_counter_a = 0;
  std::vector<int32_t> chan_nets;
  std::vector<uint8_t> chan_states;
  std::string timepl_name;
};

ckt_state_slot slots[3];
std::vector<uint8_t> ff_ovalues;
// Tells a record taken of a circuit without such elements, which is empty too, from no record at
// all.
bool ff_ovalues_taken = false;

// Slots other than 0 and 1 share the third place, so saving into 2 and then into 7 leaves only the
// second snapshot.
ckt_state_slot& slot_of(int slot) { return slots[slot == 0 ? 0 : slot == 1 ? 1 : 2]; }

// UDPs take 2048 consecutive type codes from KYP_UDP_FIRST on.
bool is_udp(int type) { return type >= KYP_UDP_FIRST && type <= KYP_UDP_FIRST + 2047; }
bool is_memory(int type) { return type == RAM || type == MPRAM || type == CRAM || type == CMPRAM; }
// UDPs are not included, even those with a state; callers that want them test for them separately.
bool is_ff(int type) { return type == DLATCH || type == DFF1 || type == MEMCELL; }

// Two bytes more than there are input pins, or none without input pins. copy_out reads this many
// bytes, so a non-null source array must be at least this long.
size_t vector_bytes() { return in_pin_count > 0 ? static_cast<size_t>(in_pin_count) + 2 : 0; }

void copy_out(const char* from, std::vector<char>& to) {
  to.assign(vector_bytes(), 0);
  if (from != nullptr) std::copy(from, from + to.size(), to.begin());
}
// Copies as many bytes as were saved, not as many as the present pin count would give; the target
// must have room for them.
void copy_in(const std::vector<char>& from, char* to) {
  if (to != nullptr) std::copy(from.begin(), from.end(), to);
}

// The net of the element's first pin, or 0 without pins. Callers skip any net below 1.
int out_net(const sim_el& e) { return e.pins != nullptr ? e.pins[0].net : 0; }

const char* name_of(int el) {
  const char* n = sim_get_el_name(el);
  return n != nullptr ? n : "";
}

void show(int el) {
  const char* n = sim_get_esc_el_name(el);
  if (sim_links.show_cmd != nullptr) sim_links.show_cmd(n != nullptr ? n : "");
}

// A scan-chain cell that the scan check leaves out.
bool scan_exempt(int el) {
  return sim_get_scan_el_cell_ptr(el) != nullptr && sim_get_num_descr_entry(el, pscan_struct.unsafe_el_clk) == nullptr;
}

// The fatal message of the exact comparison (severity 4 ends the run).
void overwritten() { sim_xpt_err(4, 22402, "Restore ckt state overwritten."); }

}  // namespace

// Every list is cleared or resized before it is filled, because a slot can be saved again and must
// not keep entries of its earlier snapshot.
void save_ckt_state_on_mem(int slot) {
  ckt_state_slot& s = slot_of(slot);
  s.saved = true;
  s.wheel_time = wheel_timestep;
  s.cycle_start = cycle_start_time;
  s.created = events_created;
  s.deleted = events_deleted;
  s.last_stim_vector = last_stim_vector_count;
  s.vector = vector_count;
  // Used to reserve room for the event list below; the events themselves are found through the
  // nets.
  s.pending_count = events_created - events_deleted;
  s.scan_counter_b = pscan_struct.run_counters[1];
  s.evaluations = evaluation_count;
  s.delayed = non_zero_delay_events;
  s.zero_delay = zero_delay_events;
  s.executed = events_executed;
  s.cancelled = events_canceled;
  s.altered = events_altered;
  s.unstable = unstable_flag;
  s.unstable_vectors = unstable_count;
  s.scan_vectors = pscan_struct.pscan_vector_count;
  s.scan_count = pscan_struct.run_count;
  copy_out(vector_array, s.input_vector);
  copy_out(incoming_vector_array, s.incoming_vector);
  s.scan_state = pscan_struct.scan_in_state;
  s.scan_counter_a = pscan_struct.run_counters[0];
  s.chan_nets.clear();
  s.chan_states.clear();
  s.timepl_name.clear();
  if (sim_timepl_ptr != nullptr) {
    for (timepl_chan* c = sim_timepl_ptr->chans; c != nullptr; c = c->next) {
      s.chan_nets.push_back(c->net);
      s.chan_states.push_back(c->in_vec_state);
    }
    if (sim_timepl_ptr->name != nullptr) s.timepl_name = sim_timepl_ptr->name;
  }
  s.nets.resize(static_cast<size_t>(net_count));
  s.events.clear();
  s.events.reserve(s.pending_count);
  for (int n = 1; n <= net_count; ++n) {
    const sim_net& net = net_array[n];
    s.nets[static_cast<size_t>(n - 1)] = {net.flags, net.value, net.prev_value, net.pending_value, net.change_time};
    // Events are stored net by net, in the order of each net's pending list, which lets the
    // restore schedule them again in that same order.
    for (const event_link* e = net.pending; e != nullptr; e = e->next_pending) s.events.push_back({e->value, e->time, n});
  }
  s.dff1_states.clear();
  s.udp_states.clear();
  for (int el = 1; el <= element_count; ++el) {
    // An element adds a state to one of the two lists at most, so DFF1 and UDP states are indexed
    // independently of each other.
    if (el_array[el].type == DFF1) s.dff1_states.push_back(el_array[el].state);
    else if (is_udp(el_array[el].type)) s.udp_states.push_back(el_array[el].state);
  }
  sim_save_ram_states(slot);
}

void restore_ckt_state_on_mem(int slot) {
  ckt_state_slot& s = slot_of(slot);
  if (!s.saved) {
    sim_xpt_err(4, 22400, "Restore ckt state, but state was not saved.");
    return;
  }
  // The events now pending are deleted while the nets still hold their current state, before any
  // saved value is written. The walk ends early once the counters agree that none is left.
  for (int n = 1; n <= net_count && events_deleted != events_created; ++n) delete_all_events(n);
  last_stim_vector_count = s.last_stim_vector;
  cycle_start_time = s.cycle_start;
  timestep = s.wheel_time * ps_precision;
  pscan_struct.run_counters[1] = s.scan_counter_b;
  evaluation_count = s.evaluations;
  non_zero_delay_events = s.delayed;
  events_executed = s.executed;
  zero_delay_events = s.zero_delay;
  events_canceled = s.cancelled;
  events_altered = s.altered;
  unstable_flag = s.unstable;
  unstable_count = s.unstable_vectors;
  pscan_struct.pscan_vector_count = s.scan_vectors;
  pscan_struct.run_count = s.scan_count;
  // A snapshot taken at vector 0 comes back as vector 1.
  vector_count = s.vector == 0 ? 1 : s.vector;
  wheel_timestep = s.wheel_time;
  // Both counters start from the saved deleted count, so nothing counts as pending until the saved
  // events are scheduled again at the end.
  events_created = events_deleted = s.deleted;
  copy_in(s.input_vector, vector_array);
  copy_in(s.incoming_vector, incoming_vector_array);
  pscan_struct.scan_in_state = s.scan_state;
  pscan_struct.run_counters[0] = s.scan_counter_a;
  for (size_t c = 0; c < s.chan_nets.size(); ++c) sim_put_net_timepl_in_vec_state(s.chan_nets[c], s.chan_states[c], 0);
  // Nets added since the save have no saved entry and are left as they are.
  const int nets = std::min(net_count, static_cast<int>(s.nets.size()));
  for (int n = 1; n <= nets; ++n) {
    const saved_net_state& v = s.nets[static_cast<size_t>(n - 1)];
    sim_net& net = net_array[n];
    net.flags = v.flags;
    net.value = v.value;
    net.prev_value = v.prev_value;
    net.pending_value = v.pending_value;
    net.change_time = v.change_time;
  }
  // Pin values are not in the snapshot: each pin takes the value of its net, so the nets must be
  // restored first. Pins without a valid net keep what they have.
  for (int el = 1; el <= element_count; ++el) {
    sim_el& e = el_array[el];
    for (int p = 0; p < e.outputs + e.inputs; ++p)
      if (e.pins[p].net > 0 && e.pins[p].net <= net_count) e.pins[p].value = net_array[e.pins[p].net].value;
  }
  // d and u step only on elements of their own type, matching the order in which the save filled
  // the lists.
  size_t d = 0, u = 0;
  for (int el = 1; el <= element_count; ++el) {
    if (el_array[el].type == DFF1 && d < s.dff1_states.size()) el_array[el].state = s.dff1_states[d++];
    else if (is_udp(el_array[el].type) && u < s.udp_states.size()) el_array[el].state = s.udp_states[u++];
  }
  sim_restore_ram_states(slot);
  // Each event comes back at its saved absolute time, after the ones
  // before it on its net (their order was saved).
  for (const saved_event& e : s.events) {
    sim_net* net = &net_array[e.net];
    // The call takes a delay, so wheel_timestep must already be the saved time: an event saved at
    // time 130 with the wheel at 100 is scheduled 30 ahead.
    assign_multi_event_net(net, e.value, e.time - wheel_timestep, 1);
    sim_put_net_timepl_in_vec_state(e.net, e.value, 1);
  }
}

void save_ckt_state_on_file(int slot) { save_ckt_state_on_mem(slot); }
void restore_ckt_state_on_file(int slot) { restore_ckt_state_on_mem(slot); }

int sim_did_storage_el_change(int slot, int scan, int report_outputs, int report_states) {
  ckt_state_slot& s = slot_of(slot);
  if (!s.saved) {
    sim_xpt_err(4, 22404, "Restore ckt state, but state was not saved.");
    return 1;
  }
  int result = 0;
  size_t d = 0, u = 0;
  for (int el = 1; el <= element_count; ++el) {
    const sim_el& e = el_array[el];
    const bool udp = is_udp(e.type);
    const bool udp_state = udp && sim_udp_el_has_state(el);
    int saved_state = -1;
    // The index must advance for each DFF1 and UDP, even one skipped just below, or every later
    // element would be compared with another's state.
    if (e.type == DFF1) saved_state = d < s.dff1_states.size() ? s.dff1_states[d++] : -1;
    else if (udp) saved_state = u < s.udp_states.size() ? s.udp_states[u++] : -1;
    if (!is_ff(e.type) && !udp_state) continue;
    const int net = out_net(e);
    if (net < 1 || static_cast<size_t>(net) > s.nets.size()) continue;
    const int saved = s.nets[static_cast<size_t>(net - 1)].value;
    const int g = sim_get_net_state(net);
    const int a = ACTIVE[saved];
    // An output that was unknown at the save cannot be disturbed; only a saved known or floating
    // state that now reads differently counts.
    bool disturbed = a != LS_AX && g != a;
    if (disturbed && scan && scan_exempt(el)) disturbed = false;
    if (disturbed) {
      result = 1;
      if (report_outputs) {
        sim_xpt_err(2, 22405, "Previous output state '%s' was disturbed at element\n%s at vector %d. Current state is %s.",
                    logic_state_str[saved], name_of(el), vector_count, logic_state_str[g]);
        show(el);
      }
    } else if (saved_state >= 0 && (e.type == DFF1 || udp_state) && saved_state != e.state && report_states &&
               !(scan && scan_exempt(el))) {
      sim_xpt_err(2, 22406, "Previous internal state '%d' was disturbed at element\n%s at vector %d. Current state is %d.",
                  saved_state, name_of(el), vector_count, static_cast<int>(e.state));
      show(el);
    }
  }
  // The memories follow report_outputs, not report_states, and a changed word sets the result with
  // or without a warning.
  if (sim_did_ram_states_change(slot, report_outputs)) result = 1;
  return result;
}

void lochk_compare_ckt_state() {
  ckt_state_slot& s = slots[1];
  if (!s.saved) {
    sim_xpt_err(4, 22401, "Restore ckt state, but state was not saved.");
    return;
  }
  // Times are compared for exact equality, and the net count is checked here so that the loop
  // below can index s.nets without a test.
  if (s.wheel_time != wheel_timestep || s.created != events_created || s.deleted != events_deleted ||
      s.vector != vector_count || static_cast<size_t>(net_count) != s.nets.size())
    return overwritten();
  for (int n = 1; n <= net_count; ++n) {
    const saved_net_state& v = s.nets[static_cast<size_t>(n - 1)];
    const sim_net& net = net_array[n];
    if (v.flags != net.flags || v.value != net.value || v.prev_value != net.prev_value ||
        v.pending_value != net.pending_value || v.change_time != net.change_time)
      return overwritten();
  }
  size_t d = 0, u = 0;
  for (int el = 1; el <= element_count; ++el) {
    const sim_el& e = el_array[el];
    // Pins are compared with the present value of their net, which the loop above has already
    // found equal to the snapshot.
    for (int p = 0; p < e.outputs + e.inputs; ++p)
      if (e.pins[p].net > 0 && e.pins[p].net <= net_count && e.pins[p].value != net_array[e.pins[p].net].value)
        return overwritten();
    if (e.type == DFF1 && (d >= s.dff1_states.size() || s.dff1_states[d++] != e.state)) return overwritten();
    if (is_udp(e.type) && (u >= s.udp_states.size() || s.udp_states[u++] != e.state)) return overwritten();
  }
}

int did_ff_values_change() {
  ckt_state_slot& s = slots[0];
  if (!s.saved) {
    sim_xpt_err(4, 22403, "Restore ckt state, but state was not saved.");
    return 1;
  }
  for (int el = 1; el <= element_count; ++el) {
    if (!is_ff(el_array[el].type)) continue;
    const int net = out_net(el_array[el]);
    if (net < 1 || static_cast<size_t>(net) > s.nets.size()) continue;
    // Unlike sim_did_storage_el_change, this counts a saved unknown output that has since become
    // known as a change.
    if (sim_get_net_state(net) != ACTIVE[s.nets[static_cast<size_t>(net - 1)].value]) return 1;
  }
  return 0;
}

// This record is separate from the three slots, so saving or restoring a slot does not touch it.
int Lsave_state_ff_ovalues() {
  ff_ovalues.clear();
  for (int el = 1; el <= element_count; ++el)
    if (is_ff(el_array[el].type)) ff_ovalues.push_back(static_cast<uint8_t>(sim_get_el_out_active_state(el)));
  ff_ovalues_taken = true;
  return 0;
}

int did_final_state_ff_ovalues_change() {
  if (!ff_ovalues_taken) {
    std::fputs("NO more memory. Lsave_state_ff_ovalues()\n", sim_stdout);
    return 1;
  }
  size_t i = 0;
  for (int el = 1; el <= element_count; ++el) {
    if (!is_ff(el_array[el].type)) continue;
    // Outputs are matched by their position among the DLATCH, DFF1 and MEMCELL elements; running
    // past the end of the record counts as a change.
    if (i >= ff_ovalues.size() || ff_ovalues[i++] != sim_get_el_out_active_state(el)) return 1;
  }
  return 0;
}

void sim_save_ram_states(int slot) {
  ckt_state_slot& s = slot_of(slot);
  s.memory_records.clear();
  s.memory_words.clear();
  s.memory_word_count = 0;
  for (int el = 1; el <= element_count; ++el) {
    if (!is_memory(el_array[el].type)) continue;
    // A memory without a descriptor still gets a record, with a word count of 0, so that records
    // and memory elements stay in step.
    ram_mem* m = ram_descriptor(el);
    ram_mem copy{};
    if (m != nullptr) copy = *m;
    copy.pages = 0;
    if (m != nullptr) {
      // The list belongs to this function, which frees it once its words are copied.
      ram_addr_rec* known = ram_known_list(m);
      for (ram_addr_rec* r = known; r != nullptr; r = r->next, ++copy.pages) s.memory_words.push_back(r->word);
      ram_addr_list_free(&known);
    }
    s.memory_records.push_back(copy);
  }
  s.memory_word_count = static_cast<int32_t>(s.memory_words.size());
}

void sim_restore_ram_states(int slot) {
  ckt_state_slot& s = slot_of(slot);
  size_t rec = 0, word = 0;
  for (int el = 1; el <= element_count && rec < s.memory_records.size(); ++el) {
    if (!is_memory(el_array[el].type)) continue;
    const ram_mem& copy = s.memory_records[rec++];
    ram_mem* m = ram_descriptor(el);
    const size_t words = static_cast<size_t>(copy.pages);
    if (m != nullptr) {
      // The present contents are discarded before the saved words are stored, so that a word
      // written since the save does not survive.
      ram_clear_changes(m);
      ram_free_storage(m);
      // Only these fields are taken from the saved record; the contents are stored again word by
      // word below.
      m->xaddr_vector = copy.xaddr_vector;
      m->xaddr_time = copy.xaddr_time;
      m->xaddr_known = copy.xaddr_known;
      m->xaddr_unknown = copy.xaddr_unknown;
      m->xaddr_we = copy.xaddr_we;
      m->xaddr_events = copy.xaddr_events;
      for (size_t w = word; w < word + words && w < s.memory_words.size(); ++w) {
        const uint32_t addr = s.memory_words[w] & 0x3FFFFFFFu;
        // An address beyond the memory's present size is skipped.
        if (addr < m->addresses) ram_store_good(m, static_cast<int>(s.memory_words[w] >> 30), addr, 0);
      }
    }
    // Advances past this memory's words even when it has no descriptor: with counts of 3 and 2,
    // the second memory starts at word 3 either way.
    word += words;
  }
}

int sim_did_ram_states_change(int slot, int report) {
  ckt_state_slot& s = slot_of(slot);
  int result = 0;
  size_t rec = 0, word = 0;
  for (int el = 1; el <= element_count && rec < s.memory_records.size(); ++el) {
    if (!is_memory(el_array[el].type)) continue;
    const size_t words = static_cast<size_t>(s.memory_records[rec++].pages);
    ram_mem* m = ram_descriptor(el);
    bool changed = false;
    // Compares only the words listed in the snapshot; one written since at an address not listed
    // there goes unnoticed. The scan of a memory stops at its first difference.
    for (size_t w = word; w < word + words && w < s.memory_words.size() && !changed; ++w) {
      const uint32_t addr = s.memory_words[w] & 0x3FFFFFFFu;
      // A missing descriptor or an address now out of range counts as a change, and these tests
      // must come before the read.
      changed = m == nullptr || addr >= m->addresses || ram_read_good(m, addr) != static_cast<int>(s.memory_words[w] >> 30);
    }
    word += words;
    if (!changed) continue;
    result = 1;
    if (report) {
      sim_xpt_err(2, 21904, "Previous stored memory states were disturbed at element\n%s at vector %d.", name_of(el),
                  vector_count);
      show(el);
    }
  }
  return result;
}
