// Expression nodes, evaluation, text form, recursion walk and installation.
#include "tester/spec/spec_expr.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// Result kinds of sums, indexed by the kind of the left and then the right operand. An entry equal
// to SPEC_UNDEFINED makes binary_kind report bad units. Adding kinds 2 and 2 gives 2, while 2 and
// 3 do not combine. Logical AND and OR use this table as well.
const int SpecAddKinds[9][9] = {
    {0, 1, 9, 9, 9, 9, 9, 0, 0}, {1, 1, 9, 9, 9, 9, 9, 0, 0}, {9, 9, 2, 9, 9, 9, 9, 0, 0},
    {9, 9, 9, 3, 9, 9, 9, 0, 0}, {9, 9, 9, 9, 4, 9, 9, 0, 0}, {9, 9, 9, 9, 9, 5, 9, 0, 0},
    {9, 9, 9, 9, 9, 9, 6, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
// Symmetric, so the order of the factors does not matter: kinds 5 and 6 give 1 either way.
const int SpecMulKinds[9][9] = {
    {0, 1, 2, 3, 4, 5, 6, 0, 0}, {1, 1, 2, 3, 4, 5, 6, 0, 0}, {2, 2, 9, 9, 9, 9, 9, 0, 0},
    {3, 3, 9, 9, 9, 9, 9, 0, 0}, {4, 4, 9, 9, 9, 9, 9, 0, 0}, {5, 5, 9, 9, 9, 9, 1, 0, 0},
    {6, 6, 9, 9, 9, 1, 9, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
// Not symmetric: kind 5 divided by kind 0 stays 5, but 0 divided by 5 gives 6. Equal kinds such as
// 3 and 3 give 1.
const int SpecDivKinds[9][9] = {
    {0, 1, 9, 9, 9, 6, 5, 0, 0}, {1, 1, 9, 9, 9, 6, 5, 0, 0}, {2, 2, 9, 9, 9, 9, 9, 0, 0},
    {3, 3, 9, 1, 9, 9, 9, 0, 0}, {4, 4, 9, 9, 1, 9, 9, 0, 0}, {5, 5, 9, 9, 9, 1, 9, 0, 0},
    {6, 6, 9, 9, 9, 9, 1, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0}};

namespace {

// Owns the storage of all nodes. The vector holds pointers to the blocks, so nodes keep their
// addresses when it grows. Free nodes are chained from g_free through their left pointer.
std::vector<std::unique_ptr<SpecExpr[]>> g_blocks;
SpecExpr* g_free = nullptr;
// One path for the whole process, used by the recursion walk and by expr_symbolIsRecursive, so
// each disturbs what the other left there.
std::unordered_set<const SpecSymbol*> g_path;  // referencePath
bool g_recursionFound = false;

SpecValue undefined(int kind = SPEC_UNDEFINED) {
  SpecValue v{};
  v.unit = kind;
  v.value = SpecUndefinedValue();
  return v;
}

// Either sign is enough: a value can have a known kind and still no number.
bool is_undef(const SpecValue& v) { return v.unit == SPEC_UNDEFINED || SpecIsUndefined(v.value); }

// Removes rounding residue around zero: 1e-13 becomes 0, while 1e-11 is kept.
double snap(double x) { return std::fabs(x) < 1e-12 ? 0.0 : x; }

// A reference reads whatever set is current on the sheet of its symbol, not the set being
// evaluated. A symbol without a valid sheet uses set 0.
int sheet_set(SpecInstance* in, const SpecSymbol* s) {
  if (!in || s->sheetId < 0 || s->sheetId >= static_cast<int>(in->sheets.size())) return 0;
  return in->sheets[s->sheetId]->currentSet;
}

SpecExpr* root_of(SpecSymbol* s, int set) {
  SpecExpr* r = nullptr;
  sym_getExpr(s, set, &r);
  return r;
}

// The kind of a binary result, reporting bad units.
int binary_kind(const int table[9][9], const SpecValue& a, const SpecValue& b, const SpecCellRef* cell) {
  // Undefined operands pass on quietly; only two known kinds that do not combine raise the error
  // and the status bit. The range test protects the table lookup.
  if (a.unit == SPEC_UNDEFINED || b.unit == SPEC_UNDEFINED) return SPEC_UNDEFINED;
  if (a.unit < 0 || a.unit > 8 || b.unit < 0 || b.unit > 8) return SPEC_UNDEFINED;
  int k = table[a.unit][b.unit];
  if (k == SPEC_UNDEFINED) {
    SpecError1(15, "(bad units)", cell);
    SpecStatusMask |= 0x4000;
  }
  return k;
}

// An undefined kind also drops the number, so no result has a value without a kind.
SpecValue finish(int kind, double value) {
  if (kind == SPEC_UNDEFINED) return undefined();
  SpecValue v{};
  v.unit = kind;
  v.value = value;
  return v;
}

// Works down the tree by native recursion. The depth also counts the steps into the expressions of
// referenced symbols, so the limit covers long chains of references as well as deep trees.
SpecValue eval(SpecInstance* in, SpecExpr* e, int site, const SpecCellRef* cell, int depth) {
  if (!e) return undefined();
  if (depth > SPEC_EXPR_MAX_DEPTH) {
    SpecError1(15, "(expression too deep)", cell);
    return undefined();
  }
  switch (e->kind) {
    case EXPR_CONSTANT:
      return e->constant;
    case EXPR_VARIABLE:
    case EXPR_FIELD: {
      SpecSymbol* s = e->ref;
      if (!s) return undefined();
      // The symbol's kind is still reported, so units can be checked before it has a value.
      if (s->values.empty()) return undefined(s->valueKind);
      int set = sheet_set(in, s);
      SpecValue v{};
      // A field only reads a stored limit or acquired value; it never sets off an evaluation of
      // the symbol's own expression.
      if (e->kind == EXPR_FIELD) {
        if (e->field == 5) sym_getMin(s, set, &v);
        else if (e->field == 6) sym_getNom(s, set, &v);
        else if (e->field == 7) sym_getMax(s, set, &v);
        else sym_getAcq(s, set, &v);
        return v;
      }
      sym_getValue(s, set, site, &v);
      // A referenced cell without a value is worked out at once and stored, so the order of the
      // roots does not matter. With A = B + 1 and B = 2, evaluating A first stores 2 in B, and the
      // later visit to B finds it done.
      if (SpecIsUndefined(v.value) && set < static_cast<int>(s->exprs.size())) {
        SpecExpr* r = s->exprs[set];
        v = r ? eval(in, r, site, cell, depth + 1) : undefined();
        s->valueKind = v.unit;
        sym_setValue(s, set, site, &v);
      }
      return v;
    }
    case EXPR_BUILTIN: {
      SpecValue v{};
      sym_getValue(e->ref, 0, 0, &v);
      return finish(SPEC_REAL, snap(v.value));
    }
    case EXPR_CALL1: {
      SpecValue a = eval(in, e->left, site, cell, depth + 1);
      if (is_undef(a) || !e->ref || !e->ref->routine) return undefined(SPEC_REAL);
      // The stored routine is called through this cast, so a symbol used in a one-argument call
      // must hold a function that takes and returns one double. Snapping turns a sine of pi of
      // about 1.2e-16 into 0.
      auto fn = reinterpret_cast<double (*)(double)>(e->ref->routine);
      return finish(SPEC_REAL, snap(fn(a.value)));
    }
    case EXPR_CALL2: {
      SpecValue a = eval(in, e->left, site, cell, depth + 1);
      SpecValue b = eval(in, e->right, site, cell, depth + 1);
      // Both arguments must be defined, even for MODF and FREXP, which use only the first.
      if (is_undef(a) || is_undef(b) || !e->ref) return undefined(SPEC_REAL);
      const std::string& n = e->ref->name;
      double r;
      // Only the fraction is returned and the other part is dropped: MODF of 3.25 gives 0.25, and
      // FREXP of 8 gives 0.5, since 8 is 0.5 times 2 to the 4th.
      if (n == "MODF") {
        double ip;
        r = std::modf(a.value, &ip);
      } else if (n == "FREXP") {
        int ex;
        r = std::frexp(a.value, &ex);
      } else if (n == "LDEXP") {
        double c = b.value;
        // Converting a double outside the int range is undefined in C++, so the exponent is
        // limited first: NaN becomes 0, 3e9 becomes 2147483647, and 2.9 is cut to 2.
        int ni = std::isnan(c) ? 0 : c >= 2147483647.0 ? 2147483647 : c <= -2147483648.0 ? -2147483647 - 1 : static_cast<int>(c);
        r = std::ldexp(a.value, ni);
      } else if (e->ref->routine) {
        r = reinterpret_cast<double (*)(double, double)>(e->ref->routine)(a.value, b.value);
      } else {
        return undefined(SPEC_REAL);
      }
      return finish(SPEC_REAL, snap(r));
    }
    case EXPR_NEGATE: {
      SpecValue a = eval(in, e->left, site, cell, depth + 1);
      if (is_undef(a)) return undefined(a.unit == SPEC_UNDEFINED ? SPEC_UNDEFINED : a.unit);
      a.value = -snap(a.value);
      return a;
    }
    case EXPR_PARENS:
      return eval(in, e->left, site, cell, depth + 1);
    case '+':
    case '-':
    case '*':
    case '%':
    case '^':
    case '/': {
      SpecValue a = eval(in, e->left, site, cell, depth + 1);
      SpecValue b = eval(in, e->right, site, cell, depth + 1);
      double m = 0;
      // The arithmetic below may run on undefined operands; its result is then replaced by the
      // undefined value at the end of this case.
      bool undef = is_undef(a) || is_undef(b);
      switch (e->kind) {
        case '+': m = a.value + b.value; break;
        case '-': m = a.value - b.value; break;
        case '*': m = a.value * b.value; break;
        case '%': m = std::fmod(a.value, b.value); break;
        case '^': m = std::pow(a.value, b.value); break;
        default:
          // Tested before the undefined case, so a zero divisor is reported even when the dividend
          // has no value. A negative divisor is reported too, and gives 0: 6 / -2 is 0, not -3.
          if (b.value == 0.0) {
            SpecError1(15, "(division by zero)", cell);
            undef = true;
          } else if (undef) {
          } else if (b.value < 0) {
            SpecError1(15, "(division by negative)", cell);
            m = 0.0;
          } else {
            m = a.value / b.value;
          }
      }
      if (e->kind != '/' || (!undef && b.value > 0)) m = snap(m);
      // The remainder shares the kinds of division, and the power those of multiplication.
      const int(*table)[9] = e->kind == '+' || e->kind == '-'   ? SpecAddKinds
                             : e->kind == '*' || e->kind == '^' ? SpecMulKinds
                                                                : SpecDivKinds;
      // Called for undefined numbers too, so bad units are reported as soon as both kinds are
      // known.
      int kind = binary_kind(table, a, b, cell);
      return finish(kind, undef ? SpecUndefinedValue() : m);
    }
    case '<':
    case '>':
    case EXPR_GE:
    case EXPR_LE:
    case EXPR_EQ:
    case EXPR_NE: {
      SpecValue a = eval(in, e->left, site, cell, depth + 1);
      SpecValue b = eval(in, e->right, site, cell, depth + 1);
      // Comparisons do not check that the kinds agree; the result is a plain 1 or 0.
      if (is_undef(a) || is_undef(b)) return undefined(SPEC_REAL);
      bool t = e->kind == '<'      ? a.value < b.value
               : e->kind == '>'    ? a.value > b.value
               : e->kind == EXPR_GE ? a.value >= b.value
               : e->kind == EXPR_LE ? a.value <= b.value
               : e->kind == EXPR_EQ ? a.value == b.value
                                    : a.value != b.value;
      return finish(SPEC_REAL, t ? 1.0 : 0.0);
    }
    case EXPR_AND:
    case EXPR_OR: {
      // Both sides are evaluated, without a short cut: 0 && x is undefined while x is undefined.
      SpecValue a = eval(in, e->left, site, cell, depth + 1);
      SpecValue b = eval(in, e->right, site, cell, depth + 1);
      bool undef = is_undef(a) || is_undef(b);
      int kind = binary_kind(SpecAddKinds, a, b, cell);
      if (undef) return finish(kind, SpecUndefinedValue());
      bool t = e->kind == EXPR_AND ? (a.value != 0 && b.value != 0) : (a.value != 0 || b.value != 0);
      return finish(kind, t ? 1.0 : 0.0);
    }
    // Gives the value of the right side only. The target is not written here; the caller stores
    // the result in the owner's cell.
    case EXPR_ASSIGN: {
      SpecValue b = eval(in, e->right, site, cell, depth + 1);
      if (!is_undef(b)) b.value = snap(b.value);
      return b;
    }
    case EXPR_CONDITIONAL: {
      SpecValue c = eval(in, e->left, site, cell, depth + 1);
      SpecExpr* pair = e->right;
      if (!pair) return undefined();
      // Only a defined zero takes the else branch, so an undefined condition takes the then
      // branch. The branch not taken is not evaluated.
      bool takeElse = !is_undef(c) && c.value == 0.0;
      return eval(in, takeElse ? pair->right : pair->left, site, cell, depth + 1);
    }
    default:
      return undefined();
  }
}

const char* op_text(int kind) {
  switch (kind) {
    case '+': return "+";
    case '-': return "-";
    case '*': return "*";
    case '/': return "/";
    case '%': return "%";
    case '^': return "^";
    case '<': return "<";
    case '>': return ">";
    case EXPR_GE: return ">=";
    case EXPR_LE: return "<=";
    case EXPR_EQ: return "==";
    case EXPR_NE: return "!=";
    case EXPR_AND: return "&&";
    case EXPR_OR: return "||";
    case EXPR_ASSIGN: return "=";
    default: return nullptr;
  }
}

// Appends the text without adding parentheses; those come only from EXPR_PARENS nodes. A product
// whose left side is a sum with no such node prints as 1+2*3. Below the depth limit the text is
// left out silently.
void sprint(SpecExpr* e, std::string& out, int depth) {
  if (!e) return;
  if (depth > SPEC_EXPR_MAX_DEPTH) return;
  static const char* const kField[4] = {".min", ".nom", ".max", ".acq"};
  switch (e->kind) {
    case EXPR_CONSTANT: {
      SpecValue v = e->constant;
      std::string t;
      ss_valueToString(6, 1, &v, t);
      out += t;
      return;
    }
    case EXPR_VARIABLE:
    case EXPR_BUILTIN:
      if (e->ref) out += e->ref->name;
      return;
    case EXPR_FIELD:
      if (e->ref) out += e->ref->name;
      // Columns 5 to 8 select entries 0 to 3, so column 6 gives ".nom". For another column only
      // the name is printed.
      if (e->field >= 5 && e->field <= 8) out += kField[e->field - 5];
      return;
    case EXPR_CALL1:
    case EXPR_CALL2:
      if (e->ref) out += e->ref->name;
      out += "(";
      sprint(e->left, out, depth + 1);
      if (e->kind == EXPR_CALL2) {
        out += ",";
        sprint(e->right, out, depth + 1);
      }
      out += ")";
      return;
    case EXPR_NEGATE:
      out += "-";
      sprint(e->left, out, depth + 1);
      return;
    case EXPR_PARENS:
      out += "(";
      sprint(e->left, out, depth + 1);
      out += ")";
      return;
    case EXPR_CONDITIONAL:
      sprint(e->left, out, depth + 1);
      out += "?";
      if (e->right) {
        sprint(e->right->left, out, depth + 1);
        out += ":";
        sprint(e->right->right, out, depth + 1);
      }
      return;
    case EXPR_UNRESOLVED:
      out += "<";
      if (e->ref) out += e->ref->name;
      out += ">";
      return;
    default:
      if (const char* op = op_text(e->kind)) {
        sprint(e->left, out, depth + 1);
        out += op;
        sprint(e->right, out, depth + 1);
        return;
      }
      std::fprintf(stderr, "bad op = %d\n", e->kind);
  }
}

// A work stack that takes over the storage of the previous stack of its
// element type, so that the many small walks allocate nothing; a nested walk
// finds no spare storage and allocates its own.
template <typename T>
class ReusedStack {
 public:
  // The spare vector is static and unguarded, one per element type, so these walks must stay on
  // one thread.
  ReusedStack() { items_.swap(spare()); }
  ~ReusedStack() {
    // Emptied before the swap, because the next stack takes the storage as it is and expects no
    // elements. The larger of the two buffers is kept.
    items_.clear();
    if (spare().capacity() < items_.capacity()) spare().swap(items_);
  }
  ReusedStack(const ReusedStack&) = delete;
  ReusedStack& operator=(const ReusedStack&) = delete;
  std::vector<T>& items() { return items_; }

 private:
  static std::vector<T>& spare() {
    static std::vector<T> storage;
    return storage;
  }
  std::vector<T> items_;
};

// Every node of a tree, without native recursion.
template <typename F>
void each_node(SpecExpr* root, F&& f) {
  // Visits a node before its children, so f may change the node it is given. When f returns false
  // the whole walk ends, not just this branch.
  ReusedStack<SpecExpr*> reused;
  std::vector<SpecExpr*>& stack = reused.items();
  if (root) stack.push_back(root);
  while (!stack.empty()) {
    SpecExpr* n = stack.back();
    stack.pop_back();
    if (!f(n)) return;
    // The right child goes on first so that the left one comes off first: a+b*c is visited as +,
    // a, *, b, c.
    if (n->right) stack.push_back(n->right);
    if (n->left) stack.push_back(n->left);
  }
}

// The recursion walk for `set` from owner s.
void walk(SpecSymbol* s, int set) {
  // A symbol is on the path only while its own expression is being walked. A = B + C with both B
  // and C using D is therefore no recursion, since D has left the path before it is met again.
  g_path.clear();
  g_recursionFound = false;
  g_path.insert(s);
  // A step is either a node to visit or, when pop is set, a symbol whose expression is finished
  // and that leaves the path.
  struct Step {
    SpecExpr* node;
    SpecSymbol* pop;
  };
  ReusedStack<Step> reused;
  std::vector<Step>& stack = reused.items();
  stack.push_back({root_of(s, set), nullptr});
  while (!stack.empty() && !g_recursionFound) {
    Step st = stack.back();
    stack.pop_back();
    if (st.pop) {
      g_path.erase(st.pop);
      continue;
    }
    SpecExpr* n = st.node;
    if (!n) continue;
    stack.push_back({n->right, nullptr});
    stack.push_back({n->left, nullptr});
    // Only plain variables are followed; a field such as .min does not lead into the symbol's
    // expression.
    if (n->kind == EXPR_VARIABLE && n->ref) {
      SpecSymbol* r = n->ref;
      if (g_path.count(r)) {
        SpecError1(14, r->name.c_str(), nullptr);
        g_recursionFound = true;
        SpecStatusMask |= 0x2020;
        break;
      }
      g_path.insert(r);
      // Pushed under the symbol's root, so it comes off only after everything below that root has
      // been walked.
      stack.push_back({nullptr, r});
      stack.push_back({root_of(r, set), nullptr});
    }
  }
}

// A symbol without an expression is answered at once, leaving the shared path untouched. A found
// recursion has also been reported and has set status bits, so this is more than a query.
bool recursive(SpecSymbol* s, int set) {
  if (!root_of(s, set)) return false;
  walk(s, set);
  return g_recursionFound;
}

// Changes of the expression tables since process start; an index built at
// another count is rebuilt before use.
uint64_t g_tablesEpoch = 1;

}  // namespace

// Which installed expressions name which symbols, so that a change to one
// symbol visits only the expressions that depend on it. One entry per place
// of a root in a table; `seq` grows with installation, so sorting entries by
// (sheet position, set, seq) gives the order of a scan over the tables.
struct SpecExprIndex {
  struct Entry {
    SpecSymbol* sheet;
    int set;
    uint64_t seq;
    SpecExpr* root;
  };
  // Differs from the starting count of the tables, so a new index is always filled before its
  // first use.
  uint64_t epoch = 0;
  uint64_t nextSeq = 0;
  // The lists below hold positions in this vector. Entries are only appended, or all dropped by
  // rebuild, so a position stays good until the next rebuild.
  std::vector<Entry> entries;
  std::unordered_map<const SpecSymbol*, std::vector<uint32_t>> byOwner, byRef;
  std::unordered_map<std::string, std::vector<uint32_t>> byName;  // unresolved names
  std::unordered_map<const SpecExpr*, std::vector<uint32_t>> byRoot;

  void add(SpecSymbol* sheet, int set, SpecExpr* root) {
    const auto id = static_cast<uint32_t>(entries.size());
    entries.push_back({sheet, set, nextSeq++, root});
    byRoot[root].push_back(id);
    if (root->owner) byOwner[root->owner].push_back(id);
    // These sets keep a root from being listed twice under one symbol: X + X adds a single id for
    // X.
    std::unordered_set<const SpecSymbol*> refs;
    std::unordered_set<std::string> names;
    each_node(root, [&](SpecExpr* n) {
      if (n->kind == EXPR_VARIABLE && n->ref && refs.insert(n->ref).second) byRef[n->ref].push_back(id);
      if (n->kind == EXPR_UNRESOLVED && n->ref && names.insert(n->ref->name).second) byName[n->ref->name].push_back(id);
      return true;
    });
  }

  // Goes through sheets, sets and roots in table order, so the sequence numbers follow that order
  // from the start.
  void rebuild(SpecInstance* in) {
    entries.clear();
    byOwner.clear();
    byRef.clear();
    byName.clear();
    byRoot.clear();
    nextSeq = 0;
    for (SpecSymbol* sh : in->sheets)
      for (int j = 0; j < static_cast<int>(sh->exprTables.size()); ++j)
        for (SpecExpr* r : sh->exprTables[j].roots) add(sh, j, r);
    epoch = g_tablesEpoch;
  }

  // The entries of the given lists whose sheet is still in the instance,
  // once each, in table order, with their sheet positions.
  std::vector<std::pair<int, uint32_t>> ordered(SpecInstance* in,
                                                std::initializer_list<const std::vector<uint32_t>*> lists) const {
    // Positions are looked up afresh, so entries follow a changed sheet order and those of sheets
    // no longer in the instance drop out. Null lists are allowed and add nothing.
    std::unordered_map<const SpecSymbol*, int> position;
    for (size_t k = 0; k < in->sheets.size(); ++k) position.emplace(in->sheets[k], static_cast<int>(k));
    std::vector<std::pair<int, uint32_t>> out;
    for (const auto* l : lists)
      if (l)
        for (uint32_t id : *l) {
          auto p = position.find(entries[id].sheet);
          if (p != position.end()) out.emplace_back(p->second, id);
        }
    // Sequence numbers are unique, so copies of one entry end up side by side, as unique needs. A
    // root owned by a symbol that it also names comes in from both lists and is kept once.
    std::sort(out.begin(), out.end(), [&](const auto& a, const auto& b) {
      if (a.first != b.first) return a.first < b.first;
      const Entry& x = entries[a.second];
      const Entry& y = entries[b.second];
      return x.set != y.set ? x.set < y.set : x.seq < y.seq;
    });
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
  }
};

namespace {

// The instance's index, rebuilt when the tables changed since it was built.
SpecExprIndex& index_of(SpecInstance* in) {
  // Created on first use. A rebuild empties the entries, so ids and list pointers must not be kept
  // across a change of the tables.
  if (!in->exprIndex) in->exprIndex = std::make_shared<SpecExprIndex>();
  SpecExprIndex& x = *in->exprIndex;
  if (x.epoch != g_tablesEpoch) x.rebuild(in);
  return x;
}

template <typename K>
const std::vector<uint32_t>* find_list(const std::unordered_map<K, std::vector<uint32_t>>& m, const K& key) {
  // Returns null for a missing key, where operator[] would add an empty list to the index.
  auto it = m.find(key);
  return it == m.end() ? nullptr : &it->second;
}

}  // namespace

SpecExpr* expr_newNode() {
  if (!g_free) {
    // Links the new nodes through left; the last one keeps a null left, which ends the free list.
    g_blocks.emplace_back(new SpecExpr[SPEC_EXPR_BLOCK]());
    SpecExpr* b = g_blocks.back().get();
    for (int i = 0; i + 1 < SPEC_EXPR_BLOCK; ++i) b[i].left = &b[i + 1];
    g_free = b;
  }
  SpecExpr* n = g_free;
  // The link must be read before the node is reset in the next step, which would wipe it.
  g_free = n->left;
  *n = SpecExpr{};
  n->field = -1;
  return n;
}

// Returns this one node and overwrites its left pointer, so the children must be read beforehand.
// The node is the next one handed out, so no pointer to it may be used afterwards.
void expr_freeNode(SpecExpr* e) {
  if (!e) return;
  e->left = g_free;
  g_free = e;
}

SpecExpr* expr_addConstant(const SpecValue* v) {
  SpecExpr* n = expr_newNode();
  n->kind = EXPR_CONSTANT;
  n->constant = *v;
  return n;
}
SpecExpr* expr_addVariable(SpecSymbol* s) {
  SpecExpr* n = expr_newNode();
  n->kind = EXPR_VARIABLE;
  n->ref = s;
  return n;
}
SpecExpr* expr_addField(SpecSymbol* s, int column) {
  SpecExpr* n = expr_addVariable(s);
  n->kind = EXPR_FIELD;
  n->field = column;
  return n;
}
SpecExpr* expr_addOperator(int kind, SpecSymbol* s, SpecExpr* left, SpecExpr* right) {
  SpecExpr* n = expr_newNode();
  n->kind = kind;
  n->ref = s;
  n->left = left;
  n->right = right;
  return n;
}
// A node has only two children, so the branches go into a pair node on the right: then on its
// left, otherwise on its right. The evaluator and the text form both rely on this layout.
SpecExpr* expr_addConditional(SpecExpr* cond, SpecExpr* then, SpecExpr* otherwise) {
  return expr_addOperator(EXPR_CONDITIONAL, nullptr, cond, expr_addOperator(EXPR_BRANCHES, nullptr, then, otherwise));
}
SpecExpr* expr_addAssign(SpecExpr* target, SpecExpr* value) {
  // Assigning to an unknown name declares it: both the symbol and the node become variables, so
  // the target no longer counts as unresolved.
  if (target && target->ref && target->ref->type == SYM_UNRESOLVED) {
    sym_setType(target->ref, SYM_VARIABLE);
    target->kind = EXPR_VARIABLE;
  }
  return expr_addOperator(EXPR_ASSIGN, nullptr, target, value);
}

// Uses its own stack, so a deep tree cannot exhaust the native one.
void expr_free(SpecExpr* e) {
  std::vector<SpecExpr*> stack;
  if (e) stack.push_back(e);
  while (!stack.empty()) {
    SpecExpr* n = stack.back();
    stack.pop_back();
    // With a count of 2 or more, one reference is dropped and the node stays with everything below
    // it. At 1 or less it is freed, after its children were pushed, since freeing overwrites left.
    if (n->refCount-- >= 2) continue;
    if (n->left) stack.push_back(n->left);
    if (n->right) stack.push_back(n->right);
    expr_freeNode(n);
  }
}

SpecValue expr_eval(SpecInstance* in, SpecExpr* e, int site, const SpecCellRef* cell) {
  return eval(in, e, site, cell, 0);
}

// Finds the kind by evaluating the expression, so values of referenced symbols may be stored on
// the way. A recursive symbol gives SPEC_UNDEFINED without being evaluated.
int expr_type(SpecInstance* in, SpecExpr* e, int site) {
  if (!e) return SPEC_UNDEFINED;
  SpecSymbol* s = e->owner ? e->owner : e->ref;
  if (s && in && !ss_sheetInvalid(in, in->currentSheet) &&
      recursive(s, in->sheets[in->currentSheet]->currentSet))
    return SPEC_UNDEFINED;
  return expr_eval(in, e, site, nullptr).unit;
}

// Returns 64 at the first problem and 0 when there is none. Only a direct mention of the owner is
// found here; a circle through other symbols takes the recursion walk. A null owner switches that
// test off.
int expr_check(SpecExpr* root, SpecSymbol* owner) {
  // Post-order: left subtree, right subtree, then the node itself.
  struct Frame {
    SpecExpr* n;
    int state;
  };
  std::vector<Frame> stack;
  if (root) stack.push_back({root, 0});
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.state == 0) {
      // The state is advanced before the push, because the push may move the frames and leave f
      // dangling. Nothing uses f after it.
      f.state = 1;
      if (f.n->left) stack.push_back({f.n->left, 0});
      continue;
    }
    if (f.state == 1) {
      f.state = 2;
      if (f.n->right) stack.push_back({f.n->right, 0});
      continue;
    }
    SpecExpr* n = f.n;
    stack.pop_back();
    if (n->kind == EXPR_VARIABLE && n->ref == owner && owner) {
      SpecError1(14, owner->name.c_str(), nullptr);
      return 64;
    }
    if (n->kind == EXPR_UNRESOLVED) {
      SpecError1(13, n->ref ? n->ref->name.c_str() : "", nullptr);
      return 64;
    }
  }
  return 0;
}

// Adds to the end of out without clearing it.
SpecExpr* expr_sprintf(SpecExpr* e, std::string& out) {
  sprint(e, out, 0);
  return e;
}

// Matches by name and points the node to s itself, replacing the placeholder symbol. Every
// matching place in the tree is changed.
int expr_resolveReference(SpecExpr* e, SpecExpr*, int, SpecSymbol* s) {
  int changed = 0;
  if (!s) return 0;
  each_node(e, [&](SpecExpr* n) {
    if (n->kind == EXPR_UNRESOLVED && n->ref && n->ref->name == s->name) {
      n->kind = EXPR_VARIABLE;
      n->ref = s;
      changed = 1;
    }
    return true;
  });
  // An installed tree may have changed behind the reference index.
  if (changed) ++g_tablesEpoch;
  return changed;
}

int expr_resolveInstalled(SpecInstance* in, SpecExpr* root, SpecSymbol* s) {
  const uint64_t before = g_tablesEpoch;
  if (!expr_resolveReference(root, nullptr, 0, s)) return 0;
  // The count raised by expr_resolveReference is taken back, because the index is amended in place
  // below instead of being rebuilt. An index that was out of date before stays so and is rebuilt
  // at its next use.
  g_tablesEpoch = before;
  if (in && in->exprIndex && in->exprIndex->epoch == g_tablesEpoch) {
    SpecExprIndex& x = *in->exprIndex;
    if (const auto* ids = find_list(x.byRoot, static_cast<const SpecExpr*>(root))) {
      // An id may already be in this list; ordered() removes the repeats. The entry under the old
      // name stays until the next rebuild, so expr_unresolvedPlaces can still return this place.
      std::vector<uint32_t>& refs = x.byRef[s];
      for (uint32_t id : *ids) refs.push_back(id);
    }
  }
  return 1;
}

// Returns copies in table order, so the caller can resolve the expressions while going through the
// result.
std::vector<SpecExprPlace> expr_unresolvedPlaces(SpecInstance* in, const std::string& name) {
  std::vector<SpecExprPlace> out;
  if (ss_invalid(in)) return out;
  SpecExprIndex& x = index_of(in);
  for (const auto& [sheet, id] : x.ordered(in, {find_list(x.byName, name)}))
    out.push_back({sheet, x.entries[id].set, x.entries[id].root});
  return out;
}

// Makes every index out of date. Code that changes the tables by other means than the functions
// here must call it, since index_of compares nothing but this count.
void expr_tablesChanged() { ++g_tablesEpoch; }

// Searches this tree alone, not the expressions of the symbols it names, and finds plain variables
// only, not fields.
int exprContainsSymbol(SpecExpr* e, SpecSymbol* s, int (*stop)(SpecSymbol*)) {
  ReusedStack<SpecExpr*> reused;
  std::vector<SpecExpr*>& stack = reused.items();
  if (e) stack.push_back(e);
  while (!stack.empty()) {
    SpecExpr* n = stack.back();
    stack.pop_back();
    if (n->kind == EXPR_VARIABLE) {
      // Asked before the comparison, so a symbol that stop rejects is not found even if it is s.
      if (stop && stop(n->ref)) continue;
      if (n->ref == s) return 1;
    }
    if (n->right) stack.push_back(n->right);
    if (n->left) stack.push_back(n->left);
  }
  return 0;
}

// The value goes to the cell of the root's owner, so the root must have been installed by
// expr_create.
SpecStatus expr_setValue(SpecExpr* root, int set, int site, const SpecValue* v) {
  if (!root || set < 0) {
    SpecError1(15, "(setting expression value)", nullptr);
    return SpecStatusMask;
  }
  sym_setValue(root->owner, set, site, v);
  return SpecStatusMask;
}

SpecStatus expr_getValue(SpecExpr* root, int set, int site, SpecValue* out) {
  if (!root || set < 0) {
    SpecError1(15, "(getting expression val)", nullptr);
    return SpecStatusMask;
  }
  sym_getValue(root->owner, set, site, out);
  return SpecStatusMask;
}

// Installs a root: links it to its symbol, adds it to the set's table and makes everything that
// depends on it undefined. The set must not be negative; with an invalid sheet the table step is
// left out.
void expr_create(SpecInstance* in, SpecSymbol* s, int sheet, int set, int, SpecExpr* root) {
  if (!s || !root || set < 0) return;
  sym_setExpr(s, set, root);
  // This is the table's hold on the tree, given up by expr_freeExprTable. Pending only has to be
  // nonzero for an incremental evaluation to take the root up.
  ++root->refCount;
  ++root->pending;
  root->owner = s;
  if (!ss_sheetInvalid(in, sheet)) {
    SpecSymbol* sh = in->sheets[sheet];
    // Installing into set 3 of a table with one entry makes four, leaving sets 1 and 2 empty.
    if (static_cast<int>(sh->exprTables.size()) <= set) sh->exprTables.resize(set + 1);
    sh->exprTables[set].roots.push_back(root);
    if (in->exprIndex && in->exprIndex->epoch == g_tablesEpoch) {
      // A root installed a second time changes the owner of its first
      // place as well: index everything again.
      if (in->exprIndex->byRoot.count(root) != 0) ++g_tablesEpoch;
      else in->exprIndex->add(sh, set, root);
    }
  }
  // Comes last, so that the index already knows the new root and its owner is set.
  expr_markReferencesDirty(in, s);
}

void expr_freeExprTable(SpecInstance* in, int sheet, int set) {
  if (ss_sheetInvalid(in, sheet)) return;
  SpecSymbol* sh = in->sheets[sheet];
  if (set < 0 || set >= static_cast<int>(sh->exprTables.size())) return;
  // The roots are moved out and the count raised first, so the table no longer shows them while
  // they are being freed.
  std::vector<SpecExpr*> roots = std::move(sh->exprTables[set].roots);
  sh->exprTables[set].roots.clear();
  ++g_tablesEpoch;
  for (SpecExpr* r : roots) {
    // The symbol's link is cut before the tree is freed; otherwise it would point to a node on the
    // free list.
    if (r->owner) sym_setExpr(r->owner, set, nullptr);
    expr_free(r);
  }
}

// Takes the expression away from its symbol and from the first matching place in the table. The
// tree itself is not released in this function.
void ss_clearExpression(SpecInstance* in, int set, SpecSymbol* s) {
  SpecExpr* r = s ? root_of(s, set) : nullptr;
  if (!r) return;
  if (!ss_sheetInvalid(in, s->sheetId)) {
    SpecSymbol* sh = in->sheets[s->sheetId];
    if (set < static_cast<int>(sh->exprTables.size())) {
      auto& v = sh->exprTables[set].roots;
      for (size_t i = 0; i < v.size(); ++i)
        if (v[i] == r) {
          v.erase(v.begin() + i);
          break;
        }
    }
  }
  // Evaluation and dirty marking pass over roots without an owner, so one that still stands in
  // another place does nothing.
  r->owner = nullptr;
  sym_setExpr(s, set, nullptr);
  ++g_tablesEpoch;
}

int expr_checkRecursiveExpr(void*, SpecSymbol* s, int set) { return s && recursive(s, set) ? 1 : 0; }

// Makes undefined what depends on s, through any number of steps. With B = A + 1 and C = B * 2, a
// change to A clears B and then C, and leaves both pending.
void expr_markReferencesDirty(SpecInstance* in, SpecSymbol* s) {
  if (ss_invalid(in) || !s) return;
  // Depth first, as a recursion would go: a dependant is followed at once,
  // before the rest of the expressions of the symbol that led to it.
  struct Frame {
    SpecSymbol* symbol;
    std::vector<std::pair<int, uint32_t>> places;  // expressions it owns or names
    size_t next;
  };
  std::vector<Frame> stack;
  auto enter = [&](SpecSymbol* x) {
    // A symbol in a circle is not entered; the walk has already reported it.
    if (!ss_sheetInvalid(in, in->currentSheet) && recursive(x, in->sheets[in->currentSheet]->currentSet)) return;
    SpecExprIndex& index = index_of(in);
    const SpecSymbol* key = x;
    stack.push_back({x, index.ordered(in, {find_list(index.byOwner, key), find_list(index.byRef, key)}), 0});
  };
  enter(s);
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next == f.places.size()) {
      stack.pop_back();
      continue;
    }
    const uint32_t id = f.places[f.next++].second;
    SpecExprIndex& index = index_of(in);
    SpecExpr* r = index.entries[id].root;
    const int j = index.entries[id].set;
    SpecSymbol* x = f.symbol;
    if (!r->owner) continue;
    // The symbol's own expression is marked whatever its value, while a dependant has to have a
    // value first.
    if (r->owner == x) {
      ++r->pending;
      SpecValue u = undefined();
      sym_setValue(x, j, 0, &u);
    } else if (exprContainsSymbol(r, x, nullptr)) {
      SpecValue v{};
      sym_getValue(r->owner, j, 0, &v);
      // An undefined dependant is not followed again. With B and C both using A, and D using both,
      // D is cleared by way of B and skipped by way of C. This also keeps the walk finite.
      if (SpecIsUndefined(v.value)) continue;
      ++r->pending;
      SpecValue u = undefined();
      sym_setValue(r->owner, j, 0, &u);
      enter(r->owner);  // may move `f`; it is not used again in this step
    }
  }
}

