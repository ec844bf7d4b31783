// Limit checks and searches: the expression check (every expression parses,
// does not refer to its own variable and resolves; every value row has
// defined values of sensible magnitude) and the limit check (minimum,
// nominal, maximum and current value in order), both marking rows with
// attribute bits and a row message and closing with one summary message
// (code 30); the violation cursors that walk the marked rows; and the
// variable and number searches. Every operation returns SpecStatusMask.
#pragma once

#include "tester/spec/spec_variable.h"

// Clears all notes, the bits 0x10F of every cell of the current sheet and
// the row messages, and the status.
SpecStatus ss_checkClear(SpecInstance* in);
// The expression check of all sheets and sets (all != 0) or of the current
// sheet's selected set; the status then holds only the summary.
SpecStatus ss_checkExpressions(SpecInstance* in, int all);
// The limit check of one row of the current sheet; adds its findings to *count.
SpecStatus ss_checkLimit(SpecInstance* in, int row, int* count);
// The limit check of every row of the current sheet, then the summary.
SpecStatus ss_checkLimits(SpecInstance* in);
// The first, next or previous row of the current sheet with a column whose
// attribute word equals bit (1, 2, 4 or 8): its row, column and message
// (-1, -1 and "" when there is none).
SpecStatus ss_firstViolation(SpecInstance* in, int bit, int* row, int* column, const char** text);
SpecStatus ss_nextViolation(SpecInstance* in, int bit, int* row, int* column, const char** text);
SpecStatus ss_prevViolation(SpecInstance* in, int bit, int* row, int* column, const char** text);
// The sheet index and row of the variable of that name (with optional cell
// suffix); -1 and -1 when not found.
SpecStatus ss_searchVariable(SpecInstance* in, const char* name, int* sheet, int* row);
// The next cell (4 to 7) of the current sheet, in the given direction from
// the process-wide cursor, whose unit and value equal value's; row -1 when
// none (the cursor then returns to the start).
SpecStatus ss_searchNumber(SpecInstance* in, int forward, SpecValue value, int* row, int* cell);
