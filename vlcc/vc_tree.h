// The parse tree of the Verilog compiler: the records that the grammar builds
// while source files and libraries are read and that every later phase reads
// and extends. Every record comes zero-filled from the arena (vcmalloc.h) and
// lives until the program exits. Every name a record holds is an arena copy
// of its own: nothing points into the scanner's token ring or text buffers.
//
// Lists are the compilers' lists (lib/xpt/xlist.h; cells in insertion order) and
// dictionaries the character-trie dictionaries of the base library
// (vc_dict.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "lib/xpt/xlist.h"
#include "vlcc/vc_dict.h"

namespace vc {

struct vc_scope;
struct vc_nametab;
struct vc_id;
struct vc_expr;
struct vc_range;
struct vc_delay;
struct vc_vector;
struct vc_specblock;
struct mdo;
struct snet;
struct vc_gate_descr;  // an entry of the gate tables `gatetab`/`kypgatetab`
struct ckthead;
struct xpModInst;
struct xpnet;
struct xpInst;

// ---------------------------------------------------------------------------
// Identifier classes (one bit each; some may be combined on one name).
enum : std::int32_t {
  ID_MODULE = 1,
  ID_PORTNAME = 2,  // name of a named port (.name(expr)) in a module header
  ID_INPUT = 4,
  ID_OUTPUT = 8,
  ID_INOUT = 16,
  ID_NET = 32,
  ID_REG = 64,
  ID_INSTANCE = 128,  // module or UDP instance not yet classified
  ID_PARAMETER = 256,
  ID_SYSDUMMY = 1024,  // `KYP_SYS_DUM`, target of every system function reference
  ID_UDP = 2048,
  ID_UDP_TERMINAL = 0x1000,
  ID_UDP_INPUT = 0x2000,
  ID_UDP_OUTPUT = 0x4000,
  ID_UDP_REG = 0x8000,
  ID_GATE_INSTANCE = 0x10000,
  ID_MODULE_INSTANCE = 0x20000,
  ID_UDP_INSTANCE = 0x40000,
  ID_SPECPARAM = 0x80000,
};

// Flag bits of a module identifier (a UDP uses only 1 and 0x10).
enum : std::uint8_t {
  MODFLAG_SUPPRESS_FAULTS = 1,
  MODFLAG_ENABLE_PORTFAULTS = 2,
  MODFLAG_CELL = 4,
  MODFLAG_HIERARCHY_CLEAN = 8,
  MODFLAG_ERRORS = 0x10,
  MODFLAG_IDDQ_CELL = 0x20,
};
// Flag bit of an instance identifier: declared under `suppress_faults`.
constexpr std::uint8_t INSTFLAG_SUPPRESS_FAULTS = 1;

// Net type codes.
enum : std::uint8_t {
  NET_WIRE = 0, NET_WAND = 1, NET_WOR = 2, NET_TRI = 3, NET_TRIAND = 4, NET_TRIOR = 5,
  NET_TRIREG = 6, NET_TRI0 = 7, NET_TRI1 = 8, NET_SUPPLY0 = 9, NET_SUPPLY1 = 10,
};

// Expression kinds.
enum : std::int32_t {
  EX_IDENT = 0, EX_BITSELECT = 1, EX_PARTSELECT = 2, EX_CONCAT = 3, EX_MINTYPMAX = 4,
  EX_HIERNAME = 5, EX_HIERBITSELECT = 6, EX_HIERPARTSELECT = 7, EX_BASEDNUM = 8,
  EX_INTEGER = 9, EX_REAL = 10, EX_STRING = 11, EX_FUNCALL = 12,
  EX_UPLUS = 13, EX_UMINUS = 14, EX_LNOT = 15, EX_BNOT = 16,
  EX_RAND = 17, EX_RNAND = 18, EX_ROR = 19, EX_RNOR = 20, EX_RXNOR = 22,
  EX_ADD = 23, EX_SUB = 24, EX_MUL = 25, EX_DIV = 26, EX_MOD = 27,
  EX_EQ = 28, EX_NE = 29, EX_CASEEQ = 30, EX_CASENE = 31, EX_LAND = 32, EX_LOR = 33,
  EX_LT = 34, EX_LE = 35, EX_GT = 36, EX_GE = 37,
  EX_BAND = 38, EX_BOR = 39, EX_BXOR = 40, EX_BXNOR = 41, EX_SHL = 42, EX_SHR = 43,
  EX_COND = 44,
};

// ---------------------------------------------------------------------------
// Identifier: one per declared name. Identifiers, their declarations and
// bit nets are made per net and per gate: the small fields of each share a
// word.
struct vc_id {
  std::int32_t idclass;  // class bits above
  std::uint8_t flags;
  char* name;            // arena copy
  vc_scope* scope;       // declaring scope (set by declare_ident)
  void* detail;  // class-specific detail record; for a UDP reg its initial value code
  vc_id* second;  // second declaration of the same name in a compatible class
};

// Module record.
struct vc_module {
  xreflist* ports;             // vc_port, header order (`empty_list` for "()")
  xreflist* inputs;            // vc_id
  xreflist* outputs;           // vc_id
  xreflist* inouts;            // vc_id
  xreflist* nets;              // vc_id, also implicit and supply nets
  xreflist* regs;              // vc_id
  xreflist* instances;         // vc_id of class 128 as parsed
  xreflist* module_instances;  // vc_id of class 0x20000
  xreflist* gate_instances;    // vc_id of class 0x10000
  xreflist* udp_instances;     // vc_id of class 0x40000
  xreflist* elements;          // xpInst made for the module while flattening
  xreflist* parameters;        // vc_id of parameters, source order
  vc_dict parameter_dict;       // parameter name -> vc_id
  xreflist* defparams;         // vc_defparam, source order
  vc_scope* scope;
  std::int64_t instantiation_count;  // up to 10000; -1 once queued for resolution
  xreflist* port_snets;
  xreflist* out_snets;
  xreflist* in_snets;
  xreflist* inout_snets;
  xreflist* internal_snets;
  std::int32_t model_number;
  vc_specblock* specblock;
  double timescale;  // picoseconds, the time unit at the declaration
  const vc_gate_descr* primitive;  // suite primitive declared inside `kypprimitive`
  ckthead* circuit;                // top level only
  xreflist* flatten_list;
  xreflist* pf_instances;
  xreflist* pf_nets;
  mdo* source;
  xreflist* instance_nodes;  // xpModInst
};

// UDP record.
struct vc_udp {
  std::int32_t input_count;
  xreflist* terminals;    // vc_id (class 0x1000), header order
  xreflist* input_decls;  // vc_id (class 0x2000)
  vc_id* output;           // class 0x4000
  vc_id* reg;              // class 0x8000; null for a combinational UDP
  xreflist* table;        // entries, each a list of vc_udpsymbol
  vc_scope* scope;
  std::int32_t type_number;  // 4097 upward, given by the primitive-library writer
  const vc_gate_descr* primitive;
};

// Declaration detail of inputs, outputs, inouts, nets and regs.
struct vc_decl {
  std::uint8_t net_type;  // NET_* code
  std::uint8_t charge;    // trireg: 0 small, 1 medium, 2 large
  std::int32_t is_vector;
  vc_delay* delay;
  vc_range* array_range;  // reg arrays only
  void* bits;  // vc_vector* when is_vector, else the scalar's snet*
};

// One bit of a declared net, reg or port (the small fields share a word:
// a flat netlist has one per net).
struct snet {
  std::uint8_t initial_state;  // 0 none, else the state character
  std::uint8_t scalar;         // 1 for the net of a scalar, 0 for a bit of a vector
  std::int32_t bit;  // bit index of a vector's bit (any value, negative ones too)
  xreflist* fanout;           // vc_NC entries (input ports only; null until the first)
  vc_id* owner;
  xpnet* flattened;  // net of the instance being flattened
};

struct vc_range {
  vc_expr* left;
  vc_expr* right;
  std::int32_t left_value;
  std::int32_t right_value;
};

struct vc_netrange {
  std::int32_t expansion;  // 0 plain or `scalared`, 1 `vectored`
  vc_range* range;
};

struct vc_vector {
  std::int32_t vectored;
  vc_range* range;
  snet* bits;  // |left - right| + 1 snets, element 0 the left bound
  // Number of bits: |left - right| + 1.
  std::int64_t width() const {
    std::int64_t d = static_cast<std::int64_t>(range->left_value) - range->right_value;
    return (d < 0 ? -d : d) + 1;
  }
};

struct vc_param {
  vc_expr* value;  // a min:typ:max value is a kind-4 expression
};

struct vc_drive_strength;
struct vc_port_connect_list;

// Instance detail.
struct vc_inst {
  char* master_name;
  vc_id* master;  // null until resolved
  vc_drive_strength* strength;
  vc_delay* delay;
  xreflist* parameter_values;  // vc_expr; null when the instance has no #(...) values
  vc_port_connect_list* connections;
  // One snet per terminal or port bit, in order (null: nothing connected);
  // scalar_count of them, none until the instance is scalarised.
  snet** scalar_connections;
  std::int32_t line;
  std::int32_t scalar_count;
};

// Port records.
struct vc_portexpr {
  std::int32_t kind;  // 0 name, 1 bit select, 2 part select, 3 concatenation
  void* value;        // char*, vc_portbitselect*, vc_portpartselect*, list of vc_portexpr
};
struct vc_named_port {
  char* name;
  vc_portexpr* expr;  // null for empty parentheses
};
struct vc_port {
  std::int32_t kind;  // 0 port expression, 1 named port
  void* value;        // vc_portexpr* or vc_named_port*
};

// Selects.
struct vc_portbitselect {
  char* name;
  vc_expr* index;
};
struct vc_portpartselect {
  char* name;
  vc_expr* left;
  vc_expr* right;
};
struct vc_bitselect {
  vc_id* id;
  vc_expr* index;
};
struct vc_partselect {
  vc_id* id;
  vc_expr* left;
  vc_expr* right;
};

// A token as kept in a record (the name of a function call): an arena copy
// of the ring slot it was read from.
struct vc_saved_token {
  std::int32_t flags;
  std::int32_t code;
  char* text;
  std::int32_t line;
};

// Expression: a kind and up to three operands, each one pointer wide.
struct vc_expr {
  std::int32_t kind;
  std::int32_t depth;  // operators nested in it (0 for an operand); set by the grammar
  union {
    void* p;
    std::int32_t i;  // kind 9
    double r;        // kind 10
  } a;
  void* b;
  void* c;

