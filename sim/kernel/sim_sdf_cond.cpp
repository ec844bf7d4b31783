// Path conditions of the delay file (see sim_sdf_cond.h).
#include "sim/kernel/sim_sdf_cond.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_symtab.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_nam_query.h"
#include "sim/kernel/sim_pp_delay.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"

namespace {

// Turns the path conditions parsed from a delay file into run-time trees, and evaluates, compares,
// prints and frees such trees. The parse tree is built bottom-up with cond_name, cond_sub,
// cond_const and make_cond; sim_convert_cond then makes a separate tree in which names have become
// net numbers, and sim_is_pp_cond_true evaluates that against the present net states. Most work is
// done by pairs of functions, one for nodes and one for operands, that call each other down the
// tree. An operand's kind says what it holds: 1 a name or net, 2 a subtree, 3 a constant.
bool unsupported_op(uint8_t t) { return (t >= 2 && t <= 6) || t == 22 || t == 23 || t == 28 || t == 30; }

// The set of operator types a run-time tree may hold.
bool known_type(uint8_t t) { return t >= 1 && t <= 39 && t != 7 && t != 24 && t != 26 && t != 27; }

// Tries the instance's ports first, by the last name component alone, so a port wins over a net
// elsewhere with the same name: for top.u1.A the port A is sought. Then come the whole name as a
// net and as an element, which stands for its output net. A result of 0 means not found and later
// evaluates as unknown.
int resolve_name(const std::string& whole, const xpt_nam_inst* inst) {
  const size_t dot = whole.rfind('.');
  const std::string last = dot == std::string::npos ? whole : whole.substr(dot + 1);
  const bool nocase = kyp_env.vhdl_names != 0;
  if (inst != nullptr) {
    for (const xpt_nam_port* p = inst->ports; p != nullptr; p = p->next) {
      if (p->name == nullptr || p->net <= 0) continue;
      if (nocase ? strcasecmp(p->name, last.c_str()) == 0 : last == p->name) return p->net;
    }
  }
  if (int n = sim_lookup_net_num(whole.c_str()); n > 0) return n;
  if (int e = sim_lookup_el_num(whole.c_str()); e > 0) return sim_get_el_out_net_num(e);
  // Last try, relative to the instance: path top.u1 and name n5 give top.u1.n5.
  if (inst != nullptr && inst->path != nullptr && inst->path[0] != '\0') {
    const std::string full = std::string(inst->path) + "." + whole;
    if (int n = sim_lookup_net_num(full.c_str()); n > 0) return n;
    if (int e = sim_lookup_el_num(full.c_str()); e > 0) return sim_get_el_out_net_num(e);
  }
  sim_xpt_err(2, 23012, "SDF COND argument '%s' not found.", whole.c_str());
  return 0;
}

// Copies one parse tree; unsupported gathers over all nodes whether an operator that cannot be
// evaluated occurred.
struct converter {
  const xpt_nam_inst* inst;
  bool unsupported = false;

  pp_cond_operand operand(const pp_cond_operand& o) {
    pp_cond_operand r;
    const pp_cond_operand* src = &o;
    // Leaf wrappers below the root give way to their operand.
    while (src->kind == 2 && src->sub != nullptr && src->sub->type == PP_COND_LEAF) src = &src->sub->first;
    r.kind = src->kind;
    switch (src->kind) {
      case 1: r.net = resolve_name(src->name != nullptr ? src->name : "", inst); break;
      // A missing subtree becomes kind 0, which eval_operand reads as unknown.
      case 2: r.sub = node(src->sub); if (r.sub == nullptr) r.kind = 0; break;
      case 3: r.value = src->value; break;
      default: break;
    }
    return r;
  }

