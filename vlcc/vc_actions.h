// The work of the grammar's actions (vc_gram.y), one function per action
// that does more than build a record: directives, module and UDP headers
// and ends, declarations, instances, expressions with names, left-hand
// sides, specify paths and UDP tables.
#pragma once

#include <cstdint>

#include "lib/xpt/xlist.h"

namespace vc {

struct vc_id;
struct vc_token;
struct vc_expr;
struct vc_port;
struct vc_portexpr;
struct vc_port_connect_list;
struct vc_lval;
struct vc_PT;
struct vc_path;
struct vc_pathdelval;
struct vc_es_pathdecl;
struct vc_range;

// The name before "[" of a select, taken when the "[" is read (so that a
// long index cannot outlive the name's token): the declaration found, or
// an arena copy of the name when it is hierarchical or not declared.
struct vc_sel {
  vc_id* id;
  char* name;
  std::int32_t hier;
};

// Directives.
void act_timescale(vc_expr* unit, vc_token* unit_text, vc_expr* prec, vc_token* prec_text);
void act_kypprimitive(vc_token* name);
void act_default_nettype(int code);

// Modules.
void act_module_begin(vc_token* name);
void act_module_ports(xreflist* ports);
void act_module_end();
// Recovery from a syntax error inside a module (header or body): the
// module is ended with what was built.
void act_module_recover();
// Recovery from a syntax error outside modules and UDPs.
void act_parse_recover();
vc_id* act_named_port_begin(vc_token* name);
vc_port* act_named_port(vc_id* port_name, vc_portexpr* expr);

// Declarations.
vc_id* act_parameter(vc_token* name, std::int32_t idclass);
void act_set_parameter(vc_id* id, vc_expr* value);
void act_port_decl_begin(std::int32_t idclass);
void act_port_decl_end();
void act_net_decl_begin(int net_type);
void act_net_decl_end();
void act_reg_decl(vc_range* range, xreflist* regvars);
void act_ignored_decl(const char* what);
void act_specify();

// Gate and module instances.
void act_gate_type(int type);
void act_gate_instance_begin(vc_token* name);
vc_id* act_gate_instance_end(xreflist* terminals);
void act_gate_statement(int type, xreflist* ddps, xreflist* instances);
void act_master(vc_token* name);
void act_module_instance_begin(vc_token* name);
vc_id* act_module_instance_end(vc_port_connect_list* connections);
vc_port_connect_list* act_ordered_connections(xreflist* connections);
char* act_formal(vc_token* name);
void act_module_statement(xreflist* ddps, xreflist* instances);

// Expressions and left-hand sides.
vc_sel act_sel_start(vc_token* name);
vc_expr* act_hname_primary(vc_token* name);
vc_expr* act_bit_primary(vc_sel sel, vc_expr* index);
vc_expr* act_part_primary(vc_sel sel, vc_expr* left, vc_expr* right);
vc_expr* act_sysname_primary();
vc_expr* act_mintypmax(vc_expr* min, vc_expr* typ, vc_expr* max);
vc_token* act_hname_join(vc_token* head, vc_token* tail);
vc_lval* act_lval_ident(vc_token* name);
vc_lval* act_lval_bit(vc_sel sel, vc_expr* index);
vc_lval* act_lval_part(vc_sel sel, vc_expr* left, vc_expr* right);

// Specify blocks. Terminal kinds for the -all_warnings checks.
enum : int { SPEC_IN = 0, SPEC_OUT = 1, SPEC_CHECK = 2 };
vc_PT* act_pt_ident(vc_token* name);
vc_PT* act_pt_bit(vc_sel sel, vc_expr* index);
vc_PT* act_pt_part(vc_sel sel, vc_expr* left, vc_expr* right);
vc_sel act_pt_sel_start(vc_token* name);
vc_PT* act_check_terminal(vc_PT* terminal, int kind);
vc_path* act_path(int kind, xreflist* inputs, int polarity, void* outputs);
vc_es_pathdecl* act_es_path(int edge, xreflist* inputs, int full, void* outputs, int polarity,
                            vc_expr* data);
// The delays of a path from 1, 2, 3, 6 or 12 values; null for another count.
vc_pathdelval* act_path_delay(xreflist* values);
void act_simple_path(vc_path* path, vc_pathdelval* delays);
void act_ls_path(vc_expr* condition, vc_path* path, vc_pathdelval* delays);
void act_es_path_decl(vc_expr* condition, vc_es_pathdecl* path, vc_pathdelval* delays);
// 1 when the token just read is one of the numbers 01 and 10 of an edge
// control.
int act_edge_number();

// UDPs.
void act_udp_begin(vc_token* name);
void act_udp_terminals();
void act_udp_output(vc_token* name);
void act_udp_reg(vc_token* name);
void act_udp_inputs_begin();
void act_udp_inputs_end();
void act_udp_initial(vc_token* name, vc_expr* value);
void act_table_begin();
xreflist* act_table_entry(xreflist* inputs, int current, int next);
void act_udp_end(xreflist* table);
void act_udp_recover();

// Warning 2 for a behavioural construct that is parsed and dropped.
void act_dropped(const char* what);

}  // namespace vc
