// ss_evaluate and its bookkeeping.
#include "tester/spec/spec_evaluate.h"

#include "tester/spec/spec_notes.h"
#include "tester/spec/spec_resource.h"

#include <sys/time.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// An entire evaluation has to clear the results first, because evaluate_set passes over cells that
// already have a value. Only owners of installed roots are cleared, so values entered without an
// expression survive. An incremental run clears nothing and relies on changed cells having been
// made undefined beforehand.
void reset_values(SpecInstance* in, int all) {
  if (!all) return;
  SpecValue u{};
  u.unit = SPEC_UNDEFINED;
  u.value = SpecUndefinedValue();
  for (SpecSymbol* sh : in->sheets)
    for (int j = 0; j < static_cast<int>(sh->exprTables.size()); ++j)
      for (SpecExpr* r : sh->exprTables[j].roots)
        if (r->owner)
          for (int site = 0; site < static_cast<int>(in->sites.size()); ++site) sym_setValue(r->owner, j, site, &u);
}
void no_defaults(SpecInstance*) {}
void post_switch(int on, int hold) { ss_notification(on, hold); }
void no_load(SpecInstance*, SpecResource*) {}

std::vector<SpecChange> g_changeArray;  // grows 2000 records at a time
bool g_costUnmeasured = true;

// Wall-clock time in microseconds. It can jump when the system clock is set, so a difference of
// two readings can be negative.
double now_us() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  return tv.tv_sec * 1000000.0 + tv.tv_usec;
}

// With a registered instance the record is allocated here and belongs to the instance's list until
// ss_evaluate deletes it. Otherwise it is stored by value in the process-wide array, which has no
// instance of its own.
void record_change(SpecInstance* in, int sheet, SpecSymbol* owner) {
  if (Spec.instanceCount > 0) {
    lst_orderedAppendAtLast(in->latestChanges, new SpecChange{sheet, owner->sheetPosition, owner});
    return;
  }
  if (g_changeArray.size() == g_changeArray.capacity()) g_changeArray.reserve(g_changeArray.capacity() + 2000);
  g_changeArray.push_back({sheet, owner->sheetPosition, owner});
}

// Evaluates one set for one site and returns how many of the roots it tried are still undefined.
// The sheet and set are made current because references read the current set of the sheet their
// symbol is on. The caller has to restore both.
int evaluate_set(SpecInstance* in, int sheet, int set, int site, bool incremental) {
  in->currentSheet = sheet;
  SpecSymbol* sh = in->sheets[sheet];
  sh->currentSet = set;
  bool tester = sh->type == SYM_TESTER_SHEET;
  int undefinedLeft = 0;
  if (set >= static_cast<int>(sh->exprTables.size())) return 0;
  // Copy: evaluation never installs roots, but stay safe against it.
  std::vector<SpecExpr*> roots = sh->exprTables[set].roots;
  for (SpecExpr* r : roots) {
    // Counted before the tests below, so roots that are then skipped are included. Roots on tester
    // sheets are left out of the counts.
    if (!tester) ++in->evaluatedCount;
    if (!r->owner || (incremental && r->pending == 0)) continue;
    SpecSymbol* o = r->owner;
    SpecValue v{};
    sym_getValue(o, set, site, &v);
    // The cell may already have its value because an earlier root referred to it: the evaluator
    // stores the results of the expressions it has to work out on the way.
    if (!SpecIsUndefined(v.value) && v.unit != SPEC_UNDEFINED) continue;
    // Checked before evaluating, since a circle of references would otherwise be followed until
    // the depth limit stops it.
    if (expr_checkRecursiveExpr(nullptr, o, set)) {
      v.unit = SPEC_UNDEFINED;
      v.value = SpecUndefinedValue();
    } else {
      SpecCellRef cell{in, sheet, o->sheetPosition, 3};
      v = expr_eval(in, r, site, &cell);
    }
    o->valueKind = v.unit;
    sym_setValue(o, set, site, &v);
    if (!SpecIsUndefined(v.value) && v.unit != SPEC_UNDEFINED) {
      if (!tester) ++in->definedCount;
      // Cleared only on success, so a root that stays undefined is tried again by the next
      // incremental evaluation.
      r->pending = 0;
      if (incremental && o->sheetPosition >= 0) record_change(in, sheet, o);
    } else {
      ++undefinedLeft;
    }
    if (Spec.debug && !tester) {
      std::string t;
      expr_sprintf(r, t);
      std::fprintf(stderr, "      (%s <%d> [%s:%s] =%g)\n", t.c_str(), r->pending, sh->name.c_str(),
                   set < static_cast<int>(sh->sets.size()) ? sh->sets[set]->name.c_str() : "", v.value);
    }
  }
  return undefinedLeft;
}

}  // namespace

// The hooks start with real functions and are called without a null test, so a layer that replaces
// one must supply a function and not null.
void (*SpecResetSheetValues)(SpecInstance* in, int all) = reset_values;
void (*SpecSetExprDefaults)(SpecInstance* in) = no_defaults;
void (*SpecNotification)(int on, int hold) = post_switch;
void (*SpecResourceLoad)(SpecInstance* in, SpecResource* r) = no_load;

