// updatefaults: writes the fault list back with the faults that became
// undetectable during the run marked UNDETECTABLE, every other fault with
// the status it had when the list was read. The file is written under a
// temporary name and renamed into place after a checked close, so a
// failure leaves the previous list untouched.
#include <cstdio>
#include <string>
#include <vector>

#include "duve/duve_outfile.h"
#include "duve/duve_preatg.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_fileguard.h"
#include "lib/xpt/xpt_fltio.h"
#include "sim/control/sim_options.h"
#include "sim/kernel/sim_fault_counts.h"
#include "sim/sim_fault.h"
#include "sim/sim_model.h"

namespace {

// Status of every fault origin as read, indexed like fault_origin_array.
std::vector<uint8_t> read_status;

uint8_t status_as_read(const fault_origin* fo) {
  if (fault_origin_array == nullptr) return fo->status;
  const ptrdiff_t i = fo - fault_origin_array;
  return i >= 0 && static_cast<size_t>(i) < read_status.size() ? read_status[static_cast<size_t>(i)] : fo->status;
}

}  // namespace

void dft_save_read_fault_status() {
  read_status.assign(static_cast<size_t>(fault_total > 0 ? fault_total : 0), 0);
  for (int i = 0; i < fault_total && fault_origin_array != nullptr; ++i)
    read_status[static_cast<size_t>(i)] = fault_origin_array[i].status;
}

int dft_marked_undetectable(const fault_origin* fo) {
  return fo->status == UNDETECTABLE && status_as_read(fo) != UNDETECTABLE ? 1 : 0;
}

void updatefaults_cmd(char* args) {
  if (fault_total == 0) {
    std::fputs("\nZero faults specified in the fault list. Cannot update fault file.\n\n", stdout);
    return;
  }
  // The first blank-separated word, of any length (a path may hold '/').
  const char* cursor = args != nullptr ? args : "";
  while (*cursor == ' ' || *cursor == '\t') ++cursor;
  std::string name;
  while (*cursor != '\0' && *cursor != ' ' && *cursor != '\t' && *cursor != '\n') name += *cursor++;
  if (name.empty()) name = fault_file_name != nullptr ? fault_file_name : "";
  if (element_count <= 0 || fault_total < sig_faults) return;
  bool any = false;
  for (int e = 1; e <= element_count && !any; ++e) any = el_array[e].fault_count > 0;
  if (!any) return;
  dft_out_file out;
  // The fault list itself is updated in place (replaced whole on commit).
  const bool the_fault_list =
      fault_file_name != nullptr && (name == fault_file_name || xpt_same_file(name, fault_file_name));
  if (name.empty() || !out.open(name, the_fault_list)) sim_xpt_err(4, 60301, "Cannot open output file %s for writing.", name.c_str());
  char word[] = "KYP";
  char* words[] = {word, nullptr};
  xpt_put_flt_topline(out.stream(), 1, words);
  xpt_put_flt_header(out.stream(), fault_total);
  std::printf("\nUpdating fault file '%s'...\n\n", name.c_str());
  for (int e = 1; e <= element_count; ++e) {
    const sim_el& el = el_array[e];
    if (el.fault_count > 0 && el.faults == nullptr) {
      out.discard();
      sim_xpt_err(4, 60302, "Bad element or fault origin when writing output flt file.");
      return;
    }
    for (int k = 0; k < el.fault_count; ++k) {
      const fault_origin* fo = &el.faults[k];
      xpt_flt_rec rec{};
      rec.element = e;
      rec.pin = fo->pin;
      rec.type = fo->stuck_at != 0 ? 1 : 0;
      rec.status = dft_marked_undetectable(fo) ? static_cast<uint8_t>(UNDETECTABLE) : status_as_read(fo);
      rec.weight = fo->weight;
      rec.text = fo->text;
      xpt_put_flt(out.stream(), &rec, 1);
    }
  }
  if (!out.commit()) sim_xpt_err(4, 60301, "Cannot open output file %s for writing.", name.c_str());
}
