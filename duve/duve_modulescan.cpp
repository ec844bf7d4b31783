// The command "modulescan": every DFF1 inside the named instances is
// chosen for scan, and, as asked, the DFF1 elements that control the
// instance's inputs (walking backwards from its input ports) and those that
// observe its outputs (walking forwards from its output ports). The two
// walkers are breadth-first routines with a callback.
#include <cctype>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "duve/duve_advice.h"
#include "duve/duve_advisor.h"
#include "duve/duve_data.h"
#include "duve/duve_net_counts.h"
#include "duve/duve_pattern.h"
#include "duve/duve_ridovedor.h"
#include "duve/duve_scan_files.h"
#include "duve/duve_scores.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_nam_query.h"
#include "lib/xpt/xpt_prim.h"
#include "lib/xpt/xpt_wild.h"
#include "sim/control/sim_messages.h"
#include "sim/control/sim_options.h"
#include "sim/kernel/sim_cmd_args.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"

// Chooses the flip-flops for the modulescan command. modulescan_cmd opens the outputs, prepares
// the flags or advice data, and hands names to scan_module under the options read so far.
// scan_module first takes the DFF1 elements below the instance, then starts a walker at the driver
// of each traced port net. Both walkers report to scan_module_element, whose result steers them: 0
// goes on, 1 ends the branch, and a callback may return 2 to end the walk. The flags in
// storage_data keep an element from being chosen twice, so they must be prepared before the first
// name is handled.
const char* const modulescan_help =
    "Give advice on making specific modules more testable. The modules specified\nwill have full scan within the "
    "module. In addition, other flip-flops\nwhich can help add controllability and observability to the "
    "specified\nmodules are also added to scan. This advice does not require simulation.\n\nOptions -none, -input, "
    "-output or -both can be specified to control whether\nthe inputs and outputs of the module should be traced. "
    "Each time the option\nis specified, the modules listed after that will be affected. Use -none\nif you only "
    "want scan within the module. Use -input if controllability\nis your only concern and -output if observability "
    "is you only concern.\nIf no option is specified, -both is assumed.";

