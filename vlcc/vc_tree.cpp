// Constructors of the parse tree (see vc_tree.h).
#include "vlcc/vc_tree.h"

#include <array>
#include <cstring>

#include "lib/vcmsg/vcmalloc.h"
#include "lib/vcmsg/vcmsg.h"
#include "vlcc/vc_checks.h"
#include "vlcc/vc_eval.h"
#include "vlcc/vc_globals.h"

namespace vc {

// Allocates and fills parse-tree records, and holds the compiler-directive state, of which a new
// module captures the time unit. makeid hangs the detail record of its class on an identifier;
// component_instantiation and set_scalar_connections fill instance details later. Range bounds are
// evaluated as soon as a range is made, and vectors are sized from those values. Two kinds of
// memory are recycled: token slots in a fixed ring, and identifier expressions in a spare pool,
// where all giving must come before the first taking. Names and texts are therefore copied into
// the arena rather than referenced.
double timescale = 100.0;
// These five start values are the ones init_compdirs restores, so a change here belongs there too.
std::uint8_t default_nettype = NET_WIRE;
std::int16_t in_cell_define = 0;
std::int16_t in_alternate_iddq_define = 0;
std::int16_t supress_faults = 0;
std::int16_t enable_portfaults = 0;
const vc_gate_descr* kyp_seq_prim = nullptr;

namespace {

char* copy_name(std::string_view name) { return vcstrdup(name); }
// A separate overload for C strings, because building a string_view from a null pointer is
// undefined; here null stays null.
char* copy_name(const char* name) { return name ? vcstrdup(name) : nullptr; }

vc_inst* make_inst() {
  // An instance's #(...) list is null until it has one (most instances
  // have none), and so are its scalar connections until it is scalarised.
  return vcnew<vc_inst>();
}

// Copies the token out of the scanner's ring, whose slot is overwritten after 4096 further tokens.
// A null token gives null.
vc_saved_token* save_token(const vc_token* t) {
  if (!t) return nullptr;
  auto* s = vcnew<vc_saved_token>();
  s->flags = t->flags;
  s->code = t->code;
  s->text = vcstrdup(t->text);
  s->line = t->line;
  return s;
}

// Shared by nets and regs. The bits run from the left bound to the right one, whichever is larger:
// [7:0] gives bits[0].bit = 7 down to bits[7].bit = 0, and [2:5] gives 2, 3, 4, 5.
vc_vector* make_vector(vc_id* owner, std::int32_t vectored, vc_range* range) {
  auto* v = vcnew<vc_vector>();
  v->vectored = vectored;
  v->range = range;
  // width() reads v->range, so the range must be stored first. The 64-bit count keeps the
  // subtraction of two extreme 32-bit bounds from overflowing.
  const std::int64_t n = v->width();
  v->bits = static_cast<snet*>(vcmalloc(sizeof(snet) * static_cast<std::size_t>(n)));
  const std::int64_t left = range->left_value;
  // Equal bounds count as descending, which makes no difference: [5:5] has one bit, with index 5.
  const bool up = range->left_value < range->right_value;
  for (std::int64_t i = 0; i < n; ++i) {
    snet& b = v->bits[i];
    b.bit = static_cast<std::int32_t>(up ? left + i : left - i);
    // The fields not set here rely on zeroed memory: scalar 0 marks a bit of a vector, and fanout
    // and flattened start null.
    b.owner = owner;
  }
  return v;
}

// Null when the identifier has no vector declaration. The select constructors dereference the
// result without a test, so they call it only after vc_is_vector_net has accepted the identifier.
const vc_range* declared_range(const vc_id* id) {
  const vc_decl* d = decl_of(id);
  return d && d->is_vector && vector_of(d) ? vector_of(d)->range : nullptr;
}

}  // namespace

vc_id* makeid(std::string_view name, std::int32_t idclass) {
  auto* id = vcnew<vc_id>();
  id->idclass = idclass;
  id->name = copy_name(name);
  // The whole value is compared, not single bits, so a combined class such as ID_OUTPUT | ID_REG
  // (72) matches no case and gets no detail record.
  switch (idclass) {
    case ID_MODULE: id->detail = makemodule(); break;
    case ID_INPUT:
    case ID_OUTPUT:
    case ID_INOUT:
    case ID_NET:
    case ID_REG: id->detail = vcnew<vc_decl>(); break;
    case ID_INSTANCE:
    case ID_GATE_INSTANCE:
    case ID_MODULE_INSTANCE:
    case ID_UDP_INSTANCE: id->detail = make_inst(); break;
    case ID_PARAMETER:
    case ID_SPECPARAM: id->detail = vcnew<vc_param>(); break;
    case ID_UDP: id->detail = makeUDP(); break;
    // Classes without a record here keep a null detail. For ID_UDP_REG that slot later holds the
    // initial value code itself, not a pointer.
    default: break;
  }
  return id;
}

vc_module* makemodule() {
  auto* m = vcnew<vc_module>();
  // Each listed member gets a list head of its own, so code can append or walk without a null
  // test. A list member added to vc_module has to be added here as well, or it stays null.
  for (xreflist** l : {&m->ports, &m->inputs, &m->outputs, &m->inouts, &m->nets, &m->regs,
                        &m->instances, &m->module_instances, &m->gate_instances,
                        &m->udp_instances, &m->elements, &m->parameters, &m->defparams,
                        &m->port_snets, &m->out_snets, &m->in_snets, &m->inout_snets,
                        &m->internal_snets, &m->flatten_list, &m->pf_instances, &m->pf_nets,
                        &m->instance_nodes}) {
    *l = makelist();
  }
  m->parameter_dict = makedict();
  // Copies the time unit in effect now; a later `timescale` changes the global but not modules
  // already made.
  m->timescale = timescale;
  return m;
}

vc_udp* makeUDP() {
  auto* u = vcnew<vc_udp>();
  // Only the input list is created; terminals and table stay null until they are assigned.
  u->input_decls = makelist();
  return u;
}

vc_range* makerange(vc_expr* left, vc_expr* right) {
  auto* r = vcnew<vc_range>();
  r->left = left;
  r->right = right;
  // The values are fixed at this moment, while the expressions are kept beside them so that an
  // out-of-range select can borrow them.
  r->left_value = vc_eval_expr(left);
  r->right_value = vc_eval_expr(right);
  return r;
}

vc_netrange* make_netrange(std::int32_t expansion, vc_range* range) {
  auto* r = vcnew<vc_netrange>();
  r->expansion = expansion;
  r->range = range;
  return r;
}

vc_bitselect* makebitselect(vc_id* id, vc_expr* index) {
  if (!vc_is_vector_net(id)) {
    // The name falls back to an empty text because a null identifier can also end up here.
    vcmsg(SEV_SOURCE_ERROR, 23, id ? id->name : "");
    return nullptr;
  }
  std::int32_t bit = vc_eval_expr(index);
  if (!vc_is_bitnum_in_range(id, bit)) {
    vcmsg(SEV_SOURCE_ERROR, 24, id->name, bit, id->name);
    // Compilation goes on with a legal select: for a vector [7:0], index 9 reports error 24 and
    // the select then holds the expression for 7. `bit` needs no update, since only the expression
    // is stored.
    index = declared_range(id)->left;
  }
  auto* s = vcnew<vc_bitselect>();
  s->id = id;
  s->index = index;
  return s;
}

vc_partselect* makepartselect(vc_id* id, vc_expr* left, vc_expr* right) {
  if (!vc_is_vector_net(id)) {
    vcmsg(SEV_SOURCE_ERROR, 23, id ? id->name : "");
    return nullptr;
  }
  std::int32_t l = vc_eval_expr(left);
  std::int32_t r = vc_eval_expr(right);
  // One bad bound replaces both, so the result is the full declared range: [9:4] on a vector [7:0]
  // becomes [7:0], not [7:4].
  if (!vc_is_bitnum_in_range(id, l) || !vc_is_bitnum_in_range(id, r)) {
    vcmsg(SEV_SOURCE_ERROR, 25, id->name, l, r, id->name);
    left = declared_range(id)->left;
    right = declared_range(id)->right;
  }
  auto* s = vcnew<vc_partselect>();
  s->id = id;
  s->left = left;
  s->right = right;
  return s;
}

vc_portbitselect* makeportbitselect(std::string_view name, vc_expr* index) {
  auto* s = vcnew<vc_portbitselect>();
  s->name = copy_name(name);
  s->index = index;
  return s;
}

vc_portpartselect* makeportpartselect(std::string_view name, vc_expr* left, vc_expr* right) {
  auto* s = vcnew<vc_portpartselect>();
  s->name = copy_name(name);
  s->left = left;
  s->right = right;
  return s;
}

vc_vector* make_vector_net(vc_id* owner, std::int32_t vectored, vc_range* range) {
  return make_vector(owner, vectored, range);
}

vc_vector* make_vector_reg(vc_id* owner, vc_range* range) { return make_vector(owner, 0, range); }

vc_expr* makeexpr(std::int32_t kind, std::int32_t integer, double real, void* a, void* b,
                  void* c) {
  auto* e = vcnew<vc_expr>();
  e->kind = kind;
  // Operand a is a union, so the kind decides which member is written, and readers must choose the
  // member by kind too. Operands b and c are stored for every kind; depth stays 0 for the grammar
  // to set.
  switch (kind) {
    case EX_INTEGER: e->a.i = integer; break;
    case EX_REAL: e->a.r = real; break;
    case EX_HIERNAME:
    case EX_BASEDNUM:
    case EX_STRING: e->a.p = copy_name(static_cast<const char*>(a)); break;
    // The argument is a token in the scanner's ring, so the expression keeps a copy instead of the
    // pointer.
    case EX_FUNCALL: e->a.p = save_token(static_cast<const vc_token*>(a)); break;
    default: e->a.p = a; break;
  }
  e->b = b;
  e->c = c;
  return e;
}

namespace {

// Depth mark of an identifier expression lying in the spare pool (linked
// through c). Its kind and identifier stay as they were: an expression
// shared by several terminal lists is read again after it was given, until
// the first record is taken.
constexpr std::int32_t kGivenDepth = -1;

// The spare pool: given expression records, and whether one was taken.
// Once taking has begun no record is given any more: a given record's mark
// could have been overwritten by its next use.
struct SparePool {
  // Top of a stack linked through the c operand; the record given last is taken first.
  vc_expr* first = nullptr;
  bool taking = false;
};

SparePool& spare_pool() {
  static SparePool pool;
  return pool;
}

}  // namespace

void give_expr_record(vc_expr* e) {
  SparePool& pool = spare_pool();
  // The depth test stops a record shared by several terminal lists from being linked twice; giving
  // the top record again would make its c point to itself and the stack endless. Once taking has
  // begun, the mark can no longer be relied on.
  if (!e || e->kind != EX_IDENT || e->depth == kGivenDepth || pool.taking) return;
  e->depth = kGivenDepth;
  // An identifier expression has its operand in a, so c is free to carry the link while kind and
  // identifier stay readable.
  e->c = pool.first;
  pool.first = e;
}

void* take_spare_record(std::size_t n) {
  SparePool& pool = spare_pool();
  // Set even when the request ends up in the arena: the first call closes the pool to new records,
  // whatever its size.
  pool.taking = true;
  // Requests larger than an expression record bypass the pool and leave its records for smaller
  // ones.
  if (!pool.first || n > sizeof(vc_expr)) return vcmalloc(n);
  vc_expr* e = pool.first;
  // The link must be read before the memset, which wipes c. The memset also clears the depth mark,
  // leaving a zeroed record that looks like an ordinary identifier expression.
  pool.first = static_cast<vc_expr*>(e->c);
  std::memset(static_cast<void*>(e), 0, sizeof(vc_expr));
  return e;
}

vc_expr* make_int_expr(std::int32_t value) {
  return makeexpr(EX_INTEGER, value, 0.0, nullptr, nullptr, nullptr);
}

// Takes a string_view, so the text needs no terminating zero, unlike the C string that makeexpr
// expects for the same kinds.
vc_expr* make_text_expr(std::int32_t kind, std::string_view text) {
  auto* e = vcnew<vc_expr>();
  e->kind = kind;
  e->a.p = copy_name(text);
  return e;
}

vc_port* makeport(std::int32_t kind, void* value) {
  auto* p = vcnew<vc_port>();
  p->kind = kind;
  // Another kind leaves the value null, so a reader never interprets a pointer whose type the kind
  // does not tell.
  if (kind == 0 || kind == 1) p->value = value;
  return p;
}

vc_named_port* make_named_port(std::string_view name, vc_portexpr* expr) {
  auto* p = vcnew<vc_named_port>();
  p->name = copy_name(name);
  p->expr = expr;
  return p;
}

vc_portexpr* makeportexpr(std::int32_t kind, void* value) {
  auto* p = vcnew<vc_portexpr>();
  p->kind = kind;
  switch (kind) {
    // The name is copied, while the selects and the list of kinds 1 to 3 are already records and
    // are stored by pointer.
    case 0: p->value = copy_name(static_cast<const char*>(value)); break;
    case 1:
    case 2:
    case 3: p->value = value; break;
    default: break;
  }
  return p;
}

vc_portexpr* makeportexpr_name(std::string_view name) {
  auto* p = vcnew<vc_portexpr>();
  p->kind = 0;
  p->value = copy_name(name);
  return p;
}

vc_delay* makedelay(vc_expr* rise, vc_expr* fall, vc_expr* turnoff) {
  auto* d = vcnew<vc_delay>();
  d->rise = rise;
  d->fall = fall;
  d->turnoff = turnoff;
  return d;
}

vc_regvar* make_regvar(std::string_view name, vc_range* array_range) {
  auto* r = vcnew<vc_regvar>();
  r->name = copy_name(name);
  r->array_range = array_range;
  return r;
}

vc_udpsymbol* make_udpsymbol(std::uint8_t sym, std::uint8_t from, std::uint8_t to) {
  auto* s = vcnew<vc_udpsymbol>();
  s->sym = sym;
  s->from = from;
  s->to = to;
  return s;
}

vc_drive_strength* make_drive_strength(std::int32_t s0, std::int32_t s1) {
  // Code 4 is highz. The error does not stop construction, so the caller still receives a usable
  // record.
  if (s0 == 4 && s1 == 4) vcmsg(SEV_SOURCE_ERROR, 17);
  auto* s = vcnew<vc_drive_strength>();
  s->strength0 = s0;
  s->strength1 = s1;
  return s;
}

vc_ddp* make_ddp(std::int32_t kind, void* value) {
  auto* d = vcnew<vc_ddp>();
  d->kind = kind;
  // The three kinds component_instantiation understands; for another kind the value is dropped and
  // stays null.
  if (kind >= 0 && kind <= 2) d->value = value;
  return d;
}

vc_named_port_connect* make_named_port_connect(std::string_view formal, vc_expr* actual) {
  auto* c = vcnew<vc_named_port_connect>();
  c->formal = copy_name(formal);
  c->actual = actual;
  return c;
}

vc_port_connect_list* make_port_connect_list(std::int32_t kind, xreflist* list) {
  auto* c = vcnew<vc_port_connect_list>();
  c->kind = kind;
  c->list = list;
  return c;
}

vc_defparam* make_defparam(std::string_view name, vc_expr* value) {
  auto* d = vcnew<vc_defparam>();
  d->name = copy_name(name);
  d->value = value;
  return d;
}

vc_oparam* make_oparam(xpModInst* context, vc_expr* value) {
  auto* o = vcnew<vc_oparam>();
  o->context = context;
  o->value = value;
  return o;
}

vc_toplevel* make_toplevel(vc_id* module, xpModInst* root) {
  auto* t = vcnew<vc_toplevel>();
  t->module = module;
  t->root = root;
  return t;
}

vc_NC* make_vcNC(vc_id* instance, snet** position) {
  auto* n = vcnew<vc_NC>();
  n->instance = instance;
  n->position = position;
  return n;
}

// Turns the list into an array whose slots can be addressed, as vc_NC::position does. Each call
// allocates a new array, so slot addresses taken from an earlier one do not refer to the new
// connections.
void set_scalar_connections(vc_inst* inst, const xreflist* snets) {
  const std::int32_t n = snets ? list_element_count(snets) : 0;
  inst->scalar_count = n;
  inst->scalar_connections = n > 0 ? static_cast<snet**>(vcmalloc(sizeof(snet*) * n)) : nullptr;
  std::int32_t i = 0;
  // The list is circular and `snets` is its head, so the walk starts at next and ends on returning
  // to the head. Null values are copied too: for (a, null, b) the count is 3 and slot 1 is null,
  // which keeps later terminals in position.
  for (const xreflist* c = snets ? snets->next : nullptr; c && c != snets; c = c->next) {
    inst->scalar_connections[i++] = static_cast<snet*>(c->value);
  }
}

vc_specblock* make_specblock(vc_id* module) {
  auto* s = vcnew<vc_specblock>();
  s->module = module;
  s->paths = makelist();
  s->ls_paths = makelist();
  s->es_paths = makelist();
  return s;
}

vc_PT* make_PT(std::int32_t kind, void* value) {
  auto* p = vcnew<vc_PT>();
  p->kind = kind;
  p->value = value;
  return p;
}

vc_path* make_path(std::int32_t kind, void* source, std::uint8_t polarity, void* destination) {
  auto* p = vcnew<vc_path>();
  p->kind = kind;
  p->polarity = polarity;
  // The ends live in a record of their own; `kind` tells whether they are single terminals or
  // lists.
  p->ends = vcnew<vc_path_ends>();
  p->ends->source = source;
  p->ends->destination = destination;
  return p;
}

// The caller supplies all twelve delays; `count` is merely stored and does not cause missing ones
// to be filled in from others.
vc_pathdelval* make_pathdelval(std::uint8_t count, vc_expr* t01, vc_expr* t10, vc_expr* t0z,
                               vc_expr* tz1, vc_expr* t1z, vc_expr* tz0, vc_expr* t0x,
                               vc_expr* tx1, vc_expr* t1x, vc_expr* tx0, vc_expr* txz,
                               vc_expr* tzx) {
  // States in matrix order: 0, 1, x, z.
  enum { S0 = 0, S1 = 1, SX = 2, SZ = 3 };
  auto* d = vcnew<vc_pathdelval>();
  d->count = count;
  // Note that the matrix puts x before z, so t0z lands in [0][3] and t0x in [0][2]. The four
  // diagonal cells, which are no transitions, stay null.
  d->delay[S0][S1] = t01;
  d->delay[S1][S0] = t10;
  d->delay[S0][SZ] = t0z;
  d->delay[SZ][S1] = tz1;
  d->delay[S1][SZ] = t1z;
  d->delay[SZ][S0] = tz0;
  d->delay[S0][SX] = t0x;
  d->delay[SX][S1] = tx1;
  d->delay[S1][SX] = t1x;
  d->delay[SX][S0] = tx0;
  d->delay[SX][SZ] = txz;
  d->delay[SZ][SX] = tzx;
  return d;
}

vc_pathdecl* make_pathdecl(vc_path* path, vc_pathdelval* delays) {
  auto* p = vcnew<vc_pathdecl>();
  p->path = path;
  p->delays = delays;
  return p;
}

vc_ls_pathdecl* make_ls_pathdecl(vc_expr* condition, vc_path* path, vc_pathdelval* delays) {
  auto* p = vcnew<vc_ls_pathdecl>();
  p->condition = condition;
  p->path = path;
  p->delays = delays;
  return p;
}

vc_es_pathdecl* make_es_pathdecl(vc_expr* condition, std::int32_t edge, vc_expr* data,
                                 vc_path* path, vc_pathdelval* delays) {
  auto* p = vcnew<vc_es_pathdecl>();
  p->condition = condition;
  p->edge = edge;
  p->data = data;
  p->path = path;
  p->delays = delays;
  return p;
}

// Runs after the instances of a statement exist. The master name, delay, strength and parameter
// list are shared by pointer among them, so changing one in place changes it for the whole
// statement.
void component_instantiation(std::string_view master_name, xreflist* ddps,
                             xreflist* instances, std::int32_t line) {
  if (!instances) return;
  char* master = copy_name(master_name);
  for (xreflist* c = instances->next; c != instances; c = c->next) {
    auto* id = static_cast<vc_id*>(c->value);
    vc_inst* inst = id ? inst_of(id) : nullptr;
    // Entries without an identifier or instance detail are passed over; the others still get their
    // values.
    if (!inst) continue;
    inst->master_name = master;
    inst->line = line;
    // A null list and an empty one, whose head points to itself, are treated alike. Parameter
    // values are left as they are here.
    if (!ddps || ddps->next == ddps) {
      inst->strength = nullptr;
      inst->delay = nullptr;
      continue;
    }
    // Walked in source order, so the last entry of a kind wins; kinds that do not occur leave
    // their field untouched.
    for (xreflist* d = ddps->next; d != ddps; d = d->next) {
      auto* ddp = static_cast<vc_ddp*>(d->value);
      switch (ddp->kind) {
        case 0: inst->delay = static_cast<vc_delay*>(ddp->value); break;
        case 1: inst->strength = static_cast<vc_drive_strength*>(ddp->value); break;
        case 2: inst->parameter_values = static_cast<xreflist*>(ddp->value); break;
        default: break;
      }
    }
  }
}

int not_mutually_exclusive_idclass(std::int32_t a, std::int32_t b) {
  // Works on the union of the class bits, so the order of the arguments does not matter. Input
  // with net is 4 | 32 = 36 and is allowed; input with reg is 4 | 64 = 68 and is not. Two plain
  // nets give 32 and are refused as well.
  switch (a | b) {
    case 36:
    case 40:
    case 48:
    case 72:
    case 0x3000:
    case 0x5000:
    case 0x9000:
    // Three classes on one name: UDP terminal, output and reg, reached when one argument already
    // combines two of them.
    case 0xd000: return 1;
    default: return 0;
  }
}

vc_token* make_token(std::int32_t code, std::string_view text, std::int32_t flags,
                     std::int32_t line) {
  static std::array<vc_token, kTokenRingSize> ring;
  static int slot = 0;
  // Advances before filling, so the first token goes into slot 1, and slot 4095 is followed by
  // slot 0. The returned pointer refers to the ring, so a caller that keeps the token longer must
  // copy it.
  slot = (slot + 1) % kTokenRingSize;
  vc_token& t = ring[static_cast<std::size_t>(slot)];
  t.code = code;
  t.text.assign(text);
  t.flags = flags;
  t.line = line;
  return &t;
}

// The time unit is not reset here, so a `timescale` stays in effect across `resetall`.
void init_compdirs() {
  default_nettype = NET_WIRE;
  in_cell_define = 0;
  in_alternate_iddq_define = 0;
  supress_faults = 0;
  enable_portfaults = 0;
}

void build_timescale(std::int32_t unit_num, std::string_view unit_text, std::int32_t prec_num,
                     std::string_view prec_text) {
  // The comparison is textual, without conversion: 1 ns against 1000 ps counts as different. It
  // affects the warning alone; the precision is not stored.
  if ((unit_num != prec_num || unit_text != prec_text) && all_warnings_selected) {
    vcmsg(SEV_SOURCE_WARNING, 1, prec_num, prec_text, unit_num, unit_text);
  }
  // The number is narrowed to 16 bits first; Verilog's unit numbers 1, 10 and 100 pass unchanged.
  const double unit = static_cast<std::int16_t>(unit_num);
  if (unit_text == "s") {
    // Each factor is the unit's length in picoseconds: 10 ns gives 10000.0 and 100 fs gives 0.1,
    // which is why the value is a double.
    timescale = unit * 1e12;
  } else if (unit_text == "ms") {
    timescale = unit * 1e9;
  } else if (unit_text == "us") {
    timescale = unit * 1e6;
  } else if (unit_text == "ns") {
    timescale = unit * 1000.0;
  } else if (unit_text == "ps") {
    timescale = unit;
  } else if (unit_text == "fs") {
    timescale = unit / 1000.0;
  }
}

}  // namespace vc
