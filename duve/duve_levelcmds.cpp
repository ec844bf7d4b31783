// The scan commands that write scan files for the whole circuit:
// levelize, autolevelize, fullscanremainder, and the override lines of the
// rule violations of a scan list (add_overrides).
#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

#include "duve/duve_advisor.h"
#include "duve/duve_data.h"
#include "duve/duve_outfile.h"
#include "duve/duve_ridovedor.h"
#include "duve/duve_tarjan.h"
#include "duve/levelize.h"
#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_core_links.h"
#include "sim/control/sim_messages.h"
#include "sim/control/sim_options.h"
#include "sim/kernel/sim_scan_descr.h"
#include "sim/model/sim_scan_records.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/sim_vec.h"

// Runs the commands that choose scan elements for the whole circuit and write them, with override
// lines where wanted, to scan files. The core's lists in pscan_struct serve as working storage:
// choices are appended there, and add_overrides reads them back to turn the rule violations of the
// listed elements into overrides. A scan_state_guard made before the first append takes the
// additions out again on return. The two levelizing commands leave their result in
// dft_last_level_status: 1 until one completes, 0 when no loop is left, 2 when storage elements
// outside the scan list still lie on loops.
int dft_last_level_status = 0;

namespace {

// Remembers the ends of the core's scan and override lists; restore() frees
// everything appended since and puts the lists back as they were.
class scan_state_guard {
 public:
  // Saves the address of the null link that ends each list, either the head or the last record's
  // next. Records that were there at that moment must therefore outlive the guard.
  scan_state_guard() : count_(pscan_struct.scan_element_count) {
    scan_tail_ = &pscan_struct.scan_elements;
    while (*scan_tail_ != nullptr) scan_tail_ = &(*scan_tail_)->next;
    over_tail_ = &pscan_struct.overrides;
    while (*over_tail_ != nullptr) over_tail_ = &(*over_tail_)->next;
  }
  ~scan_state_guard() { restore(); }
  scan_state_guard(const scan_state_guard&) = delete;
  scan_state_guard& operator=(const scan_state_guard&) = delete;
  void restore() {
    for (num_descr* d = *scan_tail_; d != nullptr;) {
      num_descr* next = d->next;
      m_free(d, sizeof(num_descr));
      d = next;
    }
    *scan_tail_ = nullptr;
    for (scan_override* o = *over_tail_; o != nullptr;) {
      scan_override* next = o->next;
      m_free(o, sizeof(scan_override));
      o = next;
    }
    *over_tail_ = nullptr;
    pscan_struct.scan_element_count = count_;
  }

