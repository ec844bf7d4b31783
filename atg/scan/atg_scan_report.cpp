// The scan design-rule report (<out_model>.scan.err), the rule results and
// the violations section of the diagnosis report.
#include "atg/atg_scan_report.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "atg/atg_gate.h"
#include "atg/atg_settings.h"
#include "atg/atg_terminate.h"
#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_outfile.h"
#include "lib/xpt/xpt_prim.h"
#include "lib/xpt/xpt_prim_names.h"
#include "sim/control/sim_options.h"
#include "sim/control/sim_startup.h"
#include "sim/kernel/sim_atg_target.h"
#include "sim/kernel/sim_run_inputs.h"
#include "sim/kernel/sim_scan_descr.h"
#include "sim/model/sim_scan_rules.h"
#include "sim/sim_query.h"
#include "sim/sim_vec.h"

// Walks the scan list twice at start-up, asking check_scan_design_rules about each element both
// times. The first walk prints violations as text and counts unsuitable elements; the second
// condenses the same kind of records into one small record per state element in this shared array.
// The array comes into being on the first valid lookup through ps_ff_rules. The violations section
// reads it later to choose the wording for refusal counts, so it has something to say only after
// the start-up check has recorded results.
ps_ff_rule_rec* ps_all_ff_array = nullptr;

namespace {

// Rule flags of one element, in the order of the "violates" line.
enum : unsigned {
  F_EL = 1u << 0,
  F_ECKTGT = 1u << 1,
  F_ESETTGT = 1u << 2,
  F_ECLRTGT = 1u << 3,
  F_ESRCCK = 1u << 4,
  F_ESRCSET = 1u << 5,
  F_ESRCCLR = 1u << 6,
  F_WSRCTSE = 1u << 7,
};
// Entry i belongs to flag bit 1u << i, so the order here and in the enum must change together.
// Each text carries its own leading blank, which lets unset flags print as empty strings without
// leaving gaps.
const char* const kFlagText[8] = {" EL", " ECKTGT", " ESETTGT", " ECLRTGT", " ESRCCK", " ESRCSET", " ESRCCLR", " WSRCTSE"};

const char* pin_name(int pin) {
  switch (pin) {
    case 1: return "CK";
    case 2: return "SET";
    case 3: return "CLR";
    default: return "";
  }
}

// The printed name of an element; element 0 (a path through logic with no
// single source) prints as the escaped "(null)" the scan file accepts back.
const char* name_of(int el) { return sim_get_esc_el_name(el); }

// Frees a whole record list; next is read before its record is freed. A null list is fine, so
// callers release without checking whether any rule fired.
void release(scan_rule_viol* r) {
  while (r != nullptr) {
    scan_rule_viol* next = r->next;
    m_free(r, sizeof(scan_rule_viol));
    r = next;
  }
}

// Counts list entries, not distinct elements: an element listed twice counts twice in the summary.
int scan_list_length(const num_descr* list) {
  int n = 0;
  for (; list != nullptr; list = list->next) ++n;
  return n;
}

}  // namespace

ps_ff_rule_rec* ps_ff_rules(int gate) {
  // These tests guard the indexing below: gates are numbered from 1 to no_comp, and a model
  // without state elements has no records to hand out.
  if (gate < 1 || gate > no_comp || ff_count <= 0 || gate_buf == nullptr) return nullptr;
  const atg_gate* g = gate_buf[gate];
  if (g->type != DFF1 && g->type != DLATCH) return nullptr;
  if (g->ff_index < 0 || g->ff_index >= ff_count) return nullptr;
  // Cross-checks the index against the flip-flop table, so a gate whose ff_index belongs to
  // another entry gets null rather than that entry's record.
  if (flip_flop_array != nullptr && flip_flop_array[g->ff_index].gate != gate) return nullptr;
  // The array is sized once from the current ff_count, and later calls reuse it, so ff_count must
  // be final before the first lookup.
  if (ps_all_ff_array == nullptr)
    ps_all_ff_array = static_cast<ps_ff_rule_rec*>(m_alloc(sizeof(ps_ff_rule_rec) * static_cast<size_t>(ff_count)));
  return &ps_all_ff_array[g->ff_index];
}

// Works with the "%14s" that prints the name, so that the next column starts after 29 characters:
// a 5-character name takes 14 plus 15, a 20-character name 20 plus 9. With a result of 0, "%*s"
// still prints its one blank, so long names stay separated.
int ps_name_pad(const char* name) {
  const size_t n = std::strlen(name);
  if (n < 15) return 15;
  if (n < 29) return 29 - static_cast<int>(n);
  return 0;
}