  pp_cond_node* node(const pp_cond_node* p) {
    if (p == nullptr) return nullptr;
    auto* n = new pp_cond_node;
    n->type = p->type;
    n->flags = PP_COND_RUNTIME;
    if (unsupported_op(p->type)) unsupported = true;
    // An else node has no operands to convert.
    if (p->type == PP_COND_ELSE) return n;
    n->sel = operand(p->sel);
    n->first = operand(p->first);
    n->second = operand(p->second);
    return n;
  }
};

// Evaluator value codes: 0 logic 0, 3 logic 1, 1 floating, 2 unknown.
uint32_t net_code(int net) {
  // Net 0 comes from a name that resolve_name did not find.
  if (net <= 0) return 2;
  switch (sim_get_net_state(net)) {
    case LS_A0: case LS_P0: case LS_AP0: case LS_PF0: case LS_AF0: return 0;
    case LS_A1: case LS_P1: case LS_AP1: case LS_PF1: case LS_AF1: return 3;
    case LS_F0: case LS_F1: case LS_FX: return 1;
    default: return 2;
  }
}

uint32_t eval_node(const pp_cond_node* n);

uint32_t eval_operand(const pp_cond_operand& o) {
  switch (o.kind) {
    case 1: return net_code(o.net);
    case 2: return o.sub != nullptr ? eval_node(o.sub) : 2;
    // Constants are stored as written, so 1 must become 3, the code of logic 1, to compare equal
    // with a net at 1; other values pass unchanged.
    case 3: return o.value == 0 ? 0 : o.value == 1 ? 3 : o.value;
    default: return 2;
  }
}

// Callers treat any nonzero result as true, so a plain net that is floating (1) or unknown (2)
// makes the condition hold, just as logic 1 (3) does.
uint32_t eval_node(const pp_cond_node* n) {
  constexpr uint32_t all = 0xFFFFFFFFu;
  switch (n->type) {
    case 1: return eval_operand(n->first);
    // Compares the codes exactly: unknown against unknown (2 and 2) gives 1, unknown against logic
    // 1 (2 and 3) gives 0.
    case 8: return eval_operand(n->first) == eval_operand(n->second) ? 1 : 0;
    case 10: return eval_operand(n->first) == eval_operand(n->second) ? 0 : 1;
    case 9: case 11: {
      const uint32_t a = eval_operand(n->first), b = eval_operand(n->second);
      // Only zero against nonzero counts here: codes 2 and 3 are equal, 0 and 2 are not.
      const uint32_t eq = a != 0 ? (b != 0 ? 1 : 0) : (b == 0 ? 1 : 0);
      return n->type == 9 ? eq : 1 - eq;
    }
    case 12: {
      const uint32_t a = eval_operand(n->first), b = eval_operand(n->second);
      // The codes are chosen to work as bits: 3 & 2 gives 2, so logic 1 with unknown is unknown.
      // Floating with unknown (1 & 2) has no common bit though both are nonzero, hence the unknown
      // on the next line.
      if ((a & b) != 0) return a & b;
      return a != 0 && b != 0 ? 2 : 0;
    }
    case 13: {
      const uint32_t a = eval_operand(n->first), b = eval_operand(n->second);
      if ((a & b) != 0) return a | b;
      // A zero side leaves the other as the result, so 0 with 1 stays 1; only the pair 1 and 2
      // gets past both tests and becomes unknown.
      if (a == 0) return b;
      if (b == 0) return a;
      return 2;
    }
    case 14: case 15: case 16: case 17: {
      const uint32_t a = eval_operand(n->first), b = eval_operand(n->second);
      // An order with a floating or unknown side cannot be decided and counts as true.
      if (a == 1 || a == 2 || b == 1 || b == 2) return 1;
      if (n->type == 14) return a < b;
      if (n->type == 15) return a <= b;
      if (n->type == 16) return a > b;
      return a >= b;
    }
    case 18: return eval_operand(n->first) != 0 && eval_operand(n->second) != 0 ? 1 : 0;
    case 19: return eval_operand(n->first) != 0 || eval_operand(n->second) != 0 ? 1 : 0;
    case 20: return (eval_operand(n->first) != 0) != (eval_operand(n->second) != 0) ? 1 : 0;
    case 21: return (eval_operand(n->first) != 0) == (eval_operand(n->second) != 0) ? 1 : 0;
    // A floating or unknown selector is nonzero and so picks the first operand.
    case 25: return eval_operand(n->sel) != 0 ? eval_operand(n->first) : eval_operand(n->second);
    case 31: case 32: case 36: case 37: case 38: {
      const uint32_t a = eval_operand(n->first);
      // The inverse of an unknown value must stay nonzero to count as true still; only a definite
      // 1 (code 3) inverts to 0.
      if (a == 1 || a == 2) return all;
      return a == 0 ? 1 : 0;
    }
    case 29: case 33: case 34: case 35: return all;
    case 39: return 1;
    default: return 0;
  }
}

// Indexed by type - 2, so type 25 finds entry 23, the select. The null entries hold the places of
// types 7, 24, 26 and 27, which known_type refuses; dropping one would shift every later word.
const char* const display_words[] = {
    "+ binary", "- binary", "* binary", "/ binary", "% binary", nullptr, "=== binary", "== binary", "!== binary",
    "!= binary", "&& binary", "|| binary", "< binary", "<= binary", "> binary", ">= binary", "& binary", "| binary",
    "^ binary", "~^ binary", "<< binary", ">> binary", nullptr, "? select", nullptr, nullptr, ", concat", "+ unary",
    "- unary", "! unary", "~ unary", "& reduce", "| reduce", "^ reduce", "~& reduce", "~| reduce", "~^ reduce",
    "COND_ELSE-node"};

void display(const pp_cond_node* n, int level);

void display_operand(const pp_cond_operand& o, int level) {
  const std::string pad(static_cast<size_t>(level), ' ');
  switch (o.kind) {
    case 1:
      if (o.net > 0)
        std::printf("%snet_var=%s [val=%s]\n", pad.c_str(), sim_get_net_name(o.net),
                    logic_state_str[sim_get_net_state(o.net) % LOGIC_STATE_COUNT]);
      else
        std::printf("%snet_var=%s [val=%s]\n", pad.c_str(), "(null)", logic_state_str[LS_AX]);
      break;
    case 2: if (o.sub != nullptr) display(o.sub, level); break;
    case 3: {
      const uint32_t c = o.value == 0 ? 0 : o.value == 1 ? 3 : o.value;
      // The string is in code order: constant 1 becomes code 3 above and prints as 1, code 2
      // prints as X.
      std::printf("%sscalar=%c\n", pad.c_str(), c < 4 ? "0ZX1"[c] : '?');
      break;
    }
    default: break;
  }
}

void display(const pp_cond_node* n, int level) {
  const std::string pad(static_cast<size_t>(level), ' ');
  // A leaf prints no line of its own, so its operand takes the leaf's indentation.
  if (n->type == PP_COND_LEAF) {
    display_operand(n->first, level);
    return;
  }
  if (n->type == PP_COND_ELSE) {
    std::printf("%sCOND_ELSE-node\n", pad.c_str());
    return;
  }
  const char* word = n->type >= 2 && n->type <= 39 ? display_words[n->type - 2] : nullptr;
  if (word == nullptr) {
    std::printf("%sUnknown COND-node ERROR ??? \n", pad.c_str());
    return;
  }
  std::printf("%s%s\n", pad.c_str(), word);
  if (n->type == PP_COND_SELECT) display_operand(n->sel, level + 1);
  display_operand(n->first, level + 1);
  display_operand(n->second, level + 1);
}

bool equal_operand(const pp_cond_operand& a, const pp_cond_operand& b);

// Compares structure, not meaning: a == b and b == a differ. Flags are left out of the comparison.
bool equal_node(const pp_cond_node* a, const pp_cond_node* b) {
  if (a == nullptr || b == nullptr) return a == b;
  if (a->type != b->type) return false;
  const uint8_t t = a->type;
  if (t == 0 || t == PP_COND_ELSE) return true;
  // Single-operand types: whatever the second operand holds must not matter.
  if (t == PP_COND_LEAF || (t >= 29 && t <= 38)) return equal_operand(a->first, b->first);
  if (t == PP_COND_SELECT)
    return equal_operand(a->first, b->first) && equal_operand(a->second, b->second) && equal_operand(a->sel, b->sel);
  if ((t >= 2 && t <= 23) || t == PP_COND_CONCAT)
    return equal_operand(a->first, b->first) && equal_operand(a->second, b->second);
  return false;
}

bool equal_operand(const pp_cond_operand& a, const pp_cond_operand& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    // Names are not compared, so two conditions are told apart by their nets only after
    // conversion.
    case 1: return a.net == b.net;
    case 2: return equal_node(a.sub, b.sub);
    case 3: return a.value == b.value;
    default: return true;
  }
}

}  // namespace

