// The pre-test-generation analysis commands: summary, classify, the
// displayhigh orderings and the identify listings (loops, longest path,
// largest cone, monostables, uninitialisable elements, cross-coupled
// latches, ripple chains, infinite numbers, undetectable faults). They
// print on standard output.
#pragma once

// Registers the analysis commands; quick start leaves out identify's
// largestcone, longestpath and loops.
void initialize_preatg(int quick);

struct fault_origin;

// Keeps the status of every fault origin as read from the fault list; call
// once after the list is loaded, before any simulation.
void dft_save_read_fault_status();

// 1 when the fault became UNDETECTABLE during the run (its status as read
// was another one).
int dft_marked_undetectable(const fault_origin* fo);

// The updatefaults command: writes the fault list (the word given, or the
// list read at start-up) with the read statuses and the new undetectables.
void updatefaults_cmd(char* args);