 private:
  int32_t count_;
  num_descr** scan_tail_;
  scan_override** over_tail_;
};

void append_scan_element(int el) {
  num_descr** tail = &pscan_struct.scan_elements;
  while (*tail != nullptr) tail = &(*tail)->next;
  auto* d = static_cast<num_descr*>(m_alloc(sizeof(num_descr)));
  d->number = el;
  d->next = nullptr;
  *tail = d;
  ++pscan_struct.scan_element_count;
}

std::unordered_set<int> scan_list_set() {
  std::unordered_set<int> s;
  for (num_descr* d = pscan_struct.scan_elements; d != nullptr; d = d->next) s.insert(d->number);
  return s;
}

const char* state_word(int level) {
  return level == SCAN_LEVEL_SUPPRESS ? "SUPPRESS" : level == SCAN_LEVEL_SAFE ? "SAFE    " : "UNSAFE  ";
}

const char* rule_word(int rule) { return rule == SCAN_RULE_CLK ? "CLK" : rule == SCAN_RULE_SET ? "SET" : "CLR"; }

int rule_of_pin(int pin) { return pin == 1 ? SCAN_RULE_CLK : pin == 2 ? SCAN_RULE_SET : SCAN_RULE_CLR; }

// Appends one override record to the core's list and writes its line.
void add_override(dft_out_file& f, int element, int other, int rule, int level) {
  scan_override** tail = &pscan_struct.overrides;
  while (*tail != nullptr) tail = &(*tail)->next;
  auto* o = static_cast<scan_override*>(m_alloc(sizeof(scan_override)));
  o->source = element;
  o->target = other;
  o->rule = static_cast<int16_t>(rule);
  o->level = static_cast<uint8_t>(level);
  o->any = 0;
  o->next = nullptr;
  *tail = o;
  const std::string name = sim_get_esc_el_name(element);
  // Fills the name column to 29 characters: a 10-character name is widened to 14 by %14s and gets
  // 15 more, a 20-character name gets 9, and one of 29 or more gets none.
  const int pad = name.size() <= 14 ? 15 : (29 - static_cast<int>(name.size()) < 0 ? 0 : 29 - static_cast<int>(name.size()));
  if (rule == SCAN_RULE_EL) {
    f.printf("%s  %14s%*s  %s\n", state_word(level), name.c_str(), pad, "", "EL");
    return;
  }
  f.printf("%s  %14s%*s  %s", state_word(level), name.c_str(), pad, "", rule_word(rule));
  f.printf("   %s\n", sim_get_esc_el_name(other));
}

// Override records for the rule violations of the elements in the scan
// list, appended to the core's list and written to the file.
void add_overrides(dft_out_file& f) {
  if (storage_count == 0) return;
  const std::unordered_set<int> in_list = scan_list_set();
  std::vector<int> list;
  for (num_descr* d = pscan_struct.scan_elements; d != nullptr; d = d->next) list.push_back(d->number);
  for (int el : list) {
    const dft_storage_rec* s = dft_storage_of(el);
    // A non-storage element has storage_index -1, which would turn into a huge size_t in the index
    // below, so it must be skipped first.
    if (s == nullptr) continue;
    for (const scan_rule_viol* r = scan_rule_violations[static_cast<size_t>(element_data[el].storage_index)];
         r != nullptr; r = r->next) {
      if (r->kind == SCAN_VIOL_LATCH && r->level == 0) {
        add_override(f, r->element, 0, SCAN_RULE_EL, SCAN_LEVEL_SAFE);
      } else if (r->kind == SCAN_VIOL_DRIVEN && r->pin_code == 1 && r->level != SCAN_LEVEL_SAFE) {
        // For DRIVEN records r->other becomes the source and r->element the target, the reverse of
        // the DRIVES case in the second pass.
        add_override(f, r->other, r->element, SCAN_RULE_CLK, SCAN_LEVEL_SAFE);
      } else if (r->kind == SCAN_VIOL_DRIVEN && (r->pin_code == 2 || r->pin_code == 3) &&
                 (r->level == 0 || r->level > 2)) {
        // Set and clear violations that name another element are suppressed at that element; with
        // r->other 0 there is none to name, and the record is marked SAFE.
        add_override(f, r->other, r->element, rule_of_pin(r->pin_code),
                     r->other != 0 ? SCAN_LEVEL_SUPPRESS : SCAN_LEVEL_SAFE);
      }
    }
  }
  for (int el : list) {
    if (dft_storage_of(el) == nullptr) continue;
    for (const scan_rule_viol* r = scan_rule_violations[static_cast<size_t>(element_data[el].storage_index)];
         r != nullptr; r = r->next) {
      if (r->kind != SCAN_VIOL_DRIVES || r->level == SCAN_LEVEL_SAFE || r->level == SCAN_LEVEL_UNSAFE) continue;
      // A driven element that is in the scan list gets SAFE, one outside it UNSAFE. in_list was
      // taken on entry, so the whole list must be built before add_overrides is called.
      add_override(f, r->element, r->other, rule_of_pin(r->pin_code),
                   in_list.count(r->other) ? SCAN_LEVEL_SAFE : SCAN_LEVEL_UNSAFE);
    }
  }
}

// Prints the closing line of levelize/autolevelize: no scan needed only
// when no storage element outside the scan list lies on a loop.
void report_feedback(const char* command) {
  // Counts against the scan list as it stands now, so level_command calls this while its guard
  // still holds the additions.
  const int left = dft_count_unscanned_loop_elements();
  if (left == 0) {
    std::fprintf(sim_stdout, "The circuit does not require scan to be levelized.\n\n");
    dft_last_level_status = 0;
    return;
  }
  sim_xpt_err(2, 61006,
              "%d storage element(s) outside the scan list lie on sequential feedback loops.\n"
              "No scan elements were selected by '%s'; the circuit is not levelized.",
              left, command);
  dft_last_level_status = 2;
}

bool open_pair(dft_out_file& scn, dft_out_file& err, const std::string& base, int n1, int n2, const char* command) {
  const std::string a = base, b = base + ".err";
  if (!scn.open(a)) {
    sim_xpt_err(3, n1, "Can't write '%s' file. Can't execute '%s' cmd.\n", a.c_str(), command);
    return false;
  }
  if (!err.open(b)) {
    // Without the .err file the command cannot run, so the scan file already opened is given up
    // too.
    scn.discard();
    sim_xpt_err(3, n2, "Can't write '%s' file. Can't execute '%s' cmd.\n", b.c_str(), command);
    return false;
  }
  return true;
}

bool commit_pair(dft_out_file& scn, dft_out_file& err, int n1, int n2, const char* command) {
  const std::string a = scn.name(), b = err.name();
  if (!scn.commit()) {
    err.discard();
    sim_xpt_err(3, n1, "Can't write '%s' file. Can't execute '%s' cmd.\n", a.c_str(), command);
    return false;
  }
  if (!err.commit()) {
    sim_xpt_err(3, n2, "Can't write '%s' file. Can't execute '%s' cmd.\n", b.c_str(), command);
    return false;
  }
  return true;
}

void level_command(bool autolevel) {
  const char* command = autolevel ? "autolevelize" : "levelize";
  const int n1 = autolevel ? 61003 : 61001, n2 = autolevel ? 61004 : 61002;
  const std::string base = std::string(out_modelname) + (autolevel ? ".autolevel.scn" : ".level.scn");
  dft_out_file scn, err;
  // Set before anything can fail, so an early return leaves 1; only report_feedback replaces it.
  dft_last_level_status = 1;
  if (!open_pair(scn, err, base, n1, n2, command)) return;
  scn.printf("-- SCAN_FFS written by '%s' cmd\n\n", command);
  // Must exist before levelize and add_overrides run, or whatever they append would pass for part
  // of the earlier lists and stay.
  scan_state_guard guard;
  std::fprintf(sim_stdout, "\n");
  levelize(0);
  if (autolevel) add_overrides(scn);
  free_level_data();
  if (!commit_pair(scn, err, n1, n2, command)) return;
  report_feedback(command);
}

}  // namespace

