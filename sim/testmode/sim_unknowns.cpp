// Unknown and conflict state listings (see sim_unknowns.h).
#include "sim/testmode/sim_unknowns.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <string>

#include "lib/xpt/xpt_prim_names.h"
#include "sim/kernel/sim_cmd_args.h"
#include "sim/sim_command_output.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/stimulus/sim_run.h"
#include "sim/testmode/sim_iddq.h"

// Checks the simulated state of the nets for unknown, conflicting, floating or overridden values
// and counts or lists them, and keeps the settings of the stable-state test. A kind number picks a
// row of kRules, and sim_print_unknowns passes each net it reaches through that row by way of
// apply, until a rule reports or skips the net. The command handlers turn typed words into
// numbers: unknowns_cmd hands its number to the walk, while stable_conflict_cmd stores its choices
// in shared settings and prints them.
const char* const unknowns_help =
    "List nets with unknown states.\nThe possible option values are 'reg', 'conflict', 'float', 'pull',\n"
    "'unknowns', 'iddq', and 'all'.  The default option is 'all'.\nWith 'reg', only unknowns at flip-flop, latch, "
    "and ram outputs are listed.\nWith 'conflict', only bus conflict (C) states are listed.\nWith 'float', only "
    "nets with Z states (F0, F1, FX) that also\ndrive a logic gate are listed.\nWith 'pull', passive-strength 0/1 "
    "states from pull gates that\nare being overridden by active-strength 1/0 drivers are listed.\nWith "
    "'unknowns', active and passive X's are listed.\nWith 'iddq', the 'conflict', 'float', and 'pull' options are "
    "used.\nWith 'all', all of the above unknowns or violations are used.\nThe 'iddq' option can be used to check "
    "the circuit for states that\nmay violate an IDDQ strobe.  See the 'check_strobe_iddq' command.";

const char* const stable_conflict_help =
    "List nets with conflict states each vector.\nWhen the option is enabled, the C states are printed at the end "
    "of each\nclock cycle when the circuit has stabilized.  The possible option\nvalues are 'off', 'bidir' and "
    "'all'.  The 'bidir' option will only\nreport C states at circuit bidirectional IO ports.  The 'all' option\n"
    "reports C states at all nets in the circuit.  The option value can also\nbe followed by a reporting option.  "
    "The possible reporting options\nare 'report', 'break' and 'abort'.  When 'break' is used, simulation will\n"
    "issue an interactive breakpoint when the requested C states are found.\nWhen 'abort' is used, simulation "
    "will abort.  The default option\nvalue is 'off', and the default reporting option is 'report'.\nThe 'break' "
    "report option is not supported by atg.";

