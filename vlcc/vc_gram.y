/* The grammar of the Verilog compiler: the structural subset of Verilog that
 * the suite compiles into gates (modules, UDPs, declarations, gate and
 * module instances, continuous and net declaration assignments, initial
 * net states, defparams, specify blocks), with behavioural statements
 * parsed and dropped. The actions build the parse tree (vc_tree.h) through
 * the declaration processing (vc_decl.h) and the action helpers
 * (vc_actions.h).
 *
 * Error recovery: a syntax error inside a module (its header included) is
 * recovered from at the next `endmodule`, inside a UDP at the next
 * `endprimitive`; between descriptions the tokens up to the next one are
 * skipped. The parse stack holds at most 300 entries. */

%{
#include <cstdint>
#include <string>

#include "lib/vcmsg/vcmalloc.h"
#include "lib/vcmsg/vcmsg.h"
#include "lib/xpt/xlist.h"
#include "vlcc/vc_actions.h"
#include "vlcc/vc_assign.h"
#include "vlcc/vc_checks.h"
#include "vlcc/vc_decl.h"
#include "vlcc/vc_parse.h"
#include "vlcc/vc_tree.h"

#define YYMAXDEPTH 300

int yylex(void);
void yyerror(const char* msg);

namespace {

// A new list holding `value`.
xreflist* list1(void* value) {
  xreflist* l = makelist();
  list_append(value, l);
  return l;
}
// `list` with `value` appended.
xreflist* append(xreflist* list, void* value) {
  list_append(value, list);
  return list;
}
// Binary operators nest without bound in the grammar (a chain of 100,000
// additions is one expression), and every later walk over an expression
// recurses on its operands: deeper chains are a source error, reported
// once per line, and grow no further.
constexpr std::int32_t kMaxOperatorNesting = 10000;

vc::vc_expr* binary(int kind, vc::vc_expr* a, vc::vc_expr* b) {
  const std::int32_t da = a ? a->depth : 0;
  const std::int32_t db = b ? b->depth : 0;
  const std::int32_t depth = 1 + (da > db ? da : db);
  if (depth > kMaxOperatorNesting) {
    static int reported_line = -1;
    static std::string reported_file;
    if (reported_line != vc::yylineno || reported_file != vc::current_input_file) {
      vc::vcmsg(vc::SEV_SOURCE_ERROR, 12,
                "expression nested deeper than " + std::to_string(kMaxOperatorNesting) + " operators",
                "rest of the expression ignored");
      reported_line = vc::yylineno;
      reported_file = vc::current_input_file;
    }
    return da >= db ? a : b;
  }
  vc::vc_expr* e = vc::makeexpr(kind, 0, 0.0, a, b, nullptr);
  e->depth = depth;
  return e;
}

}  // namespace
%}

%union {
  vc::vc_token* tok;
  vc::vc_expr* expr;
  xreflist* list;
  vc::vc_id* id;
  vc::vc_range* range;
  vc::vc_delay* delay;
  vc::vc_drive_strength* strength;
  vc::vc_port* port;
  vc::vc_portexpr* portexpr;
  vc::vc_lval* lval;
  vc::vc_stmt* stmt;
  vc::vc_assign* assign;
  vc::vc_PT* pt;
  vc::vc_path* path;
  vc::vc_es_pathdecl* espath;
  vc::vc_pathdelval* pathdel;
  vc::vc_udpsymbol* sym;
  vc::vc_regvar* regvar;
  vc::vc_port_connect_list* pcl;
  vc::vc_named_port_connect* npc;
  vc::vc_sel sel;
  char* str;
  int ival;
}

%token <tok> VT_IDENTIFIER
%token <expr> VT_NUMBER VT_REALNUMBER VT_BASEDNUMBER VT_STRING
%token VT_SYSNAME
%token VT_SETUP VT_HOLD VT_PERIOD VT_WIDTH VT_SKEW VT_RECOVERY VT_SETUPHOLD
%token VT_EDGE_0X VT_EDGE_X1 VT_EDGE_1X VT_EDGE_X0
%token VT_GE VT_LE VT_LE2 VT_LOGAND VT_LOGEQ VT_CASEEQ VT_LOGNE VT_CASENE
%token VT_XNOR_OP VT_NAND_OP VT_NOR_OP VT_SHL VT_SHR VT_QCOLON VT_FULLPATH
%token VT_PARPATH VT_ARROW VT_TRIPLEAND VT_LOGOR
%token VT_ILLEGAL VT_ENDTABLE
%token VT_CD_TIMESCALE VT_CD_CELLDEFINE VT_CD_ENDCELLDEFINE VT_CD_DEFINEIDDQCELL
%token VT_CD_END_DEFINEIDDQCELL VT_CD_RESETALL VT_CD_DEFAULT_NETTYPE VT_CD_KYPPRIMITIVE
%token VT_CD_ENDKYPPRIMITIVE VT_CD_SUPPRESS_FAULTS VT_CD_NOSUPPRESS_FAULTS
%token VT_CD_ENABLE_PORTFAULTS VT_CD_DISABLE_PORTFAULTS
%token VT_ALWAYS VT_AND VT_ASSIGN VT_BEGIN VT_BUF VT_BUFIF0 VT_BUFIF1 VT_CASE VT_CASEX
%token VT_CASEZ VT_CMOS VT_DEASSIGN VT_DEFAULT VT_DEFPARAM VT_DISABLE VT_EDGE VT_ELSE
%token VT_END VT_ENDCASE VT_ENDFUNCTION VT_ENDMODULE VT_ENDPRIMITIVE VT_ENDSPECIFY
%token VT_ENDTASK VT_EVENT VT_FOR VT_FOREVER VT_FORK VT_FUNCTION VT_HIGHZ0 VT_HIGHZ1
%token VT_IF VT_INITIAL VT_INOUT VT_INPUT VT_INTEGER VT_JOIN VT_LARGE VT_MACROMODULE
%token VT_MEDIUM VT_MODULE VT_MREG VT_NAND VT_NEGEDGE VT_NMOS VT_NOR VT_NOT VT_NOTIF0
%token VT_NOTIF1 VT_OR VT_OUTPUT VT_PARAMETER VT_PMOS VT_POSEDGE VT_PRIMITIVE VT_PULL0
%token VT_PULL1 VT_PULLDOWN VT_PULLUP VT_RCMOS VT_REAL VT_REG VT_REPEAT VT_RNMOS
%token VT_RPMOS VT_RTRAN VT_RTRANIF0 VT_RTRANIF1 VT_SCALARED VT_SMALL VT_SPECIFY
%token VT_SPECPARAM VT_STRONG0 VT_STRONG1 VT_SUPPLY0 VT_SUPPLY1 VT_TABLE VT_TASK
%token VT_TIME VT_TRAN VT_TRANIF0 VT_TRANIF1 VT_TRI VT_TRI0 VT_TRI1 VT_TRIAND VT_TRIOR
%token VT_TRIREG VT_VECTORED VT_WAIT VT_WAND VT_WEAK0 VT_WEAK1 VT_WHILE VT_WIRE VT_WOR
%token VT_XNOR VT_XOR