int ps_check_scan_rules_inform(FILE* out, num_descr* scan_list) {
  std::fprintf(out, "\n%10sSOURCE%14sRULE/PIN%10sTARGET\n", " ", " ", " ");
  std::fprintf(out, "%10s------%14s--------%10s------\n", " ", " ", " ");
  int unsafe = 0;
  for (const num_descr* n = scan_list; n != nullptr; n = n->next) {
    const int el = n->number;
    // Copied into a string because name_of is called again for other elements while this name is
    // still in use.
    const std::string el_name = name_of(el);
    const int el_pad = ps_name_pad(el_name.c_str());
    scan_rule_viol* rules = nullptr;
    // The unsafe count follows this return value, not the flags gathered below, which only decide
    // what is printed for the element.
    if (check_scan_design_rules(el, &rules)) {
      ++unsafe;
      std::fprintf(out, "\n\n %s :\n", el_name.c_str());
    }
    unsigned flags = 0;
    for (const scan_rule_viol* r = rules; r != nullptr; r = r->next) {
      const int declared = r->level;
      switch (r->kind) {
        case SCAN_VIOL_LATCH:
          // A latch declared at level 1 or higher in its record prints no EL line and sets no
          // flag.
          if (declared < 1) {
            std::fprintf(out, " %14s%*s   EL\n", el_name.c_str(), el_pad, " ");
            flags |= F_EL;
          }
          break;
        case SCAN_VIOL_DRIVEN: {
          unsigned f = 0;
          // The exemptions differ by pin: level 1 silences a set or clear record but not a clock
          // record. For example, pin code 2 at level 1 prints nothing, while pin code 1 at level 1
          // prints a CK line and sets ECKTGT.
          if (r->pin_code == 1 && declared != 2) f = F_ECKTGT;
          else if (r->pin_code == 2 && declared != 1 && declared != 2) f = F_ESETTGT;
          else if (r->pin_code == 3 && declared != 1 && declared != 2) f = F_ECLRTGT;
          if (f == 0) break;
          flags |= f;
          const std::string src = name_of(r->other);
          std::fprintf(out, " %14s%*s  %s", src.c_str(), ps_name_pad(src.c_str()), " ", pin_name(r->pin_code));
          std::fprintf(out, "     %13s\n", el_name.c_str());
          break;
        }
        // Here the scanned element is the source, so its name goes in the left column and r->other
        // in the right, the reverse of the driven case.
        case SCAN_VIOL_DRIVES: {
          if (declared == 2 || declared == 3) break;
          const unsigned f = r->pin_code == 1 ? F_ESRCCK : r->pin_code == 2 ? F_ESRCSET : r->pin_code == 3 ? F_ESRCCLR : 0u;
          flags |= f;
          std::fprintf(out, " %14s%*s  %s", el_name.c_str(), el_pad, " ", pin_name(r->pin_code));
          std::fprintf(out, "     %13s\n", name_of(r->other));
          break;
        }
        case SCAN_VIOL_TRISTATE:
          // Writes the element heading when no earlier record has set a flag, since a tri-state
          // warning can be an element's only output.
          if (flags == 0) std::fprintf(out, "\n\n %s :\n", el_name.c_str());
          std::fprintf(out, " %14s%*s  %s", el_name.c_str(), el_pad, " ", "TSE");
          std::fprintf(out, "     %13s -- warning only\n", name_of(r->other));
          flags |= F_WSRCTSE;
          break;
        default:
          break;
      }
    }
    release(rules);
    // A tri-state warning alone does not earn the "violates" line, but it is listed there beside a
    // real violation: EL plus WSRCTSE prints " EL WSRCTSE", WSRCTSE alone prints nothing.
    if ((flags & ~F_WSRCTSE) != 0) {
      const char* t[8];
      for (int i = 0; i < 8; ++i) t[i] = (flags & (1u << i)) != 0 ? kFlagText[i] : "";
      std::fprintf(out, "\n%s element %s violates scan rules%s%s%s%s%s%s%s%s.\n",
                   xpt_comp_type_name(sim_get_el_primitive_type(el)), el_name.c_str(), t[0], t[1], t[2], t[3], t[4], t[5],
                   t[6], t[7]);
    }
  }
  std::fputs("\n\n\n..................  SUMMARY of scan rules check  ...................\n\n", out);
  std::fprintf(out, "\n**** Total number of scan elements = %d\n", scan_list_length(scan_list));
  std::fprintf(out, "**** Number of elements not suitable for scan = %d\n\n", unsafe);
  if (unsafe > 0) {
    std::fputs("\nAbbreviations used for rule violations are :\n"
               "   EL -      The scan element is a latch.\n"
               "   ECKTGT -  The clock/enable pin of the scan element is driven through\n"
               "             combinational logic by the output of a state element.\n"
               "   ESETTGT - The set pin of the scan element is driven through\n"
               "             combinational logic by the output of a state element.\n"
               "   ECLRTGT - The clear pin of the scan element is driven through\n"
               "             combinational logic by the output of a state element.\n"
               "   ESRCCK  - The scan element drives through combinational logic the\n"
               "             clock/enable pin of a state element.\n"
               "   ESRCSET - The scan element drives through combinational logic the\n"
               "             set pin of a state element.\n"
               "   ESRCCLR - The scan element drives through combinational logic the\n"
               "             clear pin of a state element.\n"
               "   WSRCTSE - The scan element drives through combinational logic the\n"
               "             control pin of a tri-state element.",
               out);
  }
  return unsafe > 0 ? 1 : 0;
}

