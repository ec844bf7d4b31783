// Whole-instance evaluation of spec expressions: every installed root of
// every sheet and set, entire (all sites, values reset first) or
// incremental (the current site, only pending roots, changed cells
// recorded), with the change lists, results arrays, performance record and
// timers. The sheet-layer steps it calls (value reset, set selection,
// defaults, notifications) and the tester resource load are hooks that
// those layers set; until then they do what is said at each hook.
#pragma once

#include "tester/spec/spec_expr.h"

// A tester resource (spec_resource.h); its `loadPending` flag is kept for
// clients.
struct SpecResource;

struct SpecEvalPerformance {
  double seconds;
  int definedCount;
  int evaluatedCount;
  int undefinedCount;
};

// Hooks of the sheet, notification and resource layers.
// Entire evaluation: the default hook makes every installed root's owner
// undefined in every set and site; incremental: nothing.
extern void (*SpecResetSheetValues)(SpecInstance* in, int all);
// Applies defaults to expressions left undefined (default: nothing).
extern void (*SpecSetExprDefaults)(SpecInstance* in);
// Switches note posting (default: ss_notification).
extern void (*SpecNotification)(int on, int hold);
// Loads one tester resource (default: nothing, as the final one).
extern void (*SpecResourceLoad)(SpecInstance* in, SpecResource* r);

SpecStatus ss_evaluate(SpecInstance* in, int all, int withTester);
// One site pass over the sheets; the number of roots left undefined.
int evaluateLoop(SpecInstance* in, int all, int withTester, int site);
// The change records of the previous and latest evaluation, each ended by a
// record with row -1; owned by the instance until the next call.
SpecStatus ss_evaluationResults(SpecInstance* in, SpecChange** previous, SpecChange** latest);
SpecStatus ss_evaluationPerformance(SpecInstance* in, SpecEvalPerformance* out);
SpecInstance* tester_resource_load(SpecInstance* in, int all);
// Records made while no instance is registered (process-wide).
int SpecChangeArrayCount();

SpecInstance* expr_costTimer(SpecInstance* in);
SpecInstance* expr_startTimer(SpecInstance* in);
SpecInstance* expr_stopTimer(SpecInstance* in);
SpecInstance* expr_printEvalTimer(SpecInstance* in);
SpecInstance* expr_printLoadTimer(SpecInstance* in);
SpecInstance* expr_startIncrTimer(SpecInstance* in, int timer);
SpecInstance* expr_contIncrTimer(SpecInstance* in, int timer);
SpecInstance* expr_stopIncrTimer(SpecInstance* in, int timer);
SpecInstance* expr_printIncrTimer(SpecInstance* in, int timer, const char* label);
