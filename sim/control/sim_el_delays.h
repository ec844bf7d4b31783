// The summary of an element's delay-file path delays into its four delay
// slots (fall, rise, turn-off, minimum), made once at start-up after the
// delay file is read.
#pragma once

struct sim_el;

// Replaces the element's four delay slots by the averages of its path-delay
// list (base records, plus the average of the added records when there are
// any); call only for elements whose list is not empty.
void sim_summarize_el_delays(sim_el* el);