%nonassoc VT_LOWER_THAN_ELSE
%nonassoc VT_ELSE
%right '?'
%left VT_LOGOR
%left VT_LOGAND
%left '|'
%left '&' '^' VT_XNOR_OP
%left VT_LOGEQ VT_LOGNE VT_CASEEQ VT_CASENE
%left '<' VT_LE VT_LE2 '>' VT_GE
%left VT_SHL VT_SHR
%left '+' '-'
%left '*' '/' '%'

%type <ival> nettype s0 s1 gate_type unary_op polarity polarity_opt edge_id
%type <ival> level_char edge_char out_char next_char
%type <list> port_list_opt port_list port_refs param_assigns regvars gate_attrs
%type <list> gate_instances gate_terms inst_attrs param_values mtm_list mod_instances
%type <list> ordered_conns named_conns expr_list lvalues assignments defparam_assigns
%type <list> istmts in_terms out_terms path_delay_values table_entries comb_entries
%type <list> seq_entries udp_inputs udp_table comb_entry seq_entry
%type <port> port_opt
%type <portexpr> port_expr port_ref
%type <str> port_sel_start regvar_start net_assign_lhs defparam_lhs named_conn_start
%type <id> named_port_start param_lhs specparam_lhs param_assign gate_instance mod_instance
%type <expr> expr unary_expr primary mtm conn_opt
%type <range> range range_opt
%type <delay> delay delay_opt
%type <strength> strength strength_opt
%type <regvar> regvar
%type <pcl> connections
%type <npc> named_conn
%type <lval> lvalue
%type <assign> assignment
%type <stmt> istmt
%type <tok> hname
%type <sel> sel_start sp_sel_start
%type <pt> sp_term out_term
%type <path> simple_path
%type <espath> es_path
%type <pathdel> path_delay
%type <sym> udp_input

%start source_text

%%

source_text
    : /* empty */
    | source_text description
    ;

description
    : module
    | udp
    | outer_directive
    | error
        { vc::act_parse_recover(); }
    ;

/* ---- Compiler directives ------------------------------------------------ */

outer_directive
    : module_directive
    | VT_CD_TIMESCALE VT_NUMBER VT_IDENTIFIER '/' VT_NUMBER VT_IDENTIFIER
        { vc::act_timescale($2, $3, $5, $6); }
    | VT_CD_KYPPRIMITIVE VT_IDENTIFIER
        { vc::act_kypprimitive($2); }
    | VT_CD_ENDKYPPRIMITIVE
        { vc::kyp_seq_prim = nullptr; }
    | VT_CD_DEFAULT_NETTYPE nettype
        { vc::act_default_nettype($2); }
    | VT_CD_DEFAULT_NETTYPE VT_TRIREG
        { vc::act_default_nettype(vc::NET_TRIREG); }
    | VT_CD_ENABLE_PORTFAULTS
        { vc::enable_portfaults = 1; }
    | VT_CD_DISABLE_PORTFAULTS
        { vc::enable_portfaults = 0; }
    | VT_CD_RESETALL
        { vc::init_compdirs(); }
    ;

module_directive
    : VT_CD_CELLDEFINE           { vc::in_cell_define = 1; }
    | VT_CD_ENDCELLDEFINE        { vc::in_cell_define = 0; }
    | VT_CD_DEFINEIDDQCELL       { vc::in_alternate_iddq_define = 1; }
    | VT_CD_END_DEFINEIDDQCELL   { vc::in_alternate_iddq_define = 0; }
    | VT_CD_SUPPRESS_FAULTS      { vc::supress_faults = 1; }
    | VT_CD_NOSUPPRESS_FAULTS    { vc::supress_faults = 0; }
    ;

nettype
    : VT_WIRE      { $$ = vc::NET_WIRE; }
    | VT_TRI       { $$ = vc::NET_TRI; }
    | VT_TRI1      { $$ = vc::NET_TRI1; }
    | VT_SUPPLY0   { $$ = vc::NET_SUPPLY0; }
    | VT_WAND      { $$ = vc::NET_WAND; }
    | VT_TRIAND    { $$ = vc::NET_TRIAND; }
    | VT_TRI0      { $$ = vc::NET_TRI0; }
    | VT_SUPPLY1   { $$ = vc::NET_SUPPLY1; }
    | VT_WOR       { $$ = vc::NET_WOR; }
    | VT_TRIOR     { $$ = vc::NET_TRIOR; }
    ;

/* ---- Modules --------------------------------------------------------------- */

module
    : module_header module_items VT_ENDMODULE
        { vc::act_module_end(); }
    | module_header error VT_ENDMODULE
        { yyerrok; vc::act_module_recover(); }
    | module_start error VT_ENDMODULE
        { yyerrok; vc::act_module_recover(); }
    | module_kw error VT_ENDMODULE
        { yyerrok; vc::act_parse_recover(); }
    ;

module_kw
    : VT_MODULE
    | VT_MACROMODULE
    ;

