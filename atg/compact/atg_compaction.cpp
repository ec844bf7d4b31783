// Compaction of a combinational run's vectors (see atg_compaction.h).
#include "atg/atg_compaction.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "atg/atg_dirad.h"
#include "atg/atg_fault_loop.h"
#include "atg/atg_gate.h"
#include "atg/atg_links.h"
#include "atg/atg_parallel_model.h"
#include "atg/atg_pin_lists.h"
#include "atg/atg_run.h"
#include "atg/atg_settings.h"
#include "atg/atg_side_lists.h"
#include "atg/atg_sinit.h"
#include "atg/atg_vozo.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_fltio.h"
#include "lib/xpt/xpt_prim.h"
#include "sim/control/sim_fault_reports.h"
#include "sim/control/sim_messages.h"
#include "sim/control/sim_options.h"
#include "sim/control/sim_output_file_cmds.h"
#include "sim/control/sim_print_file.h"
#include "sim/control/sim_tvc_pair.h"
#include "sim/kernel/sim_atg_target.h"
#include "sim/kernel/sim_dead_ends.h"
#include "sim/kernel/sim_fault_counts.h"
#include "sim/kernel/sim_fault_detect.h"
#include "sim/kernel/sim_fault_marking.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/stimulus/sim_interrupt.h"
#include "sim/stimulus/sim_run.h"
#include "sim/stimulus/sim_vec_reader.h"
#include "sim/testmode/sim_qvtl.h"
#include "sim/testmode/sim_toggle.h"
#include "sim/testmode/sim_vcd.h"
#include "sim/testmode/sim_wgl.h"

int atg_compaction_enabled = 1;
int atg_compaction_model_detections = 1;

namespace {

std::vector<std::string> applied;  // every vector vector_vozo simulated, in order
bool reapplying = false;
// While reapplying: the gate model judges the kept vectors, the fault
// simulation applies them for the good machine only.
bool good_machine_only = false;

using word = atg_parallel_model::word;

// Whether an input port is tied to a supply net. A supply net that no
// input drives (a constant output, a gate input tied high or low) has a
// position past the inputs and ties none: the vectors leave it alone.
bool inputs_supply_tied() {
  std::vector<char> tied;
  atg_links.atg_mark_supply_positions(tied, nbr_PI, false);
  return std::find(tied.begin(), tied.end(), 1) != tied.end();
}

// Why the run's vectors cannot be compacted, or null; `applied_all` also
// requires every vector the fault simulation counted to be one recorded.
const char* not_compactable(bool applied_all = true) {
  if (comb_loops_flag) return "combinational loops";
  if (atg_target_validation_flag || init_vectors) return "validation mode or seed vectors";
  if (global_pin_freeze_list != nullptr || inputs_supply_tied()) return "frozen or supply-tied inputs";
  if ((spt_file != nullptr && spt_file != sim_stdout && spt_file != stdout) || wgl_file != nullptr || qvtl_file != nullptr || vcd_file != nullptr || iddq_flag ||
      toggle_count_option || toggle_strobe_set_option)
    return "print, waveform, toggle or IDDQ outputs";
  if (probable_detected != 0) return "possible detections";
  if (applied_all && static_cast<long>(applied.size()) != vector_count - 1) return "vectors applied outside the generator";
  return nullptr;
}

// Takes every detection back: each DETECTED fault is suspended, to be
// simulated again from the good machine once it is reactivated; the
// detected-fault list, the pattern file and the coverage curve start
// again; the vector count and the generator's input and output statistics
// start again.
void take_detections_back() {
  vozo_garbage_collection();  // the detected faults' effects are gone before they are simulated again
  for (int e = 1; e <= element_count; ++e)
    for (int k = 0; k < el_array[e].fault_count; ++k) {
      fault_origin& o = el_array[e].faults[k];
      if (o.status != DETECTED) continue;
      --total_faults_detected;
      --total_faults_detdrop;
      o.status = SUSPENDED;
      o.detect_mark = 0;
      o.hard_detections = 0;
      o.possible_detections = 0;
      o.activity = 0;
    }
  sim_reset_garbage_memory();
  if (dct_file != nullptr) {
    std::fclose(dct_file);
    dct_file = nullptr;  // opened again, with its header, by the next vector
  }
  if (sim_tvc_pair_pending()) sim_tvc_pair_abandon();  // likewise
  sim_restart_stt_file();
  vector_count = 1;
  for (int j = 0; j <= nbr_PI; ++j) zeros_count_array[j] = ones_count_array[j] = 0;
  for (po_transition_rec* p = PO_transition_count_list; p != nullptr; p = p->next) {
    p->to0 = p->to1 = p->vectors0 = p->vectors1 = 0;
    p->last = 2;
  }
  for (tri_state_po_rec* t = tri_state_POs; t != nullptr; t = t->next) t->run = t->total = 0;
  // The first kept vector may equal the last one simulated: an X vector in
  // between makes it a change, so it is simulated.
  for (int k = 1; k <= in_pin_count; ++k) vector_array[k] = static_cast<char>(convl('X'));
}

int count_detected() {
  int n = 0;
  for (int e = 1; e <= element_count; ++e)
    for (int k = 0; k < el_array[e].fault_count; ++k) n += el_array[e].faults[k].status == DETECTED ? 1 : 0;
  return n;
}

}  // namespace

