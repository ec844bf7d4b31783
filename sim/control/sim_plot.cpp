// Print order file, vector file writer and state legend (see sim_plot.h).
#include "sim/control/sim_plot.h"

#include <cstring>
#include <string>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_pools.h"
#include "lib/xpt/sim_symtab.h"
#include "lib/xpt/xpt_jedec.h"
#include "lib/xpt/xpt_util.h"
#include "sim/control/sim_messages.h"
#include "sim/control/sim_output_file_cmds.h"
#include "sim/control/sim_print_file.h"
#include "sim/kernel/sim_atg_target.h"
#include "sim/kernel/sim_cmd_args.h"
#include "sim/kernel/sim_cmd_table.h"
#include "sim/kernel/sim_scan_descr.h"
#include "sim/kernel/sim_wild_iter.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/sim_vec.h"
#include "sim/stimulus/sim_run.h"
#include "sim/stimulus/sim_scan_in.h"
#include "sim/testmode/sim_iddq.h"

namespace {

// Reads one line of any length (the file's long lines are continued).
bool read_text_line(FILE* stream, std::string& line) {
  // The caller passes the same string for every line, so the text of the line before must go
  // first.
  line.clear();
  // The character stays an int until it has been compared with EOF; as a char, a byte of 0xFF
  // could be taken for the end of the file.
  int c;
  while ((c = std::fgetc(stream)) != EOF) {
    if (c == '\n') return true;
    line.push_back(static_cast<char>(c));
  }
  // A last line without a newline still counts. A blank line inside the file returns true with
  // empty text, so false means that nothing is left to read.
  return !line.empty();
}

}  // namespace

// Each line is stripped of its comment and then handed to parse_exp until that returns null, so
// one line may hold several names. Columns are added in the order the names are read, and a name
// that fails does not stop the rest.
sim_vec* read_ord_file(sim_vec* vec, const char* vec_name, FILE* stream, const char* file_name) {
  const bool in_mode = xpt_strcaseeq(vec_name, "IN");
  const bool print_mode = xpt_strcaseeq(vec_name, "PRINT");
  bool dollar_noted = false;
  std::string line;
  while (read_text_line(stream, line)) {
    xpt_str_zero_double_dash_comment(line.data());
    // The comment is cut in place by a zero byte, which leaves the string's own length unchanged;
    // the resize brings the length back to the text that remains.
    line.resize(std::strlen(line.c_str()));
    // sim_wild_a is global parser state. It is cleared before each line and once more after the
    // last, so that nothing from this file stays behind for the next user of parse_exp.
    sim_clear_wild_symbol(&sim_wild_a);
    const char* cursor = line.c_str();
    while (sim_symbol* s = parse_exp(&cursor, 0)) {
      if (s->kind == SIM_SYM_BUS) {
        auto* bus = static_cast<sim_bus*>(s->value.ptr);
        if (in_mode && bus->format == SIM_BUS_DECIMAL) {
          sim_xpt_err(2, 21306, "Cannot add a bus with decimal format to vector %s.\nBus %s will not be added to vector %s.",
                      "IN", bus->name, "IN");
          continue;
        }
        // The mark is set after the decimal check, so a refused bus stays unmarked.
        if (in_mode) bus->in_in_vec = 1;
        sim_add_bus_to_vec(vec, bus);
      } else if (s->kind == SIM_SYM_NET) {
        int net = static_cast<int>(s->value.num);
        if (in_mode) {
          // Net 0 is the "$" placeholder. It is reported once per call, however often it occurs,
          // and still takes its column in the vector.
          if (net == 0 && !dollar_noted) {
            dollar_noted = true;
            sim_xpt_err(0, 21309, "Vector %s contains '$'.\nColumns of data in the VEC file will be skipped.", "IN");
          }
          // Net 0 has no input side to look up, so the placeholder goes in unchanged.
          if (net != 0) net = sim_get_bid_input_net_num(net);
        }
        sim_add_net_to_vec(vec, net);
      } else {
        sim_xpt_err(2, 21305, "Component %s in file %s not recognized as\na net or bus. Will not be added to vector %s.",
                    s->name != nullptr ? s->name : "", file_name != nullptr ? file_name : "", vec_name);
        // The blank column keeps the later PRINT columns in the places the file gave them; in
        // other vectors they move up by one.
        if (print_mode) sim_add_net_to_vec(vec, 0);
      }
    }
  }
  sim_clear_wild_symbol(&sim_wild_a);
  return vec;
}

