// Stand-ins of the stimulus and run control (see stimulus_standins2.h).
#include "sim/stimulus/stimulus_standins2.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "lib/xpt/xpt_util.h"
#include "sim/control/sim_messages.h"
#include "sim/sim_logic.h"

// Holds two flags used by the simulator control, ends the process after flushing its output, and
// turns a state word into a state number.
int sim_interrupt_trapped_flag = 0;
int sim_reading_vector_cmd_block = 0;

void exit_simulation(int status) {
  if (sim_stdout != nullptr) std::fflush(sim_stdout);
  if (log_file != nullptr) std::fflush(log_file);
  std::fflush(stdout);
  std::exit(status);
}

int sim_get_value(const char* word) {
  if (word == nullptr || *word == '\0') return -1;
  // The first character alone decides here, so "1abc" gives 1 and "zero" gives 8.
  switch (word[0]) {
    case '0': return 0;
    case '1': return 1;
    case 'X': case 'x': return 2;
    case 'Z': case 'z': return 8;
    default: break;
  }
  for (int s = 0; s <= 20; ++s)
    if (xpt_strcaseeq(word, logic_state_str[s])) return s;
  // These must precede the letter search below, which would look only at the S.
  if (xpt_strcaseeq(word, "SA0")) return 0;
  if (xpt_strcaseeq(word, "SA1")) return 1;
  const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
  for (int s = 0; s <= 20; ++s)
    if (logic_state_chr[s] == c) return s;
  return -1;
}