namespace {

// The fault loop's own fault simulation on the gate model, once decided.
struct parallel_drops {
  bool decided = false;
  bool active = false;
  atg_parallel_model model;
  std::string one;                           // the vector being simulated
  std::vector<atg_parallel_fault> faults;    // the faults still simulated that this vector excites
  std::vector<fault_origin*> origins;        // and their origins
  std::vector<std::size_t> where;            // and their places in the lists below
  // Every fault of the list in its order, but those dropped here (a
  // dropped fault is simulated no more while the fault loop drops faults).
  bool listed = false;
  std::vector<atg_parallel_fault> listed_faults;
  std::vector<fault_origin*> listed_origins;
  // The faults the next vector detects, where the caller's own simulation
  // of it on the gate model already tells (atg_parallel_drop_known).
  const std::vector<fault_origin*>* known = nullptr;
};
parallel_drops drops;

// At the first vector: the fault loop's vectors are simulated on the gate
// model when the compaction will apply the kept ones through the fault
// simulation anyway (a combinational run of simple gates whose vectors the
// compaction takes), no fault is dropped yet, a fault is dropped at its
// first detection, and every fault sits on a pin of the model.
void decide_parallel_drops() {
  drops.decided = true;
  // The fault simulation has counted no vector yet (0 before its first).
  if (!atg_compaction_enabled || !podem_flag || ff_count > 0 || vector_count > 1 || not_compactable(false) != nullptr)
    return;
  if (detection_threshold != 1 || total_faults_detected != 0 || tri_state_POs != nullptr) return;
  if (!drops.model.build()) return;
  for (int e = 1; e <= element_count; ++e)
    for (int k = 0; k < el_array[e].fault_count; ++k) {
      const fault_origin& o = el_array[e].faults[k];
      if (o.status == DETECTED || o.status == PROBABLE || !drops.model.fits({e, o.pin, o.stuck_at, o.net})) return;
    }
  drops.active = true;
}

}  // namespace

void atg_compaction_note_vector() {
  if (reapplying || incoming_vector_array == nullptr || trial_lsimg) return;
  if (!drops.decided) decide_parallel_drops();
  applied.emplace_back(incoming_vector_array, static_cast<std::size_t>(nbr_PI));
}

bool atg_parallel_drops() { return drops.active; }

bool atg_compaction_reapplying() { return reapplying; }

bool atg_compaction_good_machine_only() { return reapplying && good_machine_only; }

int atg_parallel_net_value(int net) { return drops.active ? drops.model.net_value(net) : 2; }

void atg_parallel_drop_known(const std::vector<fault_origin*>* detected) { drops.known = detected; }

namespace {

// Drops a fault the vector being simulated detects, as the fault
// simulation drops a fault at its first hard detection.
void drop_detected(fault_origin& o) {
  o.status = DETECTED;
  o.detect_mark = 1;
  o.hard_detections = 1;
  o.vector = vector_count;
  ++total_faults_detected;
  ++total_faults_detdrop;
}

// The listed faults without those dropped (each marked null first).
void keep_listed() {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < drops.listed_faults.size(); ++i) {
    if (drops.listed_origins[i] == nullptr) continue;
    drops.listed_faults[kept] = drops.listed_faults[i];
    drops.listed_origins[kept++] = drops.listed_origins[i];
  }
  drops.listed_faults.resize(kept);
  drops.listed_origins.resize(kept);
}

}  // namespace