// Writes either a SCAN_IN line or a value line for the current vector, then STROBE_IDDQ below it
// when the vector is measured.
void sim_print_tvc_file() {
  if (tvc_file == nullptr || trial_lsimg) return;
  // Zero in last_scan_in_vector means that no scan-in has taken place; without the first test
  // vector 0 would match it.
  if (pscan_struct.last_scan_in_vector != 0 && vector_count == pscan_struct.last_scan_in_vector) {
    // SCAN_IN <scan-in values>  <expected outputs>. The expected group holds
    // the level letter (0, 1, X) of each cell's previous output: the vector
    // reader takes only 0, 1, X and S there, so a state letter such as L or
    // H would not read back as written.
    std::string values, expected;
    // The index finds a cell's record by element number, while the loop below follows the scan
    // cell list, so the characters come out in cell order and not in the order of scan_in_list.
    const sim_pin_cond_index scan_in(pscan_struct.scan_in_list);
    for (const num_descr* cell = sim_scan_cell_list(); cell != nullptr; cell = cell->next) {
      pin_cond* rec = scan_in.find(cell->number);
      // A cell without a record is left out of both groups, which keeps the two strings the same
      // length and their positions paired.
      if (rec == nullptr) continue;
      // A value outside the state table is written as active X, so the letter lookup stays within
      // bounds.
      const int value = rec->value >= 0 && rec->value < LOGIC_STATE_COUNT ? rec->value : static_cast<int>(LS_AX);
      const int previous = rec->state < LOGIC_STATE_COUNT ? rec->state : static_cast<int>(LS_AX);
      values.push_back(logic_state_chr[value]);
      expected.push_back(logic_level_chr[previous]);
    }
    std::fprintf(tvc_file, "SCAN_IN %s  %s\n", values.c_str(), expected.c_str());
  } else {
    // Line type 4 writes the expected strobe states behind a short blank prefix, with no vector
    // number and no tag.
    sim_pr_node_table_to_file(tvc_file, testvec_vec, 4, 0, 0);
  }
  // Either the last detecting vector or a requested one asks for the strobe. Both fields can match
  // at vector 0, which is why the write below excludes it.
  const bool iddq_strobe =
      vector_count == iddq_struct.last_detect_vector || vector_count == iddq_struct.requested_vector;
  if (iddq_strobe && vector_count != 0 && sim_iddq_set_net_num == 0) std::fputs("STROBE_IDDQ\n", tvc_file);
  // Flushing after each vector leaves complete lines in the file if the run ends early.
  std::fflush(tvc_file);
}

// The legend takes its letters straight from the state tables, by state number. States 9 to 20
// print a letter and a name, the others a letter alone, so the argument list must keep the same
// pairs as the format text.
void info_states_cmd(char*) {
  const char* c = logic_state_chr;
  const char* const* s = logic_state_str;
  std::fprintf(sim_stdout, "\n");
  std::fprintf(sim_stdout, "    The following are the display symbols for logic state values:\n");
  std::fprintf(sim_stdout,
               "\n    %c : Active   0\n    %c : Active   1\n    %c : Active   X: the range from A0 to A1\n"
               "    %c : Passive  0\n    %c : Passive  1\n    %c : Passive  X: the range from P0 to P1\n"
               "    %c : Floating 0\n    %c : Floating 1\n"
               "    %c : Floating X: the range from F0 to F1, High-Impedance\n"
               "    %c : Active-Passive   0: the range A0 to P0  (%s)\n"
               "    %c : Active-Passive   1: the range A1 to P1  (%s)\n"
               "    %c : Passive-Floating 0: the range P0 to F0  (%s)\n"
               "    %c : Passive-Floating 1: the range P1 to F1  (%s)\n"
               "    %c : Active-Floating  0: the range A0 to F0  (%s)\n"
               "    %c : Active-Floating  1: the range A1 to F1  (%s)\n"
               "    %c : Passive-Floating X: the range P1 to F0  (%s)\n"
               "    %c : Floating-Passive X: the range F1 to P0  (%s)\n"
               "    %c : Active-Floating  X: the range A1 to F0  (%s)\n"
               "    %c : Floating-Active  X: the range F1 to A0  (%s)\n"
               "    %c : Active-Passive   X: the range A1 to P0  (%s)\n"
               "    %c : Passive-Active   X: the range P1 to A0  (%s)\n"
               "    %c : Un-initialized: net never initialized\n"
               "    %c : Conflict: bus simultaneously driven by A1 and A0\n",
               c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9], s[9], c[10], s[10], c[11], s[11], c[12],
               s[12], c[13], s[13], c[14], s[14], c[15], s[15], c[16], s[16], c[17], s[17], c[18], s[18], c[19], s[19],
               c[20], s[20], c[21], c[22]);
  std::fprintf(sim_stdout, "\n");
  std::fprintf(sim_stdout, "    The following are printed in 'bidir' and 'jedec' buses:\n");
  // These are combined state codes, looked up by the function that tester_char also uses, so the
  // legend shows the characters that bus values print.
  auto t = [](int code) { return xpt_get_jedec_vec_state_ch(code); };
  std::fprintf(sim_stdout,
               "\n    %c : Force   A0 in\n    %c : Force   A1 in\n"
               "    %c : Compare A0 out, and force FX in if bidirectional pin\n"
               "    %c : Compare A1 out, and force FX in if bidirectional pin\n"
               "    %c : Compare F0, F1, or FX out, and force FX in if bidirectional pin\n"
               "    %c : Don't care (X) out, and force FX in (only for bidirectional pin)\n"
               "    %c : Don't care (X) out, and force previous pin value in\n",
               t(0), t(1), t(16), t(14), t(23), t(13), t(22));
}

void initialize_plot() { add_info("states", info_states_cmd, "Describe the logic state display symbols."); }