module_start
    : module_kw VT_IDENTIFIER
        { vc::act_module_begin($2); }
    ;

module_header
    : module_start port_list_opt ';'
        { vc::act_module_ports($2); }
    ;

port_list_opt
    : /* empty */            { $$ = makelist(); }
    | '(' port_list ')'      { $$ = $2; }
    ;

port_list
    : port_opt               { $$ = list1($1); }
    | port_list ',' port_opt { $$ = append($1, $3); }
    ;

port_opt
    : /* empty */                    { $$ = nullptr; }
    | port_expr                      { $$ = vc::makeport(0, $1); }
    | named_port_start port_expr ')' { $$ = vc::act_named_port($1, $2); }
    | named_port_start ')'           { $$ = vc::act_named_port($1, nullptr); }
    ;

named_port_start
    : '.' VT_IDENTIFIER '('          { $$ = vc::act_named_port_begin($2); }
    ;

port_expr
    : port_ref
    | '{' port_refs '}'              { $$ = vc::makeportexpr(3, $2); }
    ;

port_refs
    : port_ref                       { $$ = list1($1); }
    | port_refs ',' port_ref         { $$ = append($1, $3); }
    ;

port_ref
    : VT_IDENTIFIER                  { $$ = vc::makeportexpr_name($1->text); }
    | port_sel_start expr ']'
        { $$ = vc::makeportexpr(1, vc::makeportbitselect($1, $2)); }
    | port_sel_start expr ':' expr ']'
        { $$ = vc::makeportexpr(2, vc::makeportpartselect($1, $2, $4)); }
    ;

port_sel_start
    : VT_IDENTIFIER '['              { $$ = vc::vcstrdup($1->text); }
    ;

module_items
    : /* empty */
    | module_items module_item
    ;

module_item
    : parameter_decl
    | port_decl
    | net_decl
    | trireg_decl
    | reg_decl
    | ignored_decl
    | cont_assign
    | defparam_decl
    | gate_instantiation
    | module_instantiation
    | initial_construct
    | always_construct
    | module_stmt
    | specify_block
    | module_directive
    ;

/* ---- Declarations ---------------------------------------------------------- */

parameter_decl
    : VT_PARAMETER param_assigns ';'
        { list_concat(vc::module_of(vc::current_module_id)->parameters, $2); }
    ;

param_assigns
    : param_assign                   { $$ = list1($1); }
    | param_assigns ',' param_assign { $$ = append($1, $3); }
    ;

param_assign
    : param_lhs mtm                  { vc::act_set_parameter($1, $2); $$ = $1; }
    ;

param_lhs
    : VT_IDENTIFIER '='              { $$ = vc::act_parameter($1, vc::ID_PARAMETER); }
    ;

port_decl
    : port_kw port_range_opt port_names ';'
        { vc::act_port_decl_end(); }
    ;

port_kw
    : VT_INPUT                       { vc::act_port_decl_begin(vc::ID_INPUT); }
    | VT_OUTPUT                      { vc::act_port_decl_begin(vc::ID_OUTPUT); }
    | VT_INOUT                       { vc::act_port_decl_begin(vc::ID_INOUT); }
    ;

port_range_opt
    : /* empty */                    { vc::decl_port_range = nullptr; }
    | range                          { vc::decl_port_range = $1; }
    ;

port_names
    : VT_IDENTIFIER                  { vc::process_varlist($1->text); }
    | port_names ',' VT_IDENTIFIER   { vc::process_varlist($3->text); }
    ;

range
    : '[' expr ':' expr ']'          { $$ = vc::makerange($2, $4); }
    ;

range_opt
    : /* empty */                    { $$ = nullptr; }
    | range
    ;

net_decl
    : net_head net_names ';'         { vc::act_net_decl_end(); }
    | net_head net_assigns ';'       { vc::act_net_decl_end(); }
    ;

net_head
    : net_kw net_strength_opt net_range_opt net_delay_opt
    ;

net_kw
    : nettype                        { vc::act_net_decl_begin($1); }
    ;

net_strength_opt
    : /* empty */                    { vc::decl_strength = nullptr; }
    | strength                       { vc::decl_strength = $1; }
    ;

net_range_opt
    : /* empty */                    { vc::decl_net_range = nullptr; }
    | range                          { vc::decl_net_range = vc::make_netrange(0, $1); }
    | VT_SCALARED range              { vc::decl_net_range = vc::make_netrange(0, $2); }
    | VT_VECTORED range              { vc::decl_net_range = vc::make_netrange(1, $2); }
    ;

net_delay_opt
    : /* empty */                    { vc::decl_delay = nullptr; }
    | delay                          { vc::decl_delay = $1; }
    ;

net_names
    : VT_IDENTIFIER                  { vc::process_varlist($1->text); }
    | net_names ',' VT_IDENTIFIER    { vc::process_varlist($3->text); }
    ;

net_assigns
    : net_assign
    | net_assigns ',' net_assign
    ;

net_assign
    : net_assign_lhs expr            { vc::process_netdecl_assignment($1, $2); }
    ;

net_assign_lhs
    : VT_IDENTIFIER '='              { $$ = vc::vcstrdup($1->text); }
    ;

trireg_decl
    : trireg_kw charge_opt net_range_opt net_delay_opt net_names ';'
        { vc::act_net_decl_end(); }
    ;

trireg_kw
    : VT_TRIREG                      { vc::act_net_decl_begin(vc::NET_TRIREG); }
    ;

charge_opt
    : /* empty */
    | '(' VT_SMALL ')'               { vc::decl_charge = 0; }
    | '(' VT_MEDIUM ')'              { vc::decl_charge = 1; }
    | '(' VT_LARGE ')'               { vc::decl_charge = 2; }
    ;

reg_decl
    : reg_kw range_opt regvars ';'   { vc::act_reg_decl($2, $3); }
    ;

reg_kw
    : VT_REG
    | VT_MREG
    ;

regvars
    : regvar                         { $$ = list1($1); }
    | regvars ',' regvar             { $$ = append($1, $3); }
    ;

