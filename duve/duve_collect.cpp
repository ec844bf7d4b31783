// Per-vector data collection (kyp_duve's dft_collect_data hook) and the
// pruning of the observed-fault lists.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unordered_set>

#include "duve/duve_advisor.h"
#include "duve/duve_data.h"
#include "lib/xpt/xpt_util.h"
#include "sim/kernel/sim_fault_counts.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"

int dft_vector_count = 0;
time_t dft_progress_time = 0;  // start of the simulation or the last progress line

namespace {

std::vector<int32_t> out_net_of;  // element -> output net, built on the first collection
int base_detected = 0;            // detections at the last pruning
int base_probable = 0;

// Lists longer than this get a set beside them for the duplicate test.
constexpr size_t kSetThreshold = 16;

bool is_open_status(int s) { return s == 0 || s == 4 || s == 9; }

void add_observed(int net, fault_id id) {
  dft_net_rec& r = net_data[static_cast<size_t>(net)];
  if (r.observed_set != nullptr) {
    if (!r.observed_set->insert(id).second) return;
  } else {
    // Newest entries are at the end: search from there.
    for (auto it = r.observed.rbegin(); it != r.observed.rend(); ++it)
      if (*it == id) return;
  }
  if (r.observed.size() == r.observed.capacity()) r.observed.reserve(r.observed.size() + 5);
  r.observed.push_back(id);
  if (r.observed_set == nullptr && r.observed.size() > kSetThreshold)
    r.observed_set = new std::unordered_set<fault_id>(r.observed.begin(), r.observed.end());
}

}  // namespace

int dft_visible_pair(int g, int f) {
  const int a = ACTIVE[g], b = ACTIVE[f];
  if (a == 0) return b == 1 || f == 8 || (g == 8 && b == 0);
  if (a == 1) return b == 0 || f == 8 || (g == 8 && b == 1);
  return g == 8 && (b == 0 || b == 1);
}

int compare_fault_ids(const void* a, const void* b) {
  const fault_id x = *static_cast<const fault_id*>(a), y = *static_cast<const fault_id*>(b);
  return x > y ? -1 : x < y ? 1 : 0;
}

void prune_observed_fault_lists() {
  for (int n = 1; n <= net_count && static_cast<size_t>(n) < net_data.size(); ++n) {
    dft_net_rec& r = net_data[static_cast<size_t>(n)];
    if (r.observed.empty()) continue;
    for (auto it = r.observed.rbegin(); it != r.observed.rend(); ++it) {
      if (*it == 0) continue;
      const int el = fault_id_element(*it), k = fault_id_origin_index(*it);
      const bool open = el > 0 && el <= element_count && k >= 0 && k < el_array[el].fault_count &&
                        is_open_status(el_array[el].faults[k].status);
      if (!open) *it = 0;
    }
    xpt_qsort(r.observed.data(), static_cast<int64_t>(r.observed.size()), sizeof(fault_id), compare_fault_ids);
    while (!r.observed.empty() && r.observed.back() == 0) r.observed.pop_back();
    if (r.observed_set != nullptr) {
      r.observed_set->clear();
      r.observed_set->insert(r.observed.begin(), r.observed.end());
    }
  }
}

int duve_collect_data(int value) {
  if (net_data.empty()) return value;
  ++dft_vector_count;
  if (out_net_of.empty()) {
    out_net_of.assign(static_cast<size_t>(element_count) + 1, 0);
    for (int e = 1; e <= element_count; ++e) out_net_of[static_cast<size_t>(e)] = sim_get_el_out_net_num(e);
  }
  // Visible fault effects at the element outputs.
  if (dft_vector_count >= init_vector_count) {
    for (int e = 1; e <= element_count; ++e) {
      const sim_el& el = el_array[e];
      const int o = out_net_of[static_cast<size_t>(e)];
      if (o <= 0 || (el.effects == nullptr && el.faults == nullptr)) continue;
      const int g = sim_get_net_state(o);
      // A fault sitting at this element keeps its faulty output in its
      // origin (read below); the output bytes of its fault effect here,
      // which only carries faulty pin values, are not kept up to date.
      for (const fault_effect* fe = el.effects; fe != nullptr; fe = fe->next)
        if (fault_id_element(fe->id) != e && dft_visible_pair(g, fe->first.faulty_output)) add_observed(o, fe->id);
      for (int k = 0; k < el.fault_count; ++k) {
        const fault_origin& fo = el.faults[k];
        if (is_open_status(fo.status) && dft_visible_pair(g, fo.faulty_output)) add_observed(o, fo.id);
      }
    }
  }
  // Storage elements (before the nets' previous values move on).
  for (dft_storage_rec& s : storage_data) {
    const int o = out_net_of[static_cast<size_t>(s.element)];
    if (o <= 0) continue;
    const int v = sim_get_net_state(o);
    if (s.initialised_at == 0 && ACTIVE[v] != 2) s.initialised_at = dft_vector_count;
    if (v == 2 && ACTIVE[net_data[static_cast<size_t>(o)].prev_value] != 2) ++s.returns_to_x;
  }
  // Nets.
  const bool disqualify = init_vector_count != 0 && dft_vector_count >= init_vector_count;
  for (int n = 1; n <= net_count; ++n) {
    dft_net_rec& r = net_data[static_cast<size_t>(n)];
    const int v = sim_get_net_state(n);
    const int a = ACTIVE[v];
    if (a == 0) ++r.vec_at_0;
    if (a == 1) ++r.vec_at_1;
    if (v == 0) ++r.vec_strong_0;
    if (v == 1) ++r.vec_strong_1;
    if (STRENGTH[v] == 0) ++r.vec_active;
    if (dft_visible_pair(v, r.prev_value)) ++r.transitions;
    r.prev_value = static_cast<uint8_t>(v);
    if (disqualify && a == 2) r.flags |= DFT_NET_OBS_UNFIT;
  }
  // Coverage growth: prune what was detected meanwhile.
  if (total_faults_detected + probable_detected - base_detected - base_probable > sig_faults / 25.0) {
    prune_observed_fault_lists();
    base_detected = total_faults_detected;
    base_probable = probable_detected;
  }
  const time_t now = std::time(nullptr);
  if (now - dft_progress_time > 600) {
    std::printf("Simulating vectors ...... reached vector number %d.\n", dft_vector_count);
    std::fflush(stdout);
    dft_progress_time = now;
  }
  return value;
}