void atg_parallel_drop_vector() {
  if (sim_interrupt_trapped_flag) sim_interrupt_handler();  // polled where the fault simulation polls it
  if (vector_count < 1) vector_count = 1;  // the first vector, as the fault simulation's first run counts it
  drops.one.assign(incoming_vector_array, static_cast<std::size_t>(nbr_PI));
  // A vector that is not binary detects nothing here: the kept vectors'
  // simulation at the end judges it.
  if (!drops.listed) {
    drops.listed = true;
    for (int e = 1; e <= element_count; ++e)
      for (int k = 0; k < el_array[e].fault_count; ++k) {
        fault_origin& o = el_array[e].faults[k];
        drops.listed_faults.push_back({e, o.pin, o.stuck_at, o.net});
        drops.listed_origins.push_back(&o);
      }
  }
  // Set in place: only the gates the inputs changed since the last vector
  // reach are evaluated again.
  const long binary = drops.model.change_vector(drops.one);
  if (binary >= 0 && drops.known != nullptr) {
    // The caller's own simulation of the vector named its detections: no
    // fault is simulated here. A DETECTED fault is simulated no more, so
    // each one leaves the list. The list is taken once.
    const std::vector<fault_origin*>& known = *drops.known;
    drops.known = nullptr;
    if (!known.empty()) {
      for (fault_origin* o : known) drop_detected(*o);
      for (fault_origin*& o : drops.listed_origins)
        if (o->status == DETECTED) o = nullptr;
      keep_listed();
    }
  } else if (binary >= 0) {
    drops.faults.clear();
    drops.origins.clear();
    drops.where.clear();
    for (std::size_t i = 0; i < drops.listed_faults.size(); ++i) {
      fault_origin* o = drops.listed_origins[i];
      if (!sim_fault_is_simulated(o->status)) continue;
      const atg_parallel_fault& f = drops.listed_faults[i];
      if (!drops.model.excited(f)) continue;  // its machine is the good one: not detected
      drops.faults.push_back(f);
      drops.origins.push_back(o);
      drops.where.push_back(i);
    }
    bool dropped = false;
    for (std::size_t b = 0; b < drops.faults.size(); b += 64) {
      const std::size_t n = std::min<std::size_t>(64, drops.faults.size() - b);
      for (word m = drops.model.detect_group(drops.faults.data() + b, n); m != 0; m &= m - 1) {
        // Dropped as the fault simulation drops a fault at its first hard
        // detection.
        const std::size_t j = b + static_cast<std::size_t>(std::countr_zero(m));
        drop_detected(*drops.origins[j]);
        drops.listed_origins[drops.where[j]] = nullptr;
        dropped = true;
      }
    }
    if (dropped) keep_listed();
  }
  ++vector_count;  // the next vector's number, as the fault simulation counts
}

