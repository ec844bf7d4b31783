// Path conditions of the delay file: the tree that a COND entry's
// expression builds, its run-time form whose leaves are nets, equality of
// two run-time trees, the kernel's evaluation and the show command's print.
#pragma once

#include <cstdint>

struct pp_delay_path;

// One operand of a condition node: kind 0 none, 1 a name (parse tree: the
// name text; run-time tree: a net number, 0 when unresolved), 2 a subtree,
// 3 a constant (0 or 1, or the integer written).
struct pp_cond_operand {
  uint8_t kind = 0;
  char* name = nullptr;          // kind 1 in a parse tree (own copy)
  int32_t net = 0;               // kind 1 in a run-time tree
  struct pp_cond_node* sub = nullptr;  // kind 2
  uint32_t value = 0;            // kind 3
};

// One node of a condition tree. type: the operator code (1 leaf wrapper,
// 2..38 the operators, 39 the else condition of CONDELSE). flags: bit 0 the
// run-time tree holds an unsupported operator (root only), bit 1 the node
// belongs to a run-time tree.
struct pp_cond_node {
  uint8_t type = 0;
  uint8_t flags = 0;
  pp_cond_operand sel, first, second;
};
inline constexpr uint8_t PP_COND_LEAF = 1;
inline constexpr uint8_t PP_COND_SELECT = 25;
inline constexpr uint8_t PP_COND_CONCAT = 28;
inline constexpr uint8_t PP_COND_ELSE = 39;
inline constexpr uint8_t PP_COND_UNSUPPORTED = 0x01;
inline constexpr uint8_t PP_COND_RUNTIME = 0x02;

// A new parse-tree node (the grammar's action for each operator).
pp_cond_node* make_cond(uint8_t type, pp_cond_operand sel, pp_cond_operand first, pp_cond_operand second);
// Operand constructors for make_cond: a name (copied), a subtree, a constant.
pp_cond_operand cond_name(const char* name);
pp_cond_operand cond_sub(pp_cond_node* sub);
pp_cond_operand cond_const(uint32_t value);

// Frees a tree (parse or run-time) with its name texts.
void free_cond(pp_cond_node* c);

// Converts a parse tree into its run-time form for a record bound in the
// instance `inst` (null: names resolve in the flat circuit only). Null for a null tree or a root of type 0,
// 24 or 42 and above. Warns 23012 for each name not found and 23013 when
// the tree holds an unsupported operator.
struct xpt_nam_inst;
pp_cond_node* sim_convert_cond(const pp_cond_node* parse, const xpt_nam_inst* inst);

// 1 when two run-time trees are equal (merging INCREMENT conditions).
bool sim_equal_cond(const pp_cond_node* a, const pp_cond_node* b);

// 1 when the path condition holds: a null tree or a type-0 root holds, a
// root marked unsupported never does; unknown and floating results hold.
int sim_is_pp_cond_true(const pp_cond_node* cond);

// Prints the record's condition on standard output (nothing without one).
void display_cond_node(const pp_delay_path* rec, int source_net);