void ps_record_scan_rule_results(num_descr* scan_list) {
  for (const num_descr* n = scan_list; n != nullptr; n = n->next) {
    scan_rule_viol* rules = nullptr;
    check_scan_design_rules(n->number, &rules);
    for (const scan_rule_viol* r = rules; r != nullptr; r = r->next) {
      // A record that names its own element is credited to that element; otherwise the result goes
      // to the scan-list element being checked.
      ps_ff_rule_rec* rec = ps_ff_rules(r->element > 0 ? r->element : n->number);
      if (rec == nullptr) continue;
      // Level 0, no declaration, is stored as 1, because 0 in the record must keep meaning that no
      // rule named the pin.
      const uint8_t value = r->level == 0 ? 1 : r->level;
      if (r->kind == SCAN_VIOL_DRIVEN && r->pin_code == 2) {
        // A stored 1 is final, so one undeclared driver outweighs declared ones in either order:
        // levels 2 then 0 give 1, and 0 then 2 also give 1.
        if (rec->set_rule != 1) rec->set_rule = value;
      } else if (r->kind == SCAN_VIOL_DRIVEN && r->pin_code == 3) {
        if (rec->clr_rule != 1) rec->clr_rule = value;
      } else if (r->kind == SCAN_VIOL_DRIVES) {
        rec->drives_state = 1;
      }
    }
    release(rules);
  }
}

void ps_check_out_all_scan_rules() {
  // Without scan_flag the check goes on only for a saved partial-scan request, and warns when the
  // declared elements cover every flip-flop.
  if (!scan_flag) {
    if (!save_use_partial_scan_flag) return;
    const int count = pscan_struct.scan_element_count;
    if (count != 0 && count >= ff_count)
      sim_xpt_err(2, 2007, "All flip-flops have been declared as scan elements implying a FULL SCAN implementation.\n");
  }
  num_descr* scan_list = pscan_struct.scan_elements;
  if (scan_list == nullptr) return;
  const char* model = out_modelname != nullptr ? out_modelname : "";
  const std::string path = sim_sysfile(out_modelname, "scan.err");
  if (sim_output_refused(path.c_str(), 4)) return;
  xpt_outfile file;
  FILE* out = file.open(path) ? file.fp() : nullptr;
  // The report body below writes to out unconditionally, so it relies on this message ending the
  // run.
  if (out == nullptr) sim_xpt_err(4, 2005, "Can not open file '%s.scan.err' for write\n", model);
  ps_check_scan_rules_inform(out, scan_list);
  // A report cut short by a full disk must not pass for a complete one.
  if (!file.commit()) {
    sim_xpt_err(4, 2005, "Can not open file '%s.scan.err' for write\n", model);
  }
  ps_record_scan_rule_results(scan_list);
}

void ps_report_on_scan_violations() {
  // Testing the array before the loop matters: ps_ff_rules would otherwise allocate an empty one
  // and the section would claim "No violations." though no rules were recorded.
  if (pscan_struct.scan_elements == nullptr || ps_all_ff_array == nullptr || diag_file == nullptr) return;
  std::fputs("\n\nReport on Scan Violations:\n", diag_file);
  std::fputs("--------------------------\n\n", diag_file);
  bool written = false;
  for (const num_descr* n = pscan_struct.scan_elements; n != nullptr; n = n->next) {
    const ps_ff_rule_rec* r = ps_ff_rules(n->number);
    if (r == nullptr) continue;
    const char* name = name_of(n->number);
    if (r->clr_count > 0) {
      // Rule value 2 selects the DRC_SAFE wording, where only this element's state was missed; any
      // other value reports that scan could not be used.
      if (r->clr_rule == 2)
        std::fprintf(diag_file, " ATG could not SCAN IN the required state into %s %d times due to active CLR pin (DRC_SAFE).\n",
                     name, r->clr_count);
      else
        std::fprintf(diag_file, " ATG could not use SCAN %d times due to active CLR pin on %s.\n", r->clr_count, name);
      written = true;
    }
    if (r->set_count > 0) {
      if (r->set_rule == 2)
        std::fprintf(diag_file, " ATG could not SCAN IN the required state into %s %d times due to active SET pin (DRC_SAFE).\n",
                     name, r->set_count);
      else
        std::fprintf(diag_file, " ATG could not use SCAN %d times due to active SET pin on %s.\n", r->set_count, name);
      written = true;
    }
    // The gate count has no rule value to consult, so it has a single wording.
    if (r->gate_count > 0) {
      std::fprintf(diag_file, " ATG could not SCAN IN the required state into %s %d times due to active GATE pin (DRC_SAFE).\n",
                   name, r->gate_count);
      written = true;
    }
  }
  if (!written) std::fputs("                          No violations.\n", diag_file);
}
