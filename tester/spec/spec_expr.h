// Expressions of the spec-sheet engine: the node, its pool and builders,
// release by reference count, evaluation with value kinds and the undefined
// value, the text form, name resolution, the recursion walk, installation
// into the per-set expression tables, dependency marking and the TLK-used
// test. Trees are walked with explicit stacks or a bounded depth
// (SPEC_EXPR_MAX_DEPTH), never unbounded native recursion.
#pragma once

#include <string>
#include <vector>

#include "tester/spec/spec_instance.h"

struct SpecExpr {
  int kind;
  SpecValue constant;
  SpecSymbol* ref;
  int field;  // 5 min, 6 nom, 7 max, 8 acq; -1 elsewhere
  int refCount;
  int pending;
  SpecSymbol* owner;
  SpecExpr* left;
  SpecExpr* right;
};

enum SpecExprKind {
  EXPR_UNRESOLVED = -1,
  EXPR_CONSTANT = 1,
  EXPR_VARIABLE = 2,
  EXPR_FIELD = 3,
  EXPR_BUILTIN = 4,
  EXPR_CALL1 = 5,
  EXPR_CALL2 = 6,
  EXPR_NEGATE = 13,
  EXPR_PARENS = 14,
  EXPR_BRANCHES = 58,
  EXPR_ASSIGN = 61,
  EXPR_CONDITIONAL = 63,
  EXPR_GE = 65,
  EXPR_LE = 66,
  EXPR_EQ = 67,
  EXPR_NE = 68,
  EXPR_AND = 69,
  EXPR_OR = 70
};

inline constexpr int SPEC_EXPR_BLOCK = 1024;
// Deeper trees evaluate to undefined with code 15 "(expression too deep)"
// and print nothing; the parser refuses them earlier.
inline constexpr int SPEC_EXPR_MAX_DEPTH = 4096;

// The three kind tables (rows: left kind, columns: right kind, 0..8).
extern const int SpecAddKinds[9][9];
extern const int SpecMulKinds[9][9];
extern const int SpecDivKinds[9][9];

SpecExpr* expr_newNode();
SpecExpr* expr_addConstant(const SpecValue* v);
SpecExpr* expr_addVariable(SpecSymbol* s);
SpecExpr* expr_addField(SpecSymbol* s, int column);
SpecExpr* expr_addOperator(int kind, SpecSymbol* s, SpecExpr* left, SpecExpr* right);
SpecExpr* expr_addConditional(SpecExpr* cond, SpecExpr* then, SpecExpr* otherwise);
SpecExpr* expr_addAssign(SpecExpr* target, SpecExpr* value);
// Drops one reference; at the last one the tree goes back to the pool.
void expr_free(SpecExpr* e);
void expr_freeNode(SpecExpr* e);

SpecValue expr_eval(SpecInstance* in, SpecExpr* e, int site, const SpecCellRef* cell);
int expr_type(SpecInstance* in, SpecExpr* e, int site);
int expr_check(SpecExpr* root, SpecSymbol* owner);
// Appends the text form of e to out.
SpecExpr* expr_sprintf(SpecExpr* e, std::string& out);
// Turns the unresolved names of e equal to s's name into references to s;
// 1 when something changed.
int expr_resolveReference(SpecExpr* e, SpecExpr*, int, SpecSymbol* s);
// expr_resolveReference on an expression installed in `in`, keeping the
// instance's reference index current.
int expr_resolveInstalled(SpecInstance* in, SpecExpr* root, SpecSymbol* s);
int exprContainsSymbol(SpecExpr* e, SpecSymbol* s, int (*stop)(SpecSymbol*));
SpecStatus expr_setValue(SpecExpr* root, int set, int site, const SpecValue* v);
SpecStatus expr_getValue(SpecExpr* root, int set, int site, SpecValue* out);

void expr_create(SpecInstance* in, SpecSymbol* s, int sheet, int set, int, SpecExpr* root);
void expr_freeExprTable(SpecInstance* in, int sheet, int set);
void ss_clearExpression(SpecInstance* in, int set, SpecSymbol* s);
int expr_checkRecursiveExpr(void*, SpecSymbol* s, int set);
void expr_markReferencesDirty(SpecInstance* in, SpecSymbol* s);
// Where an installed expression sits: sheet number, set, the root.
struct SpecExprPlace {
  int sheet;
  int set;
  SpecExpr* root;
};
// The installed expressions that may hold an unresolved name equal to
// `name` (a superset: callers check each with expr_resolveReference), in
// table order: sheets in order, sets in order, roots in installation order.
std::vector<SpecExprPlace> expr_unresolvedPlaces(SpecInstance* in, const std::string& name);
// Call after any change to a sheet's expression tables other than
// expr_create (roots removed, tables cleared, moved or resized), and after
// clearing a root's owner: the reference index is rebuilt before its next use.
void expr_tablesChanged();
SpecStatus expr_dynamicTLKused(SpecInstance* in, SpecSymbol* s);
int expr_symbolIsRecursive(SpecSymbol* s);
int expr_walkReferencesInit(int x);
// Evaluates s's expression for its sheet's current set at the current site.
SpecStatus ss_evaluateExpr(SpecInstance* in, SpecSymbol* s, SpecValue* out);
