// What the IDDQ fault simulation reports: the statistics report, the counts
// file <outmodel>.idq and coverage curve <outmodel>.itt (one line per
// counted strobe or productive count), the undetected-fault report
// <outmodel>.iut and the model file of the undetected faults
// <outmodel>.out.fmd (read back, each group of instances is a named model
// whose "*" entries hold the faults already detected).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_fileguard.h"
#include "lib/xpt/xpt_nam.h"
#include "lib/xpt/xpt_nam_query.h"
#include "lib/xpt/xpt_outfile.h"
#include "lib/xpt/xpt_prim_names.h"
#include "lib/xpt/xpt_syscalls.h"
#include "sim/kernel/sim_fault_counts.h"
#include "sim/kernel/sim_run_inputs.h"
#include "sim/kernel/sim_run_state.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_file_names.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/testmode/sim_iddq.h"
#include "sim/testmode/sim_iddq_internal.h"

namespace {

// Turns the counters, status arrays and short lists in iddq_struct into text files.
// write_iddq_counts runs while strobes are being made: its first call opens two streams, and later
// calls append to them and flush. sim_print_iddq_stat can afterwards end the curve with an EOF
// line. The undetected-fault report and the model file are each written in one pass, provided
// set-up succeeded and IDDQ is not disabled; in the opposite case the removal function deletes old
// copies. In a status array, indexed by fault identifier minus 1, a 1 means detected and any other
// value undetected.
float percent(int part, int whole) {
  return whole == 0 ? 0.0f : static_cast<float>(part) / static_cast<float>(whole) * 100.0f;
}

bool stuck_at_curve() {
  return fault_sim_flag && (iddq_struct.detect_stuck_at || iddq_struct.detect_conflicts);
}

// Writes one curve point: coverage in percent, vector, faults detected, 0, total faults, 0. With
// 30 of 120 faults detected at vector 7 the line reads "25.000 7 30 0 120 0".
void curve_line(FILE* f, int v) {
  const sim_iddq_rec& q = iddq_struct;
  const int total = q.total_faults + (stuck_at_curve() ? sig_faults : 0);
  const int detected = q.detected_faults + q.sa_detected;
  std::fprintf(f, "%3.3f %d %d %d %d %d\n", percent(detected, total), v, detected, 0, total, 0);
}

std::string out_name(const char* ext) {
  return sim_sysfile(out_modelname != nullptr ? out_modelname : modelname, ext);
}

// Opens one of the two streaming files on first use (name set, one try).
void open_stream(FILE** f, char** name, const char* ext, int fail_no, int ok_no, const char* ok_text) {
  // A name that is set while the file is null records an earlier failure, so later strobes neither
  // retry the open nor repeat the message.
  if (*f != nullptr || *name != nullptr) return;
  *name = strsave(out_name(ext).c_str());
  // Opened at the first strobe, after the vector source: one that bears the
  // report's name ends the run rather than be overwritten.
  if (sim_output_refused(*name, 4)) return;
  *f = std::fopen(*name, "w");
  if (*f == nullptr) {
    sim_xpt_err(2, fail_no, "Cannot open output file '%s'.", *name);
    return;
  }
  sim_xpt_err(0, ok_no, ok_text, *name);
}

// The fault names of `status` other than 1, in identifier order.
void undetected_names(FILE* f, const iddq_fault_model* m, const uint8_t* status) {
  // Identifiers start at 1 and the array at 0, hence id - 1. A status of 2, left by a pass that
  // did not mark its detections, still prints as undetected.
  for (const iddq_fault_name* n = m->fault_names; n != nullptr; n = n->next)
    if (status[n->id - 1] != 1) std::fprintf(f, " %s", n->name);
}

// Two missing arrays are equal, while a missing and a present one differ. The bytes are compared
// as they are, so a 0 and a 2 differ although both mean undetected; that can split a group in two
// but does not change which faults are listed as detected.
bool same_status(const iddq_fault_model* m, const uint8_t* a, const uint8_t* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return std::memcmp(a, b, static_cast<size_t>(m->fault_count)) == 0;
}

const char* cell_path(int c) {
  const char* p = xpt_get_nam_scomp_name(c);
  return p != nullptr ? p : "";
}

// One group of the model file: the header, the instances, the entries.
void write_group(FILE* f, const iddq_fault_model* m, const uint8_t* status, const std::vector<std::string>& names) {
  std::fputs("\n$IDDQ_MODEL\n", f);
  // A kind 0 model is named by element type alone. Any other kind also lists its ports by name in
  // pattern order, because position k of a pattern stands for port port_map[k].
  if (m->kind == 0) {
    std::fprintf(f, "%s  %d %d\n", iddq_model_type_name(m), m->inputs, m->outputs);
  } else {
    std::fprintf(f, "%s  %d %d", iddq_model_type_name(m), m->inputs, m->outputs);
    for (int k = 0; k < m->pattern_length; ++k) {
      const char* port = xpt_get_nam_port_name(m->type, m->port_map[k]);
      std::fprintf(f, " %s", port != nullptr ? port : "");
    }
    std::fputs(" \n", f);
  }
  for (const std::string& n : names) std::fprintf(f, "%s \n", n.c_str());
  std::fputs("$DETECT", f);
  // An element whose model has no faults gets no status array at set-up, so its group ends with an
  // empty $DETECT section.
  if (status != nullptr) {
    std::vector<char> seen(static_cast<size_t>(m->fault_count) + 1);
    for (const iddq_detect_entry* d = m->entries; d != nullptr; d = d->next) {
      // The array holds the undetected faults of one entry, so it must be cleared for each entry.
      // It drops repeats and lets the names come out in fault_names order: identifiers 5, 2, 2
      // with fault 5 already detected leave fault 2, printed once.
      std::fill(seen.begin(), seen.end(), 0);
      std::vector<int> ids;
      for (int k = 0; k < d->fault_n; ++k) {
        const int id = d->faults[k];
        if (status[id - 1] != 1 && !seen[static_cast<size_t>(id)]) {
          seen[static_cast<size_t>(id)] = 1;
          ids.push_back(id);
        }
      }
      // An entry with no undetected fault left is omitted; its faults appear in the "*" lines
      // below instead.
      if (ids.empty()) continue;
      std::fprintf(f, " \n%s ", d->pattern);
      for (const iddq_fault_name* n = m->fault_names; n != nullptr; n = n->next)
        if (seen[static_cast<size_t>(n->id)]) std::fprintf(f, " %s", n->name);
    }
    // Detected faults go ten to a line, each line opening with as many stars as a normal pattern
    // has positions, so 23 faults give lines of 10, 10 and 3 names. When such entries are read
    // back, new_status takes their faults as detected from the start.
    int on_line = 0;
    const std::string stars(static_cast<size_t>(m->pattern_length), '*');
    for (const iddq_fault_name* n = m->fault_names; n != nullptr; n = n->next) {
      if (status[n->id - 1] != 1) continue;
      if (on_line == 0) std::fprintf(f, " \n%s ", stars.c_str());
      std::fprintf(f, " %s", n->name);
      if (++on_line == 10) on_line = 0;
    }
  }
  std::fputs(" \n$END\n", f);
}

}  // namespace

