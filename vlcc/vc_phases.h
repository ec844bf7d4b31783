// The operations that the compiler's main sequence (vlcc_main.cpp) calls, one
// group per phase, in the order they run.
#pragma once

#include <cstdint>
#include <cstdio>

#include "lib/xpt/xlist.h"

namespace vc {

struct vc_id;
struct vc_toplevel;

// --- Start-up --------------------------------------------------------------
// Creates the scanner's tables (macros, directives, conditional and include
// stacks).
void init_scanner();
// Builds the gate tables `gatetab` and `kypgatetab`.
void init_gatetab();
void init_kypgatetab();
// Creates the outermost scope and makes it current.
void init_globalscope();
// Handlers of the `+define+...` and `+incdir+...` words (whole word given).
void vc_plus_define(const char* word);
void vc_plus_incdir(const char* word);

// --- Parsing ---------------------------------------------------------------
// Puts the scanner back into its normal start state; called before each file.
void lexinit();
// Parses the whole of `in` (the current input, current_input_file and
// yylineno already set) into the parse tree; 0 when the whole file was read
// (see vc_parse.h).
int vc_parse(std::FILE* in);
// Fills the port snet lists of a module that ended without errors (called
// at its `endmodule`).
void scalarize_port_list(vc_id* module);

// --- Libraries and top levels ----------------------------------------------
// Counts the instantiations of every source module and resolves instance
// masters from the source modules and UDPs.
void resolve_from_sources();
// Chooses the top levels: the module named by -top (returns 0 when it is not
// a source module) or every uninstantiated source module that is not a cell
// and stands for no suite primitive. Each gets a vc_toplevel in topleveltab
// and is appended to `worklist`. Returns the number of top levels.
int choose_top_levels(xreflist* worklist);
// Resolves the remaining masters of the modules of `worklist` (which grows)
// from the libraries; returns 0 when a master could not be found.
int resolve_from_libraries(xreflist* worklist);
// Classifies every instance of the modules of `worklist` as a gate, module
// or UDP instance.
void classify_instances(xreflist* worklist);
// Checks the hierarchy of every top level for modules and UDPs parsed with
// errors, and for instance trees deeper than kMaxHierarchyDepth module
// levels (error 8); returns the number of top levels affected.
inline constexpr int kMaxHierarchyDepth = 1000;
int check_top_level_hierarchies();

// --- Elaboration -----------------------------------------------------------
// Builds the instance tree of one top level (a dict_operate callback over
// topleveltab: key the top name, value its vc_toplevel).
int build_xpModInst_hierarchy(const char* top_name, void* toplevel, void* arg);
// Scalarises the instance connections of a module.
void scalarize_inst_pclist(vc_id* module);
// Lists the internal scalar nets of a module.
void build_scalar_net_and_assign_net_number(vc_id* module);
// Builds input-port fanout and inserts port-fault gates of a module.
void build_iports_fanout_and_insert_pfgates(vc_id* module);
// Sizes the net and element arrays of a top level's instance tree
// (dict_operate callback over topleveltab).
int alloc_toplevel_xpModInst_nets(const char* top_name, void* toplevel, void* arg);
// Applies the defparams of one top level; ends the run with abort 15 when
// one cannot be resolved.
void capture_defparams(vc_toplevel* toplevel);

// --- Output of one top level -----------------------------------------------
// 1 when no port name of the top module's port list repeats, else 0.
int check_top_port_list(const char* module_name, xreflist* ports);
void setHasBidirGates(int value);
int hasBidirGates();
// Flattens the top level into the module's ckthead.
void flatten_design(vc_toplevel* toplevel);
void insert_resolution_functions(vc_id* module);
// Numbers the nets; returns the highest number given.
std::int32_t assignNetNumbers(vc_id* module);
// Converts the bidirectional switches of the flattened top level into
// unidirectional switch elements (vc_tranif.h); returns the copies made in
// the run so far. Ends the run with abort 17 when the switch network cannot
// be converted.
std::int32_t iTranifToGate(vc_id* module, std::int32_t net_count, std::int32_t fanout_limit);
// 1 when the flattened circuit of the module uses user-defined primitives.
int circuit_uses_udps(vc_id* module);
void put_prm(const char* model, vc_id* module);
void put_nnm(vc_id* module);
void put_ckt(vc_id* module);
void put_ins(vc_id* module);
void put_nam(vc_id* module);
// Writes the SDF file: `name` null for the default <model>.sdf.
void put_sdf(vc_id* module, const char* name);

}  // namespace vc
