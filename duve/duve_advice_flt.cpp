// The advice fault lists: "outflt" writes the final statuses of the fault
// simulation, "obsoutflt" the statuses with the faults that option 1's
// observation points would observe marked DETECTED.
#include <cstdio>
#include <string>
#include <vector>

#include "duve/duve_advice.h"
#include "duve/duve_advisor.h"
#include "duve/duve_outfile.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_fltio.h"
#include "sim/control/sim_fault_reports.h"
#include "sim/control/sim_messages.h"
#include "sim/control/sim_options.h"
#include "sim/control/sim_startup.h"
#include "sim/kernel/sim_fault_counts.h"
#include "sim/sim_model.h"

const char* const outflt_help =
    "Update status of faults detected during simulation.\n\nWrite an output fault file '<model>.sim.out.flt' to "
    "reflect\nfinal status of faults detected during fault simulation.\n\nNote that if the '<model>.out.flt' file from "
    "the previous VOZO\nor ATG run was used, no new faults will be detected and the\n'<model>.sim.out.flt' file ought "
    "to be identical to the\n'<model>.out.flt' file.\n\nThis command is useful if the output fault file from the "
    "first\nrun is either unavailable or VEZI is being run on a different\nfault set from the first run.";
const char* const obsoutflt_help =
    "Update status of faults detectable through TPOs.\n\nWrite an output fault file '<model>.obs.out.flt' to reflect "
    "final\nstatus of all faults after fault simulation is performed including\nthose marked as DETECTED through "
    "observation points.\n\nNote that this command depends on the value of the 'maxtpo' and\n'pertpo' parameters in "
    "the same way as the 'advice 1' option.\n\nA final confirmation run through VOZO is advised to ensure that\n"
    "coverage is as predicted. Sometimes, either clashing faults effects\n(same fault effect on an even number of "
    "observation points), or\nobservation points which go to X (this problem can be handled\nby using the "
    "'init_vector_num' cmd) will reduce coverage.";

namespace {

constexpr const char* kSeparator = "\n  ---------------------------------------------------------------------\n\n";
constexpr const char* kBadOrigin = "Invalid element or fault origin when writing output flt file.";
// Left by obsoutflt_cmd in step_mark of each origin its picks would observe, and tested by
// write_records. It must differ from 0, the value the marks are reset to.
constexpr uint8_t kObservableMark = 3;

// A zero or negative fault_count adds nothing, so counts of 3, -1 and 2 give 5. write_records
// skips elements by the same rule, so the total in the header agrees with the records that follow
// it.
int total_fault_origins() {
  int64_t total = 0;
  for (int e = 1; e <= element_count; ++e) total += el_array[e].fault_count > 0 ? el_array[e].fault_count : 0;
  return static_cast<int>(total);
}

// The written status: DETECTED stays; a detection mark or enough possible
// detections make PROBABLE; otherwise the fault's own status.
int final_status(const fault_origin& o, bool observable) {
  // The first match wins, so the order of the tests ranks the evidence. Mark 1 gives DETECTED and
  // only mark 2 gives PROBABLE.
  if (observable || o.status == DETECTED) return DETECTED;
  if (o.detect_mark == 1) return DETECTED;
  if (o.detect_mark == 2) return PROBABLE;
  // A threshold of 0 switches this rule off; without that test an origin with no possible
  // detections would pass the comparison. With a threshold of 5, an origin with 5 possible
  // detections becomes PROBABLE and one with 4 keeps its own status.
  if (probable_threshold != 0 && o.possible_detections >= probable_threshold) return PROBABLE;
  return o.status;
}

// The silent conditions shared by both commands (the fault-origin total is
// tested by the caller).
bool nothing_to_write() {
  return element_count <= 0 || out_modelname == nullptr || out_modelname[0] == '\0' || fault_total == 0 ||
         fault_total < sig_faults;
}

// History line, header and one record per fault origin; `use_marks` writes
// origins with the observable mark as DETECTED. An element whose origin
// array is missing ends the run with `abort_number`.
void write_records(dft_out_file& f, bool use_marks, int abort_number) {
  // The word list holds non-const char pointers, so the text sits in a writable local array
  // instead of a string literal.
  char kyp[] = "KYP";
  char* words[] = {kyp};
  xpt_put_flt_topline(f.stream(), 1, words);
  xpt_put_flt_header(f.stream(), total_fault_origins());
  std::vector<xpt_flt_rec> recs;
  for (int e = 1; e <= element_count; ++e) {
    const sim_el& el = el_array[e];
    if (el.fault_count <= 0) continue;
    // A positive count without an array means the model is inconsistent. The file is discarded
    // before the error is raised, and since nothing is returned, the callers test is_open() before
    // they commit.
    if (el.faults == nullptr) {
      f.discard();
      sim_xpt_err(4, abort_number, kBadOrigin);
      return;
    }
    recs.clear();
    for (int i = 0; i < el.fault_count; ++i) {
      const fault_origin& o = el.faults[i];
      xpt_flt_rec r{};
      r.element = e;
      r.pin = o.pin;
      r.type = o.stuck_at != 0 ? 1 : 0;
      // With use_marks false the step_mark is ignored, so outflt is not affected by marks an
      // earlier obsoutflt may have left; that command does not reset them after writing.
      r.status = static_cast<uint8_t>(final_status(o, use_marks && o.step_mark == kObservableMark));
      r.weight = o.weight;
      r.text = o.text;
      recs.push_back(r);
    }
    xpt_put_flt(f.stream(), recs.data(), static_cast<int>(recs.size()));
  }
}

}  // namespace