void sim_print_iddq_stat(FILE* stream, int curve, int comment) {
  const sim_iddq_rec& q = iddq_struct;
  // This comes before the null test on stream, so a call without a stream can still finish the
  // curve. The file is flushed here but not closed.
  if (curve && q.curve_file != nullptr) {
    curve_line(q.curve_file, vector_count - 1);
    std::fputs("EOF\n", q.curve_file);
    std::fflush(q.curve_file);
  }
  if (stream == nullptr) return;
  const char* c = comment ? "-- " : "";
  std::fputs("\n\n", stream);
  std::fprintf(stream, "%sNUMBER OF IDDQ STROBES          = %d\n\n", c, q.strobes_counted);
  std::fprintf(stream, "%sTOTAL NUMBER OF IDDQ FAULTS     = %d\n", c, q.total_faults);
  std::fprintf(stream, "%sNUMBER OF IDDQ FAULTS DETECTED  = %d\n\n", c, q.detected_faults);
  std::fprintf(stream, "%sIDDQ FAULT COVERAGE = %3.3f %%\n\n", c, percent(q.detected_faults, q.total_faults));
  // A pass that does not mark its detections leaves last_strobe_vector alone, so these two figures
  // appear just when the current vector had a marking strobe.
  if (q.last_strobe_vector == vector_count) {
    std::fprintf(stream, "%sNUMBER OF IDDQ FAULTS DETECTED THIS VECTOR = %d\n\n", c, q.detected_this_vector);
    std::fprintf(stream, "%sIDDQ FAULT COVERAGE THIS VECTOR = %3.3f %%\n", c,
                 percent(q.detected_this_vector, q.total_faults));
  }
}