int SpecChangeArrayCount() { return static_cast<int>(g_changeArray.size()); }

int evaluateLoop(SpecInstance* in, int all, int withTester, int site) {
  int left = 0;
  int savedSheet = in->currentSheet;
  // Starts again with each site pass, so after several sites it holds the count of the last one.
  // The defined count is reset in ss_evaluate and adds up over the sites.
  in->evaluatedCount = 0;
  for (int s = 0; s < static_cast<int>(in->sheets.size()); ++s) {
    SpecSymbol* sh = in->sheets[s];
    if (sh->type != SYM_SHEET && !(withTester && sh->type == SYM_TESTER_SHEET)) continue;
    int savedSet = sh->currentSet;
    for (int set = 0; set < sh->setCount; ++set) left += evaluate_set(in, s, set, site, !all);
    sh->currentSet = savedSet;
    // Selected again by name, as a client would: that posts the set change.
    if (sh->setCount > 0 && savedSet >= 0 && savedSet < static_cast<int>(sh->sets.size())) {
      // The selection below is given a set name but no sheet, so the sheet is made current first.
      in->currentSheet = s;
      const char* part = "";
      ss_getSheetsSetName(in, s, savedSet, &part);
      // A set name holding a colon goes qualified (the text after the
      // first colon is taken as the set name).
      ss_selectSpecSet(in, std::strchr(part, ':') ? sh->sets[static_cast<size_t>(savedSet)]->name.c_str() : part);
    }
  }
  in->currentSheet = savedSheet;
  return left;
}

// Runs one pass for each site: all sites for an entire evaluation, the current one for an
// incremental evaluation. The change lists are turned over only in the incremental case, before
// any new change can be recorded.
SpecStatus ss_evaluate(SpecInstance* in, int all, int withTester) {
  if (ss_invalid(in)) {
    SpecError1(8, "(expression evaluation)", nullptr);
    return SpecStatusMask;
  }
  in->definedCount = 0;
  int first = in->currentSite, last = in->currentSite, resourceMode = 0;
  if (all) {
    SpecNotification(0, 1);
    first = 0;
    // Without sites this is -1, so the loop below does not run and nothing is evaluated.
    last = static_cast<int>(in->sites.size()) - 1;
    resourceMode = withTester;
  } else {
    SpecNotification(1, 0);
    if (Spec.instanceCount > 0) {
      // The list holds untyped pointers, so the records are deleted through the cast before the
      // list is emptied. The swap then makes the emptied list the one for new changes. After runs
      // A and B, the start of run C deletes A's records, keeps B's as previous and collects its
      // own as latest.
      for (void* c = lst_orderedFirst(in->previousChanges); c; c = lst_orderedSucc(in->previousChanges))
        delete static_cast<SpecChange*>(c);
      lst_orderedDeleteAll(in->previousChanges);
      std::swap(in->previousChanges, in->latestChanges);
      // The cells changed by the last evaluation lose their mark.
      for (void* c = lst_orderedFirst(in->previousChanges); c; c = lst_orderedSucc(in->previousChanges)) {
        const auto* rec = static_cast<SpecChange*>(c);
        sheetItem_clearAttr(in, rec->sheet, rec->row, 1, SPEC_ATTR_EVALUATED);
      }
    } else {
      g_changeArray.clear();
    }
  }
  SpecResetSheetValues(in, all);
  for (int site = first; site <= last; ++site) {
    if (Spec.debug) std::fprintf(stderr, "    (evaluate %s site %d)\n", all ? "all" : "incremental", site + 1);
    int left = evaluateLoop(in, all, withTester, site);
    if (left && all) SpecSetExprDefaults(in);
    if (Spec.debug && left) std::fprintf(stderr, "    (Warning: %d Undefined expressions.)\n", left);
    in->undefinedCount = left;
    // Resources are loaded only while the whole status mask is zero, so a bit still set from
    // before this call holds the load back too.
    if (withTester && SpecStatusMask == 0) tester_resource_load(in, resourceMode);
  }
  SpecNotification(1, 1);
  return SpecStatusMask;
}

// Copies both lists into arrays, so the caller's records outlive the deletion of the originals by
// ss_evaluate. For an invalid instance both pointers become null. Changes recorded in the
// process-wide array are not included.
SpecStatus ss_evaluationResults(SpecInstance* in, SpecChange** previous, SpecChange** latest) {
  if (ss_invalid(in)) {
    *previous = *latest = nullptr;
    SpecError1(8, "(evaluation results)", nullptr);
    return SpecStatusMask;
  }
  auto fill = [](SpecOrderedList* l, std::vector<SpecChange>& out) {
    out.clear();
    for (void* c = lst_orderedFirst(l); c; c = lst_orderedSucc(l)) out.push_back(*static_cast<SpecChange*>(c));
    out.push_back({0, -1, nullptr});
  };
  fill(in->previousChanges, in->previousResults);
  fill(in->latestChanges, in->latestResults);
  *previous = in->previousResults.data();
  *latest = in->latestResults.data();
  return SpecStatusMask;
}

