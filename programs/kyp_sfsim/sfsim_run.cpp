// The run of kyp_sfsim: the good simulation, its log, the fault loop with
// one faulty simulation per fault, the output fault list, the
// detected-fault list with its statistics, and the summary.
#include <fcntl.h>
#include <unistd.h>

#include <vector>

#include "lib/xpt/xpt_deferred_signals.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_fltio.h"
#include "lib/xpt/xpt_outfile.h"
#include "lib/xpt/xpt_sf.h"
#include "lib/xpt/xpt_syscalls.h"
#include "programs/kyp_sfsim/sfsim.h"
#include "sim/control/sim_fault_reports.h"
#include "sim/kernel/sim_fault_counts.h"
#include "sim/stimulus/sim_run.h"

namespace {

// The simulator options passed on to both runs (the fault simulator also
// gets the thresholds).
std::vector<std::string> simulator_options(bool thresholds) {
  std::vector<std::string> o;
  if (sfsim.vector_given) o.insert(o.end(), {"-vector_file", sfsim.vector_file_name});
  if (thresholds && sfsim.hard_given) o.insert(o.end(), {"-hard", std::to_string(sfsim.detection_threshold)});
  if (thresholds && sfsim.probable_given)
    o.insert(o.end(), {"-probable", std::to_string(sfsim.probable_threshold)});
  if (sfsim.init_given) o.insert(o.end(), {"-init_file", sfsim.init_so_file_name});
  return o;
}

// The good machine: the fault simulator on the whole list; with
// -no_compare the logic simulator, which needs no fault list.
void run_good() {
  const std::string& m = sfsim.modelname;
  xpt_remove_file(sfsim.good_spt.c_str());
  std::vector<std::string> argv;
  if (sfsim.sfsim_compare_vozo) {
    argv = {sfsim.sfsim_bin_path_str + "kyp_vozo", m, "-outmodel", m + ".sfsim_good", "-spt", sfsim.good_spt,
            "-fault_file", sfsim.fault_file_name};
    const auto o = simulator_options(true);
    argv.insert(argv.end(), o.begin(), o.end());
  } else {
    argv = {sfsim.sfsim_bin_path_str + "kyp_lsim", m, "-outmodel", m + ".sfsim_good", "-spt", sfsim.good_spt};
    const auto o = simulator_options(false);
    argv.insert(argv.end(), o.begin(), o.end());
  }
  argv.insert(argv.end(), {"-spt_prtime", "off", "-spt_trace", "vector", "-SFG"});
  const std::string rlog = m + ".sfsim_good_rlog";
  log_message(argv, rlog.c_str(), true);
  if (!xpt_read_access(sfsim.good_spt.c_str())) report_error(3, 400106, "Cannot access '%s'\n", sfsim.good_spt.c_str());
}

// The faulty machine of one fault, frozen at its pin by the logic simulator.
void run_faulty(const sfsim_fault& f) {
  const std::string& m = sfsim.modelname;
  xpt_remove_file(sfsim.falt_spt.c_str());
  std::vector<std::string> argv = {sfsim.sfsim_bin_path_str + "kyp_lsim", m, "-outmodel", m + ".sfsim_falt",
                                   "-spt", sfsim.falt_spt};
  const auto o = simulator_options(false);
  argv.insert(argv.end(), o.begin(), o.end());
  argv.insert(argv.end(), {"-spt_prtime", "off", "-spt_trace", "vector", "-SFF", std::to_string(f.rec.element),
                           std::to_string(f.rec.pin), std::to_string(f.rec.type)});
  const std::string rlog = m + ".sfsim_falt_rlog";
  log_message(argv, rlog.c_str(), true);
  if (!xpt_read_access(sfsim.falt_spt.c_str())) {
    std::string text;
    for (const std::string& a : argv) text += (text.empty() ? "" : " ") + a;
    report_error(3, 400116, "Cannot access '%s' after '%s'\n", sfsim.falt_spt.c_str(), text.c_str());
  }
}

// Whether the fault is simulated, with its working status set.
bool to_simulate(sfsim_fault& f) {
  switch (f.status) {
    case DETECTED:
      ++total_faults_detected;
      return false;
    case PROBABLE:
      if (sfsim.resim_probables == 1) {
        f.status = UNDETECTED;
        return true;
      }
      ++probable_detected;
      return false;
    case UNDETECTED:
    case ATG_GAVE_UP:
    case ATG_WONT:
      return true;
    case SUSPENDED:
      f.status = UNDETECTED;
      return true;
    case HYPERACTIVE:
    case OSCILLATES:
      if (sfsim.resim_hyperactives == 1) {
        f.status = UNDETECTED;
        return true;
      }
      --sig_faults;
      return false;
    default:
      --sig_faults;
      return false;
  }
}

// Writes the new fault list, to be committed by the caller; the header
// counts the records written (those of weight 0 are not). Releases the
// records' texts.
void write_fault_list(xpt_outfile& out, std::vector<xpt_flt_rec>& records) {
  int written = 0;
  for (const xpt_flt_rec& r : records) written += r.weight != 0;
  char product[] = "KYP";
  char* words[] = {product};
  xpt_put_flt_topline(out.fp(), 1, words);
  xpt_put_flt_header(out.fp(), written);
  if (!records.empty()) xpt_put_flt(out.fp(), records.data(), static_cast<int>(records.size()));
  for (xpt_flt_rec& r : records)
    if (r.text != nullptr) sf_free(r.text);
  records.clear();
}

// With -print_percent, the progress of the fault loop once `handled` of
// the list's `count` records are done, when that is a new whole percent of
// them: the coverage lines of the test generator's -print_percent (hard
// and probable detections so far, the faults run, the faults still counted
// as detectable; the good run's vectors; the coverage of those faults).
void print_progress(int handled, int count, int& last_percent) {
  const int percent = static_cast<int>(static_cast<long long>(handled) * 100 / count);
  if (!sfsim.print_percent || percent <= last_percent) return;
  last_percent = percent;
  const int h = total_faults_detected, p = probable_detected;
  const float total = static_cast<float>(sig_faults > 0 ? sig_faults : 1);
  auto share = [total](int n) { return static_cast<double>(static_cast<float>(n) / total * 100.0f); };
  std::printf("Faults detected = H: %d + P: %d = %d [Attempted %d - Total %d]\n", h, p, h + p,
              sfsim_count.sfsim_num_faults_run, sig_faults);
  std::printf("   Vector: %d, Coverage = H: %5.2f%% + P: %4.2f%% = %5.2f%%\n", sfsim.sfsim_expected_vector_count,
              share(h), share(p), share(h + p));
  std::fflush(stdout);
}

// A record after the last one the header counts (a damaged or edited
// list whose extra faults would go unsimulated without a word) ends the
// run like an unreadable record, at that record's line.
void refuse_uncounted_records(FILE* in) {
  if (!xpt_read_flt_end(in))
    report_error(3, 400107, "Error while reading fault file line number %d\n", xpt_fault_file_line);
}

}  // namespace