void write_iddq_counts() {
  sim_iddq_rec& q = iddq_struct;
  const int v = vector_count < 0 ? 0 : vector_count;
  // The header is tied to the first open attempt. On later calls the name is already set, so the
  // header is not written twice, and a failed open is not tried again.
  if (q.counts_file == nullptr && q.counts_file_name == nullptr) {
    open_stream(&q.counts_file, &q.counts_file_name, "idq", 22000, 22001, "Writing IDDQ detection counts to file %s.");
    if (q.counts_file != nullptr) {
      std::fprintf(q.counts_file, "-- Number of IDDQ faults    %d\n", q.total_faults);
      if (stuck_at_curve())
        std::fprintf(q.counts_file, "-- Number of SA01 faults    %d\n",
                     sig_faults - oscillating_faults - hyperactive_faults - suspended_faults);
      std::fputs("--\n-- Cumulative detects  is c:n\n-- Detects this vector is i:n\n-- Vector number is v:n\n",
                 q.counts_file);
    }
  }
  if (q.counts_file != nullptr) {
    std::fprintf(q.counts_file, "c:%-6d  i:%-4d  v:%d\n", q.detected_faults + q.sa_detected, q.detected_this_vector,
                 v);
    std::fflush(q.counts_file);
  }
  open_stream(&q.curve_file, &q.curve_file_name, "itt", 22002, 22012, "Writing IDDQ detection coverage to file %s.");
  if (q.curve_file != nullptr) {
    curve_line(q.curve_file, v);
    std::fflush(q.curve_file);
  }
}

void sim_print_iut_file() {
  const sim_iddq_rec& q = iddq_struct;
  if (!q.set_up || q.disabled) return;
  // The run start releases the hierarchy names; cells are named from them.
  if (q.cell_recs > 1) xpt_load_nam_data();
  xpt_outfile out;
  const std::string name = out_name("iut");
  if (!out.open(name)) {
    sim_xpt_err(2, 22048, "Cannot open output file '%s'.", name.c_str());
    return;
  }
  sim_xpt_err(0, 22049, "Writing undetected IDDQ faults to file %s.", name.c_str());
  FILE* f = out.fp();
  sim_print_iddq_stat(f, 0, 0);
  if (q.total_faults == 0 || q.detected_faults == 0) std::fputs("\nNO IDDQ FAULTS DETECTED\n", f);
  if (q.undetected_shorts != nullptr) {
    std::fputs("\n", f);
    // Marking a short as detected moves it off this list, so whatever remains is undetected and
    // needs no status test.
    for (const iddq_short_pair* s = q.undetected_shorts; s != nullptr; s = s->next) {
      std::fprintf(f, "IDDQ_SHORT %s", sim_get_esc_net_name(s->net_a));
      std::fprintf(f, " %s\n", sim_get_esc_net_name(s->net_b));
    }
    std::fputs("\n", f);
  }
  auto has_undetected = [](const iddq_fault_model* m, const uint8_t* status) {
    for (int k = 0; k < m->fault_count; ++k)
      if (status[k] != 1) return true;
    return false;
  };
  for (int e = 1; e < q.element_recs; ++e) {
    const iddq_element_rec& r = q.elements[e];
    if (r.model == nullptr || r.status == nullptr || !has_undetected(r.model, r.status)) continue;
    std::fputs(sim_get_esc_el_name(e), f);
    undetected_names(f, r.model, r.status);
    std::fputs("\n", f);
  }
  for (int c = 1; c < q.cell_recs; ++c) {
    const iddq_cell_rec& r = q.cells[c];
    if (r.model == nullptr || r.status == nullptr || !has_undetected(r.model, r.status)) continue;
    std::fputs(cell_path(c), f);
    undetected_names(f, r.model, r.status);
    std::fputs("\n", f);
  }
  if (!out.commit()) sim_xpt_err(2, 22048, "Cannot open output file '%s'.", name.c_str());
}