pp_cond_operand cond_name(const char* name) {
  pp_cond_operand o;
  o.kind = 1;
  // The node owns this copy; free_cond releases it with free, to match strdup.
  o.name = strdup(name != nullptr ? name : "");
  return o;
}

pp_cond_operand cond_sub(pp_cond_node* sub) {
  pp_cond_operand o;
  o.kind = 2;
  o.sub = sub;
  return o;
}

pp_cond_operand cond_const(uint32_t value) {
  pp_cond_operand o;
  o.kind = 3;
  o.value = value;
  return o;
}

// Takes over what the operands point to, so a subtree or name may hang under one node only, or
// free_cond would release it twice.
pp_cond_node* make_cond(uint8_t type, pp_cond_operand sel, pp_cond_operand first, pp_cond_operand second) {
  auto* n = new pp_cond_node;
  n->type = type;
  n->sel = sel;
  n->first = first;
  n->second = second;
  return n;
}

void free_cond(pp_cond_node* c) {
  if (c == nullptr) return;
  for (pp_cond_operand* o : {&c->sel, &c->first, &c->second}) {
    if (o->kind == 1) std::free(o->name);
    if (o->kind == 2) free_cond(o->sub);
  }
  delete c;
}

pp_cond_node* sim_convert_cond(const pp_cond_node* parse, const xpt_nam_inst* inst) {
  // A null result reads as no condition, which sim_is_pp_cond_true takes as true.
  if (parse == nullptr || !known_type(parse->type) || parse->type == 0) return nullptr;
  converter cv{inst};
  pp_cond_node* root = cv.node(parse);
  if (cv.unsupported) {
    // The flag goes on the root alone, where sim_is_pp_cond_true looks, so one such operator at
    // any depth makes the whole condition false.
    root->flags |= PP_COND_UNSUPPORTED;
    sim_xpt_err(2, 23013,
                "Some sdf COND operations are not suported yet! binary(+,-,*,/,%%,concat,<<,>>) and unary(-)");
  }
  return root;
}