namespace {

// The row index in kRules is the kind number, so row 0 is a filler and a new kind needs its row at
// the matching place. Cells left out of a row are zero, which is R_CONFLICT, so the written R_END
// is what stops the walk.
enum rule { R_CONFLICT, R_FLOAT, R_FLOAT_DRIVER, R_OVERRIDE, R_UNKNOWN, R_REG, R_BIDIR, R_END };

// The rules per kind, first match wins.
constexpr rule kRules[10][5] = {
    {R_END},
    {R_REG, R_END},
    {R_CONFLICT, R_OVERRIDE, R_END},
    {R_FLOAT, R_END},
    {R_OVERRIDE, R_END},
    {R_UNKNOWN, R_END},
    {R_CONFLICT, R_FLOAT, R_OVERRIDE, R_END},
    {R_CONFLICT, R_FLOAT, R_OVERRIDE, R_UNKNOWN, R_END},
    {R_BIDIR, R_END},
    {R_CONFLICT, R_FLOAT_DRIVER, R_OVERRIDE, R_END},
};

bool in(int v, std::initializer_list<int> set) {
  for (int s : set)
    if (s == v) return true;
  return false;
}

// With allow_charged set, the floating 0 and 1 states count as acceptable: LS_F1 is floating with
// the flag off and not with it on, while LS_FX is floating either way.
bool floating(int v) {
  if (iddq_struct.allow_charged) return in(v, {LS_FX, LS_PFX, LS_FPX, LS_AFX, LS_FAX, LS_U});
  return in(v, {LS_F0, LS_F1, LS_FX, LS_PF0, LS_PF1, LS_AF0, LS_AF1, LS_PFX, LS_FPX, LS_AFX, LS_FAX, LS_U});
}
bool passive(int v) { return in(v, {LS_P0, LS_P1, LS_PF0, LS_PF1, LS_PFX, LS_FPX}); }
bool has_active(int v) {
  return in(v, {LS_A0, LS_A1, LS_AX, LS_AP0, LS_AP1, LS_AF0, LS_AF1, LS_AFX, LS_FAX, LS_APX, LS_PAX, LS_C});
}
// LS_AX and LS_C are in this set and in that of reaches1, so the override rule accepts them for
// both element types it tests.
bool reaches0(int v) { return in(v, {LS_A0, LS_AX, LS_AP0, LS_AF0, LS_FAX, LS_PAX, LS_C}); }
bool reaches1(int v) { return in(v, {LS_A1, LS_AX, LS_AP1, LS_AF1, LS_AFX, LS_APX, LS_C}); }

const char* st(int v) { return logic_state_str[v]; }

// The outcome of one rule for a net: report it, skip it (no further
// rules), or go on to the next rule.
enum outcome { NEXT, REPORT, SKIP };

// Fills `line` just when it returns REPORT; after NEXT or SKIP the string still holds the text of
// an earlier net.
outcome apply(rule r, int n, int v, std::string& line) {
  const sim_net& net = net_array[n];
  char buf[64];
  switch (r) {
    case R_CONFLICT:
      if (v != LS_C) return NEXT;
      break;
    case R_FLOAT:
    case R_FLOAT_DRIVER:
      if (!floating(v)) return NEXT;
      // The strobe kind drops a net without drivers, except the input side of a split
      // bidirectional port, which goes on to the gate test.
      if (r == R_FLOAT_DRIVER && net.drivers == 0 &&
          !(net.port_kind == SIM_PORT_INPUT && (net.flags & SIM_NET_SPLIT_BIDIR)))
        return SKIP;
      // A floating net that feeds no logic gate is left to the later rules, so with kind 6 an
      // LS_PFX net can still be listed as overridden.
      if (!sim_net_drives_logic_gate(n)) return NEXT;
      std::snprintf(buf, sizeof buf, "%-4s", st(v));
      line = std::string(buf) + " net:" + sim_get_net_name(n) + " (floating net drives a logic gate)\n";
      return REPORT;
    case R_OVERRIDE: {
      if (net.drivers == 0) return NEXT;
      if (passive(v)) {
        int w = 0;
        // A passive value is judged by the wired net w that it feeds. That net must have an active
        // part and a different ACTIVE level: LS_P1 here against LS_A0 there is reported, and the
        // line names the driving gate, not this net.
        if (!sim_net_drives_wired_gate(n, &w)) return NEXT;
        const int s = sim_get_net_state(w);
        if (!has_active(s) || ACTIVE[s] == ACTIVE[v]) return NEXT;
        std::snprintf(buf, sizeof buf, "%-4s", st(v));
        line = std::string(buf) + " gate:" + sim_get_el_name(sim_get_net_driver_el_num(n)) +
               " (passive net overridden at ";
        std::snprintf(buf, sizeof buf, "%-4s", st(s));
        line += std::string(buf) + " wired net:" + sim_get_net_name(w) + ")\n";
        return REPORT;
      }
      if (!has_active(v)) return NEXT;
      const int d = sim_get_net_driver_el_num(n);
      if (d < 1) return NEXT;
      const int type = el_array[d].type;
      // Here the net itself carries the active value, and its driver's type tells which level
      // counts: type 41 is reported at LS_A0 but not at LS_A1, type 40 the other way round.
      if (!((type == 41 && reaches0(v)) || (type == 40 && reaches1(v)))) return NEXT;
      std::snprintf(buf, sizeof buf, "%-4s", st(v));
      line = std::string(buf) + " net:" + sim_get_net_name(n) + " (passive net being overridden)\n";
      return REPORT;
    }
    case R_UNKNOWN:
      // LS_FX is left to the float rules, so kind 7 does not list an LS_FX net that drives no
      // logic gate.
      if (v == LS_FX || ACTIVE[v] != 2) return NEXT;
      break;
    case R_REG: {
      if (ACTIVE[v] != 2 || net.drivers == 0) return NEXT;
      const int d = sim_get_net_driver_el_num(n);
      if (d < 1 || !sim_el_has_state(d)) return NEXT;
      std::snprintf(buf, sizeof buf, "%-4s", st(v));
      line = std::string(buf) + " net:" + sim_get_net_name(n) + "  driver:" + sim_get_el_name(d) + "  " +
             xpt_comp_type_name(el_array[d].type) + "\n";
      return REPORT;
    }
    case R_BIDIR:
      if (v != LS_C || net.port_kind != SIM_PORT_OUTPUT || !(net.flags & SIM_NET_SPLIT_BIDIR)) return NEXT;
      break;
    case R_END: return NEXT;
  }
  // Common line for the rules that leave the switch by break: conflict, unknown and bidir.
  std::snprintf(buf, sizeof buf, "%-4s", st(v));
  line = std::string(buf) + " net:" + sim_get_net_name(n) + "\n";
  return REPORT;
}

// The listing kind a word of "unknowns" names (7 for anything else).
int unknowns_kind(const std::string& t) {
  static const struct {
    char digit, letter;
    const char* word;
  } kinds[] = {{'1', 'r', "reg"},      {'2', 'c', "conflict"}, {'3', 'f', "float"},
               {'4', 'p', "pull"},     {'5', 'u', "unknowns"}, {'6', 'i', "iddq"}};
  if (t.empty()) return SIM_UNK_ALL;
  for (int k = 0; k < 6; ++k) {
    // The first character alone can decide, so "c", "C", "2" and "conflict" all give 2. The cast
    // keeps tolower within its valid range for characters above 127.
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(t[0])));
    if (c == kinds[k].digit || c == kinds[k].letter || strcasecmp(t.c_str(), kinds[k].word) == 0) return k + 1;
  }
  return SIM_UNK_ALL;
}

