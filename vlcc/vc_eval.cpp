// Constant expression evaluators (see vc_eval.h).
#include "vlcc/vc_eval.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>
#include <string>

#include "lib/vcmsg/vcmsg.h"
#include "vlcc/vc_flat.h"
#include "vlcc/vc_tree.h"

namespace vc {

namespace {

// The evaluators recurse on the operands and through parameters. Beyond
// this many levels, or this much stack (frames are larger in instrumented
// builds), an expression is not evaluated: a chain of 100,000 additions
// ends with an error instead of overflowing the stack.
constexpr int kMaxOperatorDepth = 12000;
constexpr std::uintptr_t kStackBudget = std::uintptr_t{4} << 20;

// Counts the nesting of one evaluator's calls and the stack they use.
struct Nesting {
  int depth = 0;
  std::uintptr_t base = 0;  // the stack position of the outermost call
  bool reported = false;
};

class Level {
 public:
  explicit Level(Nesting& n) : n_(n) {
    const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    if (n_.depth++ == 0) n_.base = here;
    used_ = n_.base > here ? n_.base - here : here - n_.base;
  }
  ~Level() { --n_.depth; }
  Level(const Level&) = delete;
  Level& operator=(const Level&) = delete;
  bool too_deep() const { return n_.depth > kMaxOperatorDepth || used_ > kStackBudget; }