int sfsim_run() {
  const std::string& m = sfsim.modelname;
  run_good();
  sfsim_read_good_log(m + ".sfsim_good.log");

  // The fault files.
  const std::string ckt = m + ".ckt";
  const int fd = open(ckt.c_str(), O_RDONLY);
  if (fd < 0) report_error(3, 400109, "Cannot open '%s'\n", ckt.c_str());
  xpt_set_ckt_stamp(fd, 0, 0);
  close(fd);
  fault_total = 0;
  sig_faults = 0;
  if (sfsim.sfsim_compare_vozo) sfsim_load_vozo_results();
  FILE* in = std::fopen(sfsim.fault_file_name.c_str(), "r");
  if (in == nullptr) report_error(3, 400110, "Cannot access '%s'\n", sfsim.fault_file_name.c_str());
  const int count = xpt_read_flt_header(in, nullptr);
  if (count == XPT_FLT_ERR_FORMAT) report_error(3, 400111, "Unknown or obsolete fault file format\n");
  if (count == XPT_FLT_ERR_STAMP) report_error(3, 400112, "Fault file time stamp does not match the CKT file\n");
  if (count < 0) report_error(3, 400113, "Error while reading fault file line number %d\n", xpt_fault_file_line);
  sfsim_count.sfsim_input_fault_file_length = count;
  sig_faults = count;
  // The new fault list is complete or absent: its records are kept until
  // the last fault is done, then written under a temporary name and
  // renamed into place together with the detected-fault list, which is
  // written under a temporary name as the faults are run: both new or both
  // old.
  xpt_outfile out;
  xpt_defer_termination();
  if (!out.open(sfsim.out_flt)) report_error(3, 400114, "Cannot access '%s'\n", sfsim.out_flt.c_str());
  std::vector<xpt_flt_rec> records;
  if (count == 0) {
    refuse_uncounted_records(in);
    std::fclose(in);
    write_fault_list(out, records);
    if (!out.commit()) report_error(3, 400114, "Cannot access '%s'\n", out.target().c_str());
    // No fault, no detected-fault list: an older one would stand beside the
    // new fault list as its detections.
    ::unlink(sfsim.out_dct.c_str());
    report_error(2, 400115, "Zero faults specified in fault file\n");
    report_error(2, 400106, "Zero faults specified in fault file\n");
    return 0;
  }
  xpt_outfile dct_out;
  FILE* dct = dct_out.open(sfsim.out_dct) ? dct_out.fp() : nullptr;
  if (dct == nullptr) report_error(3, 400145, "Cannot open detect file for writing %s.\n", sfsim.out_dct.c_str());
  std::fprintf(dct, "-- Detected fault list for model %s\n\n", m.c_str());

  // The fault loop.
  bool limit_reached = false;
  int last_percent = 0;
  for (int i = 0; i < count; ++i) {
    // Told to stop (after the running fault's child): the unfinished fault
    // list goes, an older one stays.
    if (const int sig = xpt_termination_signal()) {
      out.abandon();
      dct_out.abandon();
      xpt_end_by_signal(sig);
    }
    sfsim_fault f;
    if (xpt_read_flt(in, &f.rec, 1) != 1)
      report_error(3, 400107, "Error while reading fault file line number %d\n", xpt_fault_file_line);
    if (!limit_reached) {
      f.status = f.entry_marker = f.rec.status;
      if (to_simulate(f)) {
        if (kyp_env.debug_level >= 2) {
          std::fprintf(stderr, "%s: begin fault %d %d %d\n", "sfsim", f.rec.element, f.rec.pin, f.rec.type);
          std::fflush(stderr);
        }
        run_faulty(f);
        sfsim_read_falt_log(m + ".sfsim_falt.log");
        sfsim_fault_lines.clear();
        sfsim_compare_strobes(f, dct);
        f.rec.status = static_cast<uint8_t>(f.status);
        if (sfsim.sfsim_compare_vozo) sfsim_compare_with_vozo(f, sfsim_fault_lines);
      }
    }
    records.push_back(f.rec);
    if (!limit_reached) {
      ++sfsim_count.sfsim_num_faults_run;
      if (sfsim.sfsim_num_faults_limit != 0 && sfsim_count.sfsim_num_faults_run >= sfsim.sfsim_num_faults_limit) {
        report_error(2, 400108, "Number of faults limit %d exceeded\n", sfsim.sfsim_num_faults_limit);
        limit_reached = true;
      }
    }
    print_progress(i + 1, count, last_percent);
  }
  refuse_uncounted_records(in);
  std::fclose(in);
  write_fault_list(out, records);
  if (probable_detected != 0) std::fprintf(dct, "\n\n------- PROBABLE DETECTED FAULTS ------\n\n");
  // The statistics count the good run's vectors (the final report counts
  // one vector less than the run's counter).
  vector_count = sfsim.sfsim_expected_vector_count + 1;
  print_fault_stat(dct, 1);
  if (std::fflush(dct) != 0 || std::ferror(dct) != 0)
    report_error(3, 400145, "Cannot open detect file for writing %s.\n", sfsim.out_dct.c_str());
  if (!xpt_commit_together(out, dct_out)) report_error(3, 400114, "Cannot access '%s'\n", out.target().c_str());

  std::fprintf(stderr, "\nsfsim: model %s  completed %d faults", m.c_str(), sfsim_count.sfsim_num_faults_run);
  if (sfsim.sfsim_compare_vozo)
    std::fprintf(stderr, " with  %d status, and  %d detection compare failures",
                 sfsim_count.sfsim_num_compare_status_failures, sfsim_count.sfsim_num_compare_detect_failures);
  std::fprintf(stderr, ".\n");
  return 0;
}
