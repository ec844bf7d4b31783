// Cell-level naming and submodule selection through the design hierarchy
// (the hierarchy name file, lib/xpt/xpt_nam_query.h).
//
// Cell-level reporting: `cell_level_nodes` lists design instances; a flat
// net on one of their ports is named "<instance path>.<port>" (the port
// alone for the top-level instance). The lookups below turn a net into
// those names; the toggle list reader and the toggle reports use them. Every
// net on a listed port carries the observed-net flag (`toggle_monitored`).
//
// Submodule selection for IDDQ: the commands mark the elements of chosen
// instances (`select_mark` of each element's sim_el_supp record) and keep them in
// `submodule_list`; the IDDQ set-up counts faults only on marked elements,
// or, after iddq_exclude_submodule, only on unmarked ones.
#pragma once

struct xpt_nam_inst;

// The cell-level list (instances in the order added) and its switch.
extern xpt_nam_inst* cell_level_nodes;
extern int cell_level_on;

// 1 once a submodule command selected an element.
extern int iddq_submodule_on;
// The elements of every selected instance, newest instance first.
struct iddq_submodule_cell {
  int el;
  iddq_submodule_cell* next;
};
extern iddq_submodule_cell* submodule_list;

// Cell-level lookups: the port names on flat net `net`, in a buffer shared
// by all lookups (valid until the next one; a caller may append to it), or
// null when the list is empty or no listed port lies on the net. Instances
// are scanned in list order, ports in port order; output ports are those
// whose direction is not input, input ports those whose direction is not
// output.
const char* cl_first_any_port_from_net(int net);
// The next port after the one the last any-port lookup found.
const char* cl_next_any_port_from_net(int net);
const char* cl_first_output_port_from_net(int net);
const char* cl_first_input_port_from_net(int net);
const char* cl_first_output_else_any_port_from_net(int net);
const char* cl_first_input_else_any_port_from_net(int net);
// Deepest (most "." in the path) / highest instance first; else any port.
const char* cl_lowest_output_else_any_port_from_net(int net);
const char* cl_lowest_input_else_any_port_from_net(int net);
const char* cl_highest_output_else_any_port_from_net(int net);
const char* cl_highest_input_else_any_port_from_net(int net);

// Command handlers: report_cell_level (alias toggle_submodule),
// toggle_exclude_submodule, iddq_submodule, iddq_exclude_submodule.
void report_cell_level_cmd(char* args);
void toggle_exclude_submodule_cmd(char* args);
void iddq_submodule_cmd(char* args);
void iddq_exclude_submodule(char* args);
extern const char* const report_cell_level_help;
extern const char* const toggle_exclude_submodule_help;
extern const char* const iddq_submodule_help;
extern const char* const iddq_exclude_submodule_help;

// Replaces the cell-level list by every other instance of the design
// (called by the IDDQ set-up after toggle_exclude_submodule).
void reverse_toggle_cell_sense(void* unused = nullptr);
// The checkpoint registrar: registers nothing.
void initialize_chkpt();