SpecStatus expr_dynamicTLKused(SpecInstance* in, SpecSymbol* s) {
  if (!s || !s->tlkUsed || ss_invalid(in)) return SpecStatusMask;
  // Only the expressions that name s can clear the flag.
  SpecExprIndex& index = index_of(in);
  const SpecSymbol* key = s;
  for (const auto& place : index.ordered(in, {find_list(index.byRef, key)})) {
    SpecExpr* r = index.entries[place.second].root;
    // The symbol's own expression does not count. The tree is searched again instead of trusting
    // the index entry alone.
    if (r->owner && r->owner != s && exprContainsSymbol(r, s, nullptr)) {
      s->tlkUsed = 0;
      return SpecStatusMask;
    }
  }
  return SpecStatusMask;
}

// Asking also adds the symbol to the path, so two calls for the same symbol give 0 and then 1.
// Call expr_walkReferencesInit before a new series; a recursion walk in between replaces the path.
int expr_symbolIsRecursive(SpecSymbol* s) { return g_path.insert(s).second ? 0 : 1; }

int expr_walkReferencesInit(int x) {
  g_path.clear();
  return x;
}

// Evaluates one symbol at the current site, in the current set of its own sheet, even if the cell
// already has a value. The result is set to undefined first, so that every early return leaves
// something valid in out.
SpecStatus ss_evaluateExpr(SpecInstance* in, SpecSymbol* s, SpecValue* out) {
  *out = undefined();
  if (ss_invalid(in) || !s || ss_sheetInvalid(in, s->sheetId)) return SpecStatusMask;
  int set = in->sheets[s->sheetId]->currentSet;
  SpecExpr* r = root_of(s, set);
  if (!r) return SpecStatusMask;
  SpecCellRef cell{in, s->sheetId, s->sheetPosition, 3};
  SpecValue v;
  if (!ss_sheetInvalid(in, in->currentSheet) && recursive(s, in->sheets[in->currentSheet]->currentSet)) v = undefined();
  else v = expr_eval(in, r, in->currentSite, &cell);
  s->valueKind = v.unit;
  *out = v;
  // An undefined result is stored as well, so an old number does not outlive a failed evaluation.
  // Pending is left as it is, so an incremental evaluation can still take the root up if the cell
  // is undefined.
  sym_setValue(s, set, in->currentSite, &v);
  return SpecStatusMask;
}