// Elapsed time is kept in microseconds: 2500000 is returned as 2.5 seconds. For an invalid
// instance the caller's record is not written.
SpecStatus ss_evaluationPerformance(SpecInstance* in, SpecEvalPerformance* out) {
  if (ss_invalid(in)) {
    SpecError1(8, "(expression evaluation)", nullptr);
    return SpecStatusMask;
  }
  *out = {in->timeElapsed * 1e-6, in->definedCount, in->evaluatedCount, in->undefinedCount};
  return SpecStatusMask;
}

// Loads every resource on the tester sheets, or only those bound to symbols that the latest
// evaluation changed. Null bindings are skipped.
SpecInstance* tester_resource_load(SpecInstance* in, int all) {
  if (ss_invalid(in)) return in;
  // The resources bound to s all get the flag first; then, when asked, each
  // is loaded.
  auto bound = [](SpecSymbol* s, int flag, SpecInstance* inst, bool load) {
    for (void* b : s->bindings)
      if (b) static_cast<SpecResource*>(b)->loadPending = flag;
    if (load)
      for (void* b : s->bindings)
        if (b) SpecResourceLoad(inst, static_cast<SpecResource*>(b));
  };
  if (all) {
    // Every resource row of every tester sheet.
    for (SpecSymbol* sh : in->sheets) {
      if (sh->type != SYM_TESTER_SHEET) continue;
      for (SpecSheetItem* it : sh->items)
        if (it->type == ITEM_RESOURCE && it->resource) {
          SpecResourceLoad(in, it->resource);
          it->resource->loadPending = 0;
        }
    }
    return in;
  }
  if (Spec.instanceCount > 0) {
    for (void* c = lst_orderedFirst(in->latestChanges); c; c = lst_orderedSucc(in->latestChanges))
      bound(static_cast<SpecChange*>(c)->symbol, 0, in, true);
  } else {
    // Without a registered instance nothing is loaded; the bound resources end with their flag at
    // 1.
    for (SpecChange& c : g_changeArray) bound(c.symbol, 0, in, false);
    for (SpecChange& c : g_changeArray) bound(c.symbol, 1, in, false);
  }
  return in;
}

// Measures once per process what reading the clock costs, as the mean of 100 gaps between
// successive readings. The mean is cut to whole microseconds, so a fast clock gives 0. The stop
// functions subtract it.
SpecInstance* expr_costTimer(SpecInstance* in) {
  if (!g_costUnmeasured || !in) return in;
  g_costUnmeasured = false;
  double prev = now_us(), sum = 0;
  for (int i = 0; i < 100; ++i) {
    double t = now_us();
    sum += t - prev;
    prev = t;
  }
  in->timeCost = static_cast<long long>(sum / 100);
  in->evaluatedCount = in->undefinedCount = 0;
  return in;
}
SpecInstance* expr_startTimer(SpecInstance* in) {
  if (in) in->timeStart = now_us();
  return in;
}
SpecInstance* expr_stopTimer(SpecInstance* in) {
  if (!in) return in;
  in->timeStop = now_us();
  double e = in->timeStop - in->timeStart - in->timeCost;
  // Start 1000, stop 1500 and cost 1 give 499. A negative result, from a clock set back or an
  // interval shorter than the cost, becomes 0.
  in->timeElapsed = e < 0 ? 0 : e;
  return in;
}
SpecInstance* expr_printEvalTimer(SpecInstance* in) {
  if (in) std::fprintf(stderr, "eval time: %g mS (%d expressions)\n", in->timeElapsed / 1000, in->definedCount);
  return in;
}
SpecInstance* expr_printLoadTimer(SpecInstance* in) {
  if (in) std::fprintf(stderr, "load time: %g mS\n", in->timeElapsed / 1000);
  return in;
}
// Only zeroes the total of one of the five timers. Timing needs pairs of expr_contIncrTimer and
// expr_stopIncrTimer, each pair adding its interval; other indexes are ignored.
SpecInstance* expr_startIncrTimer(SpecInstance* in, int i) {
  if (in && i >= 0 && i < 5) in->incrTotal[i] = 0;
  return in;
}
SpecInstance* expr_contIncrTimer(SpecInstance* in, int i) {
  if (in && i >= 0 && i < 5) in->incrStart[i] = now_us();
  return in;
}
SpecInstance* expr_stopIncrTimer(SpecInstance* in, int i) {
  if (in && i >= 0 && i < 5) {
    in->incrStop[i] = now_us();
    in->incrTotal[i] += in->incrStop[i] - in->incrStart[i] - in->timeCost;
  }
  return in;
}
SpecInstance* expr_printIncrTimer(SpecInstance* in, int i, const char* label) {
  if (in && i >= 0 && i < 5) std::fprintf(stderr, "%s time: %g mS\n", label ? label : "", in->incrTotal[i] / 1000);
  return in;
}
