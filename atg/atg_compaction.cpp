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
#include "atg/atg_implier.h"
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
#include "sim/control/sim_output_file_cmds.h"
#include "sim/control/sim_print_file.h"
#include "sim/control/sim_tvc_pair.h"
#include "sim/kernel/sim_atg_target.h"
#include "sim/kernel/sim_dead_ends.h"
#include "sim/kernel/sim_fault_counts.h"
#include "sim/kernel/sim_fault_marking.h"
#include "sim/sim_model.h"
#include "sim/stimulus/sim_run.h"
#include "sim/stimulus/sim_vec_reader.h"
#include "sim/testmode/sim_qvtl.h"
#include "sim/testmode/sim_toggle.h"
#include "sim/testmode/sim_vcd.h"
#include "sim/testmode/sim_wgl.h"

int atg_compaction_enabled = 1;

namespace {

std::vector<std::string> applied;  // every vector vector_vozo simulated, in order
bool reapplying = false;

using word = uint64_t;

bool supported(const atg_gate* r) {
  switch (r->type) {
    case AND_GATE: case NAND_GATE: case OR_GATE: case NOR_GATE: case XOR_GATE: case XNOR_GATE:
    case INV: case BUF: case BUFF: case DEL:
      break;
    default:
      return false;
  }
  if (r->no_outputs != 1 || r->no_fanin < 1 || r->out_nets == nullptr) return false;
  for (int i = 0; i < r->no_fanin; ++i)
    if (r->fanin[i] == 0) return false;
  return true;
}

// The gate's output word from its input words.
word evaluate(int type, const word* in, int n) {
  word v = in[0];
  switch (type) {
    case AND_GATE: case NAND_GATE:
      for (int i = 1; i < n; ++i) v &= in[i];
      break;
    case OR_GATE: case NOR_GATE:
      for (int i = 1; i < n; ++i) v |= in[i];
      break;
    case XOR_GATE: case XNOR_GATE:
      for (int i = 1; i < n; ++i) v ^= in[i];
      break;
    default:
      break;
  }
  return atg_inverting(type) ? ~v : v;
}

// The bit-parallel model: gates in topological order, each gate's good
// value per word of 64 vectors, the gates that drive an output.
class ParallelModel {
 public:
  bool build(const std::vector<std::string>& vectors) {
    if (no_gate != no_comp + nbr_PI + 1 || gate_buf == nullptr) return false;  // supply gates
    const std::size_t gates = static_cast<std::size_t>(no_gate);
    for (int g = 1; g <= no_comp; ++g)
      if (!supported(gate_buf[g])) return false;
    // The implication's topological order (empty with a loop); every gate
    // here has its inputs driven, so any such order evaluates it after them.
    order_ = atg_implier_order();
    if (order_.empty()) return false;
    rank_.assign(gates, 0);
    for (std::size_t k = 0; k < order_.size(); ++k) rank_[static_cast<std::size_t>(order_[k])] = static_cast<int>(k);
    drives_output_.assign(gates, 0);
    for (int k = 0; k < nbr_PO; ++k) {
      const int g = out_fans[k].gate;
      if (g < 1 || g > no_comp) continue;  // an input wired to an output holds no fault effect
      if (gate_buf[g]->out_nets[0] != out_fans[k].net) return false;
      drives_output_[static_cast<std::size_t>(g)] = 1;
    }
    // Good values.
    n_ = vectors.size();
    words_ = (n_ + 63) / 64;
    good_.assign(gates * words_, 0);
    for (std::size_t v = 0; v < n_; ++v) {
      if (vectors[v].size() < static_cast<std::size_t>(nbr_PI)) return false;
      for (int i = 0; i < nbr_PI; ++i) {
        const char c = vectors[v][static_cast<std::size_t>(i)];
        if (c != '0' && c != '1') return false;
        if (c == '1') good(no_comp + 1 + i, v / 64) |= word{1} << (v % 64);
      }
    }
    std::vector<word> in;
    for (int g : order_) {
      if (g < 1 || g > no_comp) continue;
      const atg_gate* r = gate_buf[g];
      in.resize(static_cast<std::size_t>(r->no_fanin));
      for (std::size_t w = 0; w < words_; ++w) {
        for (int i = 0; i < r->no_fanin; ++i) in[static_cast<std::size_t>(i)] = good(r->fanin[i], w);
        good(g, w) = evaluate(r->type, in.data(), r->no_fanin);
      }
    }
    faulty_.assign(gates, 0);
    stamp_.assign(gates, 0);
    return true;
  }