bool sim_equal_cond(const pp_cond_node* a, const pp_cond_node* b) { return equal_node(a, b); }

int sim_is_pp_cond_true(const pp_cond_node* cond) {
  if (cond == nullptr || cond->type == 0) return 1;
  // Tested before evaluating, since eval_node has no case for these operators and a node above
  // could turn their 0 into true.
  if ((cond->flags & PP_COND_UNSUPPORTED) != 0) return 0;
  return eval_node(cond) != 0 ? 1 : 0;
}

void display_cond_node(const pp_delay_path* rec, int source_net) {
  if (rec == nullptr || rec->cond == nullptr) return;
  if (source_net < 1) {
    std::printf("(A)-no_net number ERR??::");
  } else {
    std::printf((rec->kind & 0xC0) != 0 ? "(A)[inc] controls:'%s'" : "(A)[abs] controls:'%s'",
                sim_get_net_name(source_net));
  }
  const pp_cond_node* c = rec->cond;
  if (c->type == 0) {
    std::printf(" is a DUMMY ????error!  >>>>>>>>>>\n");
    return;
  }
  // The run-time flag is set by the converter, so it tells a converted tree from a parse tree.
  std::printf((c->flags & PP_COND_RUNTIME) != 0 ? " [processed]  \n" : " [not processed] \n");
  display(c, 0);
}
