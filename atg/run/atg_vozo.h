// Vector application and trial simulation of the test generator.
//
// Every vector the generator builds is a character per input position in
// `incoming_vector_array` ('0', '1', 'X', 'Z'; position of input gate g is
// g - no_comp - 1). `vector_vozo` turns it into the simulator's vector
// (`vector_array`, index k for the k-th input position that is not tied
// to a supply) and fault-simulates it. A trial simulates the good machine
// only and leaves no trace: `atg_trial` saves the circuit in save slot 0
// with `trial_lsimg` set and restores it when it goes out of scope.
#pragma once

#include <vector>

struct vector_link;

// Set when a vector was simulated since the flag was last cleared.
extern int vector_was_created;
// vector_count when a random phase ended on its budget.
extern int random_vec_count;
// Fault-simulation CPU time of the generator, in hundredths of a second.
extern int vozo_time;

// The one write into incoming_vector_array: position p gets c when p is
// below nbr_PI + 4 and inside the array (in_pin_count + 4 bytes). Returns
// 1 when written.
int atg_put_vec_char(int p, char c);
// The character at position p, or 0 outside the guarded range.
char atg_get_vec_char(int p);

// 1 when position p is one of the supply positions (VCC/GND_vec_index_list).
int atg_is_supply_position(int p);

// Keeps the previous simulator vector, imposes the frozen pins and
// converts every non-supply input position into vector_array; returns 1
// when some index 1 .. in_pin_count changed against the previous vector.
int atg_build_sim_vector();

// Applies and fault-simulates the input vector (skipped when unchanged,
// unless -dirad_vozo_test or a seed file is read; on the gate model while
// atg_parallel_drops, see atg_compaction.h); updates the input, flip-
// flop, tri-state and output statistics; idles the timeplate clocks; ends
// the run with message 15 after the vector limit.
void vector_vozo();

// Builds the simulator vector and, when it changed, simulates it (inside a
// trial the good machine only); 1 when it simulated.
int trial_vector_vozo();

// Writes a frame's input assignments into the input vector (8 as 'Z').
void trial_atg_vec_setup(vector_link* frame);

// A trial simulation: saves slot 0 and sets trial_lsimg; the destructor
// restores slot 0 and clears the flag on every return path.
class atg_trial {
 public:
  atg_trial();
  ~atg_trial();
  atg_trial(const atg_trial&) = delete;
  atg_trial& operator=(const atg_trial&) = delete;

 private:
  int vector_count_;              // the vector count at the start
  std::vector<char> old_vector_;  // the previous simulator vector (not in the slot)
};