regvar
    : VT_IDENTIFIER                  { $$ = vc::make_regvar($1->text, nullptr); }
    | regvar_start expr ':' expr ']'
        {
          vc::print_beahvior_warn("declaration of register array");
          $$ = vc::make_regvar($1, vc::makerange($2, $4));
        }
    ;

regvar_start
    : VT_IDENTIFIER '['              { $$ = vc::vcstrdup($1->text); }
    ;

ignored_decl
    : ignored_kw ignored_names ';'
    ;

ignored_kw
    : VT_TIME                        { vc::act_ignored_decl("time declaration"); }
    | VT_INTEGER                     { vc::act_ignored_decl("integer declaration"); }
    | VT_REAL                        { vc::act_ignored_decl("real declaration"); }
    | VT_EVENT                       { vc::act_ignored_decl("event declaration"); }
    ;

ignored_names
    : VT_IDENTIFIER
    | ignored_names ',' VT_IDENTIFIER
    ;

cont_assign
    : VT_ASSIGN strength_opt delay_opt assignments ';'
        { vc::process_cont_assign_list($2, $3, $4, vc::current_module_id); }
    ;

assignments
    : assignment                     { $$ = list1($1); }
    | assignments ',' assignment     { $$ = append($1, $3); }
    ;

assignment
    : lvalue '=' expr                { $$ = vc::make_assignment($1, nullptr, $3); }
    ;

defparam_decl
    : VT_DEFPARAM defparam_assigns ';'
        { list_concat(vc::module_of(vc::current_module_id)->defparams, $2); }
    ;

defparam_assigns
    : defparam_lhs mtm               { $$ = list1(vc::make_defparam($1, $2)); }
    | defparam_assigns ',' defparam_lhs mtm
        { $$ = append($1, vc::make_defparam($3, $4)); }
    ;

defparam_lhs
    : hname '='                      { $$ = vc::vcstrdup($1->text); }
    ;

/* ---- Strengths and delays -------------------------------------------------- */

strength
    : '(' s0 ',' s1 ')'              { $$ = vc::make_drive_strength($2, $4); }
    | '(' s1 ',' s0 ')'              { $$ = vc::make_drive_strength($4, $2); }
    | '(' s0 ')'                     { $$ = vc::make_drive_strength($2, -1); }
    | '(' s1 ')'                     { $$ = vc::make_drive_strength(-1, $2); }
    ;

strength_opt
    : /* empty */                    { $$ = nullptr; }
    | strength
    ;

s0
    : VT_SUPPLY0   { $$ = 0; }
    | VT_STRONG0   { $$ = 1; }
    | VT_PULL0     { $$ = 2; }
    | VT_WEAK0     { $$ = 3; }
    | VT_HIGHZ0    { $$ = 4; }
    ;

s1
    : VT_SUPPLY1   { $$ = 0; }
    | VT_STRONG1   { $$ = 1; }
    | VT_PULL1     { $$ = 2; }
    | VT_WEAK1     { $$ = 3; }
    | VT_HIGHZ1    { $$ = 4; }
    ;

delay
    : '#' VT_NUMBER                  { $$ = vc::makedelay($2, nullptr, nullptr); }
    | '#' VT_REALNUMBER              { $$ = vc::makedelay($2, nullptr, nullptr); }
    | '#' hname
        { $$ = vc::makedelay(vc::make_ident_expr($2->text, vc::ID_PARAMETER), nullptr, nullptr); }
    | '#' '(' mtm ')'                { $$ = vc::makedelay($3, nullptr, nullptr); }
    | '#' '(' mtm ',' mtm ')'        { $$ = vc::makedelay($3, $5, nullptr); }
    | '#' '(' mtm ',' mtm ',' mtm ')' { $$ = vc::makedelay($3, $5, $7); }
    ;

delay_opt
    : /* empty */                    { $$ = nullptr; }
    | delay
    ;

/* ---- Gate instances -------------------------------------------------------- */

gate_instantiation
    : gate_type gate_attrs gate_instances ';'
        { vc::act_gate_statement($1, $2, $3); }
    ;

gate_type
    : VT_AND       { $$ = 0;  vc::act_gate_type($$); }
    | VT_NAND      { $$ = 1;  vc::act_gate_type($$); }
    | VT_OR        { $$ = 2;  vc::act_gate_type($$); }
    | VT_NOR       { $$ = 3;  vc::act_gate_type($$); }
    | VT_XOR       { $$ = 4;  vc::act_gate_type($$); }
    | VT_XNOR      { $$ = 5;  vc::act_gate_type($$); }
    | VT_BUF       { $$ = 6;  vc::act_gate_type($$); }
    | VT_BUFIF0    { $$ = 7;  vc::act_gate_type($$); }
    | VT_BUFIF1    { $$ = 8;  vc::act_gate_type($$); }
    | VT_NOT       { $$ = 9;  vc::act_gate_type($$); }
    | VT_NOTIF0    { $$ = 10; vc::act_gate_type($$); }
    | VT_NOTIF1    { $$ = 11; vc::act_gate_type($$); }
    | VT_PULLDOWN  { $$ = 12; vc::act_gate_type($$); }
    | VT_PULLUP    { $$ = 13; vc::act_gate_type($$); }
    | VT_NMOS      { $$ = 14; vc::act_gate_type($$); }
    | VT_PMOS      { $$ = 15; vc::act_gate_type($$); }
    | VT_RNMOS     { $$ = 16; vc::act_gate_type($$); }
    | VT_RPMOS     { $$ = 17; vc::act_gate_type($$); }
    | VT_CMOS      { $$ = 18; vc::act_gate_type($$); }
    | VT_RCMOS     { $$ = 19; vc::act_gate_type($$); }
    | VT_TRAN      { $$ = 20; vc::act_gate_type($$); }
    | VT_RTRAN     { $$ = 21; vc::act_gate_type($$); }
    | VT_TRANIF0   { $$ = 22; vc::act_gate_type($$); }
    | VT_RTRANIF0  { $$ = 23; vc::act_gate_type($$); }
    | VT_TRANIF1   { $$ = 24; vc::act_gate_type($$); }
    | VT_RTRANIF1  { $$ = 25; vc::act_gate_type($$); }
    ;