namespace {

// The files of the running command (null outside it) and whether the
// advice data of a simulation are in use.
dft_scan_files* files = nullptr;
// While true, choosing an element also calls delete_fes_this_net on its output net, which relies
// on before_option having run.
bool with_vectors = false;

// Visit marks of the walkers: per element (backward) and per net (forward).
std::vector<uint8_t> element_marks, net_marks;

// Adding a half before truncation rounds a non-negative score to the nearest integer: 2.4 gives 2
// and 2.5 gives 3.
int rounded(float s) { return static_cast<int>(s + 0.5); }

std::string lower(std::string s) {
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF, which a plain char may hold.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Callback of scan_module: the mode travels as the user value.
int scan_callback(int el, int pin, int mode) { return scan_module_element(el, pin, mode); }

}  // namespace

// Decides about one element and tells a walker whether to pass through it. Elements without
// storage or memory return 0, so a walk continues into their logic; state elements return 1,
// chosen or not, so tracing stops at the first state element of each branch.
int scan_module_element(int e, int p, int mode) {
  const sim_el& el = el_array[e];
  if (el.type != DFF1) {
    const bool state = el.type >= 1 && el.type <= 127 && (kyp_prim[el.type].storage || kyp_prim[el.type].memory);
    return state ? 1 : 0;
  }
  dft_storage_rec* s = dft_storage_of(e);
  if (s == nullptr) return 1;
  // Mode 1 belongs to the forward walk and takes a DFF1 only when it was reached at pin 2. Mode 2
  // ignores the pin.
  if ((mode == 1 && p != 2) || (s->flags & DFT_SE_IN_SCAN_LIST)) return 1;
  const int out = sim_get_el_out_net_num(e);
  const int score = rounded(s->control_score);
  // A user constraint is the one condition that blocks the choice of an element not yet in the
  // scan list. The element is reported once; DFT_SE_HANDLED silences later arrivals by other
  // paths.
  if (s->flags & DFT_SE_NOSCAN) {
    if (!(s->flags & DFT_SE_HANDLED)) {
      std::fprintf(stderr,
                   "Recommending %s (score %d additional fes %d) but can't scan because it violates "
                   "USER_CONSTRAINT\n",
                   sim_get_el_name(e), score, advice_remaining_of(out));
      if (files != nullptr) {
        const std::string name = sim_get_esc_el_name(e);
        files->report.printf("-- SCN %-38s -- %5d         %3d(%3d) * violation *\n", name.c_str(), score,
                             advice_remaining_of(out), advice_observed_of(out));
        files->violation_entry(e);
      }
    }
    s->flags |= DFT_SE_HANDLED;
    return 1;
  }
  if (s->flags & DFT_SE_CHOSEN) return 1;
  // A scan rule violation is recorded in the violation file, but control falls through and the
  // element is still chosen.
  if (s->flags & DFT_SE_VIOLATES) {
    if (files != nullptr) files->violation_entry(e);
  } else if (s->flags & DFT_SE_WSRCTSE) {
    std::fprintf(sim_stdout, " Recommending %s for scan despite scan rule warning WSRCTSE.\n", sim_get_el_name(e));
  }
  std::fprintf(sim_stdout, "    %-40s   %5d         %3d(%3d) ****\n", sim_get_el_name(e), score,
               advice_remaining_of(out), advice_observed_of(out));
  if (files != nullptr) {
    const std::string name = sim_get_esc_el_name(e);
    files->report.printf("SCN %-40s --  %5d           %3d(%3d)\n", name.c_str(), score, advice_remaining_of(out),
                         advice_observed_of(out));
    if (files->cmd.is_open()) ScanChainAdd(e);
  }
  if (with_vectors) delete_fes_this_net(out);
  s->flags |= DFT_SE_CHOSEN | DFT_SE_HANDLED;
  return 1;
}

// Visits drivers breadth-first from one pin. Here p is an index into the pins array, counted from
// 0, and the element driving that pin's net is the first one given to the callback.
void walk_backward_els(int e, int p, int (*callback)(int, int, int), int user) {
  // Element numbers start at 1, hence the extra slot. The marks last for one walk only; across
  // walks the element flags prevent a second choice.
  element_marks.assign(static_cast<size_t>(element_count) + 1, 0);
  if (e <= 0 || e > element_count || p < 0 || p >= el_array[e].outputs + el_array[e].inputs) return;
  const int start = sim_get_net_driver_el_num(el_array[e].pins[p].net);
  if (start <= 0) return;
  std::deque<int> queue{start};
  element_marks[static_cast<size_t>(start)] = 1;
  while (!queue.empty()) {
    const int x = queue.front();
    queue.pop_front();
    const int r = callback(x, 0, user);
    if (r == 2) return;
    if (r != 0) continue;
    const sim_el& el = el_array[x];
    // Outputs come first in the pins array. With one output and three inputs this visits indexes
    // 3, 2 and 1 and leaves out the output at 0.
    for (int k = el.outputs + el.inputs - 1; k >= el.outputs; --k) {
      const int d = sim_get_net_driver_el_num(el.pins[k].net);
      if (d > 0 && !element_marks[static_cast<size_t>(d)]) {
        // Marking when queueing, not when taking from the queue, keeps a driver shared by several
        // inputs from being queued twice.
        element_marks[static_cast<size_t>(d)] = 1;
        queue.push_back(d);
      }
    }
  }
}

// Visits the loads of an element's output net breadth-first. The starting element itself is not
// given to the callback. Marks are kept per net, not per element, so an element reached at two
// pins gets a callback for each; scan_module_element needs this because its mode 1 depends on the
// pin.
void walk_forward_pins(int e, int (*callback)(int, int, int), int user) {
  net_marks.assign(static_cast<size_t>(net_count) + 1, 0);
  if (e <= 0 || e > element_count || sim_get_el_out_net_num(e) <= 0) return;
  struct item {
    int el, pin;
  };
  std::deque<item> queue{item{e, 0}};
  bool first = true;
  while (!queue.empty()) {
    const item it = queue.front();
    queue.pop_front();
    int r = 0;
    if (!first) {
      r = callback(it.el, it.pin, user);
      if (r == 2) return;
    }
    first = false;
    const int out = sim_get_el_out_net_num(it.el);
    // The callback has already run for this pin. A marked output net only means that the loads
    // behind it were queued before or that the branch was ended there.
    if (out <= 0 || net_marks[static_cast<size_t>(out)]) continue;
    net_marks[static_cast<size_t>(out)] = 1;
    if (r != 0) continue;
    const sim_net& net = net_array[out];
    for (int x = net.fanouts - 1; x >= 0; --x)
      if (net.conn[x].el > 0) queue.push_back(item{net.conn[x].el, net.conn[x].pin});
  }
}

void scan_module(const char* path, int trace_inputs, int trace_outputs) {
  if (path == nullptr || *path == '\0') return;
  xpt_init_kyp_prim();  // the storage and memory flags (built once per process)
  const int ignore_case = kyp_env.vhdl_names ? 1 : 0;
  // From here on the record is owned by this function and must be freed on each way out.
  xpt_nam_inst* inst = get_one_inst_struct(path, 0, ignore_case);
  if (inst == nullptr) {
    sim_xpt_err(3, 62010, "No such module found : %s.", path);
    return;
  }
  const std::string text = std::string(path) + ".~";
  name_pattern pattern(text);
  if (!pattern.ok()) {
    sim_xpt_err(3, 62020, "Error in regular expression : %s.\nInput %s ignored.", pattern.expression().c_str(),
                text.c_str());
    xpt_free_nam_inst(inst);
    return;
  }
  // Mode 2 with pin 0 applies no pin test. Running this before the port walks means that inner
  // elements already carry their flags when a walk reaches them.
  for (int e = 1; e <= element_count; ++e)
    if (el_array[e].type == DFF1 && pattern.match(sim_get_el_name(e))) scan_module_element(e, 0, 2);
  // Port words of the hierarchy file: 1 output, 2 input.
  for (const xpt_nam_port* port = inst->ports; port != nullptr; port = port->next) {
    if (port->net <= 0 || port->net > net_count) continue;
    const int driver = sim_get_net_driver_el_num(port->net);
    // An output port is followed to the loads of its net, an input port back through its driver.
    // If a DFF1 drives the input net, the backward walk considers that element and ends at once.
    if (port->pin == 1 && trace_outputs) {
      if (driver > 0) walk_forward_pins(driver, scan_callback, 1);
    } else if (port->pin == 2 && trace_inputs) {
      if (driver > 0) walk_backward_els(driver, 0, scan_callback, 2);
    }
  }
  xpt_free_nam_inst(inst);
}

void modulescan_cmd(char* args) {
  dft_scan_files f;
  files = &f;
  f.open("modulescan.duve", "modulescan.scnviol", "modulescan.cmd", "modulescan.scn");
  f.cmd.printf("-- MODULE SCAN - ridovedor commands\n\n");
  f.stitched.printf("-- MODULE SCAN - SCAN FFs\n\n");
  f.report.printf("\n-- MODULE SCAN \n");
  std::fprintf(sim_stdout, "\nMODULE SCAN : (Scan Only, ignore violations)\n");
  dft_print_scan_table_head(f);
  std::fprintf(sim_stdout, "\n");
  // Having vectors is not enough: with an initialization number of 50, 30 simulated vectors give
  // false and 50 give true. Zero vectors give false even when the number is 0.
  with_vectors = dft_vector_count != 0 && dft_vector_count >= init_vector_count;
  if (!with_vectors) {
    // Clears the marks of an earlier run, which would otherwise suppress the same elements now.
    // Constraint and rule flags stay.
    for (dft_storage_rec& s : storage_data) s.flags &= static_cast<uint16_t>(~(DFT_SE_HANDLED | DFT_SE_CHOSEN));
  } else {
    before_advice();
    before_option();
    calc_cont_scores(0);
  }
  bool inputs = true, outputs = true;
  const char* cursor = args != nullptr ? args : "";
  std::string token;
  // Options hold for the names after them until the next option: "-input a -none b" traces the
  // inputs of a and no ports of b.
  while (get_token(&cursor, token, 1) > 0) {
    if (token == "-") {
      std::string word;
      if (get_token(&cursor, word, 1) == 0) word.clear();
      const std::string w = lower(word);
      if (w == "both") inputs = outputs = true;
      else if (w == "input") inputs = true, outputs = false;
      else if (w == "output") inputs = false, outputs = true;
      else if (w == "none") inputs = outputs = false;
      else {
        sim_xpt_err(2, 62040, "Unknown option '-%s' ignored. Valid options are -none, -input, -output and -both.",
                    word.c_str());
      }
      continue;
    }
    if (xpt_is_wild(token.c_str())) {
      sim_xpt_err(2, 62050, "Wild cards are not allowed with this command. Input '%s' skipped", token.c_str());
      continue;
    }
    scan_module(token.c_str(), inputs ? 1 : 0, outputs ? 1 : 0);
  }
  std::fprintf(sim_stdout, "    ---------------------------------------------------------------------\n\n");
  std::fprintf(sim_stdout, "Output written to file \"%s\"\n\n", f.report.name().c_str());
  f.close();
  // The pointer refers to the local f, so it must be cleared before this function returns and f is
  // destroyed.
  files = nullptr;
  with_vectors = false;
}
