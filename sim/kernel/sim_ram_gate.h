// Good-machine evaluation of the memory elements: address decoding, the
// write and read rules for addresses with unknown bits, the flash clear of
// CRAM and CMPRAM, the X-address report file (<outmodel>.xad), and the
// evaluators `ram_gate` (RAM, CRAM) and `mpram_gate` (MPRAM, CMPRAM) that
// `evaluate` calls. Each returns the output level 0, 1 or 2 (X).
#pragma once

#include <cstdint>

#include "sim/sim_fault.h"
#include "sim/sim_model.h"
#include "sim/sim_ram.h"

// Address bits below this many unknown ones are resolved address by
// address; at or above it the memory goes X; 0 switches unknown addresses
// off (writes ignored, reads X). Default 9; the "xaddr" command sets 0..24.
extern int32_t sim_x_addr_bit_threshold;
extern uint64_t sim_ram_num_xaddr_report_limit;  // lines written to the report (1000)
extern uint64_t sim_ram_num_xaddr_counter;       // X-address events so far
extern uint64_t sim_num_ram_write_messages;      // writes reported during scan reformatting
extern uint64_t sim_num_good_ram_evals;          // good-machine memory evaluations
extern uint32_t sim_good_ram_eval_cpu_time;      // their CPU time (1/100 s), under a debug level
extern uint64_t sim_num_fault_ram_evals;         // faulty memory evaluations
extern uint32_t sim_fault_ram_eval_cpu_time;     // their CPU time, under a debug level
extern uint64_t sim_ram_num_fault_hazard_counter;  // a fault writing a RAM twice in one delta

// Report kinds of ram_report_x_address.
inline constexpr int RAM_XAD_NONE = 0, RAM_XAD_A = 1, RAM_XAD_B = 2, RAM_XAD_C = 3, RAM_XAD_AB = 4;

// Decodes port `port` (1 A, 2 B, 3 C; ignored for RAM and CRAM) of memory
// element `el` from its pin levels: 1 bits into `known`, X bits into
// `unknown` with their count in `count`.
void ram_decode_address(int el, uint32_t* known, uint32_t* unknown, int* count, int port);
// The value at `known` with the unknown bits resolved by the threshold rule
// (X when covered addresses differ). With `fault` set the current fault
// memory (ram_cur_fault_mem) is read, else the good memory.
int ram_read_x_address(int el, uint32_t known, uint32_t unknown, int count, int fault = 0);
// Writes data level `v` at the address (known, unknown, count); `uncertain`
// when write enable is X. Returns the level the output shows. With `fault`
// it writes the current fault memory and counts write hazards.
int ram_write(int el, int v, uint32_t known, uint32_t unknown, int count, int uncertain, int fault = 0);
// One write port of a multi-port memory: enable 1 a certain write, X an
// uncertain one (reported in the good machine only), 0 nothing.
void ram_port_write(int el, int we, int v, uint32_t known, uint32_t unknown, int count, int port, int fault = 0);
// Counts an X-address event and writes its line to <outmodel>.xad (up to
// the report limit); reads (we 0) only under a debug level.
void ram_report_x_address(int el, uint32_t known, uint32_t unknown, int we, int kind);

// Ends a faulty memory evaluation: the state byte becomes 1 when the fault
// memory differs from the good one, else 0; no current fault memory.
void ram_end_fault_eval(uint8_t* state);
// The faulty-machine output levels of the memories for fault `fault`, from
// fault_val_array; `state` the fault's state byte at the element. The fault
// memory first catches up with this delta's good change.
int fault_ram_gate(uint8_t* state, fault_id fault, sim_el* el);
int fault_mpram_gate(uint8_t* state, fault_id fault, sim_el* el);

// The good-machine output level of RAM and CRAM.
int ram_gate(sim_el_pin* pins, sim_el* el);
// The good-machine output level of MPRAM and CMPRAM.
int mpram_gate(sim_el_pin* pins, sim_el* el);
