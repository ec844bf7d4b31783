// The comparison of one fault's serial result with the concurrent run: the
// status in the good run's output fault list, and the detection lines of
// both detected-fault lists (selected by the exact fault name, sorted and
// compared by the system's sort and diff).
#include <unistd.h>

#include <fstream>
#include <map>
#include <tuple>

#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_fileguard.h"
#include "lib/xpt/xpt_fltio.h"
#include "lib/xpt/xpt_syscalls.h"
#include "lib/xpt/xpt_tempfiles.h"
#include "programs/kyp_sfsim/sfsim.h"

namespace {

using fault_key = std::tuple<int32_t, int16_t, uint8_t>;

// The concurrent statuses, read once from <model>.sfsim_good.out.flt.
std::map<fault_key, int> vozo_statuses;
bool statuses_loaded = false;
// The concurrent detection lines by fault name, read once.
std::map<std::string, std::vector<std::string>> vozo_lines;
bool lines_loaded = false;

void load_vozo_statuses() {
  statuses_loaded = true;
  const char* name = sfsim.good_out_flt.c_str();
  // Only a regular file is read: a device or a FIFO could not end.
  FILE* in = xpt_not_regular(name) ? nullptr : std::fopen(name, "r");
  if (in == nullptr) report_error(3, 400120, "Cannot access '%s'\n", name);
  const int count = xpt_read_flt_header(in, nullptr);
  if (count == XPT_FLT_ERR_FORMAT) report_error(3, 400121, "Unknown or obsolete fault file format in %s\n", name);
  if (count == XPT_FLT_ERR_STAMP)
    report_error(3, 400122, "Fault file time stamp does not match the CKT file in %s\n", name);
  if (count < 0)
    report_error(3, 400123, "Error while reading fault file line number %d in %s\n", xpt_fault_file_line, name);
  for (int i = 0; i < count; ++i) {
    xpt_flt_rec rec{};
    if (xpt_read_flt(in, &rec, 1) != 1)
      report_error(3, 400124, "Error while reading file line number %d in %s\n", xpt_fault_file_line, name);
    vozo_statuses.emplace(fault_key{rec.element, rec.pin, rec.type}, rec.status);
  }
  std::fclose(in);
}

void load_vozo_lines() {
  lines_loaded = true;
  if (xpt_not_regular(sfsim.good_dct)) return;  // a device or a FIFO could not end
  std::ifstream in(sfsim.good_dct);
  for (std::string line; std::getline(in, line);) {
    const std::string name = sfsim_dct_name_field(line);
    if (!name.empty()) vozo_lines[name].push_back(line + "\n");
  }
}

const char* status_name(int status) {
  static const char* const names[] = {"UNDETECTED", "DETECTED",   "PROBABLE", "UNDETECTABLE",
                                      "ATG_GAVE_UP", "HYPERACTIVE", "SUSPENDED", "UNEXPECTED",
                                      "IGNORE",     "ATG_WONT",   "OSCILLATES"};
  return status >= 0 && status <= 10 ? names[status] : "null-unknown-value";
}

// A new unique temporary file in the working folder, ".<stem>.<pid>.XXXXXX":
// removed at exit, and by the next run when this one is killed outright.
// The program's own deferred handling of termination signals stays.
std::string temp_file(const char* stem) {
  std::string name;
  const int fd = xpt_temp_create(stem, &name, false);
  if (fd < 0) report_error(3, 400118, "Cannot access '%s'\n", stem);
  ::close(fd);
  return name;
}

void write_lines(const std::string& path, const std::vector<std::string>& lines) {
  std::ofstream out(path, std::ios::trunc);
  for (const std::string& l : lines) out << l;
  out.close();
  if (!out) report_error(3, 400118, "Cannot access '%s'\n", path.c_str());
}

// The system program by its usual absolute name, else from the search path.
std::string system_program(const char* name) {
  const std::string full = std::string("/bin/") + name;
  return xpt_execute_access(full.c_str()) ? full : name;
}

}  // namespace