gate_attrs
    : /* empty */                    { $$ = makelist(); }
    | gate_attrs strength            { $$ = append($1, vc::make_ddp(1, $2)); }
    | gate_attrs delay               { $$ = append($1, vc::make_ddp(0, $2)); }
    ;

gate_instances
    : gate_instance                      { $$ = list1($1); }
    | gate_instances ',' gate_instance   { $$ = append($1, $3); }
    ;

gate_instance
    : gate_instance_start gate_terms ')' { $$ = vc::act_gate_instance_end($2); }
    ;

gate_instance_start
    : VT_IDENTIFIER '('              { vc::act_gate_instance_begin($1); }
    | '('                            { vc::act_gate_instance_begin(nullptr); }
    ;

gate_terms
    : expr                           { vc::check_gate_terminal($1); $$ = list1($1); }
    | gate_terms ',' expr            { vc::check_gate_terminal($3); $$ = append($1, $3); }
    ;

/* ---- Module and UDP instances ---------------------------------------------- */

module_instantiation
    : master inst_attrs mod_instances ';'
        { vc::act_module_statement($2, $3); }
    ;

master
    : VT_IDENTIFIER                  { vc::act_master($1); }
    ;

inst_attrs
    : /* empty */                    { $$ = makelist(); }
    | inst_attrs strength            { $$ = append($1, vc::make_ddp(1, $2)); }
    | inst_attrs param_values        { $$ = append($1, vc::make_ddp(2, $2)); }
    ;

param_values
    : '#' VT_NUMBER                  { $$ = list1($2); }
    | '#' VT_REALNUMBER              { $$ = list1($2); }
    | '#' hname                      { $$ = list1(vc::make_ident_expr($2->text, vc::ID_PARAMETER)); }
    | '#' '(' mtm_list ')'           { $$ = $3; }
    ;

mtm_list
    : mtm                            { $$ = list1($1); }
    | mtm_list ',' mtm               { $$ = append($1, $3); }
    ;

mod_instances
    : mod_instance                   { $$ = list1($1); }
    | mod_instances ',' mod_instance { $$ = append($1, $3); }
    ;

mod_instance
    : mod_instance_start connections ')' { $$ = vc::act_module_instance_end($2); }
    ;

mod_instance_start
    : VT_IDENTIFIER '('              { vc::act_module_instance_begin($1); }
    | '('                            { vc::act_module_instance_begin(nullptr); }
    ;

connections
    : ordered_conns                  { $$ = vc::act_ordered_connections($1); }
    | named_conns
        { $$ = vc::make_port_connect_list(1, vc::check_named_port_connection_list($1)); }
    ;

ordered_conns
    : conn_opt                       { $$ = list1($1); }
    | ordered_conns ',' conn_opt     { $$ = append($1, $3); }
    ;

conn_opt
    : /* empty */                    { $$ = nullptr; }
    | expr                           { vc::check_module_terminal($1); $$ = $1; }
    ;

named_conns
    : named_conn                     { $$ = list1($1); }
    | named_conns ',' named_conn     { $$ = append($1, $3); }
    ;

named_conn
    : named_conn_start expr ')'
        { vc::check_module_terminal($2); $$ = vc::make_named_port_connect($1, $2); }
    | named_conn_start ')'           { $$ = vc::make_named_port_connect($1, nullptr); }
    ;

named_conn_start
    : '.' hname '('                  { $$ = vc::act_formal($2); }
    ;

/* ---- Initial statements and behaviour -------------------------------------- */

initial_construct
    : VT_INITIAL istmt               { vc::process_initial($2); }
    ;

istmt
    : lvalue '=' expr ';'
        { $$ = vc::make_stmt(vc::STMT_ASSIGN, vc::make_assignment($1, nullptr, $3)); }
    | lvalue '=' delay_control expr ';' ';'
        { $$ = vc::make_stmt(vc::STMT_ASSIGN, vc::make_assignment($1, nullptr, $4)); }
    | VT_BEGIN istmts VT_END
        { $$ = vc::make_stmt(vc::STMT_BLOCK, vc::make_seq_block($2)); }
    ;

istmts
    : istmt                          { $$ = list1($1); }
    | istmts istmt                   { $$ = append($1, $2); }
    ;

always_construct
    : always_kw stmt
    ;

always_kw
    : VT_ALWAYS                      { vc::act_dropped("Construct 'always'"); }
    ;

/* Statements are parsed and dropped. */
stmt
    : ';'
    | lvalue '=' expr ';'
    | lvalue '=' delay_control expr ';' ';'
    | VT_ASSIGN lvalue '=' expr ';'
    | module_stmt
    ;

/* The statements that may also stand at module level. */
module_stmt
    : if_kw '(' expr ')' stmt %prec VT_LOWER_THAN_ELSE
    | if_kw '(' expr ')' stmt VT_ELSE stmt
    | case_kw '(' expr ')' case_items VT_ENDCASE
    | forever_kw stmt
    | repeat_kw '(' expr ')' stmt
    | while_kw '(' expr ')' stmt
    | for_kw '(' lvalue '=' expr ';' expr ';' lvalue '=' expr ')' stmt
    | delay_control stmt
    | event_control stmt
    | wait_kw '(' expr ')' stmt
    | arrow_kw VT_IDENTIFIER ';'
    | VT_BEGIN stmts VT_END
    | systask_kw ';'
    | systask_kw '(' ')' ';'
    | systask_kw '(' expr_list ')' ';'
    | disable_kw VT_IDENTIFIER ';'
    | deassign_kw lvalue ';'
    ;

