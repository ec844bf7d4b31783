// The testability advisor's own state beside the core's model: per-net and
// per-storage-element records, the scan design-rule findings of every
// storage element, the advice settings and the per-vector collection run
// state. Built once by dft_init_circuit, read by every advisor command.
#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "sim/model/sim_scan_rules.h"
#include "sim/sim_fault.h"

// net_data flag bits.
inline constexpr uint8_t DFT_NET_OBS_POINT = 0x01;      // observation point from the scan file
inline constexpr uint8_t DFT_NET_NO_OBS = 0x02;         // noobs
inline constexpr uint8_t DFT_NET_OBS_UNFIT = 0x04;      // feeds a wired gate, or X after init
inline constexpr uint8_t DFT_NET_TMI = 0x08;            // test-mode input from the scan file
inline constexpr uint8_t DFT_NET_NO_TMI = 0x10;         // notmi
inline constexpr uint8_t DFT_NET_TMI_UNFIT = 0x20;      // feeds a wired gate, or a supply net

// Storage-element flag bits.
inline constexpr uint16_t DFT_SE_EL = 0x0001;
inline constexpr uint16_t DFT_SE_ESRCCK = 0x0002;
inline constexpr uint16_t DFT_SE_ESRCSET = 0x0004;
inline constexpr uint16_t DFT_SE_ESRCCLR = 0x0008;
inline constexpr uint16_t DFT_SE_ECKTGT = 0x0010;
inline constexpr uint16_t DFT_SE_ESETTGT = 0x0020;
inline constexpr uint16_t DFT_SE_ECLRTGT = 0x0040;
inline constexpr uint16_t DFT_SE_WSRCTSE = 0x0080;
inline constexpr uint16_t DFT_SE_VIOLATES = 0x0100;
inline constexpr uint16_t DFT_SE_NOSCAN = 0x0200;
inline constexpr uint16_t DFT_SE_IN_SCAN_LIST = 0x0400;
inline constexpr uint16_t DFT_SE_HANDLED = 0x0800;
inline constexpr uint16_t DFT_SE_CHOSEN = 0x1000;

// One net's record (index 0 is not a net).
struct dft_net_rec {
  uint8_t flags = 0;
  uint8_t prev_value = 2;  // value at the previous vector; X at start
  uint8_t on_loop = 0;     // 1 on a combinational loop
  // Observed faults: identifiers of undetected faults whose effect reached
  // the net; after each pruning without zeros, in descending order. The set
  // beside it (made once the list is long) keeps the duplicate test cheap.
  std::vector<fault_id> observed;
  std::unordered_set<fault_id>* observed_set = nullptr;
  int32_t vec_at_0 = 0, vec_at_1 = 0, vec_active = 0, vec_strong_0 = 0, vec_strong_1 = 0;
  int32_t transitions = 0;
  float pending0 = 0, score0 = 0, following0 = 0, pending1 = 0, score1 = 0, following1 = 0;
};

// One storage element's record, in storage-index order.
struct dft_storage_rec {
  int32_t element = 0;
  uint8_t monostable = 0;
  uint8_t init_class = 0;
  uint8_t ripple_source = 0;
  uint16_t flags = 0;
  int32_t chain_link = 0;
  int32_t initialised_at = 0;  // first collected vector after which the output was known
  int32_t returns_to_x = 0;
  std::vector<int32_t> sources;  // storage elements that feed this one (make_src_lists)
  float control_score = 0;
};

// The advisor's tables (empty until dft_init_circuit).
extern std::vector<dft_net_rec> net_data;                  // net_count + 1
extern std::vector<dft_storage_rec> storage_data;          // storage_count, element order
extern std::vector<scan_rule_viol*> scan_rule_violations;  // per storage index, newest first
extern float avg_fanout;

// Advice settings.
extern int init_vector_count;  // 0
extern int max_tpo;            // 256
extern int per_tpo;            // 2
extern int scan_percent;       // 10
extern int max_tmi;            // 15

// Run flags of the entry (kyp_duve_flag / kyp_tap_flag are the core's).
extern int post_atg;
extern int simulate_vectors;
extern int print_summary;
extern int write_cmd_file;
extern char* map_file_name;

// Vectors collected so far.
extern int dft_vector_count;

// The per-vector collection (kyp_duve's dft_collect_data hook, called by the
// core at the end of every vector): counts the vector and gathers the
// fault effects and values it shows. Returns `value`.
int duve_collect_data(int value);

// The advisor's set-up after the core loaded the circuit: command groups,
// tables, rule findings (unless quick), loop marks.
void dft_init_circuit(int quick);

// Builds the per-storage-element source lists (first call only).
void make_src_lists();

// 1 when the element number is positive and the element has state.
int is_state(int el);

// The storage record of an element, or null for an element that is not a
// DLATCH or DFF1.
dft_storage_rec* dft_storage_of(int el);

// Registers the post-simulation command group.
void initialize_postatg();

// Prints the scan-rule report of one storage element on sim_stdout.
void print_violation(int el);

// Removes faults that are no longer open from every observed list, sorts
// each in descending identifier order and trims the trailing zeros.
void prune_observed_fault_lists();

// qsort order of fault identifiers: larger unsigned identifiers first.
int compare_fault_ids(const void* a, const void* b);

// 1 when the pair (good g, faulty f) shows a difference by the advisor's
// visibility rule.
int dft_visible_pair(int g, int f);

// The level commands (arguments ignored) and the override writer.
void levelize_cmd(char* args);
void autolevelize_cmd(char* args);
void fullscanremainder_cmd(char* args);

// Number of storage elements outside the scan list that lie on a loop
// (their output reaches one of their inputs, scan-list outputs cut).
int dft_count_unscanned_loop_elements();

// Result of the last levelize/autolevelize command: 0 written and no
// feedback left, 1 a file could not be written, 2 feedback left.
extern int dft_last_level_status;