  // The vectors that detect the fault, one bit each (vector v is bit v % 64
  // of word v / 64); false when the fault does not fit the model.
  bool detections(const atg_compaction_fault& f, std::vector<word>& mask) {
    mask.assign(words_, 0);
    if (f.element < 1 || f.element > no_comp || (f.stuck_at != 0 && f.stuck_at != 1)) return false;
    const atg_gate* site = gate_buf[f.element];
    const int input = f.pin - 2;
    if (f.pin == 1 ? site->out_nets[0] != f.net : input < 0 || input >= site->no_fanin || site->in_nets[input] != f.net)
      return false;
    if (cone_gate_ != f.element) make_cone(f.element);
    const word stuck = f.stuck_at == 1 ? ~word{0} : word{0};
    for (std::size_t w = 0; w < words_; ++w) {
      ++now_;
      word diff = 0;
      for (int g : cone_) {
        const atg_gate* r = gate_buf[g];
        word v;
        if (g == f.element && f.pin == 1) {
          v = stuck;
        } else {
          in_.resize(static_cast<std::size_t>(r->no_fanin));
          for (int i = 0; i < r->no_fanin; ++i) {
            const std::size_t d = static_cast<std::size_t>(r->fanin[i]);
            in_[static_cast<std::size_t>(i)] = stamp_[d] == now_ ? faulty_[d] : good(r->fanin[i], w);
          }
          if (g == f.element) in_[static_cast<std::size_t>(input)] = stuck;
          v = evaluate(r->type, in_.data(), r->no_fanin);
        }
        faulty_[static_cast<std::size_t>(g)] = v;
        stamp_[static_cast<std::size_t>(g)] = now_;
        if (drives_output_[static_cast<std::size_t>(g)]) diff |= v ^ good(g, w);
      }
      if (w == words_ - 1 && n_ % 64 != 0) diff &= (word{1} << (n_ % 64)) - 1;
      mask[w] = diff;
    }
    return true;
  }

 private:
  word& good(int g, std::size_t w) { return good_[static_cast<std::size_t>(g) * words_ + w]; }

  // The gate and every gate it reaches, in topological order.
  void make_cone(int g) {
    cone_gate_ = g;
    cone_.clear();
    ++now_;
    cone_.push_back(g);
    stamp_[static_cast<std::size_t>(g)] = now_;
    for (std::size_t k = 0; k < cone_.size(); ++k) {
      const atg_gate* r = gate_buf[cone_[k]];
      for (int i = 0; i < r->no_fanout; ++i) {
        const int h = r->fanout[i];
        if (stamp_[static_cast<std::size_t>(h)] == now_) continue;
        stamp_[static_cast<std::size_t>(h)] = now_;
        cone_.push_back(h);
      }
    }
    std::sort(cone_.begin(), cone_.end(),
              [this](int a, int b) { return rank_[static_cast<std::size_t>(a)] < rank_[static_cast<std::size_t>(b)]; });
  }

