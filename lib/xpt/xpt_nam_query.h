// Queries of the design hierarchy kept in the hierarchy name file
// (xpt_nam.h): which component an instance path names, what an instance
// looks like (model, ports and nodes with their flat nets, the flat elements
// inside it), which instances a model has, which flat net a hierarchical net
// name denotes, and the counts, records and names of models and components.
//
// Every query that reads the structure first runs the lazy load
// `xpt_load_nam_data`, except the two port queries, which read only what is
// loaded. When the file cannot be opened the queries answer from the empty
// structure (counts 0, lookups 0, -1 or null).
//
// Instance paths: the path of a component directly below the root is its
// slot name in the root's model; deeper ones add "." and their slot name
// (alu.add0.carry). Paths are looked up in the symbol table, newest entry
// first, ignoring backslashes (and letter case when asked). A path not found
// may carry the top model's name in front ("top.u1" finds "u1"). A null or
// empty path names the root: the highest-numbered component without a path.
#pragma once

#include <cstdint>

#include "lib/xpt/xpt_nam.h"

// One port of an instance description.
struct xpt_nam_port {
  int16_t pin;             // low 16 bits of the component's pin word
  char* name;              // own copy of the model's port name
  int32_t net;             // the port's flat net
  xpt_nam_port* next;
};

// One internal node of an instance description.
struct xpt_nam_node {
  char* name;              // own copy
  int32_t net;             // flat net
  xpt_nam_node* next;
};

// One flat element of an instance's gate list.
struct xpt_nam_gate {
  int32_t element;         // flat element number
  xpt_nam_gate* next;
};

// A caller-owned description of one instance; free with xpt_free_nam_inst.
struct xpt_nam_inst {
  char* model_name;        // own copy of the component's model name
  char* path;              // own copy of the instance path; null for the root
  xpt_nam_port* ports;     // in port order (one block), null without ports
  xpt_nam_node* nodes;     // in node order (one block), null without nodes
  xpt_nam_gate* gates;     // only when asked for: every flat element at or below
  int32_t model;           // model number
  xpt_nam_inst* next;      // next instance of a chain
};

// Component number of an instance path (0 when not found).
int xpt_get_one_inst_comp_num(const char* path, int ignore_case);

// A new description of the instance a path names (with its gate list when
// with_gates is not 0), or null when the path is not found.
xpt_nam_inst* get_one_inst_struct(const char* path, int with_gates, int ignore_case);

// A new description of component c (1..C, or 0 for a root that names no
// model); never null (a number outside 0..C gives an empty description).
xpt_nam_inst* get_nam_data_for_comp(int c, int with_gates);

// A chain of new descriptions, one per component whose model has the given
// name, highest component number first; null when there is none.
xpt_nam_inst* get_all_inst_struct(const char* model_name, int with_gates, int ignore_case);

// A chain of new descriptions (without gates): the instance the path names
// (case kept), then every instance below it, depth first in slot order; null
// when the path is not found.
xpt_nam_inst* xpt_get_all_hier_struct(const char* path);

// The flat net of a hierarchical net name (instance path, ".", net name; a
// name without "." is a net of the root): the first port, then node, of the
// instance whose name matches (exactly, or ignoring case). 0 when not found.
int get_netnum_from_netname(const char* name, int ignore_case);

// 1 when the instance (null path: the root) has a port on the flat net: the
// model number and the 0-based port index are stored; else 0.
int bGetModelPortFromNet(const char* path, int net, int* model_out, int* port_out);

// Counts of the loaded file.
int xpt_get_nam_smodel_count();
int xpt_get_nam_scomp_count();

// The loaded model m (1..M); outside that range prints "request for smodel
// %d denied:  range 1..%d\n" on standard output and returns null.
xpt_nam_model* xpt_get_nam_smodel(int m);

// The loaded name of model m; outside 1..M the same message and null.
const char* xpt_get_nam_smodel_name(int m);

// Model number of the newest model symbol of that name; -1 for a null or
// empty name or when not found.
int xpt_get_nam_smodel_num(const char* model_name, int ignore_case);

// Flag word of model m (8: a cell model); -1 outside 1..M.
int xpt_get_nam_model_flag(int m);

// The loaded component c (1..C), or null.
xpt_nam_comp* xpt_get_nam_scomp(int c);

// The loaded instance path of component c (null for the root, and outside 1..C).
const char* xpt_get_nam_scomp_name(int c);

// The loaded record of the last component (C); null when C is 0.
xpt_nam_comp* xpt_get_nam_outer_scomp();

// Name of port i (0-based) of model m from what is loaded (no load); null
// outside the ranges.
const char* xpt_get_nam_port_name(int m, int i);

// 0-based index of the first port of model m whose name matches; -1 when m
// is outside 1..M or no port matches. Does not load.
int xpt_get_nam_port_num(int m, const char* port_name, int ignore_case);

// Frees a chain of descriptions with everything they own; returns null.
xpt_nam_inst* xpt_free_nam_inst(xpt_nam_inst* chain);

// Frees a chain of gate entries; returns null.
xpt_nam_gate* free_nam_comp(xpt_nam_gate* chain);
