// Simulates a compiled circuit from the working directory with the good
// machine, for the tests that run it as a process.
//
//   sim_run_probe <model> <vector file> [options]
//
// The vector file's first line names the input nets (blank-separated);
// each further line holds one character per input (a letter of
// logic_state_chr, or x, z) and is applied for one period. The probe
// starts like the simulator (overflow queue, read_circuit, time wheel,
// init_circuit), runs run_sim and prints the ports once:
//   inputs <name> ...
//   outputs <name> ...
// and at the end of every period:
//   strobe <vector> <time> <one character per output>
// where an output reads 0 or 1 for a level 0 or 1, z for Z and x for
// anything else (with --raw: the state letter itself). Last comes
// "stop <reason> events <created> <deleted> evaluations <n>", after, with
// --faults, "faults <count> peak-effect-slots <n> fault-evaluations <n>
// fault-events <scheduled> <executed> <cancelled>".
//   --period N     time units per vector (default 100)
//   --ps N         picoseconds per time unit
//   --maxdelta N   delta limit (default 2000)
//   --raw          state letters instead of levels
//   --init V       initial element value (a state letter)
//   --random SEED  random initial values (seed 0: from the element count)
//   --osc T M      oscillation watch: threshold T, limit M
//   --settox       oscillating outputs driven to X
//   --keep         events still pending at the end of a period are kept
//                  (the "unstable" setting; for delays longer than a period)
//   --dump         print the netlist first: "in <net>", "out <net>",
//                  "supply <net> <0|1>", "el <n> <type name> <net of each pin>"
//   --faults MODE  concurrent fault simulation (MODE acc, fast or supx) of
//                  the fault list <model>.flt through run_vozo, with the
//                  hyperactive and hypertrophic limits off (unless --limits);
//                  after every strobe line, one line per fault whose value
//                  differs from the good machine on some output:
//                    f <index in the fault list> <one character per output>
//   --quiet        print no strobe or fault lines (benchmarks)
//   --flt NAME     (with --faults) the fault list to load instead
//   --check        (with --faults) check the fault-effect bookkeeping after
//                  every vector, collecting dropped faults first; prints
//                  "invariant <text>" for every violation
//   --walk         (with --faults) find fault effects by walking the
//                  elements' lists only, without the per-element tables
//   --lookup       (with --faults acc) the solving looks up every fault
//                  effect instead of taking those the placing noted
//   --unzoned      (with --faults fast) every sensitive fanout of a good
//                  event counts a pending fault input, not only those in the
//                  zone of the faulty machines
//   --tables-from N (with --faults) give every list of N effects or more a
//                  table (the default is 24), so that short lists take the
//                  table paths too
//   --driver-index-from N (with --faults) an update indexes its driver's
//                  effects when the fanout element has N effects or more
//                  (1: always; a huge N: never, each looked up instead)
//   --trace I      (with --faults) after every strobe, fault I's value on
//                  every net: "trace <vector> <one character per net>"
//   --limits E H   hyperactive limit E, hypertrophic limit H (percent)
//   --sdf FILE     back-annotate the delays of an SDF file after loading
//   --delay N      min (1), typ (2) or max (3) delays of the SDF file
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_prim_names.h"
#include "sim/control/sim_el_delays.h"
#include "sim/control/sim_settings_cmds.h"
#include "sim/kernel/sim_dead_ends.h"
#include "sim/kernel/sim_evaluate.h"
#include "sim/kernel/sim_fanout_update.h"
#include "sim/kernel/sim_fault_counts.h"
#include "sim/kernel/sim_fault_zone.h"
#include "sim/kernel/sim_fe_index.h"
#include "sim/kernel/sim_fe_pool.h"
#include "sim/kernel/sim_run_vozo.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/model/sim_fault_load.h"
#include "sim/model/sim_sdf_bind.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/sim_read_circuit.h"
#include "sim/sim_vec.h"
#include "sim/stimulus/sim_run.h"
#include "sim/stimulus/sim_vector_table.h"