void sim_remove_unwritten_iddq_reports() {
  const sim_iddq_rec& q = iddq_struct;
  // This is the exact opposite of the test both report writers start with. A report that was asked
  // for but will not be written has its old file removed, so that results of an earlier run cannot
  // be taken for those of this one.
  if (q.set_up && !q.disabled) return;
  const auto remove = [&q](const char* ext) {
    const std::string name = out_name(ext);
    // The fault model file the run tried to read is an input too.
    if (q.model_file_name != nullptr && xpt_same_file(name, q.model_file_name)) return;
    sim_remove_stale_output(name);
  };
  if (q.report_undetected) remove("iut");
  if (q.write_fault_models) remove("out.fmd");
}

void sim_print_fmd_out_file() {
  sim_iddq_rec& q = iddq_struct;
  if (!q.set_up || q.disabled) return;
  // The run start releases the hierarchy names; cells are named from them.
  if (q.cell_recs > 1) xpt_load_nam_data();
  xpt_outfile out;
  const std::string name = out_name("out.fmd");
  if (!out.open(name)) {
    sim_xpt_err(2, 22048, "Cannot open output file '%s'.", name.c_str());
    return;
  }
  sim_xpt_err(0, 22049, "Writing output IDDQ fault model file %s.", name.c_str());
  FILE* f = out.fp();
  std::fprintf(f, "-- KYP/IDDQ      Simulator %s %s %s", KYP_RELEASE_STRING, modelname != nullptr ? modelname : "",
               xpt_ctime(xpt_time()));
  std::fprintf(f, "-- Source fmd file: %s\n", q.model_file_name != nullptr ? q.model_file_name : "");
  // The comment form puts "-- " before the statistics lines, so that they stand as comments in a
  // file that is read back as a model file.
  sim_print_iddq_stat(f, 0, 1);
  if (q.total_faults == 0 || q.detected_faults == 0) std::fputs("\n-- NO IDDQ FAULTS DETECTED\n", f);
  // A previous call leaves these flags set, and an instance whose flag is set would be missing
  // from the new file.
  for (int e = 1; e < q.element_recs; ++e) q.elements[e].written = 0;
  for (int c = 1; c < q.cell_recs; ++c) q.cells[c].written = 0;
  // Elements: a group is the first one not written and every later one
  // with the same model and the same statuses.
  for (int e = 1; e < q.element_recs; ++e) {
    iddq_element_rec& r = q.elements[e];
    if (r.written || r.model == nullptr) continue;
    std::vector<std::string> names{sim_get_esc_el_name(e)};
    r.written = 1;
    // If elements 1 to 4 share a model and 1 and 3 have the same statuses, as do 2 and 4, the turn
    // for element 1 writes the group 1, 3 and the turn for element 2 writes 2, 4. Elements 3 and 4
    // are then passed over by their written flag.
    for (int o = e + 1; o < q.element_recs; ++o) {
      iddq_element_rec& s = q.elements[o];
      if (s.written || s.model != r.model || !same_status(r.model, r.status, s.status)) continue;
      s.written = 1;
      names.emplace_back(sim_get_esc_el_name(o));
    }
    write_group(f, r.model, r.status, names);
  }
  for (int c = 1; c < q.cell_recs; ++c) {
    iddq_cell_rec& r = q.cells[c];
    // Cells without a status array are left out altogether, whereas elements without one are still
    // written with an empty $DETECT section.
    if (r.written || r.model == nullptr || r.status == nullptr) continue;
    std::vector<std::string> names{cell_path(c)};
    r.written = 1;
    for (int o = c + 1; o < q.cell_recs; ++o) {
      iddq_cell_rec& s = q.cells[o];
      if (s.written || s.model != r.model || s.status == nullptr || !same_status(r.model, r.status, s.status)) continue;
      s.written = 1;
      names.emplace_back(cell_path(o));
    }
    write_group(f, r.model, r.status, names);
  }
  if (!out.commit()) sim_xpt_err(2, 22048, "Cannot open output file '%s'.", name.c_str());
}
