// Parameter words of elements: delays scaled to picoseconds and drive
// strengths as strength levels (see make_generics in vc_flatten.h).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <sstream>

#include "lib/vcmsg/vcmalloc.h"
#include "lib/vcmsg/vcmsg.h"
#include "lib/xpt/dict.h"
#include "vlcc/vc_eval.h"
#include "vlcc/vc_flatten.h"
#include "vlcc/vc_gates.h"
#include "vlcc/vc_tree.h"

namespace vc {

namespace {

// A parameter that names itself, directly or through others, would be
// followed forever; the walk stops after this many steps.
constexpr int kMaxParameterSteps = 10000;

// The words of one element: at most nine delay words and two strength
// words.
struct Words {
  // push_back does not check the bound, so any new delay or strength form must stay within 12
  // words. The largest form now is three triples and two strengths, 11 words.
  std::int32_t w[12];
  int n = 0;
  void push_back(std::int32_t v) { w[n++] = v; }
  void append(int count, std::int32_t v) {
    for (int i = 0; i < count; ++i) push_back(v);
  }
};

// One delay value: a single word, or the three words of a min:typ:max.
struct Value {
  bool present = false;
  bool triple = false;
  std::int32_t w[3] = {0, 0, 0};
  // A single value answers for every index, so a single 5 used beside a 1:2:3 value reads as 5, 5,
  // 5.
  std::int32_t at(int i) const { return triple ? w[i] : w[0]; }
};

std::int32_t to_word(double v) {
  // NaN has to be caught first: it fails both range comparisons below and would reach the cast,
  // which is undefined for it.
  if (std::isnan(v)) return 0;
  if (v > 2147483647.0) return INT32_MAX;
  if (v < -2147483648.0) return INT32_MIN;
  return static_cast<std::int32_t>(v);  // truncation toward zero
}

// The result has present false when the expression is null or its parameter chain ends without a
// value. Evaluation uses ctx, the node where the chain ended, since names in an overriding
// expression belong there and not to m. With a unit of 100, a delay of 1.5 becomes the word 150.
Value value_of(const xpModInst* m, const vc_expr* e, double unit) {
  Value v;
  if (!e) return v;
  const xpModInst* ctx = m;
  const vc_expr* r = vc_get_delay_expr(m, e, &ctx);
  if (!r) return v;
  v.present = true;
  // A delay beyond the circuit's 32-bit words is an error, not the largest
  // delay (the run then ends without output files).
  auto word = [&](const vc_expr* x) {
    const double d = vc_eval_delexpr(ctx, x) * unit;
    if (d > 2147483647.0) {
      std::ostringstream text;
      text << "delay of " << std::fixed << std::setprecision(0) << d << " steps does not fit in 32 bits";
      const vc_id* mod = m ? xpmodinst_module(m) : nullptr;
      const std::string modName = mod && mod->name ? mod->name : "";
      const char* inst = m ? xpmodinst_name(m) : nullptr;
      vcmsg(SEV_ERROR, 8, text.str(), inst && *inst ? std::string(inst) : modName, modName);
    }
    // An oversized value still yields a word after its error, clamped to INT32_MAX, so the
    // caller's word count is unaffected.
    return to_word(d);
  };
  if (r->kind == EX_MINTYPMAX && r->op2()) {
    v.triple = true;
    v.w[0] = word(r->op1());
    v.w[1] = word(r->op2());
    v.w[2] = word(r->op3());
  } else {
    v.w[0] = word(r);
  }
  return v;
}

void push_triple(Words& out, const Value& v) {
  for (int i = 0; i < 3; ++i) out.push_back(v.at(i));
}

void delay_words(Words& out, const xpModInst* m, int kind, const vc_delay* d,
                 double unit) {
  // Kind 2 yields 2 or 6 words and kind 3 yields 3 or 9; other kinds yield none. A null delay
  // gives one zero per word of the kind, while a delay whose rise is absent adds nothing.
  if (kind != 2 && kind != 3) return;
  if (!d) {
    out.append(kind, 0);
    return;
  }
  const Value r = value_of(m, d->rise, unit);
  if (!r.present) return;
  const Value f = value_of(m, d->fall, unit);
  if (kind == 2) {
    if (f.present) {
      // One triple widens the other value too, so that the group is uniform: rise 4 with fall
      // 1:2:3 gives 4 4 4 1 2 3.
      if (!r.triple && !f.triple) {
        out.push_back(r.w[0]);
        out.push_back(f.w[0]);
      } else {
        push_triple(out, r);
        push_triple(out, f);
      }
    } else if (!r.triple) {
      out.push_back(r.w[0]);
      out.push_back(r.w[0]);
    } else {
      push_triple(out, r);
      push_triple(out, r);
    }
    return;
  }
  const Value z = value_of(m, d->turnoff, unit);
  if (z.present) {
    if (!r.triple && !f.triple && !z.triple) {
      out.push_back(r.w[0]);
      out.push_back(f.w[0]);
      out.push_back(z.w[0]);
    } else {
      push_triple(out, r);
      push_triple(out, f);
      push_triple(out, z);
    }
  } else if (f.present) {
    if (!r.triple && !f.triple) {
      out.push_back(r.w[0]);
      out.push_back(f.w[0]);
      // Without a turnoff delay the smaller of rise and fall is used: rise 5 and fall 3 give 5 3
      // 3.
      out.push_back(std::min(r.w[0], f.w[0]));
    } else {
      push_triple(out, r);
      push_triple(out, f);
      // The minimum is taken position by position: rise 1:2:3 with a single fall of 2 ends in 1 2
      // 2.
      for (int i = 0; i < 3; ++i) out.push_back(std::min(r.at(i), f.at(i)));
    }
  } else if (!r.triple) {
    out.append(3, r.w[0]);
  } else {
    for (int k = 0; k < 3; ++k) push_triple(out, r);
  }
}

}  // namespace

// Follows a parameter to the expression that finally supplies its value. An override stored in the
// current node wins over the declared value, and the walk then continues in the override's
// context, where its names are looked up; a declared value leaves the context as it is. Returns
// null when a parameter has no value.
const vc_expr* vc_get_delay_expr(const xpModInst* context, const vc_expr* e,
                                  const xpModInst** out_context) {
  const xpModInst* ctx = context;
  for (int steps = 0; e && e->kind == EX_IDENT && e->id() && (e->id()->idclass & ID_PARAMETER) &&
                      steps < kMaxParameterSteps;
       ++steps) {
    const vc_id* id = e->id();
    const auto* o = ctx && ctx->parameters
                        ? static_cast<const vc_oparam*>(dict_get(id->name, ctx->parameters))
                        : nullptr;
    if (o) {
      e = o->value;
      ctx = o->context;
    } else {
      e = param_of(id) ? param_of(id)->value : nullptr;
    }
  }
  if (out_context) *out_context = ctx;
  return e;
}

// Takes the first three values in list order as rise, fall and turnoff; those not given stay null.
// A null or empty list gives a null delay.
vc_delay* paramlist2delay(xreflist* values) {
  if (!values || list_isempty(values)) return nullptr;
  vc_expr* v[3] = {nullptr, nullptr, nullptr};
  int n = 0;
  for (xreflist* c = values->next; c != values; c = c->next) {
    // The guard keeps a fourth value from being written past v, while n goes on counting so that
    // the check after the loop can report the excess.
    if (n < 3) v[n] = static_cast<vc_expr*>(c->value);
    ++n;
  }
  if (n > 3) vcmsg(SEV_ERROR, 13, "unexpected number of delays in paramlist2delay()");
  return makedelay(v[0], v[1], v[2]);
}

std::int32_t v2kypstrength0(std::int32_t code) {
  switch (code) {
    case 0: return 7;
    case 1: return 6;
    case 2: return 5;
    case 3: return 3;
    case 4: return 0;
    default:
      // An unknown code is reported but still gets a level, 6, so the element keeps its full
      // number of words.
      vcmsg(SEV_ERROR, 13, "unexpected strength in v2kypstrength0()");
      return 6;
  }
}

std::int32_t v2kypstrength1(std::int32_t code) {
  switch (code) {
    case 0: return 7;
    case 1: return 6;
    case 2: return 5;
    case 3: return 3;
    case 4: return 0;
    default:
      vcmsg(SEV_ERROR, 13, "unexpected strength in v2kypstrength1()");
      return 6;
  }
}

// Delay words come first and strength words after them. With delay kind 2, a single delay word of
// 4, strength kind 2 and no strength given, the element gets 4 4 6 6.
void make_generics(xpInst* e, xpModInst* m, int delay_kind, int strength_kind,
                   const vc_delay* delay, const vc_drive_strength* strength,
                   const vc_gate_descr* descriptor) {
  const double unit = m ? get_module_timescale(xpmodinst_module(m)) : 100.0;
  Words words;
  delay_words(words, m, delay_kind, delay, unit);
  if (strength_kind == 1) {
    if (strength) {
      // Only one strength word exists for this kind, so the side matters: a pulldown takes
      // strength0, everything else strength1.
      const bool pulldown = descriptor && descriptor->type == VC_TYPE_PULLDOWN;
      words.push_back(pulldown ? v2kypstrength0(strength->strength0)
                               : v2kypstrength1(strength->strength1));
    } else {
      words.push_back(5);
    }
  } else if (strength_kind == 2) {
    if (strength) {
      words.push_back(v2kypstrength0(strength->strength0));
      words.push_back(v2kypstrength1(strength->strength1));
    } else {
      words.push_back(6);
      words.push_back(6);
    }
  }
  // The count and the array must agree; an element without words gets a null array and count 0.
  e->param_count = words.n;
  e->params = words.n > 0
                  ? static_cast<std::int32_t*>(vcmalloc(sizeof(std::int32_t) * words.n))
                  : nullptr;
  for (int i = 0; i < words.n; ++i) e->params[i] = words.w[i];
}

}  // namespace vc