// 1 or 2 when the word names the first or second choice (digit, first
// letter or the whole word, case ignored), else 0.
int choice(const std::string& t, const char* one, const char* two) {
  if (t.empty()) return 0;
  const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(t[0])));
  if (c == '1' || c == one[0] || strcasecmp(t.c_str(), one) == 0) return 1;
  if (c == '2' || c == two[0] || strcasecmp(t.c_str(), two) == 0) return 2;
  return 0;
}

}  // namespace

int sim_print_unknowns(int kind, int mode) {
  // Guards the index into kRules, which has rows 0 to 9.
  if (kind < 1 || kind > 9) return 0;
  int count = 0;
  bool printed = false;
  std::string line;
  for (int n = 1; n <= net_count; ++n) {
    if (sim_interrupt_trapped_flag) break;
    const int v = net_array[n].value;
    for (const rule* r = kRules[kind]; *r != R_END; ++r) {
      const outcome o = apply(*r, n, v, line);
      if (o == NEXT) continue;
      if (o == REPORT) {
        ++count;
        // Modes other than 2 just count. The blank line is held back until the first report, so an
        // empty listing prints nothing.
        if (mode == 2) {
          if (!printed) std::fputs("\n", sim_stdout);
          printed = true;
          std::fputs(line.c_str(), sim_stdout);
        }
      }
      // Reached after REPORT and SKIP alike, so a net is counted at most once even if several
      // rules of the row would match.
      break;
    }
  }
  return count;
}

void unknowns_cmd(char* args) {
  std::string token;
  const char* cursor = args != nullptr ? args : "";
  get_token(&cursor, token, 0);
  sim_print_unknowns(unknowns_kind(token), 2);
}

void stable_conflict_cmd(char* args) {
  const char* cursor = args != nullptr ? args : "";
  std::string token;
  // Without a word the settings stay as they are and are just shown. With one, the report choice
  // goes back to 0 first, so an earlier "break" does not carry over.
  if (get_token(&cursor, token, 0) > 0) {
    stable_conflict_option = choice(token, "bidir", "all");
    stable_conflict_report = 0;
    if (stable_conflict_option != 0 && get_token(&cursor, token, 0) > 0) {
      stable_conflict_report = choice(token, "break", "abort");
      // A break is not supported during test generation, so it falls back to a plain report.
      if (stable_conflict_report == 1 && atpg_flag) stable_conflict_report = 0;
    }
  }
  static const char* const options[] = {"off", "bidir", "all"};
  static const char* const reports[] = {"report", "break", "abort"};
  std::fprintf(sim_stdout, "Test for C states when stable option is %s.", options[stable_conflict_option % 3]);
  if (stable_conflict_option != 0)
    std::fprintf(sim_stdout, " The report option is %s.", reports[stable_conflict_report % 3]);
  std::fprintf(sim_stdout, "\n");
}