void sfsim_load_vozo_results() {
  if (!statuses_loaded) load_vozo_statuses();
  if (!lines_loaded) load_vozo_lines();
}

void sfsim_compare_with_vozo(const sfsim_fault& f, const std::vector<std::string>& serial_lines) {
  sfsim_load_vozo_results();
  const std::string name = sfsim_fault_name(f);
  const auto found = vozo_statuses.find(fault_key{f.rec.element, f.rec.pin, f.rec.type});
  if (found == vozo_statuses.end())
    report_error(3, 400125, "Cannot file fault %d %d %d in %s\n", f.rec.element, f.rec.pin, f.rec.type,
                 sfsim.good_out_flt.c_str());
  const int vozo = found->second;
  // Statuses a serial run never gives are not compared (below debug level
  // 3): hyperactive, suspended, oscillating, and an ignored or (a pin tied
  // to its own supply level) undetectable fault the serial run leaves
  // undetected.
  const bool not_compared = vozo == HYPERACTIVE || vozo == SUSPENDED || vozo == OSCILLATES ||
                            ((vozo == IGNORE || vozo == UNDETECTABLE) && f.status == UNDETECTED);
  if (not_compared && kyp_env.debug_level < 3) return;
  if (vozo != f.status) {
    ++sfsim_count.sfsim_num_compare_status_failures;
    std::fprintf(stderr, "sfsim: FAILED  %s (%d %d %d)  detect status  vozo:%s  sfsim:%s\n", name.c_str(),
                 f.rec.element, f.rec.pin, f.rec.type, status_name(vozo), status_name(f.status));
  }
  if (!not_compared) {
    // The fault's lines of both lists, selected by their exact name field.
    const std::string key = sfsim_dct_name_field(name + " v:");
    std::vector<std::string> serial;
    for (const std::string& l : serial_lines)
      if (sfsim_dct_name_field(l) == key) serial.push_back(l);
    const auto vl = vozo_lines.find(key);
    const std::vector<std::string> none;
    const std::vector<std::string>& concurrent = vl != vozo_lines.end() ? vl->second : none;
    const std::string sf1 = temp_file("sfsim_sf1"), sf2 = temp_file("sfsim_sf2");
    const std::string f1 = temp_file("sfsim_f1"), f2 = temp_file("sfsim_f2"), sff = temp_file("sfsim_sff");
    write_lines(sf1, concurrent);
    write_lines(f1, serial);
    log_message({system_program("sort"), sf1}, sf2.c_str(), false);
    log_message({system_program("sort"), f1}, f2.c_str(), false);
    log_message({system_program("diff"), "-w", sf2, f2}, sff.c_str(), false);
    const int64_t size = xpt_get_file_size(sff.c_str());
    if (size < 0) {
      report_error(2, 400117, "Cannot access '%s'.  Subsystem run failed.\n", sff.c_str());
    } else if (size > 0) {
      ++sfsim_count.sfsim_num_compare_detect_failures;
      std::fprintf(stderr, "sfsim: FAILED  %s (%d %d %d)  detections.  '<' is vozo, '>' is sfsim\n", name.c_str(),
                   f.rec.element, f.rec.pin, f.rec.type);
      std::ifstream in(sff);
      if (!in) report_error(3, 400118, "Cannot access '%s'\n", sff.c_str());
      std::fputs(std::string(std::istreambuf_iterator<char>(in), {}).c_str(), stderr);
      std::fputs("\n", stderr);
    }
    for (const std::string* t : {&sf1, &sf2, &f1, &f2, &sff}) {
      if (kyp_env.debug_level >= 4) {
        xpt_temp_forget(*t);
        std::fprintf(stderr, "sfsim: kept %s\n", t->c_str());
      } else {
        xpt_temp_remove(*t);
      }
    }
  }
  const int limit = sfsim.sfsim_num_compare_failure_limit;
  if (limit != 0 && (sfsim_count.sfsim_num_compare_status_failures >= limit ||
                     sfsim_count.sfsim_num_compare_detect_failures >= limit))
    report_error(3, 400119, "Compare failure limit %d exceeded\n", limit);
}