  vc_expr* op1() const { return static_cast<vc_expr*>(a.p); }
  vc_expr* op2() const { return static_cast<vc_expr*>(b); }
  vc_expr* op3() const { return static_cast<vc_expr*>(c); }
  vc_id* id() const { return static_cast<vc_id*>(a.p); }            // kind 0
  const char* text() const { return static_cast<const char*>(a.p); }  // kinds 5, 8, 11
  xreflist* list() const { return static_cast<xreflist*>(a.p); }    // kind 3
};

struct vc_delay {
  vc_expr* rise;
  vc_expr* fall;
  vc_expr* turnoff;
};

struct vc_regvar {
  char* name;
  vc_range* array_range;
};

struct vc_udpsymbol {
  std::uint8_t sym;   // level, edge letter or '-'; 0 for a "(vw)" edge
  std::uint8_t from;  // the edge's levels, 0 otherwise
  std::uint8_t to;
};

struct vc_drive_strength {
  std::int32_t strength0;  // 0 supply, 1 strong, 2 pull, 3 weak, 4 highz, -1 absent
  std::int32_t strength1;
};

struct vc_ddp {
  std::int32_t kind;  // 0 delay, 1 drive strength, 2 parameter value list
  void* value;
};

struct vc_named_port_connect {
  char* formal;
  vc_expr* actual;  // null for empty parentheses
};

struct vc_port_connect_list {
  std::int32_t kind;  // 0 ordered (vc_expr), 1 named (vc_named_port_connect)
  xreflist* list;
};

struct vc_defparam {
  char* name;  // hierarchical parameter name
  vc_expr* value;
};

struct vc_oparam {
  xpModInst* context;
  vc_expr* value;
};

struct vc_toplevel {
  vc_id* module;
  xpModInst* root;
};

struct vc_NC {
  vc_id* instance;
  snet** position;  // slot of the instance's scalar connections
};

// Specify records.
struct vc_specblock {
  vc_id* module;
  xreflist* paths;     // vc_pathdecl
  xreflist* ls_paths;  // vc_ls_pathdecl
  xreflist* es_paths;  // vc_es_pathdecl
};
struct vc_PT {
  std::int32_t kind;  // 0 identifier, 1 bit select, 2 part select
  void* value;
};
struct vc_path_ends {
  void* source;  // vc_PT* (parallel) or list of vc_PT (full)
  void* destination;
};
struct vc_path {
  std::int32_t kind;  // 0 parallel, 1 full
  std::uint8_t polarity;  // ' ', '+' or '-'
  vc_path_ends* ends;
};
struct vc_pathdelval {
  std::uint8_t count;        // 1, 2, 3, 6 or 12 values written
  vc_expr* delay[4][4];      // [from][to] over 0, 1, x, z
};
struct vc_pathdecl {
  vc_path* path;
  vc_pathdelval* delays;
};
struct vc_ls_pathdecl {
  vc_expr* condition;
  vc_path* path;
  vc_pathdelval* delays;
};
struct vc_es_pathdecl {
  vc_expr* condition;
  std::int32_t edge;  // -1 none, 0 posedge, 1 negedge
  vc_expr* data;
  vc_path* path;
  vc_pathdelval* delays;
};

// Scope record (operations in the scope module).
struct vc_scope {
  vc_scope* enclosing;
  std::int16_t level;
  vc_id* owner;
  vc_nametab* declarations;  // name -> vc_id (vc_nametab.h)
};

// Token: one slot of the ring of 4096 that the scanner fills. A token stays
// valid only until 4096 further tokens were made; records keep copies.
struct vc_token {
  std::int32_t flags;  // 0 plain identifier, 1 escaped, 2 hierarchical name
  std::int32_t code;
  std::string text;
  std::int32_t line;
};
constexpr int kTokenRingSize = 4096;

// ---------------------------------------------------------------------------
// Typed access to detail records.
inline vc_module* module_of(const vc_id* id) { return static_cast<vc_module*>(id->detail); }
inline vc_udp* udp_of(const vc_id* id) { return static_cast<vc_udp*>(id->detail); }
inline vc_decl* decl_of(const vc_id* id) { return static_cast<vc_decl*>(id->detail); }
inline vc_inst* inst_of(const vc_id* id) { return static_cast<vc_inst*>(id->detail); }
inline vc_param* param_of(const vc_id* id) { return static_cast<vc_param*>(id->detail); }
inline vc_vector* vector_of(const vc_decl* d) { return static_cast<vc_vector*>(d->bits); }
inline snet* scalar_of(const vc_decl* d) { return static_cast<snet*>(d->bits); }
// Initial value code of a UDP reg identifier (kept in the detail slot):
// 1 none given, 2 `0`, 3 `1`, 4 `x`, 0 invalid.
inline int udp_reg_init(const vc_id* id) {
  return static_cast<int>(reinterpret_cast<std::uintptr_t>(id->detail));
}
inline void set_udp_reg_init(vc_id* id, int code) {
  id->detail = reinterpret_cast<void*>(static_cast<std::uintptr_t>(code));
}

// ---------------------------------------------------------------------------
// Constructors. Each allocates its record from the arena, zero-filled, stores
// its arguments (names as arena copies) and returns it; none returns null
// except where said.

// New identifier with an arena copy of the name, flags 0 and the empty detail
// record of its class (module, UDP, declaration, instance or parameter).
vc_id* makeid(std::string_view name, std::int32_t idclass);
// New module record: every list and dictionary empty, counts 0.
vc_module* makemodule();
// New UDP record (input_decls empty, output and reg null).
vc_udp* makeUDP();
// Range with both bound values evaluated as constant expressions.
vc_range* makerange(vc_expr* left, vc_expr* right);
vc_netrange* make_netrange(std::int32_t expansion, vc_range* range);
// Bit select of a declared vector; null (after source error 23) when the
// identifier is not a vector; an index outside the declared range gives
// source error 24 and is replaced by the range's left expression.
vc_bitselect* makebitselect(vc_id* id, vc_expr* index);
// Part select of a declared vector; null (source error 23) when not a vector;
// a bound outside the range gives source error 25 and both bounds become the
// declared range's expressions.
vc_partselect* makepartselect(vc_id* id, vc_expr* left, vc_expr* right);
vc_portbitselect* makeportbitselect(std::string_view name, vc_expr* index);
vc_portpartselect* makeportpartselect(std::string_view name, vc_expr* left, vc_expr* right);
// Vector of a net (or port) declaration with one snet per bit.
vc_vector* make_vector_net(vc_id* owner, std::int32_t vectored, vc_range* range);
// Vector of a reg declaration (vectored flag 0).
vc_vector* make_vector_reg(vc_id* owner, vc_range* range);
// Expression of `kind`: kind 9 keeps `integer`, kind 10 `real`, other kinds
// the operands a, b, c. The texts of kinds 5, 8 and 11 are copied into the
// arena; kind 12 takes `a` as the function's vc_token and keeps a copy.
vc_expr* makeexpr(std::int32_t kind, std::int32_t integer, double real, void* a, void* b, void* c);
vc_expr* make_int_expr(std::int32_t value);
// Gives an identifier expression (kind 0) whose reference the caller drops
// to a pool that take_spare_record hands out again, so that the flat
// circuit reuses the memory of gate terminals once their instances are
// scalarised. The record reads as before until the first record is taken:
// an expression shared by several terminal lists may be given by each and
// read by the others meanwhile. So every reference to it must be dropped
// before taking begins. Other kinds, and records given after the first was
// taken, are left alone.
void give_expr_record(vc_expr* e);
// Zero-filled memory of n bytes (n <= sizeof(vc_expr)), 8-byte aligned: a
// given expression record, or arena memory when none is left.
void* take_spare_record(std::size_t n);
vc_expr* make_text_expr(std::int32_t kind, std::string_view text);  // kinds 5, 8, 11
vc_port* makeport(std::int32_t kind, void* value);
vc_named_port* make_named_port(std::string_view name, vc_portexpr* expr);
// Port expression; kind 0 copies the name given as a char*.
vc_portexpr* makeportexpr(std::int32_t kind, void* value);
vc_portexpr* makeportexpr_name(std::string_view name);
vc_delay* makedelay(vc_expr* rise, vc_expr* fall, vc_expr* turnoff);
vc_regvar* make_regvar(std::string_view name, vc_range* array_range);
vc_udpsymbol* make_udpsymbol(std::uint8_t sym, std::uint8_t from, std::uint8_t to);
// Drive strength; (highz, highz) reports source error 17 and is still made.
vc_drive_strength* make_drive_strength(std::int32_t s0, std::int32_t s1);
vc_ddp* make_ddp(std::int32_t kind, void* value);
vc_named_port_connect* make_named_port_connect(std::string_view formal, vc_expr* actual);
vc_port_connect_list* make_port_connect_list(std::int32_t kind, xreflist* list);
vc_defparam* make_defparam(std::string_view name, vc_expr* value);
vc_oparam* make_oparam(xpModInst* context, vc_expr* value);
vc_toplevel* make_toplevel(vc_id* module, xpModInst* root);
vc_NC* make_vcNC(vc_id* instance, snet** position);
// Gives `inst` the values of the snet list as its scalar connections, in
// order (an array of its own; the list stays the caller's).
void set_scalar_connections(vc_inst* inst, const xreflist* snets);
vc_specblock* make_specblock(vc_id* module);
vc_PT* make_PT(std::int32_t kind, void* value);
vc_path* make_path(std::int32_t kind, void* source, std::uint8_t polarity, void* destination);
// Path delays: the twelve transitions land in cells [0][1], [1][0], [0][3],
// [3][1], [1][3], [3][0], [0][2], [2][1], [1][2], [2][0], [2][3], [3][2].
vc_pathdelval* make_pathdelval(std::uint8_t count, vc_expr* t01, vc_expr* t10, vc_expr* t0z,
                               vc_expr* tz1, vc_expr* t1z, vc_expr* tz0, vc_expr* t0x,
                               vc_expr* tx1, vc_expr* t1x, vc_expr* tx0, vc_expr* txz,
                               vc_expr* tzx);
vc_pathdecl* make_pathdecl(vc_path* path, vc_pathdelval* delays);
vc_ls_pathdecl* make_ls_pathdecl(vc_expr* condition, vc_path* path, vc_pathdelval* delays);
vc_es_pathdecl* make_es_pathdecl(vc_expr* condition, std::int32_t edge, vc_expr* data,
                                 vc_path* path, vc_pathdelval* delays);
// Identifier expression of `name`: the declaration visible from the current
// scope; else, inside a terminal list, a new implicit scalar net of the
// default net type (added to the module's nets); else source error 4 and a
// new declaration of `idclass`. (Needs the scope module, vc_scope.h.)
vc_expr* make_ident_expr(std::string_view name, std::int32_t idclass);
// A sized constant's bit string as references to the module's supply nets
// (declared on first use): one bit gives a kind-0 expression, or null for
// x, z and ?; several bits a concatenation with one entry per character (0
// and 1 entries shared, null for x, z and ?). Another character gives source
// error 42 and null. Null for an empty string.
vc_expr* make_sizednumber_expr(const char* bits, vc_id* module);
// Stores master name (one arena copy shared by the statement), source line,
// strength, delay and parameter values (from the vc_ddp list, later ones of
// a kind overwriting earlier ones) into the vc_inst of every instance.
void component_instantiation(std::string_view master_name, xreflist* ddps,
                             xreflist* instances, std::int32_t line);
// 1 when the or of the two classes may be carried by one name
// (36, 40, 48, 72, 0x3000, 0x5000, 0x9000, 0xd000), else 0.
int not_mutually_exclusive_idclass(std::int32_t a, std::int32_t b);
// Next slot of the token ring, filled with the arguments.
vc_token* make_token(std::int32_t code, std::string_view text, std::int32_t flags,
                     std::int32_t line);

// ---------------------------------------------------------------------------
// Compiler directives and the time unit.

// The time unit in picoseconds in effect (100.0 until a `timescale`).
extern double timescale;
extern std::uint8_t default_nettype;
extern std::int16_t in_cell_define;
extern std::int16_t in_alternate_iddq_define;
extern std::int16_t supress_faults;
extern std::int16_t enable_portfaults;
// The suite primitive named by the last `kypprimitive` (null after
// `endkypprimitive`).
extern const vc_gate_descr* kyp_seq_prim;

// `resetall`: default net type wire and the four directive flags 0 (the
// `kypprimitive` state is kept).
void init_compdirs();
// `timescale unit_num unit_text / prec_num prec_text`: sets `timescale` to the
// unit in picoseconds (unknown unit text: unchanged); with -all_warnings a
// precision different from the unit gives source warning 1.
void build_timescale(std::int32_t unit_num, std::string_view unit_text, std::int32_t prec_num,
                     std::string_view prec_text);

}  // namespace vc