namespace {

// The kept vectors' detections taken from the gate model: per net, the
// faults the vector being applied detects there, recorded at the net's
// strobes as the fault simulation records a hard detection.
struct model_detections {
  std::vector<std::vector<fault_origin*>> at_net;
  std::vector<int> nets;                      // the nets with faults in at_net
  std::vector<std::pair<int, int>> outputs;   // the gates driving primary outputs, with their nets
};
model_detections judged;

// Whether the fault simulation of the kept vectors would detect each fault
// exactly where the gate model does, so that its detections can be taken
// from the model: each fault dropped at its first hard detection, binary
// good and faulty values detected as hard under the detection options
// (strength, tester sees Z), every fault detected regardless of the
// generator's target, no supply current detection, no fault-effect counts
// in the detected-fault lines, and every element without delay (each
// machine settled when the outputs are strobed).
bool model_judges() {
  if (!atg_compaction_model_detections || detection_threshold != 1 || debug >= 2 ||
      sim_atg_rtest_detect_only_fault_ID != 0 || sim_iddq_sa01_detect || sim_iddq_bus_conflict_detect)
    return false;
  if (sim_detect_result(LS_A0, LS_A1) != 1 || sim_detect_result(LS_A1, LS_A0) != 1) return false;
  for (int e = 1; e <= element_count; ++e) {
    const sim_el& el = el_array[e];
    if (el.delay[0] != 0 || el.delay[1] != 0 || el.delay[2] != 0 || el.pp_delayed) return false;
  }
  return true;
}

// Before the kept vector `v` is applied: the gate model's detections of
// `faults` (their origins `origins`) by it, at each primary output.
void judge_vector(const std::string& v, const std::vector<atg_parallel_fault>& faults,
                  const std::vector<fault_origin*>& origins) {
  if (drops.model.change_vector(v) < 0) return;  // not binary: nothing detected here
  for (std::size_t b = 0; b < faults.size(); b += 64) {
    const std::size_t n = std::min<std::size_t>(64, faults.size() - b);
    if (drops.model.detect_group(faults.data() + b, n) == 0) continue;
    for (auto [g, net] : judged.outputs)
      for (word m = drops.model.group_differs(g); m != 0; m &= m - 1) {
        std::vector<fault_origin*>& at = judged.at_net[static_cast<std::size_t>(net)];
        if (at.empty()) judged.nets.push_back(net);
        at.push_back(origins[b + static_cast<std::size_t>(std::countr_zero(m))]);
      }
  }
}

// The strobe of `net` in a kept vector: records, as the fault simulation
// records a hard detection there, each fault the gate model says differs
// at the net and no earlier strobe of the vector recorded; the faulty value
// is the good one's opposite. Nothing where the good machine is not the
// gate model's or its value may still change.
void record_at_strobe(int net) {
  if (net < 0 || static_cast<std::size_t>(net) >= judged.at_net.size()) return;
  const sim_net& n = net_array[net];
  if (n.pending != nullptr && (n.pending_value != n.value || n.pending->next_pending != nullptr)) return;
  const int good = n.value;
  if (good != (drops.model.net_value(net) == 1 ? LS_A1 : LS_A0)) return;
  const int faulty = good == LS_A1 ? LS_A0 : LS_A1;
  // The faults of the net's driver first, as the fault simulation visits
  // them; then the others in the fault list's order.
  const std::vector<fault_origin*>& at = judged.at_net[static_cast<std::size_t>(net)];
  const int driver = at.empty() ? 0 : net_array[net].conn[net_array[net].fanouts].el;
  for (int own = 1; own >= 0; --own)
    for (fault_origin* o : at)
      if ((fault_id_element(o->id) == driver) == (own == 1) && o->status != DETECTED)
        sim_record_fault_detection(o, net, 1, faulty, SIM_DETECT_STROBE);
}

// With the kept vectors judged by the gate model: the faults the run
// left undetected but still simulates (given up, not worth a search, not
// yet targeted) join `faults` and `ids`, each with the first kept vector
// the model says detects it in `first` (those no kept vector detects stay
// out). The generated vectors detected none of them, but a kept vector
// changed in a few inputs may: the fault simulation would detect it there.
void add_undetected(const std::vector<int>& kept, std::vector<atg_parallel_fault>& faults, std::vector<fault_id>& ids,
                    std::vector<int>& first) {
  std::vector<std::string> vectors;
  for (int k : kept) vectors.push_back(applied[static_cast<std::size_t>(k)]);
  if (!drops.model.set_vectors(vectors)) return;
  std::vector<word> mask;
  for (int e = 1; e <= element_count; ++e)
    for (int k = 0; k < el_array[e].fault_count; ++k) {
      const fault_origin& o = el_array[e].faults[k];
      if (o.status == DETECTED || !sim_fault_is_simulated(o.status)) continue;
      const atg_parallel_fault f{e, o.pin, o.stuck_at, o.net};
      if (!drops.model.detections(f, mask)) continue;
      for (std::size_t w = 0; w < mask.size(); ++w)
        if (mask[w] != 0) {
          faults.push_back(f);
          ids.push_back(o.id);
          first.push_back(static_cast<int>(w * 64 + static_cast<std::size_t>(std::countr_zero(mask[w]))));
          break;
        }
    }
}

// Takes the detections back and applies the kept vectors again through the
// fault simulation. With `by_model` the kept vectors are simulated for
// the good machine only, no fault simulated: the faults of `ids` (places
// `faults`) the gate model says the kept vector `first` names detects are
// recorded at its strobes (the vector's other strobes see only the good
// machine), and so are the undetected faults a kept vector detects
// (add_undetected). Else each fault is reactivated just before that
// vector and the fault simulation judges it, the undetected faults being
// simulated all along. Prints the closing comparison.
void apply_kept(const std::vector<int>& kept, std::vector<int> first, std::vector<atg_parallel_fault> faults,
                std::vector<fault_id> ids, std::size_t total, bool by_model) {
  const int before = count_detected();
  if (by_model) add_undetected(kept, faults, ids, first);
  take_detections_back();
  // Every fault simulated again was detected before and is dropped at its
  // detection by a kept vector: the activity and fault-effect limits, which
  // bound the cost of faults that are never detected, must not drop one
  // before that (a kept vector may spread its effects further than the
  // vector that detected it first).
  const int saved_activity = hyperactive_limit;
  const uint32_t saved_effects = hyper_FE_count_limit;
  hyperactive_limit = 0;
  hyper_FE_count_limit = UINT32_MAX;
  // A fault is simulated again from the kept vector that detects it first:
  // the vectors before it would not detect it, so it is reactivated just
  // before that vector, and each fault costs one vector's simulation.
  std::vector<std::vector<std::size_t>> starting(kept.size());
  for (std::size_t k = 0; k < ids.size(); ++k) starting[static_cast<std::size_t>(first[k])].push_back(k);
  // Each vector's faults in the fault list's order, the order in which the
  // fault simulation records a strobe's detections.
  auto list_order = [&](std::size_t a, std::size_t b) {
    const int ea = fault_id_element(ids[a]), eb = fault_id_element(ids[b]);
    return ea != eb ? ea < eb : fault_id_origin_index(ids[a]) < fault_id_origin_index(ids[b]);
  };
  for (std::vector<std::size_t>& at : starting) std::sort(at.begin(), at.end(), list_order);
  std::vector<atg_parallel_fault> vector_faults;
  std::vector<fault_origin*> vector_origins;
  if (by_model) {
    judged.at_net.assign(static_cast<std::size_t>(net_count) + 1, {});
    judged.outputs.clear();
    for (int k = 0; k < nbr_PO; ++k)
      if (out_fans[k].gate >= 1 && out_fans[k].gate <= no_comp) judged.outputs.emplace_back(out_fans[k].gate, out_fans[k].net);
    std::sort(judged.outputs.begin(), judged.outputs.end());
    judged.outputs.erase(std::unique(judged.outputs.begin(), judged.outputs.end()), judged.outputs.end());
    sim_fault_detect_strobe_hook = record_at_strobe;
  }
  reapplying = true;
  good_machine_only = by_model;
  for (std::size_t j = 0; j < kept.size(); ++j) {
    const std::string& v = applied[static_cast<std::size_t>(kept[j])];
    if (by_model) {
      vector_faults.clear();
      vector_origins.clear();
      for (std::size_t k : starting[j]) {
        vector_faults.push_back(faults[k]);
        vector_origins.push_back(sim_get_foa(ids[k]));
      }
      judge_vector(v, vector_faults, vector_origins);
    } else {
      for (std::size_t k : starting[j]) sim_activate_fault_origin(ids[k]);
    }
    std::copy(v.begin(), v.end(), incoming_vector_array);
    atg_links.vector_vozo();
    for (int net : judged.nets) judged.at_net[static_cast<std::size_t>(net)].clear();
    judged.nets.clear();
  }
  reapplying = false;
  good_machine_only = false;
  sim_fault_detect_strobe_hook = nullptr;
  judged = {};
  hyperactive_limit = saved_activity;
  hyper_FE_count_limit = saved_effects;
  const int after = count_detected();
  std::printf("\nCompaction: the %zu kept vectors detect %d faults; the %zu generated ones detected %d.\n",
              kept.size(), after, total, before);
  if (after < before && by_model)
    std::printf("Compaction: %d faults the generator's own simulation dropped are not recorded at the kept "
                "vectors' strobes (a strobe skipped or a good value not the gate model's): they stay suspended.\n",
                before - after);
  else if (after < before)
    std::printf("Compaction: %d faults the generator's own simulation dropped are not detected by the fault "
                "simulation: they stay undetected.\n", before - after);
}

// The DETECTED faults: their places and ids.
void detected_faults(std::vector<atg_compaction_fault>& faults, std::vector<fault_id>& ids) {
  for (int e = 1; e <= element_count; ++e)
    for (int k = 0; k < el_array[e].fault_count; ++k) {
      const fault_origin& o = el_array[e].faults[k];
      if (o.status != DETECTED) continue;
      faults.push_back({e, o.pin, o.stuck_at, o.net});
      ids.push_back(o.id);
    }
}

// The good values alone: the bound of the simulation's memory where
// atg_compaction_keep bounds its detection lists itself.
bool too_many_gates_and_vectors() { return static_cast<double>(no_gate) * static_cast<double>(applied.size()) > 1e9; }

// The simulation holds a good value per gate and vector and, per vector,
// the faults it detects (at most every fault): beyond these sizes its
// memory would outgrow the run's own.
bool too_large(std::size_t faults) {
  return too_many_gates_and_vectors() ||
         static_cast<double>(faults) * static_cast<double>(applied.size()) > atg_compaction_listed_pairs;
}

// The end of a run whose fault loop dropped faults by its own simulation:
// the fault simulation has seen no vector yet, so the kept vectors (every
// vector when they cannot be compacted or, without `compact`, when the run
// ended before the fault loop did) are applied through it, which writes
// the run's files and decides every status.
void settle_parallel_drops(bool compact) {
  drops.active = false;
  std::vector<atg_compaction_fault> faults;
  std::vector<fault_id> ids;
  detected_faults(faults, ids);
  const std::size_t total = applied.size();
  std::vector<int> kept, first;
  const char* why = compact ? not_compactable() : "the run ended early";
  if (why == nullptr && too_many_gates_and_vectors()) why = "too many faults and vectors for the compaction's simulation";
  bool too_many = false;
  if (why == nullptr && !atg_compaction_keep(applied, faults, kept, first, &too_many))
    why = too_many ? "too many faults and vectors for the compaction's simulation" : "the generated vectors are not all binary";
  // Where the kept vectors and each fault's first detecting one come from
  // the gate model, it also judges them when the fault simulation would
  // judge them alike.
  const bool by_model = why == nullptr && model_judges();
  if (by_model)
    std::printf("\nThe fault loop dropped faults by the generator's own simulation of each vector; that "
                "simulation judges the kept vectors too, which the fault simulation applies again for the good "
                "machine.\n");
  else
    std::printf("\nThe fault loop dropped faults by the generator's own simulation of each vector; the fault "
                "simulation judges the vectors applied again without its activity and fault-effect limits.\n");
  if (why != nullptr) {
    kept.clear();
    for (std::size_t v = 0; v < total; ++v) kept.push_back(static_cast<int>(v));
    // Each fault from the first vector that detects it, where the gate
    // model can tell; else from the first vector.
    first.assign(faults.size(), 0);
    atg_parallel_model model;
    std::vector<word> mask;
    if (!too_large(faults.size()) && model.build() && model.set_vectors(applied))
      for (std::size_t k = 0; k < faults.size(); ++k) {
        if (!model.detections(faults[k], mask)) continue;
        for (std::size_t w = 0; w < mask.size(); ++w)
          if (mask[w] != 0) {
            first[k] = static_cast<int>(w * 64 + static_cast<std::size_t>(std::countr_zero(mask[w])));
            break;
          }
      }
    std::printf("\nVectors not compacted: %s; every vector applied again:\n", why);
  } else if (kept.size() == total) {
    std::printf("\nCompaction: every one of the %zu vectors is needed; applied again:\n", total);
  } else {
    std::printf("\nCompaction: %zu of %zu vectors kept (by fault simulation of every vector); applied again:\n",
                kept.size(), total);
  }
  apply_kept(kept, first, faults, ids, total, by_model);
}

}  // namespace