int dft_count_unscanned_loop_elements() {
  const std::unordered_set<int> in_list = scan_list_set();
  // Listed elements are left out of the component search, so a loop that passes through one of
  // them is cut and does not count.
  const std::vector<int32_t> comp =
      dft_net_components([&](int el) { return in_list.count(el) == 0; });
  int count = 0;
  for (int s = 0; s < storage_count; ++s) {
    const int el = storage_elements[s];
    if (in_list.count(el)) continue;
    const sim_el& e = el_array[el];
    if (e.outputs == 0) continue;
    const int o = e.pins[0].net;
    bool on_loop = false;
    for (int k = 0; k < e.inputs && !on_loop; ++k) {
      // Inputs follow the outputs in pins: with 1 output, the input for k = 0 is pins[1].
      const int i = e.pins[e.outputs + k].net;
      // Net 0 takes no part. With output net 12 and input net 7 the element is on a loop when
      // comp[7] equals comp[12]; an input on net 12 itself is a loop outright. The first such
      // input ends the search, so an element counts once.
      on_loop = i > 0 && o > 0 && (i == o || comp[static_cast<size_t>(i)] == comp[static_cast<size_t>(o)]);
    }
    count += on_loop ? 1 : 0;
  }
  return count;
}

void levelize_cmd(char*) { level_command(false); }

void autolevelize_cmd(char*) { level_command(true); }

void fullscanremainder_cmd(char*) {
  const std::string name = std::string(out_modelname) + ".remainder.scn";
  const std::string cmd_name = std::string(out_modelname) + ".remainder.cmd";
  const std::string stitched_name = std::string(out_modelname) + "_stitched.remainder.scn";
  dft_out_file scn, cmd, stitched;
  if (!scn.open(name)) {
    sim_xpt_err(3, 61005, "Can't write '%s' file. Can't execute 'fullscanremainder' cmd.\n", name.c_str());
    return;
  }
  if (write_cmd_file && verify_map_file()) {
    // Only the first scan file is essential; failing to open either of these two costs a message
    // and that file's output, and the command goes on.
    if (!cmd.open(cmd_name)) std::fprintf(sim_stdout, "\nCan't write %s file.\n\n", cmd_name.c_str());
    if (!stitched.open(stitched_name)) std::fprintf(sim_stdout, "\nCan't write %s file.\n\n", stitched_name.c_str());
  }
  scn.printf("-- SCAN_FFS written by 'fullscanremainder' cmd\n\n");
  cmd.printf("-- ridovedor commands written by 'fullscanremainder' cmd\n\n");
  stitched.printf("-- SCAN FFs written by 'fullscanremainder' cmd\n\n");
  scan_state_guard guard;
  std::fprintf(sim_stdout, "\n");
  int written = 0;
  for (dft_storage_rec& s : storage_data) {
    if (s.flags & (DFT_SE_NOSCAN | DFT_SE_IN_SCAN_LIST)) continue;
    if (el_array[s.element].type != 49) continue;  // DFF1 only
    s.flags |= DFT_SE_CHOSEN;
    ScanChainAdd(s.element);
    scn.printf("SCN %s\n", sim_get_esc_el_name(s.element));
    // add_overrides reads the core's list, not the flags in storage_data, so the element has to be
    // appended as well as written.
    append_scan_element(s.element);
    ++written;
  }
  // Runs after the loop so that the list holds the whole remainder: a DFF1 chosen last still
  // counts as scanned for the violations of the first.
  add_overrides(scn);
  if (written > 0)
    std::fprintf(sim_stdout, "The remainder scan elements were written to the '%s' file.\n\n", name.c_str());
  else
    std::fprintf(sim_stdout, "No scan elements were written to the '%s' file.\n\n", name.c_str());
  if (cmd.is_open()) {
    ScanViolPrint(cmd.stream());
    ScanChainPrint(cmd.stream(), stitched.is_open() ? stitched.stream() : nullptr);
    if (!cmd.commit()) std::fprintf(sim_stdout, "\nCan't write %s file.\n\n", cmd_name.c_str());
  } else {
    // Elements collected by ScanChainAdd would otherwise still be in the list at the next run.
    ScanChainPrint(nullptr, nullptr);  // empties the list
  }
  if (stitched.is_open() && !stitched.commit())
    std::fprintf(sim_stdout, "\nCan't write %s file.\n\n", stitched_name.c_str());
  if (!scn.commit())
    sim_xpt_err(3, 61005, "Can't write '%s' file. Can't execute 'fullscanremainder' cmd.\n", name.c_str());
}