if_kw       : VT_IF       { vc::act_dropped("Construct 'if'"); } ;
forever_kw  : VT_FOREVER  { vc::act_dropped("Construct 'forever' "); } ;
repeat_kw   : VT_REPEAT   { vc::act_dropped("Construct 'repeat'"); } ;
while_kw    : VT_WHILE    { vc::act_dropped("Construct 'while'"); } ;
for_kw      : VT_FOR      { vc::act_dropped("Construct 'for'"); } ;
wait_kw     : VT_WAIT     { vc::act_dropped("Construct 'wait'"); } ;
arrow_kw    : VT_ARROW    { vc::act_dropped("Construct 'event'"); } ;
systask_kw  : VT_SYSNAME  { vc::act_dropped("'system task' "); } ;
disable_kw  : VT_DISABLE  { vc::act_dropped("Construct 'disable'"); } ;
deassign_kw : VT_DEASSIGN { vc::act_dropped("Construct 'deassign'"); } ;

case_kw
    : VT_CASE                        { vc::act_dropped("Construct 'case'"); }
    | VT_CASEZ                       { vc::act_dropped("Construct 'case'"); }
    | VT_CASEX                       { vc::act_dropped("Construct 'case'"); }
    ;

stmts
    : stmt
    | stmts stmt
    ;

case_items
    : case_item
    | case_items case_item
    ;

case_item
    : expr_list ':' stmt
    | VT_DEFAULT ':' stmt
    | VT_DEFAULT stmt
    ;

delay_control
    : '#' VT_NUMBER
    | '#' VT_REALNUMBER
    | '#' hname
    | '#' '(' mtm ')'
    ;

event_control
    : '@' hname
    | '@' '(' event_list ')'
    ;

event_list
    : event_expr
    | event_list VT_OR event_expr
    ;

event_expr
    : expr
    | VT_POSEDGE expr
    | VT_NEGEDGE expr
    | VT_EDGE expr
    ;

/* ---- Left-hand sides ------------------------------------------------------- */

lvalue
    : hname                          { $$ = vc::act_lval_ident($1); }
    | sel_start expr ']'             { $$ = vc::act_lval_bit($1, $2); }
    | sel_start expr ':' expr ']'    { $$ = vc::act_lval_part($1, $2, $4); }
    | '{' lvalues '}'                { $$ = vc::make_lval(vc::LV_CONCAT, $2); }
    ;

lvalues
    : lvalue                         { $$ = list1($1); }
    | lvalues ',' lvalue             { $$ = append($1, $3); }
    ;

/* ---- Expressions ----------------------------------------------------------- */

mtm
    : expr
    | expr ':' expr ':' expr         { $$ = vc::act_mintypmax($1, $3, $5); }
    ;

expr
    : unary_expr
    | expr '+' expr           { $$ = binary(vc::EX_ADD, $1, $3); }
    | expr '-' expr           { $$ = binary(vc::EX_SUB, $1, $3); }
    | expr '*' expr           { $$ = binary(vc::EX_MUL, $1, $3); }
    | expr '/' expr           { $$ = binary(vc::EX_DIV, $1, $3); }
    | expr '%' expr           { $$ = binary(vc::EX_MOD, $1, $3); }
    | expr VT_LOGEQ expr      { $$ = binary(vc::EX_EQ, $1, $3); }
    | expr VT_LOGNE expr      { $$ = binary(vc::EX_NE, $1, $3); }
    | expr VT_CASEEQ expr     { $$ = binary(vc::EX_CASEEQ, $1, $3); }
    | expr VT_CASENE expr     { $$ = binary(vc::EX_CASENE, $1, $3); }
    | expr VT_LOGAND expr     { $$ = binary(vc::EX_LAND, $1, $3); }
    | expr VT_LOGOR expr      { $$ = binary(vc::EX_LOR, $1, $3); }
    | expr '<' expr           { $$ = binary(vc::EX_LT, $1, $3); }
    | expr VT_LE expr         { $$ = binary(vc::EX_LE, $1, $3); }
    | expr VT_LE2 expr        { $$ = binary(vc::EX_LE, $1, $3); }
    | expr '>' expr           { $$ = binary(vc::EX_GT, $1, $3); }
    | expr VT_GE expr         { $$ = binary(vc::EX_GE, $1, $3); }
    | expr '&' expr           { $$ = binary(vc::EX_BAND, $1, $3); }
    | expr '|' expr           { $$ = binary(vc::EX_BOR, $1, $3); }
    | expr '^' expr           { $$ = binary(vc::EX_BXOR, $1, $3); }
    | expr VT_XNOR_OP expr    { $$ = binary(vc::EX_BXNOR, $1, $3); }
    | expr VT_SHL expr        { $$ = binary(vc::EX_SHL, $1, $3); }
    | expr VT_SHR expr        { $$ = binary(vc::EX_SHR, $1, $3); }
    | expr '?' expr ':' expr %prec '?'
        { $$ = vc::makeexpr(vc::EX_COND, 0, 0.0, $1, $3, $5); }
    ;

unary_expr
    : primary
    | unary_op primary        { $$ = vc::makeexpr($1, 0, 0.0, $2, nullptr, nullptr); }
    ;

unary_op
    : '+'          { $$ = vc::EX_UPLUS; }
    | '-'          { $$ = vc::EX_UMINUS; }
    | '!'          { $$ = vc::EX_LNOT; }
    | '~'          { $$ = vc::EX_BNOT; }
    | '&'          { $$ = vc::EX_RAND; }
    | VT_NAND_OP   { $$ = vc::EX_RNAND; }
    | '|'          { $$ = vc::EX_ROR; }
    | VT_NOR_OP    { $$ = vc::EX_RNOR; }
    | VT_XNOR_OP   { $$ = vc::EX_RXNOR; }
    ;

primary
    : VT_NUMBER
    | VT_REALNUMBER
    | VT_BASEDNUMBER
    | VT_STRING
    | VT_SYSNAME                     { $$ = vc::act_sysname_primary(); }
    | hname                          { $$ = vc::act_hname_primary($1); }
    | sel_start expr ']'             { $$ = vc::act_bit_primary($1, $2); }
    | sel_start expr ':' expr ']'    { $$ = vc::act_part_primary($1, $2, $4); }
    | '{' expr_list '}'              { $$ = vc::makeexpr(vc::EX_CONCAT, 0, 0.0, $2, nullptr, nullptr); }
    | call_start expr_list ')'       { $$ = $<expr>1; $$->b = $2; }
    | '(' mtm ')'                    { $$ = $2; }
    ;

