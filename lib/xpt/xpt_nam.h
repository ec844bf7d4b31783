// The hierarchy name file (<circuit>.nam) and its in-memory form.
//
// A compiled circuit is flat; the .nam file written beside it keeps the
// design hierarchy: every model (module) with the names of its ports,
// component slots and internal nodes, and every component (instance of a
// model) with the flat nets on its ports, the sub-components or flat
// elements in its slots and the flat nets of its nodes. The file is loaded
// lazily by the first hierarchy query (xpt_nam_query.h) into one
// process-wide structure, and every model name and instance path is entered
// into the shared symbol table (kinds 27 and 28). The simulators release it
// at the start of each run; the next query loads the file again.
//
// File layout (big-endian, no padding): a 12-byte header (version, model
// count M, component count C); M model sections (counted name, 16-byte
// record flags/P/K/N, P port names, K slot names, N node names); C component
// sections (model number, P pin records of 8 bytes, K slot words, N node
// nets). A slot word -s names sub-component s; 0 or more is a flat element.
//
// A file that is truncated or inconsistent ends the process with status 2
// after a message: unreadable names or records, negative counts, model
// numbers outside 1..M, nets outside 0..net count, slot values outside their
// range, slots that make a component its own descendant.
#pragma once

#include <cstdint>

#include "lib/xpt/xptio.h"

// One model of the file.
struct xpt_nam_model {
  char* name;            // own copy
  int32_t port_count;    // P
  int32_t comp_count;    // K, component slots
  int32_t node_count;    // N, internal nets
  char** port_names;     // indexed 1..P
  char** comp_names;     // slot names, indexed 1..K
  char** node_names;     // indexed 1..N
  int32_t flag;          // model attribute bits; 8 marks a cell model
};

// One component (instance of a model).
struct xpt_nam_comp {
  NamCompPin* pins;      // P records of its model, index 0..P-1, as read
  int32_t model;         // model number 1..M
  int32_t* slots;        // indexed 1..K: -s sub-component s, else a flat element
  int32_t* node_nets;    // indexed 1..N: flat net of each node
};

// The loaded file. Arrays have one entry more than their count; entry 0 of
// `models` and `comps` is a zero-filled record.
struct xpt_nam_data_rec {
  int32_t version;       // header version word (3400 Verilog compiler, 0 flattener)
  int32_t model_count;   // M
  int32_t comp_count;    // C
  xpt_nam_model* models;       // indexed 1..M
  xpt_nam_comp* comps;         // indexed 1..C
  char** comp_model_names;     // index 0..C: own copy of each component's model name
  char** comp_paths;           // index 0..C: instance path below the root, or null
};

// The process-wide structure; empty (all zero) while nothing is loaded.
extern xpt_nam_data_rec xpt_nam_data;

// The model name entry of a root that names no model.
inline constexpr const char* XPT_NAM_NO_KNOWN_NAME = "***NO KNOWN NAME***";

// The lazy load: does nothing when kyp_env.nam_loaded is set; otherwise
// loads "<ckt_name>.nam" from the working directory. A file that cannot be
// opened gives message 501004 on standard output and leaves the structure
// empty (the next call tries again).
void xpt_load_nam_data();

// Loads the structure from a descriptor opened by the caller and positioned
// at the start of the file (the caller closes it). Sets nam_loaded first;
// does not release what was loaded before. With dump not 0 prints every
// model and component on standard output while reading.
void read_nam(int fd, int dump);

// Runs the lazy load and returns the header's version word (0 when nothing
// could be loaded).
int get_nam_file_version_number();

// Releases the whole structure and its symbols and clears nam_loaded, so
// that the next query loads the file again; nothing without a loaded file.
void xpt_free_nam_data();

// Removes every symbol of kind 27 or 28 from the symbol table and frees it
// with its name; symbols of other kinds keep their order.
void xpt_free_nam_hash();
