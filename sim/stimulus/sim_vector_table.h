// A test and benchmark driver of the run: a table of vector lines applied
// one per period straight onto input nets, with a callback at the end of
// every period. It replaces the vector file input (sim_get_next_vector) and
// the strobes (sim_strobe_timepl) while installed; the kernel's and the run
// control's probes and benchmarks use it to drive circuits without files.
#pragma once

#include <functional>
#include <string>
#include <vector>

// One line per period onto the nets (characters of logic_state_chr, 'x'
// and 'z' too), starting at time 0; `strobe` is called at the end of every
// period with the number of the vector whose period ends.
struct sim_vector_table {
  std::vector<int> nets;
  std::vector<std::string> lines;
  double period = 100;
  std::function<void(int vector)> strobe;
};
// Installs the table as the vector source at time 0: a fresh run state (no
// breakpoints, no stop reason, first run not yet prepared), a current
// timeplate of the table's period without channels, and the first line
// applied at once. An empty table gives stop reason 6 (no vectors).
void sim_install_vector_table(sim_vector_table table);
// A driver's hook: when set, sim_new_vec_file calls it in place of opening
// a vector file, so that a program under test installs its table once the
// circuit is loaded (the print-file probe of the logic simulator).
extern std::function<void()> sim_vector_table_provider;
// 1 while a table is installed; the table's next vector and its strobe.
extern int sim_vector_table_active;
void sim_vector_table_next();
void sim_vector_table_strobe(int perform);