sel_start
    : hname '['                      { $$ = vc::act_sel_start($1); }
    ;

call_start
    : hname '('                      { $<expr>$ = vc::makeexpr(vc::EX_FUNCALL, 0, 0.0, $1, nullptr, nullptr); }
    ;

expr_list
    : expr                           { $$ = list1($1); }
    | expr_list ',' expr             { $$ = append($1, $3); }
    ;

hname
    : VT_IDENTIFIER
    | hname '.' VT_IDENTIFIER        { $$ = vc::act_hname_join($1, $3); }
    ;

/* ---- Specify blocks -------------------------------------------------------- */

specify_block
    : specify_kw specify_items VT_ENDSPECIFY
    ;

specify_kw
    : VT_SPECIFY                     { vc::act_specify(); }
    ;

specify_items
    : /* empty */
    | specify_items specify_item
    ;

specify_item
    : VT_SPECPARAM specparam_assigns ';'
    | path_declaration
    | timing_check
    ;

specparam_assigns
    : specparam_assign
    | specparam_assigns ',' specparam_assign
    ;

specparam_assign
    : specparam_lhs mtm              { vc::act_set_parameter($1, $2); }
    ;

specparam_lhs
    : VT_IDENTIFIER '='              { $$ = vc::act_parameter($1, vc::ID_SPECPARAM); }
    ;

path_declaration
    : simple_path '=' path_delay ';'
        { vc::act_simple_path($1, $3); }
    | VT_IF '(' expr ')' simple_path '=' path_delay ';'
        { vc::act_ls_path($3, $5, $7); }
    | es_path '=' path_delay ';'
        { vc::act_es_path_decl(nullptr, $1, $3); }
    | VT_IF '(' expr ')' es_path '=' path_delay ';'
        { vc::act_es_path_decl($3, $5, $7); }
    ;

simple_path
    : '(' in_terms VT_PARPATH out_term ')'
        { $$ = vc::act_path(0, $2, ' ', $4); }
    | '(' in_terms polarity VT_PARPATH out_term ')'
        { $$ = vc::act_path(0, $2, $3, $5); }
    | '(' in_terms VT_FULLPATH out_terms ')'
        { $$ = vc::act_path(1, $2, ' ', $4); }
    | '(' in_terms polarity VT_FULLPATH out_terms ')'
        { $$ = vc::act_path(1, $2, $3, $5); }
    ;

es_path
    : '(' in_terms VT_PARPATH '(' out_term polarity_opt ':' expr ')' ')'
        { $$ = vc::act_es_path(-1, $2, 0, $5, $6, $8); }
    | '(' edge_id in_terms VT_PARPATH '(' out_term polarity_opt ':' expr ')' ')'
        { $$ = vc::act_es_path($2, $3, 0, $6, $7, $9); }
    | '(' in_terms VT_FULLPATH '(' out_terms polarity_opt ':' expr ')' ')'
        { $$ = vc::act_es_path(-1, $2, 1, $5, $6, $8); }
    | '(' edge_id in_terms VT_FULLPATH '(' out_terms polarity_opt ':' expr ')' ')'
        { $$ = vc::act_es_path($2, $3, 1, $6, $7, $9); }
    ;

edge_id
    : VT_POSEDGE                     { $$ = 0; }
    | VT_NEGEDGE                     { $$ = 1; }
    ;

polarity
    : '+'                            { $$ = '+'; }
    | '-'                            { $$ = '-'; }
    ;

polarity_opt
    : /* empty */                    { $$ = ' '; }
    | polarity
    ;

in_terms
    : sp_term                        { $$ = list1(vc::act_check_terminal($1, vc::SPEC_IN)); }
    | in_terms ',' sp_term           { $$ = append($1, vc::act_check_terminal($3, vc::SPEC_IN)); }
    ;

out_terms
    : out_term                       { $$ = list1($1); }
    | out_terms ',' out_term         { $$ = append($1, $3); }
    ;

out_term
    : sp_term                        { $$ = vc::act_check_terminal($1, vc::SPEC_OUT); }
    ;

sp_term
    : VT_IDENTIFIER                  { $$ = vc::act_pt_ident($1); }
    | sp_sel_start expr ']'          { $$ = vc::act_pt_bit($1, $2); }
    | sp_sel_start expr ':' expr ']' { $$ = vc::act_pt_part($1, $2, $4); }
    ;

sp_sel_start
    : VT_IDENTIFIER '['              { $$ = vc::act_pt_sel_start($1); }
    ;

path_delay
    : path_delay_values
        {
          $$ = vc::act_path_delay($1);
          if (!$$) { yyerror("syntax error"); YYERROR; }
        }
    | '(' mtm ',' path_delay_values ')'
        {
          list_insert($2, $4->next, $4);
          $$ = vc::act_path_delay($4);
          if (!$$) { yyerror("syntax error"); YYERROR; }
        }
    ;

path_delay_values
    : mtm                            { $$ = list1($1); }
    | path_delay_values ',' mtm      { $$ = append($1, $3); }
    ;

timing_check
    : timing_check_2 '(' tc_event ',' tc_event ',' mtm notifier_opt ')' ';'
    | VT_PERIOD '(' c_event ',' mtm notifier_opt ')' ';'
    | VT_WIDTH '(' c_event ',' mtm width_opt ')' ';'
    | VT_RECOVERY '(' c_event ',' tc_event ',' mtm notifier_opt ')' ';'
    | VT_SETUPHOLD '(' tc_event ',' tc_event ',' mtm ',' mtm notifier_opt ')' ';'
    ;

timing_check_2
    : VT_SETUP
    | VT_HOLD
    | VT_SKEW
    ;

notifier_opt
    : /* empty */
    | ',' hname
    ;

width_opt
    : /* empty */
    | ',' expr ',' hname
    ;

tc_event
    : tc_term tc_cond_opt
    | edge_spec tc_term tc_cond_opt
    ;

