// Children of kyp_sfsim and the logs they leave: the good run's settings and
// strobed pin names, the faulty run's fault name.
#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "lib/xpt/xpt_deferred_signals.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_fileguard.h"
#include "lib/xpt/xpt_syscalls.h"
#include "lib/xpt/xpt_util.h"
#include "programs/kyp_sfsim/sfsim.h"

namespace {

// The command as one line for the echo and the messages.
std::string command_text(const std::vector<std::string>& argv, const char* out_path, bool errors_too) {
  std::string text;
  for (const std::string& a : argv) {
    if (!text.empty()) text += ' ';
    text += a;
  }
  if (out_path != nullptr) text += std::string(" >") + out_path + (errors_too ? " 2>&1" : "");
  return text;
}

}  // namespace

int log_message(const std::vector<std::string>& argv, const char* out_path, bool errors_too) {
  const std::string text = command_text(argv, out_path, errors_too);
  const int debug = kyp_env.debug_level;
  if (debug >= 10 || ((debug == 8 || debug == 9) && text.rfind("/bin/", 0) != 0)) {
    std::fprintf(stderr, "run '%s'\n", text.c_str());
    std::fflush(stderr);
  }
  const int status = xpt_run_program(argv, out_path, errors_too);
  // Told to stop while the child ran (the child was ended with it): the run
  // ends now, as the signal ends it, with no output of its own left.
  if (const int sig = xpt_termination_signal()) xpt_end_by_signal(sig);
  if (status >= 3 || status < 0)
    report_error(3, 400135, "Run status %d for '%s'\n", status, text.c_str());
  else if (status == 2 && debug >= 1)
    report_error(2, 400135, "Run status %d for '%s'\n", status, text.c_str());
  return status;
}

bool sfsim_log::load(const std::string& path) {
  // A device or a FIFO in the log's place is not read (/dev/zero would be
  // read without end).
  if (xpt_not_regular(path)) return false;
  std::ifstream in(path);
  if (!in) return false;
  lines.clear();
  cursor = 0;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return true;
}

long sfsim_log::find(const std::string& label) {
  for (int pass = 0; pass < 2; ++pass) {
    const size_t from = pass == 0 ? cursor : 0;
    const size_t to = pass == 0 ? lines.size() : std::min(cursor, lines.size());
    for (size_t i = from; i < to; ++i)
      if (lines[i].compare(0, label.size(), label) == 0) {
        cursor = i + 1;
        return static_cast<long>(i);
      }
  }
  return -1;
}

int sfsim_log_value(const std::string& line) {
  const size_t eq = line.rfind('=');
  if (eq == std::string::npos) return 0;
  std::string value = line.substr(eq + 1);
  if (value.rfind(' ', 0) == 0) {
    const std::string word = value.substr(1, 3);
    if (xpt_strncaseeq(word.c_str(), "on", 2) && (value.size() == 3 || value[3] == ' ')) return 1;
    if (xpt_strncaseeq(word.c_str(), "off", 3)) return 0;
  }
  return static_cast<int>(std::strtol(value.c_str(), nullptr, 10));
}

void sfsim_read_good_log(const std::string& log_name) {
  sfsim_log log;
  if (!log.load(log_name)) report_error(3, 400136, "Cannot access '%s'\n", log_name.c_str());
  struct setting {
    const char* label;
    int* into;
  };
  int detect_strength = 1;
  const setting settings[] = {
      {"    number of vectors   ", &sfsim.sfsim_expected_vector_count},
      {"    hard detection limit", &sfsim.detection_threshold},
      {"    probable     limit  ", &sfsim.probable_threshold},
      {"    resimulate probables", &sfsim.resim_probables},
      {"    resimulate hyper    ", &sfsim.resim_hyperactives},
      {"    keep sim probables  ", &sfsim.keepsim_probables},
      {"    tester detects Zs   ", &sfsim.tester_detects_z},
      {"    detect strength     ", &detect_strength},
  };
  for (const setting& s : settings) {
    const long at = log.find(s.label);
    if (at < 0) {
      // The logic simulator of a -no_compare run need not report the fault
      // settings: the command line's values and the defaults hold then.
      if (sfsim.sfsim_compare_vozo) report_error(3, 400137, "Cannot read '%s'\n", log_name.c_str());
      continue;
    }
    *s.into = sfsim_log_value(log.lines[static_cast<size_t>(at)]);
  }
  sfsim.ignore_strg_detect = detect_strength ? 0 : 1;
  long at = log.find("    sfsim_good_run      ");
  if (at < 0) report_error(3, 400138, "Cannot read detect pin count from '%s'\n", log_name.c_str());
  sfsim.sfsim_num_detect_pins = sfsim_log_value(log.lines[static_cast<size_t>(at)]);
  at = log.find("    sfsim_num_scan_opin ");
  if (at < 0) report_error(3, 400139, "Cannot read scan pin count from '%s'\n", log_name.c_str());
  sfsim.sfsim_num_scan_out_pins = sfsim_log_value(log.lines[static_cast<size_t>(at)]);
  sfsim.sfsim_total_num_detect_pins = sfsim.sfsim_num_detect_pins + sfsim.sfsim_num_scan_out_pins;
  sfsim.sfsim_detect_pin_names.assign(1, "");
  if (sfsim.sfsim_total_num_detect_pins <= 0) {
    report_error(2, 400140, "No  detect pins in '%s'\n", log_name.c_str());
    return;
  }
  for (int i = 1; i <= sfsim.sfsim_total_num_detect_pins; ++i) {
    const size_t line = static_cast<size_t>(at) + static_cast<size_t>(i);
    if (line >= log.lines.size()) report_error(3, 400141, "Cannot read detect pin name from '%s'\n", log_name.c_str());
    const std::string& text = log.lines[line];
    sfsim.sfsim_detect_pin_names.push_back(text.substr(std::min(text.find_first_not_of(" \t"), text.size())));
  }
}

void sfsim_read_falt_log(const std::string& log_name) {
  sfsim_log log;
  if (!log.load(log_name)) report_error(3, 400142, "Cannot access '%s'\n", log_name.c_str());
  const std::string label = "    sfsim_falt_run      ";
  const long at = log.find(label);
  if (at < 0) report_error(3, 400143, "Cannot read '%s'\n", log_name.c_str());
  const std::string& line = log.lines[static_cast<size_t>(at)];
  // The name follows the label's " = " and keeps its blanks (the pin name
  // is padded to three columns); an element name holding '=' stays whole.
  if (line.compare(label.size(), 3, " = ") == 0) {
    sfsim.sfsim_falt_el_name = line.substr(label.size() + 3);
    return;
  }
  const size_t eq = line.rfind('=');
  if (eq == std::string::npos) report_error(3, 400144, "Cannot read name from '%s'\n", log_name.c_str());
  sfsim.sfsim_falt_el_name = line.substr(eq + 1);
  if (sfsim.sfsim_falt_el_name.rfind(' ', 0) == 0) sfsim.sfsim_falt_el_name.erase(0, 1);
}
