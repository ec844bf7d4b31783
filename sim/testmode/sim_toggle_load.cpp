// The toggle list reader of the IDDQ toggle-select strobing (see
// sim_toggle.h): the observed nets and their toggle status letters.
#include <cstdio>
#include <memory>
#include <string>

#include "lib/xpt/sim_core_links.h"
#include "sim/control/sim_messages.h"
#include "sim/control/sim_options.h"
#include "sim/kernel/sim_run_inputs.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/testmode/sim_cell_level.h"
#include "sim/testmode/sim_toggle.h"

namespace {

// Closes the toggle file on every way out of the reader. unique_ptr does not call it for a null
// pointer, so a failed open never reaches fclose.
struct file_closer {
  void operator()(FILE* f) const { std::fclose(f); }
};
using file_ptr = std::unique_ptr<FILE, file_closer>;

}  // namespace

// Replaces the observed set by the nets the file lists and starts their status from its letters,
// so that count_togs_coverage gives no credit for values already seen. The layout is the one
// print_toggle_net_status writes with all set: a name, white space, then a letter.
void read_tgf_file() {
  if (toggle_file_name == nullptr) return;
  file_ptr file(sim_open_regular_input(toggle_file_name));
  if (!file) {
    sim_xpt_err(4, 21624, "Cannot open toggle fault file %s.", toggle_file_name);
    return;
  }
  // Set-up has to come first, because it rewrites toggle_monitored and clears tss_status and would
  // undo what is read here. A counting-only set-up makes no status table, and then the file is
  // turned away.
  if (!togs_struct.is_set_up) sim_setup_togs_faults();
  if (!togs_struct.selecting_set_up || togs_struct.tss_status.empty()) {
    sim_xpt_err(2, 21710,
                "Must use toggle_select or set_toggle_strobe command with -tssin option,\n"
                "                          tssin_file %s ignored.",
                toggle_file_name);
    return;
  }
  // From here on only nets named in the file are observed, so the flags and the count are built up
  // anew.
  for (int n = 1; n <= net_count; ++n) net_array[n].toggle_monitored = 0;
  togs_struct.observed_net_count = 0;
  togs_struct.tss_read = 1;
  bool hinted = false;
  std::string line;
  char buf[4097];
  while (std::fgets(buf, sizeof buf, file.get()) != nullptr) {
    line = buf;
    // A line longer than the buffer continues in the next read: keep it whole.
    while (!line.empty() && line.back() != '\n' && std::fgets(buf, sizeof buf, file.get()) != nullptr) line += buf;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    // Headings and the detect key in a status file start this way.
    if (line.compare(0, 2, "--") == 0) continue;
    size_t a = line.find_first_not_of(" \t");
    if (a == std::string::npos) continue;
    size_t b = line.find_first_of(" \t", a);
    const std::string name = line.substr(a, b == std::string::npos ? std::string::npos : b - a);
    // A trailing "---" marks a further port of a net that was already listed under its first port.
    if (name.size() >= 4 && name.compare(name.size() - 3, 3, "---") == 0) continue;
    // The status letter: the next word's first character; none is an illegal letter.
    char letter = '\0';
    if (b != std::string::npos) {
      const size_t c = line.find_first_not_of(" \t", b);
      if (c != std::string::npos) letter = line[c];
    }
    int net = 0;
    // The scan stops at the first net that matches. With cell-level names, any port of the net
    // will do.
    for (int n = 1; n <= net_count && net == 0; ++n) {
      if (cell_level_on) {
        for (const char* p = cl_first_any_port_from_net(n); p != nullptr; p = cl_next_any_port_from_net(n))
          if (name == p) {
            net = n;
            break;
          }
      } else if (name == sim_get_net_name(n)) {
        net = n;
      }
    }
    if (net == 0) {
      // The hint about cell-level reporting is given once, and only while that reporting is off.
      if (!cell_level_on && !hinted) {
        hinted = true;
        sim_xpt_err(2, 21712,
                    "NET %s not found -- ignored. Perhaps\n                          you meant to set cell-level reporting.",
                    name.c_str());
      } else {
        sim_xpt_err(2, 21712, "NET %s not found -- ignored.", name.c_str());
      }
      continue;
    }
    net_array[net].toggle_monitored = 1;
    ++togs_struct.observed_net_count;
    uint8_t status = 0;
    // The status is a pair of bits, 1 for a seen 0 and 2 for a seen 1, so 'B' is 3 and 'N' is 0.
    switch (letter) {
      case '0': status = 1; break;
      case '1': status = 2; break;
      case 'B': status = 3; break;
      case 'N': status = 0; break;
      default:
        sim_xpt_err(2, 21711, "Illegal Fault status %c specified for net name %s. Status set to N.",
                    letter != '\0' ? letter : ' ', name.c_str());
        status = 0;
    }
    togs_struct.tss_status[net] = status;
  }
}