  std::vector<int> order_, rank_, cone_;
  std::vector<char> drives_output_;
  std::vector<word> good_, faulty_, in_;
  std::vector<long> stamp_;
  long now_ = 0;
  int cone_gate_ = -1;
  std::size_t n_ = 0, words_ = 0;
};

// Why the run's vectors cannot be compacted, or null.
const char* not_compactable() {
  if (comb_loops_flag) return "combinational loops";
  if (atg_target_validation_flag || init_vectors) return "validation mode or seed vectors";
  if (global_pin_freeze_list != nullptr || VCC_vec_index_list != nullptr || GND_vec_index_list != nullptr)
    return "frozen or supply-tied inputs";
  if ((spt_file != nullptr && spt_file != sim_stdout && spt_file != stdout) || wgl_file != nullptr || qvtl_file != nullptr || vcd_file != nullptr || iddq_flag ||
      toggle_count_option || toggle_strobe_set_option)
    return "print, waveform, toggle or IDDQ outputs";
  if (probable_detected != 0) return "possible detections";
  if (static_cast<long>(applied.size()) != vector_count - 1) return "vectors applied outside the generator";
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

void atg_compaction_note_vector() {
  if (reapplying || incoming_vector_array == nullptr || trial_lsimg) return;
  applied.emplace_back(incoming_vector_array, static_cast<std::size_t>(nbr_PI));
}

namespace {

// One pass over the vectors in `order`: a vector is kept when it detects a
// fault that no vector kept before it in the pass detects. Returns the
// kept vectors in ascending order.
std::vector<int> cover_pass(const std::vector<int>& order, const std::vector<std::vector<int>>& detected_by,
                            std::size_t faults) {
  std::vector<char> covered(faults, 0);
  std::vector<int> kept;
  for (int v : order) {
    const std::vector<int>& fs = detected_by[static_cast<std::size_t>(v)];
    bool needed = false;
    for (int f : fs) needed = needed || !covered[static_cast<std::size_t>(f)];
    if (!needed) continue;
    for (int f : fs) covered[static_cast<std::size_t>(f)] = 1;
    kept.push_back(v);
  }
  std::sort(kept.begin(), kept.end());
  return kept;
}

// A greedy cover: the vector detecting the most faults not yet covered
// first (the later vector on a tie), until every fault is covered; then a
// vector all of whose faults another chosen vector detects too is dropped,
// the last chosen first. Returns the chosen vectors in ascending order.
std::vector<int> greedy_cover(const std::vector<std::vector<int>>& detected_by, std::size_t faults) {
  std::vector<char> covered(faults, 0);
  std::vector<std::pair<std::size_t, int>> heap;  // (uncovered count when pushed, vector)
  for (std::size_t v = 0; v < detected_by.size(); ++v)
    if (!detected_by[v].empty()) heap.emplace_back(detected_by[v].size(), static_cast<int>(v));
  std::make_heap(heap.begin(), heap.end());
  std::vector<int> chosen;
  while (!heap.empty()) {
    std::pop_heap(heap.begin(), heap.end());
    auto [count, v] = heap.back();
    heap.pop_back();
    std::size_t now = 0;
    for (int f : detected_by[static_cast<std::size_t>(v)]) now += covered[static_cast<std::size_t>(f)] ? 0 : 1;
    if (now == 0) continue;
    if (now < count) {  // its count fell since it was pushed: back in the heap with the count it has now
      heap.emplace_back(now, v);
      std::push_heap(heap.begin(), heap.end());
      continue;
    }
    chosen.push_back(v);
    for (int f : detected_by[static_cast<std::size_t>(v)]) covered[static_cast<std::size_t>(f)] = 1;
  }
  std::vector<int> times(faults, 0);
  for (int v : chosen)
    for (int f : detected_by[static_cast<std::size_t>(v)]) ++times[static_cast<std::size_t>(f)];
  std::vector<int> kept;
  for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) {
    const std::vector<int>& fs = detected_by[static_cast<std::size_t>(*it)];
    bool redundant = true;
    for (int f : fs) redundant = redundant && times[static_cast<std::size_t>(f)] > 1;
    if (redundant) {
      for (int f : fs) --times[static_cast<std::size_t>(f)];
    } else {
      kept.push_back(*it);
    }
  }
  std::sort(kept.begin(), kept.end());
  return kept;
}

}  // namespace

bool atg_compaction_keep(const std::vector<std::string>& vectors, const std::vector<atg_compaction_fault>& faults,
                         std::vector<int>& kept, std::vector<int>& first) {
  kept.clear();
  first.clear();
  ParallelModel model;
  if (!model.build(vectors)) return false;
  // Per vector, the faults it detects.
  std::vector<std::vector<int>> detected_by(vectors.size());
  std::vector<word> mask;
  for (std::size_t k = 0; k < faults.size(); ++k) {
    if (!model.detections(faults[k], mask)) return false;
    bool any = false;
    for (std::size_t w = 0; w < mask.size(); ++w)
      for (word m = mask[w]; m != 0; m &= m - 1) {
        detected_by[w * 64 + static_cast<std::size_t>(std::countr_zero(m))].push_back(static_cast<int>(k));
        any = true;
      }
    if (!any) return false;
  }
  for (std::size_t v = 0; v < vectors.size(); ++v) kept.push_back(static_cast<int>(v));
  // Reverse order first (every fault keeps its last detecting vector), then
  // forward over what is left, until a round drops nothing.
  for (std::size_t before = 0; before != kept.size();) {
    before = kept.size();
    kept = cover_pass(std::vector<int>(kept.rbegin(), kept.rend()), detected_by, faults.size());
    kept = cover_pass(kept, detected_by, faults.size());
  }
  // A greedy cover is usually smaller; neither is always.
  std::vector<int> greedy = greedy_cover(detected_by, faults.size());
  if (greedy.size() < kept.size()) kept = std::move(greedy);
  first.assign(faults.size(), -1);
  for (std::size_t j = kept.size(); j-- > 0;)
    for (int f : detected_by[static_cast<std::size_t>(kept[j])]) first[static_cast<std::size_t>(f)] = static_cast<int>(j);
  return true;
}

void atg_compact_vectors() {
  // Only the combinational generator's runs on circuits without state
  // elements are compacted.
  if (!atg_compaction_enabled || applied.empty() || !podem_flag || ff_count > 0) return;
  if (const char* why = not_compactable()) {
    std::printf("\nVectors not compacted: %s.\n", why);
    return;
  }
  std::vector<atg_compaction_fault> faults;
  std::vector<fault_id> ids;
  for (int e = 1; e <= element_count; ++e)
    for (int k = 0; k < el_array[e].fault_count; ++k) {
      const fault_origin& o = el_array[e].faults[k];
      if (o.status != DETECTED) continue;
      faults.push_back({e, o.pin, o.stuck_at, o.net});
      ids.push_back(o.id);
    }
  // The simulation holds a good value per gate and vector and, per vector,
  // the faults it detects (at most every fault): beyond these sizes its
  // memory would outgrow the run's own.
  const double vectors = static_cast<double>(applied.size());
  if (static_cast<double>(no_gate) * vectors > 1e9 || static_cast<double>(faults.size()) * vectors > 5e7) {
    std::printf("\nVectors not compacted: too many faults and vectors for the compaction's simulation.\n");
    return;
  }
  std::vector<int> kept, first;
  if (!atg_compaction_keep(applied, faults, kept, first)) {
    std::printf("\nVectors not compacted: the circuit's elements are not all simple gates.\n");
    return;
  }
  const std::size_t total = applied.size();
  if (kept.size() == total) {
    std::printf("\nCompaction: every one of the %zu vectors is needed.\n", total);
    return;
  }
  std::printf("\nCompaction: %zu of %zu vectors kept (by fault simulation of every vector); applied again:\n",
              kept.size(), total);
  const int before = count_detected();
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
  std::vector<std::vector<fault_id>> starting(kept.size());
  for (std::size_t k = 0; k < ids.size(); ++k) starting[static_cast<std::size_t>(first[k])].push_back(ids[k]);
  reapplying = true;
  for (std::size_t j = 0; j < kept.size(); ++j) {
    for (fault_id f : starting[j]) sim_activate_fault_origin(f);
    const std::string& v = applied[static_cast<std::size_t>(kept[j])];
    std::copy(v.begin(), v.end(), incoming_vector_array);
    vector_vozo();
  }
  reapplying = false;
  hyperactive_limit = saved_activity;
  hyper_FE_count_limit = saved_effects;
  const int after = count_detected();
  std::printf("\nCompaction: the %zu kept vectors detect %d faults; the %zu generated ones detected %d.\n",
              kept.size(), after, total, before);
}
