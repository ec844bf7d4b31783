// The pre-test-generation analysis commands: summary, classify, the
// displayhigh orderings and the identify listings (loops, longest path,
// largest cone, monostables, uninitialisable elements, cross-coupled
// latches, ripple chains, infinite numbers, undetectable faults). They
// print on standard output.
#pragma once

// Registers the analysis commands; quick start leaves out identify's
// largestcone, longestpath and loops.
void initialize_preatg(int quick);
