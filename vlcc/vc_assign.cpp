// Initial and continuous assignments (see vc_assign.h).
#include "vlcc/vc_assign.h"

#include <cstring>
#include <string>
#include <unordered_set>

#include "lib/vcmsg/vcmalloc.h"
#include "lib/vcmsg/vcmsg.h"
#include "vlcc/vc_eval.h"
#include "vlcc/vc_scope.h"
#include "vlcc/vc_snet.h"
#include "vlcc/vc_tree.h"

namespace vc {

namespace {

// The identifiers on the left of the continuous assignments ignored so far,
// and their count: what the summary after a top level reports.
struct IgnoredAssigns {
  // Counted once per dropped assignment, while `nets` holds distinct identifiers, so the two
  // differ: dropping one assignment to {a, b} adds 1 here and two entries there.
  int count = 0;
  std::unordered_set<const vc_id*> nets;
};
// Built on first use and kept until the program ends. Nothing here resets it, so the totals run on
// across modules.
IgnoredAssigns& ignored_assigns() {
  static IgnoredAssigns a;
  return a;
}

// Notes the identifiers a left-hand side names.
void note_ignored(const vc_lval* lv) {
  // Null is an ordinary input: the elements of a concatenation may be null for undeclared names,
  // and the recursion below passes them straight in.
  if (!lv) return;
  switch (lv->kind) {
    case LV_IDENT: ignored_assigns().nets.insert(static_cast<const vc_id*>(lv->value)); return;
    case LV_BITSELECT:
      if (const auto* bs = static_cast<const vc_bitselect*>(lv->value)) ignored_assigns().nets.insert(bs->id);
      return;
    case LV_PARTSELECT:
      if (const auto* ps = static_cast<const vc_partselect*>(lv->value)) ignored_assigns().nets.insert(ps->id);
      return;
    // Lists are circular with a header node: the walk starts after the header and stops on coming
    // back to it, so a header that points to itself is an empty list. The other list loops here
    // follow the same rule.
    case LV_CONCAT: {
      const auto* l = static_cast<const xreflist*>(lv->value);
      for (const xreflist* c = l->next; c != l; c = c->next) note_ignored(static_cast<const vc_lval*>(c->value));
      return;
    }
    default: return;
  }
}

// Shared by the warning for a dropped `assign` and by source error 11, so a change of wording
// shows in both.
constexpr const char* kUnsupportedRhs =
    "rhs other than sized number, 0, 1, ident, bit select, part select, or concat";
constexpr const char* kNotInitialAssign =
    "statement other than non blocking assignment in initial statement";

// ---------------------------------------------------------------------------
// Dummy gates.

// The connection expression of one snet: its owner, or a bit select of it.
vc_expr* snet_expr(const snet* s) {
  // A scalar is named by its identifier alone; a bit of a vector needs a select built around its
  // owner and bit number.
  if (s->scalar) return makeexpr(EX_IDENT, 0, 0.0, s->owner, nullptr, nullptr);
  vc_bitselect* bs = makebitselect(s->owner, make_int_expr(s->bit));
  return makeexpr(EX_BITSELECT, 0, 0.0, bs, nullptr, nullptr);
}

// Copies the text on the first call and returns that same pointer afterwards. The gates with one
// master name share the string, so it must not be changed or freed through a single instance.
const char* shared_name(const char* text, char** slot) {
  if (!*slot) *slot = vcstrdup(text);
  return *slot;
}

// A gate instance driving `lhs` from `rhs`, appended to the gate instances
// of the module being parsed (`module` when the current scope has no module).
void make_dummy_gate(snet* lhs, snet* rhs, vc_id* module, vc_drive_strength* strength,
                     vc_delay* delay) {
  static char* buf_name = nullptr;
  static char* del_name = nullptr;
  vc_id* g = declare_dummy_instance();
  vc_inst* inst = inst_of(g);
  xreflist* conns = makelist();
  // The driven net goes in first and its driver second. No formal names are given, so position
  // alone tells the two apart, and the order of these two appends must stay.
  list_append(snet_expr(lhs), conns);
  list_append(snet_expr(rhs), conns);
  inst->connections = make_port_connect_list(0, conns);
  // Tests a prefix: 10 is the length of "KYP_SUPPLY", so an owner whose name merely begins with it
  // counts as a constant. The number must follow the string if that changes.
  const bool constant = rhs->owner && std::strncmp(rhs->owner->name, "KYP_SUPPLY", 10) == 0;
  const bool buffer = constant || strength;
  // A constant source or a drive strength calls for vc_buf; otherwise the gate is del. So `assign
  // y = a;` without a strength makes a del, and the same assignment with a strength makes a
  // vc_buf.
  inst->master_name = const_cast<char*>(buffer ? shared_name("vc_buf", &buf_name)
                                               : shared_name("del", &del_name));
  inst->strength = buffer ? strength : nullptr;
  inst->delay = delay;
  // This is the line the scanner has reached when the gate is made, so for a statement spread over
  // several lines it need not be the line where the target was written.
  inst->line = yylineno;
  vc_id* owner = currentscope && currentscope->owner && currentscope->owner->idclass == ID_MODULE
                     ? currentscope->owner
                     : module;
  // With neither a module scope nor a `module` argument, the instance has been built but is put on
  // no module's list.
  if (owner) list_append(g, module_of(owner)->gate_instances);
}

// The right-hand side of a continuous assignment as a list S of snets, a
// single snet Q, or both (a one-bit part select).
struct Source {
  // Vector, part select and concatenation targets read S; scalar and bit select targets read Q.
  // When the field a target needs is null, the caller reports source error 13.
  xreflist* S = nullptr;
  snet* Q = nullptr;
  bool unsupported = false;  // a kind the compiler does not turn into gates
  bool done = false;         // nothing to make (a constant x or z, or an error)
};

// Takes `rhs` by reference because a based number is replaced by the expression made from it.
// Through process_cont_assign this changes the assignment record itself; through
// process_netdecl_assign it changes only that function's parameter.
Source convert_rhs(vc_expr*& rhs, vc_id* module) {
  Source src;
  switch (rhs->kind) {
    case EX_IDENT: {
      vc_id* id = rhs->id();
      if (!has_net_decl(id)) {
        // The vector test comes first: a name with no vector of its own is then looked up as a
        // scalar.
        src.unsupported = true;
      } else if (vc_vector* v = own_vector(id)) {
        src.S = vnet2snetlist(v);
      } else {
        src.Q = own_scalar(id);
        if (!src.Q) src.done = true;  // a name declared after an error, without bits
      }
      break;
    }
    case EX_BITSELECT:
      src.Q = bitsel2snet(static_cast<const vc_bitselect*>(rhs->a.p));
      if (!src.Q) src.done = true;
      break;
    case EX_PARTSELECT:
      if (!rhs->a.p) {
        src.done = true;
        break;
      }
      src.S = partsel2snetlist(static_cast<const vc_partselect*>(rhs->a.p));
      // A select such as w[2:2] gives a list of one entry. Setting Q as well lets it drive a
      // scalar or a bit select, while S still serves a part select or concatenation on the left.
      if (list_element_count(src.S) == 1) src.Q = static_cast<snet*>(src.S->next->value);
      break;
    case EX_CONCAT: src.S = pc_concat2snetlist(rhs->list(), module); break;
    case EX_BASEDNUM: {
      // Three results are possible: null ends the work with no gate, an identifier stands for a
      // single bit and goes to Q, and anything else is read as a concatenation whose list becomes
      // S.
      vc_expr* c = make_sizednumber_expr(rhs->text(), module);
      rhs = c;
      if (!c) {
        src.done = true;
      } else if (c->kind == EX_IDENT) {
        src.Q = own_scalar(c->id());
      } else {
        src.S = concat2snetlist(c->list());
      }
      break;
    }
    case EX_INTEGER:
      // A plain 0 or 1 is one bit wide here. Only Q is set, so a target that needs S, such as a
      // vector, gets source error 13.
      if (rhs->a.i == 0 || rhs->a.i == 1) {
        vc_expr* c = make_sizednumber_expr(rhs->a.i == 1 ? "1" : "0", module);
        src.Q = c ? own_scalar(c->id()) : nullptr;
        if (!src.Q) src.done = true;
      } else {
        // Reported here and marked done, not unsupported, so the callers add no message of their
        // own and the assignment is left out of the ignored count.
        vcmsg(SEV_SOURCE_ERROR, 11, kUnsupportedRhs);
        src.done = true;
      }
      break;
    // Operators and other kinds end up here. The caller chooses the severity: a warning for an
    // `assign`, an error for an assignment in a net declaration.
    default: src.unsupported = true; break;
  }
  return src;
}

// Pairs left-hand bits with the entries of S in turn.
struct Pairing {
  // Held by reference, so the Source must outlive the Pairing.
  Source& src;
  xreflist* cursor;
  vc_id* module;
  vc_drive_strength* strength;
  vc_delay* delay;