void atg_settle_parallel_drops() {
  if (drops.active) settle_parallel_drops(false);
}

void atg_compact_vectors() {
  if (drops.active) {
    settle_parallel_drops(true);
    return;
  }
  // Only the combinational generator's runs on circuits without state
  // elements are compacted.
  if (!atg_compaction_enabled || applied.empty() || !podem_flag || ff_count > 0) return;
  if (const char* why = not_compactable()) {
    std::printf("\nVectors not compacted: %s.\n", why);
    return;
  }
  std::vector<atg_compaction_fault> faults;
  std::vector<fault_id> ids;
  detected_faults(faults, ids);
  if (too_many_gates_and_vectors()) {
    std::printf("\nVectors not compacted: too many faults and vectors for the compaction's simulation.\n");
    return;
  }
  std::vector<int> kept, first;
  bool too_many = false;
  if (!atg_compaction_keep(applied, faults, kept, first, &too_many)) {
    std::printf(too_many ? "\nVectors not compacted: too many faults and vectors for the compaction's simulation.\n"
                         : "\nVectors not compacted: the circuit's elements are not all simple gates.\n");
    return;
  }
  const std::size_t total = applied.size();
  if (kept.size() == total) {
    std::printf("\nCompaction: every one of the %zu vectors is needed.\n", total);
    return;
  }
  std::printf("\nCompaction: %zu of %zu vectors kept (by fault simulation of every vector); applied again:\n",
              kept.size(), total);
  apply_kept(kept, first, faults, ids, total, false);
}