c_event
    : edge_spec tc_term tc_cond_opt
    ;

tc_term
    : sp_term                        { vc::act_check_terminal($1, vc::SPEC_CHECK); }
    ;

edge_spec
    : VT_POSEDGE
    | VT_NEGEDGE
    | edge_start edge_descs ']'      { vc::in_edge_descriptor = 0; }
    ;

edge_start
    : VT_EDGE '['                    { vc::in_edge_descriptor = 1; }
    ;

edge_descs
    : edge_desc
    | edge_descs ',' edge_desc
    ;

edge_desc
    : VT_NUMBER
        { if (!vc::act_edge_number()) { yyerror("syntax error"); YYERROR; } }
    | VT_EDGE_0X
    | VT_EDGE_X1
    | VT_EDGE_1X
    | VT_EDGE_X0
    ;

tc_cond_opt
    : /* empty */
    | VT_TRIPLEAND tc_cond
    ;

tc_cond
    : tc_cond_body
    | '(' tc_cond_body ')'
    ;

tc_cond_body
    : tc_scalar
    | '~' tc_scalar
    | tc_scalar tc_compare tc_constant
    ;

tc_scalar
    : VT_IDENTIFIER
    | VT_IDENTIFIER '[' expr ']'
    ;

tc_compare
    : VT_CASEEQ
    | VT_LOGEQ
    | VT_CASENE
    | VT_LOGNE
    ;

tc_constant
    : VT_NUMBER
    | VT_BASEDNUMBER
    ;

/* ---- UDPs ------------------------------------------------------------------ */

udp
    : udp_head udp_decls udp_initial_opt udp_table VT_ENDPRIMITIVE
        { vc::act_udp_end($4); }
    | udp_head error VT_ENDPRIMITIVE
        { yyerrok; vc::act_udp_recover(); }
    | udp_start error VT_ENDPRIMITIVE
        { yyerrok; vc::act_udp_recover(); }
    | VT_PRIMITIVE error VT_ENDPRIMITIVE
        { yyerrok; vc::act_parse_recover(); }
    ;

udp_start
    : VT_PRIMITIVE VT_IDENTIFIER     { vc::act_udp_begin($2); }
    ;

udp_head
    : udp_start '(' udp_terminals ')' ';'
        { vc::act_udp_terminals(); }
    ;

udp_terminals
    : VT_IDENTIFIER                      { vc::process_varlist($1->text); }
    | udp_terminals ',' VT_IDENTIFIER    { vc::process_varlist($3->text); }
    ;

udp_decls
    : udp_decl
    | udp_decls udp_decl
    ;

udp_decl
    : VT_OUTPUT VT_IDENTIFIER ';'    { vc::act_udp_output($2); }
    | VT_REG VT_IDENTIFIER ';'       { vc::act_udp_reg($2); }
    | udp_input_kw udp_input_names ';' { vc::act_udp_inputs_end(); }
    ;

udp_input_kw
    : VT_INPUT                       { vc::act_udp_inputs_begin(); }
    ;

udp_input_names
    : VT_IDENTIFIER                      { vc::process_varlist($1->text); }
    | udp_input_names ',' VT_IDENTIFIER  { vc::process_varlist($3->text); }
    ;

udp_initial_opt
    : /* empty */
    | VT_INITIAL VT_IDENTIFIER '=' udp_init_value ';'
        { vc::act_udp_initial($2, $<expr>4); }
    ;

udp_init_value
    : VT_NUMBER                      { $<expr>$ = $1; }
    | VT_BASEDNUMBER                 { $<expr>$ = $1; }
    ;

udp_table
    : table_kw table_entries VT_ENDTABLE { $$ = $2; }
    ;

table_kw
    : VT_TABLE                       { vc::act_table_begin(); }
    ;

table_entries
    : comb_entries
    | seq_entries
    ;

comb_entries
    : comb_entry                     { $$ = list1($1); }
    | comb_entries comb_entry        { $$ = append($1, $2); }
    ;

seq_entries
    : seq_entry                      { $$ = list1($1); }
    | seq_entries seq_entry          { $$ = append($1, $2); }
    ;

comb_entry
    : udp_inputs ':' out_char ';'    { $$ = vc::act_table_entry($1, -1, $3); }
    ;

seq_entry
    : udp_inputs ':' level_char ':' next_char ';'
        { $$ = vc::act_table_entry($1, $3, $5); }
    ;

udp_inputs
    : udp_input                      { $$ = list1($1); }
    | udp_inputs udp_input           { $$ = append($1, $2); }
    ;

udp_input
    : level_char                     { $$ = vc::make_udpsymbol(static_cast<std::uint8_t>($1), 0, 0); }
    | edge_char                      { $$ = vc::make_udpsymbol(static_cast<std::uint8_t>($1), 0, 0); }
    | '(' level_char level_char ')'
        { $$ = vc::make_udpsymbol(0, static_cast<std::uint8_t>($2), static_cast<std::uint8_t>($3)); }
    ;

level_char
    : '0' { $$ = '0'; } | '1' { $$ = '1'; } | 'x' { $$ = 'x'; } | 'X' { $$ = 'X'; }
    | '?' { $$ = '?'; } | 'b' { $$ = 'b'; } | 'B' { $$ = 'B'; }
    ;

edge_char
    : 'r' { $$ = 'r'; } | 'R' { $$ = 'R'; } | 'f' { $$ = 'f'; } | 'F' { $$ = 'F'; }
    | 'p' { $$ = 'p'; } | 'P' { $$ = 'P'; } | 'n' { $$ = 'n'; } | 'N' { $$ = 'N'; }
    | '*' { $$ = '*'; }
    ;

out_char
    : '0' { $$ = '0'; } | '1' { $$ = '1'; } | 'x' { $$ = 'x'; } | 'X' { $$ = 'X'; }
    ;

next_char
    : '0' { $$ = '0'; } | '1' { $$ = '1'; } | 'x' { $$ = 'x'; } | 'X' { $$ = 'X'; }
    | '-' { $$ = '-'; }
    ;

%%