  // Also true when S is null, since the callers then start the cursor at null too.
  bool exhausted() const { return cursor == src.S; }
  // Drives `lhs` from the next entry; false (source error 13) when none is
  // left. A null entry (an x, z or ? bit) is consumed without a gate.
  bool next(snet* lhs) {
    if (exhausted()) {
      vcmsg(SEV_SOURCE_ERROR, 13);
      return false;
    }
    auto* rhs = static_cast<snet*>(cursor->value);
    // Moves on before the null test, so a skipped bit still uses up its entry and later bits stay
    // aligned. With entries n1, null, n0 and the target {a, b, c}, a gets n1, b gets no gate and c
    // gets n0.
    cursor = cursor->next;
    if (rhs && lhs) make_dummy_gate(lhs, rhs, module, strength, delay);
    return true;
  }
  // Drives every snet of `lhs` in order; stops at the first missing entry.
  bool each(const xreflist* lhs) {
    // Stopping at the first failure keeps a wide target to one error 13 instead of one per missing
    // bit.
    for (const xreflist* c = lhs->next; c != lhs; c = c->next) {
      if (!next(static_cast<snet*>(c->value))) return false;
    }
    return true;
  }
};

// The cursor lives in `p`, which nested calls share, so elements take entries in written order:
// for {a, {b, c}} with scalars, a takes the first, b the second and c the third.
void concat_cont_assign(const xreflist* elements, Pairing& p) {
  for (const xreflist* c = elements->next; c != elements; c = c->next) {
    const auto* lv = static_cast<const vc_lval*>(c->value);
    if (!lv) continue;  // an undeclared name, already reported
    switch (lv->kind) {
      case LV_IDENT: {
        auto* id = static_cast<vc_id*>(lv->value);
        if (vc_vector* v = own_vector(id)) {
          // The result is not looked at: after S runs out the walk goes on, and a later element
          // that asks for an entry reports its own error 13.
          p.each(vnet2snetlist(v));
        } else {
          p.next(own_scalar(id));
        }
        break;
      }
      case LV_BITSELECT: p.next(bitsel2snet(static_cast<const vc_bitselect*>(lv->value))); break;
      case LV_PARTSELECT:
        p.each(partsel2snetlist(static_cast<const vc_partselect*>(lv->value)));
        break;
      case LV_CONCAT: concat_cont_assign(static_cast<const xreflist*>(lv->value), p); break;
      default:
        vcmsg(SEV_SOURCE_ERROR, 14, "invalid lvalue type in concat_cont_assign()");
        break;
    }
  }
}

// The left-hand side as written, for messages: y, w[3], w[3:0], {a, b}.
std::string lval_text(const vc_lval* lv) {
  if (!lv) return "?";
  switch (lv->kind) {
    case LV_IDENT: return static_cast<const vc_id*>(lv->value)->name;
    case LV_BITSELECT: {
      const auto* bs = static_cast<const vc_bitselect*>(lv->value);
      if (!bs) return "?";
      // Prints the evaluated index, not its source text: with a parameter P of 2, w[P+1] appears
      // as w[3].
      return std::string(bs->id->name) + "[" + std::to_string(vc_eval_expr(bs->index)) + "]";
    }
    case LV_PARTSELECT: {
      const auto* ps = static_cast<const vc_partselect*>(lv->value);
      if (!ps) return "?";
      return std::string(ps->id->name) + "[" + std::to_string(vc_eval_expr(ps->left)) + ":" +
             std::to_string(vc_eval_expr(ps->right)) + "]";
    }
    case LV_CONCAT: {
      const auto* l = static_cast<const xreflist*>(lv->value);
      std::string s = "{";
      for (const xreflist* c = l->next; c != l; c = c->next) {
        if (c != l->next) s += ", ";
        s += lval_text(static_cast<const vc_lval*>(c->value));
      }
      return s + "}";
    }
    default: return "?";
  }
}

// ---------------------------------------------------------------------------
// Initial states.

void store(snet* s, char state) {
  // Keeps the character itself, such as '1' or 'x', not a numeric 0 or 1. A null snet is ignored,
  // so lookup results can be passed in unchecked.
  if (s) s->initial_state = static_cast<std::uint8_t>(state);
}

// Declared ahead because concat_width and lval_width call each other for nested concatenations.
std::int64_t lval_width(const vc_lval* lv, bool report);

// Total width of a concatenation of left-hand sides; an element of another
// kind counts 0 (source error 14 when `report`).
std::int64_t concat_width(const xreflist* elements, bool report) {
  std::int64_t w = 0;
  for (const xreflist* c = elements->next; c != elements; c = c->next) {
    const auto* lv = static_cast<const vc_lval*>(c->value);
    if (!lv) continue;
    // The range test relies on the LV_ kinds running without a gap from LV_IDENT to LV_CONCAT;
    // make_lval makes the same assumption.
    if (lv->kind < LV_IDENT || lv->kind > LV_CONCAT) {
      if (report) vcmsg(SEV_SOURCE_ERROR, 14, "invalid lvalue type in get_lval_concat_width()");
      continue;
    }
    w += lval_width(lv, report);
  }
  return w;
}

// `lv` must not be null; concat_width checks before it calls.
std::int64_t lval_width(const vc_lval* lv, bool report) {
  switch (lv->kind) {
    case LV_IDENT: {
      const vc_vector* v = own_vector(static_cast<const vc_id*>(lv->value));
      return v ? v->width() : 1;
    }
    case LV_BITSELECT: return 1;
    case LV_PARTSELECT: {
      const auto* ps = static_cast<const vc_partselect*>(lv->value);
      if (!ps) return 0;
      // The cast makes the subtraction 64 bits wide. Bounds may run either way: [3:0] gives 3 and
      // [0:3] gives -3, and both come to a width of 4.
      const std::int64_t d =
          static_cast<std::int64_t>(vc_eval_expr(ps->left)) - vc_eval_expr(ps->right);
      return (d < 0 ? -d : d) + 1;
    }
    case LV_CONCAT: return concat_width(static_cast<const xreflist*>(lv->value), report);
    default: return 0;
  }
}

// Stores consecutive characters of `value` from `pos` into the elements.
void concat_assign(const xreflist* elements, const std::string& value, std::size_t& pos) {
  // `pos` advances even when the snet is null or the value is used up, so one missing bit does not
  // shift the characters meant for the next ones.
  auto take = [&](snet* s) {
    if (pos < value.size()) store(s, value[pos]);
    ++pos;
  };
  for (const xreflist* c = elements->next; c != elements; c = c->next) {
    const auto* lv = static_cast<const vc_lval*>(c->value);
    if (!lv) continue;
    switch (lv->kind) {
      case LV_IDENT: {
        auto* id = static_cast<vc_id*>(lv->value);
        if (vc_vector* v = own_vector(id)) {
          for (std::int64_t i = 0; i < v->width(); ++i) take(&v->bits[i]);
        } else {
          take(own_scalar(id));
        }
        break;
      }
      case LV_BITSELECT: take(bitsel2snet(static_cast<const vc_bitselect*>(lv->value))); break;
      case LV_PARTSELECT: {
        const auto* ps = static_cast<const vc_partselect*>(lv->value);
        if (!ps) break;
        xreflist* bits = partsel2snetlist(ps);
        for (xreflist* b = bits->next; b != bits; b = b->next) take(static_cast<snet*>(b->value));
        break;
      }
      case LV_CONCAT: {
        const auto* inner = static_cast<const xreflist*>(lv->value);
        const std::int64_t w = concat_width(inner, true);
        std::size_t inner_pos = 0;
        // The nested list gets its own slice and position. For {a, {b, c}} with value "101", a
        // takes '1', the slice is "01", b takes '0' and c '1', and `pos` ends at 3. The size test
        // is needed because substr throws when `pos` is past the end.
        const std::string part = pos < value.size() ? value.substr(pos, static_cast<std::size_t>(w))
                                                    : std::string();
        concat_assign(inner, part, inner_pos);
        pos += static_cast<std::size_t>(w);
        break;
      }
      default: vcmsg(SEV_SOURCE_ERROR, 14, "invalid lvalue type in concat_assign()"); break;
    }
  }
}

}  // namespace

// The two steps below the operations of vc_assign.h: one blocking assignment
// of an `initial`, and one assignment of an `assign` statement.
void process_bassign(vc_assign* assign);
void process_cont_assign(vc_assign* assign, vc_id* module, vc_drive_strength* strength,
                         vc_delay* delay);

vc_lval* make_lval(std::int32_t kind, void* value) {
  auto* lv = vcnew<vc_lval>();
  lv->kind = kind;
  // `kind` decides what `value` is later cast to: vc_id, vc_bitselect, vc_partselect or a list of
  // vc_lval. A kind out of range is reported, yet the node is returned with that kind, so callers
  // still get a non-null pointer.
  if (kind >= LV_IDENT && kind <= LV_CONCAT) {
    lv->value = value;
  } else {
    vcmsg(SEV_SOURCE_ERROR, 14, "invalid lvalue type in male_lval()");
  }
  return lv;
}

vc_assign* make_assignment(vc_lval* lhs, void* control, vc_expr* rhs) {
  auto* a = vcnew<vc_assign>();
  a->lhs = lhs;
  a->control = control;
  a->rhs = rhs;
  return a;
}

vc_stmt* make_stmt(std::int32_t kind, void* value) {
  auto* s = vcnew<vc_stmt>();
  s->kind = kind;
  s->value = value;
  return s;
}

vc_block* make_seq_block(xreflist* statements) {
  auto* b = vcnew<vc_block>();
  b->statements = statements;
  return b;
}

void process_initial(vc_stmt* stmt) {
  if (!stmt) return;
  if (stmt->kind == STMT_ASSIGN) {
    process_bassign(static_cast<vc_assign*>(stmt->value));
    return;
  }
  if (stmt->kind != STMT_BLOCK) {
    // An error when the whole `initial` is a statement of another kind; inside a block the same
    // case below is only a warning, and the remaining statements are still processed.
    vcmsg(SEV_SOURCE_ERROR, 11, kNotInitialAssign);
    return;
  }
  const auto* block = static_cast<const vc_block*>(stmt->value);
  if (!block || !block->statements) return;
  for (xreflist* c = block->statements->next; c != block->statements; c = c->next) {
    auto* s = static_cast<vc_stmt*>(c->value);
    if (!s) continue;
    if (s->kind == STMT_ASSIGN) {
      process_bassign(static_cast<vc_assign*>(s->value));
    } else {
      print_beahvior_warn(kNotInitialAssign);
    }
  }
}

void process_bassign(vc_assign* assign) {
  if (!assign || !assign->lhs || !assign->rhs) return;
  std::string value;
  const vc_expr* rhs = assign->rhs;
  // From here on the text is read as one character per bit: its length is compared with the
  // target's width and its characters become the states.
  if (rhs->kind == EX_BASEDNUM && rhs->text()) {
    value = rhs->text();
  } else if (rhs->kind == EX_INTEGER && (rhs->a.i == 0 || rhs->a.i == 1)) {
    value = rhs->a.i == 1 ? "1" : "0";
  } else {
    print_beahvior_warn("rhs of blocking assignment other than sized number, 0 or 1");
    return;
  }
  const vc_lval* lv = assign->lhs;
  switch (lv->kind) {
    case LV_IDENT: {
      auto* id = static_cast<vc_id*>(lv->value);
      if (!has_net_decl(id)) {
        print_beahvior_warn("identifier other than net or reg as lhs of blocking assignment");
        return;
      }
      if (vc_vector* v = own_vector(id)) {
        // Checked before the loop so that value[i] stays in range and no bit is stored from a
        // short value: "101" for a 4-bit vector stops here. Character 0 goes to bits[0], so "1010"
        // puts '1' there.
        if (static_cast<std::int64_t>(value.size()) < v->width()) {
          vcmsg(SEV_SOURCE_ERROR, 13);
          return;
        }
        for (std::int64_t i = 0; i < v->width(); ++i) store(&v->bits[i], value[i]);
      } else {
        if (value.size() != 1) {
          // A single bit needs exactly one character; a longer number is refused rather than cut.
          vcmsg(SEV_SOURCE_ERROR, 13);
          return;
        }
        store(own_scalar(id), value[0]);
      }
      return;
    }
    case LV_BITSELECT:
      if (value.size() != 1) {
        vcmsg(SEV_SOURCE_ERROR, 13);
        return;
      }
      store(bitsel2snet(static_cast<const vc_bitselect*>(lv->value)), value[0]);
      return;
    case LV_PARTSELECT: {
      const auto* ps = static_cast<const vc_partselect*>(lv->value);
      if (!ps) return;
      xreflist* bits = partsel2snetlist(ps);
      // The count is taken from the resolved bits and checked first, which keeps value[i++] below
      // within the string.
      if (static_cast<std::int64_t>(value.size()) < list_element_count(bits)) {
        vcmsg(SEV_SOURCE_ERROR, 13);
        return;
      }
      std::size_t i = 0;
      for (xreflist* b = bits->next; b != bits; b = b->next) store(static_cast<snet*>(b->value), value[i++]);
      return;
    }
    case LV_CONCAT: {
      const auto* elements = static_cast<const xreflist*>(lv->value);
      // The full width is checked before anything is stored, so a short value leaves the elements
      // untouched. Bad kinds are not reported in this pass because concat_assign reports them.
      if (static_cast<std::int64_t>(value.size()) < concat_width(elements, false)) {
        vcmsg(SEV_SOURCE_ERROR, 13);
        return;
      }
      std::size_t pos = 0;
      concat_assign(elements, value, pos);
      return;
    }
    default: vcmsg(SEV_SOURCE_ERROR, 14, "invalid lvalue type in process_bassign()"); return;
  }
}

void process_cont_assign_list(vc_drive_strength* strength, vc_delay* delay, xreflist* assigns,
                              vc_id* module) {
  if (!assigns) return;
  // The assignments of one statement get the same strength and delay pointers, so the gates made
  // from them share those records.
  for (xreflist* c = assigns->next; c != assigns; c = c->next) {
    process_cont_assign(static_cast<vc_assign*>(c->value), module, strength, delay);
  }
}

void process_cont_assign(vc_assign* assign, vc_id* module, vc_drive_strength* strength,
                         vc_delay* delay) {
  if (!assign || !assign->lhs || !assign->rhs) return;
  // Runs before the target is examined, so the right-hand side may already have been replaced or
  // reported when the left-hand side turns out to be unusable.
  Source src = convert_rhs(assign->rhs, module);
  if (src.unsupported) {
    print_beahvior_warn(kUnsupportedRhs);
    // Say plainly what the dropped assignment means for the circuit.
    vcmsg(SEV_SOURCE_WARNING, 15, lval_text(assign->lhs));
    // Counts assignments, not statements: `assign a = b + c, d = e + f;` adds 2.
    ++ignored_assigns().count;
    note_ignored(assign->lhs);
    return;
  }
  if (src.done) return;
  const vc_lval* lv = assign->lhs;
  Pairing p{src, src.S ? src.S->next : nullptr, module, strength, delay};
  // A vector, part select or concatenation needs the list form; a scalar source sets only Q, so
  // driving a vector from it ends in error 13.
  auto need_S = [&]() {
    if (src.S) return true;
    vcmsg(SEV_SOURCE_ERROR, 13);
    return false;
  };
  // The reverse case: a vector source fills only S, so a scalar or bit select target fails here.
  auto need_Q = [&]() {
    if (src.Q) return true;
    vcmsg(SEV_SOURCE_ERROR, 13);
    return false;
  };
  switch (lv->kind) {
    case LV_IDENT: {
      auto* id = static_cast<vc_id*>(lv->value);
      if (!has_net_decl(id)) {
        vcmsg(SEV_SOURCE_ERROR, 14, "invalid lvalue type in process_cont_assign()");
        return;
      }
      if (vc_vector* v = own_vector(id)) {
        if (need_S()) p.each(vnet2snetlist(v));
      } else if (need_Q()) {
        make_dummy_gate(own_scalar(id), src.Q, module, strength, delay);
      }
      return;
    }
    case LV_BITSELECT: {
      snet* l = bitsel2snet(static_cast<const vc_bitselect*>(lv->value));
      // `l` is tested first, so a select that yields no snet ends quietly instead of adding a
      // width error.
      if (l && need_Q()) make_dummy_gate(l, src.Q, module, strength, delay);
      return;
    }
    case LV_PARTSELECT: {
      const auto* ps = static_cast<const vc_partselect*>(lv->value);
      if (ps && need_S()) p.each(partsel2snetlist(ps));
      return;
    }
    case LV_CONCAT:
      if (need_S()) concat_cont_assign(static_cast<const xreflist*>(lv->value), p);
      return;
    default:
      vcmsg(SEV_SOURCE_ERROR, 14, "invalid lvalue type in process_cont_assign()");
      return;
  }
}

void process_netdecl_assign(vc_id* net, vc_expr* rhs, vc_id* module, vc_drive_strength* strength,
                            vc_delay* delay) {
  if (!net || !rhs || !has_net_decl(net)) return;
  Source src = convert_rhs(rhs, module);
  if (src.unsupported) {
    // Stricter than process_cont_assign: the same unsupported source is an error here, and the net
    // is not entered among the ignored assignments.
    vcmsg(SEV_SOURCE_ERROR, 11, kUnsupportedRhs);
    return;
  }
  if (src.done) return;
  Pairing p{src, src.S ? src.S->next : nullptr, module, strength, delay};
  // The declared net is always a whole identifier, so only the vector and scalar cases arise: a
  // vector takes S bit by bit, a scalar takes Q.
  if (vc_vector* v = own_vector(net)) {
    if (!src.S) {
      vcmsg(SEV_SOURCE_ERROR, 13);
      return;
    }
    p.each(vnet2snetlist(v));
  } else {
    if (!src.Q) {
      vcmsg(SEV_SOURCE_ERROR, 13);
      return;
    }
    make_dummy_gate(own_scalar(net), src.Q, module, strength, delay);
  }
}

int ignored_cont_assign_count() { return ignored_assigns().count; }

// Looks the declaration up by address, not by name. Ignored selects are noted under their whole
// net, so dropping an assignment to w[3] makes this return 1 for w.
int cont_assign_ignored_for(const vc_id* net) { return ignored_assigns().nets.count(net) ? 1 : 0; }

}  // namespace vc
