// Loading a compiled circuit into the in-memory model (sim_model.h).
//
// read_circuit reads the model's compiled circuit file "<model>.ckt" and its
// net and element name file "<model>.nnm" (the model name is `modelname`):
// element and net records with their connections, names in the symbol
// table, delays and drive strengths from the element parameters, the
// top-level ports with the standard port vectors and buses, and the checks
// of the primitives used. Every inconsistency of the files is fatal and
// tells the user to recompile; the run then ends with status 18 (in the
// IDDQ fault-model generator the message is plain text and the status 0).
//
// The name file holds first one line per net, "number drivers fanouts
// type name", then one line per element, "number name"; fields are
// separated by white space and names hold no blanks.
//
// Environment: NO_NNM_NAMES (no net and element names are installed),
// EXIT_ON_READ (exit with status 1 right after a successful load),
// KYP_CHECK_NNM_FILE (through kyp_env: names are checked for duplicates).
#pragma once

#include <cstdint>
#include <cstdio>

// Loads the model named by `modelname`. Runs once per process, before the
// time wheel, scan file, delays and fault list are set up.
void read_circuit();

// The two sections of an open name file: the net lines, then the element
// lines up to the end of the file.
void read_net_names(std::FILE* nnm);
void read_component_names(std::FILE* nnm);

// Builds (or, after test-mode logic was added, rebuilds) the standard port
// vectors ALLINPUTVEC, ALLOUTPUTVEC, ALLBIDIRVEC, ALLVEC, IN and TESTVEC,
// the buses ALLINPUT, ALLOUTPUT, ALLBIDIR, ALLBIDIRIN and ALL, the input
// port list and the stimulus buffers.
void sim_create_port_arrays();

// Checks every element against its primitive and the running program and
// sums the circuit size in equivalent gates; ends the run with status 18
// after all elements when it found an error.
void check_models();

// At debug level 2 or more: cross-checks every pin against the connection
// lists of the nets (fatal 21516..21521).
void sim_validate_pin_hookup();

// Filled by check_models: elements per primitive type code, user-defined
// primitive elements, and the circuit size in equivalent gates.
extern int sim_gate_type_count[128];
extern int sim_udp_gate_type_count;
extern long equivalent_element_count;

// The descriptor of the circuit file while it is being loaded; 0 otherwise.
extern int ckt_file;

// The static record that dummy_fault_ptr points at.
struct event_link;
extern event_link dummy_fault_event;
