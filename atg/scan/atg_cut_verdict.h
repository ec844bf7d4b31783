// The verdict of the sequential search checked on the flip-flop-cut
// circuit: every D flip-flop's output a free input, its data line an
// observed output, the rest as it is. A fault that has no test there has
// none in any sequence either (from any state, good and faulty machine stay
// equal frame by frame), so the combinational generator's complete search
// over the cut circuit is the proof behind an UNDETECTABLE verdict of a
// circuit with state elements.
#pragma once

// Runs after the sequential search left the current target of a circuit
// with state elements undetected with `code`, and returns the code the fault
// loop files. The cut circuit judges a target when every state element is a
// D flip-flop, the combinational generator handles every element type, no
// combinational loop is cut and the fault has a site there (not a
// flip-flop's clock, set or clear pin); otherwise a 'U' about to be filed
// UNDETECTABLE gets DOUBTFUL (ATG_WONT), as nothing proves it. When the cut
// circuit judges:
// - full scan: a test found on the cut circuit is scanned in and applied
//   ('D' when it detects the fault); a complete search without a test
//   gives 'U' with DOUBTFUL and the give-up flags clear (UNDETECTABLE); a
//   search stopped at a limit leaves its give-up flags with 'U' (given up);
// - otherwise only a 'U' about to be filed UNDETECTABLE is checked: it stands
//   when the cut circuit has no test either, and becomes 'U' with DOUBTFUL
//   (ATG_WONT) when the cut circuit has a test or its search stopped.
// Prints one line with the cut circuit's answer. Called by the fault loop.
// A cut circuit's search that stopped at a limit other than the CPU time
// with no input frozen: its give-up flags and cause, and the vector count
// it was made at (valid when `stopped`).
struct cut_search_stop {
  bool stopped = false;
  int gave_up_b = 0, gave_up_f = 0, gave_up_loop = 0, cause = 0;
  int vector = 0;
};

// `known`, when not null, is the outcome of the same search made before
// the search over time frames (atg_cut_redundant_first): when it stopped
// at a work limit and no vector was applied since, the search is not made
// again (nothing it reads has changed, so it would stop alike) and its
// outcome is filed.
char atg_cut_verdict(char code, const cut_search_stop* known);

// With full scan, before the sequential search of the current target:
// true when the complete search on the cut circuit finds no test (the
// fault is redundant; the verdict's line is printed, DOUBTFUL and the
// give-up flags left clear, as atg_cut_verdict leaves them for a
// redundant fault), so that the fault loop files it without searching over
// time frames, which could not find a test either. False, with nothing of
// the search kept, when the cut circuit cannot judge the fault, a test
// exists or the search stopped at a limit; a search stopped at a work limit
// is recorded in `stop` for atg_cut_verdict.
bool atg_cut_redundant_first(cut_search_stop& stop);
