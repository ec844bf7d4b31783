// A hand-made gate model for the sequential search's tests: elements
// 1..n in the order added, then the primary inputs, fan-out lists in
// ascending gate order, outputs (elements without readers) marked, every
// gate inside the fault's reach unless told otherwise.
#pragma once

#include <string>
#include <vector>

#include "atg/atg_dalg.h"
#include "atg/atg_fault_loop.h"
#include "atg/atg_gate.h"
#include "atg/atg_search_lists.h"
#include "atg/atg_seq_fault.h"
#include "atg/atg_seq_imply.h"
#include "atg/atg_seq_justify.h"
#include "atg/atg_settings.h"
#include "lib/xpt/xpt_prim.h"
#include "sim/sim_model.h"

namespace seq_test {

// An input reference: a primary input (pi(k), k from 1) or an element.
inline int pi(int k) { return -k; }

class model {
 public:
  model() = default;
  model(const model&) = delete;
  model& operator=(const model&) = delete;
  // The search lists refer to the records: emptied while they exist.
  ~model() {
    if (!recs_.empty()) {
      clear_list();
      clear_frame_backup();
      net_array = nullptr;
      net_count = 0;
      el_array = nullptr;
      element_count = 0;
    }
  }
  // Adds an element of `type` reading the inputs; returns its gate number.
  int add(int type, std::vector<int> inputs) {
    types_.push_back(type);
    inputs_.push_back(std::move(inputs));
    return static_cast<int>(types_.size());
  }
  // Builds the records for `inputs` primary inputs and installs them as
  // the generator's model; resets the search state.
  void build(int inputs) {
    xpt_init_kyp_prim();
    const int n = static_cast<int>(types_.size());
    const int total = n + inputs + 1;
    recs_.assign(static_cast<size_t>(total), atg_gate{});
    ptrs_.assign(static_cast<size_t>(total), nullptr);
    fanin_.assign(static_cast<size_t>(total), {});
    fanout_.assign(static_cast<size_t>(total), {});
    out_net_.assign(static_cast<size_t>(total), 0);
    in_nets_.assign(static_cast<size_t>(total), {});
    // Net g is the output of gate g; its simulated value is X until set.
    nets_.assign(static_cast<size_t>(total) + 1, sim_net{});
    for (sim_net& net : nets_) net.value = 2;
    net_array = nets_.data();
    net_count = total;
    // Simulator elements 1..n with their output pin on net g.
    els_.assign(static_cast<size_t>(n) + 1, sim_el{});
    el_pins_.assign(static_cast<size_t>(n) + 1, sim_el_pin{});
    for (int g = 1; g <= n; ++g) {
      el_pins_[g].net = g;
      els_[g].pins = &el_pins_[g];
      els_[g].outputs = 1;
    }
    el_array = els_.data();
    element_count = n;
    for (int g = 0; g < total; ++g) ptrs_[g] = &recs_[g];
    recs_[0].type = ATG_CONST_GATE;
    for (int i = 1; i <= n; ++i) {
      recs_[i].type = static_cast<int16_t>(types_[i - 1]);
      for (int ref : inputs_[i - 1]) fanin_[i].push_back(ref < 0 ? n - ref : ref);
    }
    for (int k = 1; k <= inputs; ++k) recs_[n + k].type = ATG_PI_GATE;
    for (int g = 1; g < total; ++g)
      for (int d : fanin_[g]) fanout_[d].push_back(g);
    for (int g = 0; g < total; ++g) {
      atg_gate& r = recs_[g];
      r.fanin = fanin_[g].data();
      r.no_fanin = static_cast<int16_t>(fanin_[g].size());
      r.fanout = fanout_[g].data();
      out_net_[g] = g;
      r.out_nets = &out_net_[g];
      r.no_outputs = 1;
      in_nets_[g] = fanin_[g];
      r.in_nets = in_nets_[g].data();
      r.no_fanout = static_cast<int32_t>(fanout_[g].size());
      r.values[0] = r.values[1] = ATG_VX;
      r.drive_d = r.drive_dbar = 1;
      r.cc0 = r.cc1 = r.fcost0 = r.fcost1 = 1;
      const int t = r.type;
      if (t == AND_GATE || t == WIRED_AND) r.ctrl_class = 1;
      if (t == NAND_GATE) r.ctrl_class = 4;
      if (t == OR_GATE || t == WIRED_OR) r.ctrl_class = 2;
      if (t == NOR_GATE) r.ctrl_class = 8;
      if (g >= 1 && g <= n && fanout_[g].empty()) r.po_mark = ATG_PO_MARK;
    }
    gate_buf = ptrs_.data();
    no_gate = total;
    no_comp = n;
    nbr_PI = inputs;
    ff_count = 0;
    flip_flop_array = nullptr;
    FAIL = DOUBTFUL = 0;
    faulty_gate = -1;
    gate_input_test = 0;
    fan_no = 0;
    stuck_val = 0;
    quick_xor = 0;
    back_frames = 0;
    clear_list();
    clear_frame_backup();
  }
  atg_gate& operator[](int g) { return recs_[g]; }
  // Sets the simulated (present) value of gate g's output net.
  void present(int g, int value) { nets_[static_cast<size_t>(g)].value = static_cast<uint8_t>(value); }
  int elements() const { return static_cast<int>(types_.size()); }
  // Marks every gate outside the transitive fan-out of `site` as outside
  // the fault's reach.
  void reach_from(int site) {
    std::vector<bool> in(recs_.size(), false);
    std::vector<int> work{site};
    in[site] = true;
    while (!work.empty()) {
      const int g = work.back();
      work.pop_back();
      for (int f : fanout_[g])
        if (!in[f]) in[f] = true, work.push_back(f);
    }
    for (size_t g = 0; g < recs_.size(); ++g)
      if (!in[g]) recs_[g].drive_d = recs_[g].drive_dbar = ATG_IMPOSSIBLE;
  }

 private:
  std::vector<int> types_;
  std::vector<std::vector<int>> inputs_;
  std::vector<atg_gate> recs_;
  std::vector<atg_gate*> ptrs_;
  std::vector<std::vector<int32_t>> fanin_, fanout_, in_nets_;
  std::vector<int32_t> out_net_;
  std::vector<sim_net> nets_;
  std::vector<sim_el> els_;
  std::vector<sim_el_pin> el_pins_;
};

// A requirement as the per-target set-up and the frame loop impose it: the
// value in the machine, logged, and backward implication queued.
inline void require(int g, int machine, int value) {
  gate_buf[g]->values[machine] = static_cast<int8_t>(value);
  add_to_setco(g, machine);
  add_to_modin(g, -1, 1, machine);
}

// An output fault: the site's faulty value and its forward implication.
inline void output_fault(int g, int value) {
  faulty_gate = g;
  gate_input_test = 0;
  stuck_val = value;
  gate_buf[g]->values[1] = static_cast<int8_t>(value);
  add_to_modin(g, -1, 0, 1);
}

}  // namespace seq_test