 private:
  Nesting& n_;
  std::uintptr_t used_;
};

// Source error 12 for an expression nested too deeply (kept out of the
// recursive frames).
[[gnu::noinline]] void report_too_deep() {
  vcmsg(SEV_SOURCE_ERROR, 12,
        "constant expression nested deeper than " + std::to_string(kMaxOperatorDepth) + " operators",
        "value taken as 0");
}

[[gnu::noinline]] void report_self_dependent(const vc_id* id) {
  vcmsg(SEV_SOURCE_ERROR, 14, std::string("parameter `") + id->name + "' depends on its own value");
}

std::int32_t wrap(std::uint32_t v) { return static_cast<std::int32_t>(v); }
std::uint32_t u(std::int32_t v) { return static_cast<std::uint32_t>(v); }

// A double truncated toward zero and kept to its low 32 bits (NaN gives 0,
// values beyond 64 bits saturate first).
std::int32_t trunc32(double d) {
  if (std::isnan(d)) return 0;
  d = std::trunc(d);
  std::int64_t v;
  if (d >= 9.2e18) {
    v = std::numeric_limits<std::int64_t>::max();
  } else if (d <= -9.2e18) {
    v = std::numeric_limits<std::int64_t>::min();
  } else {
    v = static_cast<std::int64_t>(d);
  }
  return wrap(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}

bool is_parameter(const vc_id* id) {
  return id && (id->idclass == ID_PARAMETER || id->idclass == ID_SPECPARAM);
}

const vc_expr* parameter_value(const vc_id* id) {
  const vc_param* p = param_of(id);
  return p ? p->value : nullptr;
}

// Bits of a reduction operand: a based number has its own width, anything
// else is taken as 32 bits.
void reduction_bits(const vc_expr* operand, std::int32_t value, int& ones, int& width) {
  if (operand && operand->kind == EX_BASEDNUM && operand->text()) {
    const char* s = operand->text();
    width = static_cast<int>(std::strlen(s));
    ones = 0;
    for (const char* c = s; *c; ++c) ones += (*c == '1');
    return;
  }
  width = 32;
  ones = __builtin_popcount(u(value));
}

class IntEvaluator {
 public:
  std::int32_t eval(const vc_expr* e) {
    if (!e) return 0;
    const Level level(nesting_);
    if (level.too_deep()) {
      if (!nesting_.reported) report_too_deep();
      nesting_.reported = true;
      return 0;
    }
    switch (e->kind) {
      case EX_IDENT: {
        const vc_id* id = e->id();
        if (!is_parameter(id)) {
          print_beahvior_warn(" expression with variables ");
          return 0;
        }
        // A parameter met again while its own value is evaluated refers
        // to itself.
        if (std::find(open_.begin(), open_.end(), id) != open_.end()) {
          if (!nesting_.reported) report_self_dependent(id);
          nesting_.reported = true;
          return 0;
        }
        open_.push_back(id);
        std::int32_t v = eval(parameter_value(id));
        open_.pop_back();
        return v;
      }
      case EX_BITSELECT:
      case EX_PARTSELECT:
        print_beahvior_warn(" expression with variables ");
        std::exit(1);
      case EX_MINTYPMAX: return e->op2() ? 0 : eval(e->op1());
      case EX_BASEDNUM: {
        std::uint32_t v = 0;
        if (e->text()) {
          for (const char* c = e->text(); *c; ++c) v = (v << 1) | (*c == '1' ? 1u : 0u);
        }
        return wrap(v);
      }
      case EX_INTEGER: return e->a.i;
      case EX_REAL: return trunc32(e->a.r);
      case EX_UPLUS: return eval(e->op1());
      case EX_UMINUS: return wrap(0u - u(eval(e->op1())));
      case EX_LNOT: return eval(e->op1()) == 0 ? 1 : 0;
      case EX_BNOT: return wrap(~u(eval(e->op1())));
      case EX_RAND:
      case EX_RNAND:
      case EX_ROR:
      case EX_RNOR:
      case EX_RXNOR: {
        std::fputs("reduction on constant", stdout);
        std::int32_t v = eval(e->op1());
        int ones = 0, width = 32;
        reduction_bits(e->op1(), v, ones, width);
        switch (e->kind) {
          case EX_RAND: return ones == width ? 1 : 0;
          case EX_RNAND: return ones == width ? 0 : 1;
          case EX_ROR: return ones != 0 ? 1 : 0;
          case EX_RNOR: return ones != 0 ? 0 : 1;
          default: return (ones & 1) ? 0 : 1;  // reduction xnor
        }
      }
      case EX_COND: return eval(e->op1()) != 0 ? eval(e->op2()) : eval(e->op3());
      case EX_LAND: case EX_LOR:
      case EX_ADD: case EX_SUB: case EX_MUL: case EX_DIV: case EX_MOD:
      case EX_EQ: case EX_NE: case EX_CASEEQ: case EX_CASENE:
      case EX_LT: case EX_LE: case EX_GT: case EX_GE:
      case EX_BAND: case EX_BOR: case EX_BXOR: case EX_BXNOR: case EX_SHL: case EX_SHR:
        return chain(e);
      default: return 0;  // concatenations, hierarchical names, strings, calls
    }
  }

 private:
  static bool is_binary(std::int32_t kind) {
    return kind == EX_LAND || kind == EX_LOR || (kind >= EX_ADD && kind <= EX_SHR);
  }

  // A binary operator and the binary operators down its left operands,
  // folded from the leftmost operand up without recursing on the left:
  // a chain of additions takes no stack for its length.
  std::int32_t chain(const vc_expr* e) {
    std::vector<const vc_expr*> spine;
    const vc_expr* x = e;
    for (; x && is_binary(x->kind); x = x->op1()) spine.push_back(x);
    std::int32_t v = eval(x);
    for (auto it = spine.rbegin(); it != spine.rend(); ++it) {
      const vc_expr* n = *it;
      if (n->kind == EX_LAND) {
        v = v == 0 ? 0 : (eval(n->op2()) != 0 ? 1 : 0);
      } else if (n->kind == EX_LOR) {
        v = v != 0 ? 1 : (eval(n->op2()) != 0 ? 1 : 0);
      } else {
        v = binary(n->kind, v, eval(n->op2()));
      }
    }
    return v;
  }

  static std::int32_t binary(std::int32_t kind, std::int32_t a, std::int32_t b) {
    switch (kind) {
      case EX_ADD: return wrap(u(a) + u(b));
      case EX_SUB: return wrap(u(a) - u(b));
      case EX_MUL: return wrap(u(a) * u(b));
      case EX_DIV:
        if (b == 0) return divide_by_zero();
        if (a == std::numeric_limits<std::int32_t>::min() && b == -1) return a;
        return a / b;
      case EX_MOD:
        if (b == 0) return divide_by_zero();
        if (b == -1) return 0;
        return a % b;
      case EX_EQ: case EX_CASEEQ: return a == b ? 1 : 0;
      case EX_NE: case EX_CASENE: return a != b ? 1 : 0;
      case EX_LT: return a < b ? 1 : 0;
      case EX_LE: return a <= b ? 1 : 0;
      case EX_GT: return a > b ? 1 : 0;
      case EX_GE: return a >= b ? 1 : 0;
      case EX_BAND: return wrap(u(a) & u(b));
      case EX_BOR: return wrap(u(a) | u(b));
      case EX_BXOR: return wrap(u(a) ^ u(b));
      case EX_BXNOR: return wrap(~(u(a) ^ u(b)));
      case EX_SHL: return wrap(u(a) << (u(b) & 31u));
      case EX_SHR: return a >> (u(b) & 31u);
      default: return 0;
    }
  }

  static std::int32_t divide_by_zero() {
    print_beahvior_warn("division by zero in constant expression");
    return 0;
  }

  Nesting nesting_;
  std::vector<const vc_id*> open_;  // parameters whose values are being evaluated
};

class DelayEvaluator {
 public:

  double eval(const xpModInst* ctx, const vc_expr* e) {
    if (!e) return 0.0;
    const Level level(nesting_);
    if (level.too_deep()) {
      if (nesting_.reported) return 0.0;
      nesting_.reported = true;
      return unsupported(ctx);
    }
    switch (e->kind) {
      case EX_INTEGER: return e->a.i;
      case EX_REAL: return e->a.r;
      case EX_IDENT: {
        const vc_id* id = e->id();
        if (!is_parameter(id)) return unsupported(ctx);
        // The same parameter of the same instance met again refers to itself.
        const std::pair<const xpModInst*, const vc_id*> key{ctx, id};
        if (std::find(open_.begin(), open_.end(), key) != open_.end()) {
          if (nesting_.reported) return 0.0;
          nesting_.reported = true;
          return unsupported(ctx);
        }
        open_.push_back(key);
        double v;
        const vc_oparam* o =
            ctx && ctx->parameters ? static_cast<const vc_oparam*>(dict_get(id->name, ctx->parameters))
                                   : nullptr;
        if (o) {
          v = eval(o->context, o->value);
        } else {
          v = eval(ctx, parameter_value(id));
        }
        open_.pop_back();
        return v;
      }
      case EX_MINTYPMAX: return e->op2() ? 0.0 : eval(ctx, e->op1());
      case EX_UPLUS: return eval(ctx, e->op1());
      case EX_UMINUS: return -eval(ctx, e->op1());
      case EX_ADD:
      case EX_SUB:
      case EX_MUL:
      case EX_DIV:
      case EX_MOD: return chain(ctx, e);
      case EX_COND:
        return eval(ctx, e->op1()) != 0.0 ? eval(ctx, e->op2()) : eval(ctx, e->op3());
      default: return unsupported(ctx);
    }
  }

 private:
  static bool is_arithmetic(std::int32_t kind) { return kind >= EX_ADD && kind <= EX_MOD; }

  // + - * / % and the same operators down the left operands, folded from
  // the leftmost operand up (no recursion on the left).
  double chain(const xpModInst* ctx, const vc_expr* e) {
    std::vector<const vc_expr*> spine;
    const vc_expr* x = e;
    for (; x && is_arithmetic(x->kind); x = x->op1()) spine.push_back(x);
    double v = eval(ctx, x);
    for (auto it = spine.rbegin(); it != spine.rend(); ++it) {
      const vc_expr* n = *it;
      const double b = eval(ctx, n->op2());
      switch (n->kind) {
        case EX_ADD: v = v + b; break;
        case EX_SUB: v = v - b; break;
        case EX_MUL: v = v * b; break;
        case EX_DIV:
          if (b == 0.0) return unsupported(ctx);
          v = v / b;
          break;
        default: {  // EX_MOD
          const std::int32_t ia = trunc32(v);
          const std::int32_t ib = trunc32(b);
          if (ib == 0) return unsupported(ctx);
          v = ib == -1 ? 0.0 : static_cast<double>(ia % ib);
        }
      }
    }
    return v;
  }

  // Error 7 naming the module that the context instance instantiates.
  [[gnu::noinline]] double unsupported(const xpModInst* ctx) {
    const char* module = "";
    if (ctx && ctx->instance) {
      const vc_inst* inst = inst_of(ctx->instance);
      if (inst && inst->master && inst->master->name) module = inst->master->name;
    }
    vcmsg(SEV_ERROR, 7, module);
    return 0.0;
  }

  Nesting nesting_;
  std::vector<std::pair<const xpModInst*, const vc_id*>> open_;
};

}  // namespace

std::int32_t vc_eval_expr(const vc_expr* e) { return IntEvaluator().eval(e); }

double vc_eval_delexpr(const xpModInst* context, const vc_expr* e) {
  return DelayEvaluator().eval(context, e);
}

}  // namespace vc