namespace {

char level_char(int v) {
  if (v == LS_FX) return 'z';
  if (ACTIVE[v] == LS_A0) return '0';
  if (ACTIVE[v] == LS_A1) return '1';
  return 'x';
}

int state_of(char ch) {
  if (ch == 'x') return LS_AX;
  if (ch == 'z') return LS_FX;
  for (int i = 0; i < LOGIC_STATE_COUNT; ++i)
    if (logic_state_chr[i] == ch) return i;
  return -1;
}

// The bookkeeping of the fault effects; returns the violations.
std::vector<std::string> check_invariants() {
  std::vector<std::string> bad;
  std::map<fault_id, int64_t> counted;
  std::set<const void*> slots;
  int64_t sum = 0;
  for (int e = 1; e <= element_count; ++e) {
    const sim_el* el = &el_array[e];
    int listed = 0;
    for (const fault_effect* x = el->effects; x != nullptr; x = x->next) ++listed;
    if (listed != sim_fe_index_count(el) || (sim_fe_index_has_table(el) && listed < sim_fe_index_tables_until()))
      bad.push_back("index counts " + std::to_string(sim_fe_index_count(el)) + " effects at element " + std::to_string(e) +
                    ", the list " + std::to_string(listed));
    if (!sim_fe_index_links_agree(el))
      bad.push_back("the table of element " + std::to_string(e) + " misnames a predecessor");
    for (const fault_effect *x = el->effects, *before = nullptr; x != nullptr; before = x, x = x->next) {
      // The index finds every listed effect (a walk also its predecessor).
      fault_effect* prev = nullptr;
      const fault_effect* found = sim_fe_index_find(el, x->id, &prev);
      if (found != x || (prev != before && !(prev == nullptr && sim_fe_index_has_table(el))))
        bad.push_back("index misses the effect of fault " + std::to_string(x->id) + " at element " + std::to_string(e));
      if ((sim_fe_index_fault_bits(el) & sim_fe_fault_bit(x->id)) == 0)
        bad.push_back("the fault bits of element " + std::to_string(e) + " miss fault " + std::to_string(x->id));
    }
  }
  for (int e = 1; e <= element_count; ++e)
    for (const fault_effect* x = el_array[e].effects; x != nullptr; x = x->next) {
      slots.insert(x);
      const fault_origin* o = sim_get_foa(x->id);
      if (!sim_fault_is_simulated(o->status))
        bad.push_back("effect of unsimulated fault " + std::to_string(x->id) + " after a collection");
      int64_t n = 1;
      for (const fault_effect_pin* r = x->first.next; r != nullptr; r = r->next) {
        ++n;
        slots.insert(reinterpret_cast<const char*>(r) - r->placement * sizeof(fault_effect_pin));
        if (r->faulty_output != x->first.faulty_output || r->new_output != x->first.new_output ||
            r->state != x->first.state)
          bad.push_back("pin records disagree at element " + std::to_string(e));
      }
      counted[x->id] += n;
    }
  for (int e = 1; e <= element_count; ++e)
    for (int k = 0; k < el_array[e].fault_count; ++k) {
      const fault_origin& o = el_array[e].faults[k];
      const auto it = counted.find(o.id);
      const int64_t have = it == counted.end() ? 0 : it->second;
      if (have != o.fe_count)
        bad.push_back("fault " + std::to_string(o.id) + " counts " + std::to_string(o.fe_count) + " records, has " +
                      std::to_string(have));
      sum += o.fe_count;
    }
  if (static_cast<int64_t>(active_FE_count) != sum)
    bad.push_back("active_FE_count " + std::to_string(active_FE_count) + " != " + std::to_string(sum));
  if (activeFaultEffects() != static_cast<int32_t>(slots.size()))
    bad.push_back("activeFaultEffects " + std::to_string(activeFaultEffects()) + " != slots " +
                  std::to_string(slots.size()));
  return bad;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: sim_run_probe <model> <vector file> [options]\n");
    return 2;
  }
  xpt_init_xpt_env("LSIM", "Logic Simulator", KYP_RELEASE_STRING, "Simulates a circuit.");
  // The run control's services for run_vozo, as the core's start-up installs them.
  sim_install_run_links();
  modelname = argv[1];
  double period = 100;
  bool raw = false;
  bool dump = false, check = false;
  int trace_fault = -1;
  bool quiet = false;
  int64_t peak_effects = 0;
  std::string flt_name;
  int fault_mode = -1;
  int limit_active = 0, limit_trophic = 0;
  for (int i = 3; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--period" && i + 1 < argc) period = std::atof(argv[++i]);
    else if (a == "--sdf" && i + 1 < argc) sdf_file_name = argv[++i];
    else if (a == "--delay" && i + 1 < argc) sim_mintypmax_delay_option = std::atoi(argv[++i]);
    else if (a == "--ps" && i + 1 < argc) ps_precision = std::atoi(argv[++i]), half_ps_precision = ps_precision / 2;
    else if (a == "--maxdelta" && i + 1 < argc) max_delta = std::atoi(argv[++i]);
    else if (a == "--raw") raw = true;
    else if (a == "--init" && i + 1 < argc) load_init_state_value = state_of(argv[++i][0]);
    else if (a == "--random" && i + 1 < argc) load_init_state_rand_option = 1, load_init_state_rand_seed = std::atoi(argv[++i]);
    else if (a == "--osc" && i + 2 < argc) {
      osc_threshold = std::atoi(argv[++i]);
      max_oscillations = std::atoi(argv[++i]);
      oscillation_flag = osc_threshold != 0;
    } else if (a == "--settox") oscillation_set_to_x_flag = 1;
    else if (a == "--keep") unstable_cancel_good_events = 0;
    else if (a == "--dump") dump = true;
    else if (a == "--check") check = true;
    else if (a == "--walk") sim_fe_index_use_tables(false);
    else if (a == "--lookup") sim_acc_use_noted_effects(false);
    else if (a == "--unzoned") sim_fault_zone_use(false);
    else if (a == "--tables-from" && i + 1 < argc) sim_fe_index_tables_from(std::atoi(argv[++i]));
    else if (a == "--driver-index-from" && i + 1 < argc) sim_fanout_index_driver_from(std::atoi(argv[++i]));
    else if (a == "--quiet") quiet = true;
    else if (a == "--flt" && i + 1 < argc) flt_name = argv[++i];
    else if (a == "--trace" && i + 1 < argc) trace_fault = std::atoi(argv[++i]);
    else if (a == "--faults" && i + 1 < argc) {
      const std::string m = argv[++i];
      fault_mode = m == "acc" ? 0 : m == "supx" ? 2 : 1;
    } else if (a == "--limits" && i + 2 < argc) {
      limit_active = std::atoi(argv[++i]);
      limit_trophic = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "unknown option %s\n", a.c_str());
      return 2;
    }
  }
  std::ifstream in(argv[2]);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", argv[2]);
    return 2;
  }
  std::string header;
  std::getline(in, header);

  const std::string flt = flt_name.empty() ? std::string(modelname) + ".flt" : flt_name;
  if (fault_mode >= 0) {
    fault_sim_flag = 1;
    fault_file_name = const_cast<char*>(flt.c_str());
    hyperactive_limit = limit_active;
    hypertrophic_limit = limit_trophic;
  }
  sim_create_overflow_queue();
  read_circuit();
  if (sdf_file_name != nullptr && sim_read_sdf() != 1) {
    std::fprintf(stderr, "cannot bind %s\n", sdf_file_name);
    return 2;
  }
  for (int e = 1; sdf_file_name != nullptr && e <= element_count; ++e)
    if (el_array[e].pp_delayed) sim_summarize_el_delays(&el_array[e]);
  sim_alloc_time_wheel();
  if (fault_mode >= 0) {
    check_dead_ends();
    sim_compute_hyper_limits();
  }
  init_circuit();
  if (fault_mode >= 0) {
    read_flt_file();
    sim_accelerate_vozo_mode = fault_mode;
    sim_set_vozo_accelerate_mode();
  }
  if (dump) {
    for (const sim_vec_entry* e = allinput_vec->first; e; e = e->next)
      if (e->net != nullptr) std::printf("in %d\n", static_cast<int>(e->net - net_array));
    for (const sim_vec_entry* e = alloutput_vec->first; e; e = e->next)
      if (e->net != nullptr) std::printf("out %d\n", static_cast<int>(e->net - net_array));
    for (int n = 1; n <= net_count; ++n) {
      if (net_array[n].flags & SIM_NET_SUPPLY0) std::printf("supply %d 0\n", n);
      if (net_array[n].flags & SIM_NET_SUPPLY1) std::printf("supply %d 1\n", n);
    }
    for (int e = 1; e <= element_count; ++e) {
      std::printf("el %d %s", e, xpt_comp_type_name(el_array[e].type));
      for (int p = 0; p < el_array[e].outputs + el_array[e].inputs; ++p) std::printf(" %d", el_array[e].pins[p].net);
      std::printf("\n");
    }
  }

  std::map<std::string, int> nets;
  for (int n = 1; n <= net_count; ++n) nets[sim_get_net_name(n)] = n;
  sim_vector_table table;
  std::istringstream names(header);
  for (std::string name; names >> name;) {
    auto it = nets.find(name);
    if (it == nets.end()) {
      std::fprintf(stderr, "no net %s\n", name.c_str());
      return 2;
    }
    table.nets.push_back(it->second);
  }
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) table.lines.push_back(line);
  std::printf("inputs");
  for (const sim_vec_entry* e = allinput_vec->first; e; e = e->next)
    if (e->net != nullptr) std::printf(" %s", sim_get_net_name(static_cast<int>(e->net - net_array)));
  std::printf("\n");
  std::vector<int> outputs;
  std::printf("outputs");
  for (const sim_vec_entry* e = alloutput_vec->first; e; e = e->next) {
    if (e->net == nullptr) continue;
    const int n = static_cast<int>(e->net - net_array);
    outputs.push_back(n);
    std::printf(" %s", sim_get_net_name(n));
  }
  std::printf("\n");
  table.period = period;
  std::string buf;
  table.strobe = [&](int vector) {
    buf.clear();
    for (int n : outputs) {
      const int v = net_array[n].value;
      buf += raw ? logic_state_chr[v] : level_char(v);
    }
    if (!quiet) std::printf("strobe %d %.0f %s\n", vector, wheel_timestep, buf.c_str());
    if (fault_mode < 0) return;
    if (activeFaultEffects() > peak_effects) peak_effects = activeFaultEffects();
    if (quiet) return;
    std::string fbuf;
    for (int i = 0; i < fault_total; ++i) {
      const fault_id f = fault_origin_array[i].id;
      fbuf.clear();
      bool differs = false;
      for (size_t k = 0; k < outputs.size(); ++k) {
        const int d = sim_get_net_driver_el_num(outputs[k]);
        const int v = d > 0 ? sim_get_el_out_fault_state(d, f) : net_array[outputs[k]].value;
        fbuf += raw ? logic_state_chr[v] : level_char(v);
        if (fbuf.back() != buf[k]) differs = true;
      }
      if (differs) std::printf("f %d %s\n", i, fbuf.c_str());
    }
    if (trace_fault >= 0 && trace_fault < fault_total) {
      std::string t;
      for (int n = 1; n <= net_count; ++n) {
        const int d = sim_get_net_driver_el_num(n);
        t += level_char(d > 0 ? sim_get_el_out_fault_state(d, fault_origin_array[trace_fault].id) : net_array[n].value);
      }
      std::printf("trace %d %s\n", vector, t.c_str());
    }
    if (check) {
      vozo_garbage_collection();
      for (const std::string& b : check_invariants()) std::printf("invariant %s\n", b.c_str());
    }
  };
  sim_install_vector_table(std::move(table));
  if (fault_mode >= 0) run_vozo();
  else run_sim();
  if (fault_mode >= 0)
    std::printf("faults %d peak-effect-slots %lld fault-evaluations %llu fault-events %llu %llu %llu\n", fault_total,
                static_cast<long long>(peak_effects), static_cast<unsigned long long>(fault_evaluation_count),
                static_cast<unsigned long long>(fault_events_created),
                static_cast<unsigned long long>(fault_events_executed),
                static_cast<unsigned long long>(fault_events_canceled));
  std::printf("stop %d events %llu %llu evaluations %llu\n", sim_stop_flag,
              static_cast<unsigned long long>(events_created), static_cast<unsigned long long>(events_deleted),
              static_cast<unsigned long long>(evaluation_count));
  return 0;
}
