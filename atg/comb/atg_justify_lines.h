// Line justification of good-circuit values: the classical decision on a
// line whose value still waits for one input at the controlling value
// (that input at the controlling value, the inputs tried before it at the
// other one), or on an exclusive-or gate with a value and open inputs (one
// open input at 0, then at 1), every decision implied at once through
// atg_implier, a conflict taking back the latest decision with an
// alternative left. The input justification runs it when its input
// decisions keep stepping back: it reaches lines deep in the circuit
// without enumerating the inputs in front of them.
#pragma once

#include <functional>

#include "atg/atg_implier.h"

enum class atg_lines_result { solved, impossible, gave_up };

// Justifies every value given to `im` (already implied) until `accept`
// takes a justification: solved leaves `im` holding values under which no
// line waits for a decision (any value of the inputs still open keeps
// them) and that `accept` took; a justification it declines counts as a
// conflict. impossible means no assignment meets the values (never after
// a declined one); gave_up that the implier's work passed `work_limit`,
// that a line waits on an undriven input, or that every justification
// left was declined. Candidate inputs are taken cheapest first by the
// controllability of the controlling value.
atg_lines_result atg_justify_lines(atg_implier& im, long work_limit,
                                   const std::function<bool(const atg_implier&)>& accept);
