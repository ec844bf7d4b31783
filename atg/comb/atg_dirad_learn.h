// Static learning for the combinational D-algorithm.
//
// Once per model, every line of the good circuit is given each value in
// turn and implied (atg_implier.h). Whatever a value A implies, A => B,
// also holds the other way round: not B => not A. Those contrapositives
// that the direct implication of "not B" does not find are the learned
// implications; a value whose implication conflicts can never be taken
// by the line. They hold for every input vector of the good circuit.
//
// At each step the search gives the lines they imply their values where
// that leaves the justification no choice (primary inputs, inverters,
// buffers, AND-class gates at the output value that fixes every input)
// and checks every other line they reach, and so meets a contradiction
// before any justification is tried. Only lines outside the
// fault's reach (the site gate and everything it feeds) are read, where
// the D-algorithm's value is the good circuit's value for every test.
#pragma once

// Builds the learned implications for the present model when it is a
// combinational one the implication supports (AND, NAND, OR, NOR,
// exclusive-or, inverter, buffer; no state element, no loop) and they are
// not built for it yet; otherwise leaves none. Called by dalg before
// each search.
void atg_learn_prepare();

// Carries the learned implications of the lines the search assigned, from
// setco position `*seen` to its end: a line outside the reach of the fault
// at gate `site` that one of them implies, that is still X and whose value
// leaves the justification no choice (a primary input, an inverter or a
// buffer, an AND-class gate at its non-controlled output value) takes the
// implied value, is logged on setco and its readers are queued (the caller
// implies them, backward from the old end of setco, then forward); any
// other line only has its value checked. `*seen` ends at the new end of
// setco. True on a contradiction: an implied value against the line's
// value, or a value its line never takes, both lines outside the fault's
// reach. Nothing happens when nothing is learned. Called by the search
// after each step's implication.
bool atg_learned_imply(int site, int* seen);

// Whether the search uses the learned implications (on by default; the
// D-algorithm probe turns them off to compare).
void atg_learn_set_enabled(bool on);

// Learned implications of the present model: their number (0 when none
// were built) and the values no line can take.
long atg_learned_count();
long atg_learned_impossible();