void dft_outflt_cmd(char*) {
  // Has to run before write_records, which reads the status of every origin it writes.
  determine_final_fault_status();
  // Tested before the file is opened, so a circuit without fault origins leaves through here with
  // no output and no message.
  if (nothing_to_write() || total_fault_origins() == 0) return;
  const std::string path = sim_sysfile(out_modelname, "sim.out.flt");
  dft_out_file f;
  if (!f.open(path)) {
    sim_xpt_err(3, 60242, "Cannot open output file %s.", path.c_str());
    return;
  }
  std::fprintf(sim_stdout, "Writing %s file.\n", path.c_str());
  write_records(f, false, 60243);
  if (f.is_open() && !f.commit()) sim_xpt_err(3, 60242, "Cannot open output file %s.", path.c_str());
}

void obsoutflt_cmd(char*) {
  if (dft_vector_count == 0) {
    std::fprintf(sim_stdout, "\nOption 1 cannot be advised without simulation of vectors.\n%s", kSeparator);
    return;
  }
  if (dft_vector_count < init_vector_count) {
    std::fprintf(sim_stdout,
                 "\nInitialization vector number has not been reached. Option 1 cannot be advised.\n%s", kSeparator);
    return;
  }
  determine_final_fault_status();
  if (nothing_to_write()) return;
  const std::string path = sim_sysfile(out_modelname, "obs.out.flt");
  dft_out_file f;
  if (!f.open(path)) {
    sim_xpt_err(3, 60245, "Cannot open output file %s.", path.c_str());
    return;
  }
  std::fprintf(sim_stdout, "Writing %s file.\n", path.c_str());
  // Clears the marks of all origins first, because a 3 left by an earlier run would be written as
  // DETECTED. The pass also finds a missing origin array before any point is picked.
  for (int e = 1; e <= element_count; ++e) {
    sim_el& el = el_array[e];
    if (el.fault_count <= 0) continue;
    if (el.faults == nullptr) {
      f.discard();
      sim_xpt_err(4, 60244, kBadOrigin);
      return;
    }
    for (int i = 0; i < el.fault_count; ++i) el.faults[i].step_mark = 0;
  }
  compute_advice_statistics();
  before_option();
  // Takes at most max_tpo points and stops early when no net is offered. The faults of a pick are
  // marked first and then withdrawn with delete_fes_this_net, before the next pick is asked for.
  for (int picks = 0; picks < max_tpo; ++picks) {
    const int n = pick_observation_point();
    if (n == 0) break;
    for (fault_id id : temp_net_data[static_cast<size_t>(n)].ids) {
      // A zero entry is a blanked place in the list, not a fault.
      if (id == 0) continue;
      const int e = fault_id_element(id), k = fault_id_origin_index(id);
      // The element and origin index unpacked from the identifier are checked before they serve as
      // subscripts: elements count from 1, origins from 0.
      if (e >= 1 && e <= element_count && k >= 0 && k < el_array[e].fault_count && el_array[e].faults != nullptr)
        el_array[e].faults[k].step_mark = kObservableMark;
    }
    delete_fes_this_net(n);
  }
  // Without fault origins the header and records are skipped, but the file opened above is still
  // committed.
  if (total_fault_origins() != 0) write_records(f, true, 60246);
  if (f.is_open() && !f.commit()) sim_xpt_err(3, 60245, "Cannot open output file %s.", path.c_str());
}
