// The model files of one flattened top level, named after the top module
// <model> in the working directory, and the numbering they share. The driver
// calls, in this order: assignNetNumbers; put_prm (only when the circuit has
// user-defined-primitive instances); put_nnm, which fixes the net numbers
// and gives every element its number; put_ckt (with -uname also the
// unique-name map); put_ins; put_nam; put_flt. Every file goes through
// vc_outfiles.h and is renamed into place by vc_commit_outputs.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "lib/xpt/xlist.h"

namespace vc {

struct vc_id;
struct vc_expr;
struct vc_udpsymbol;
struct xpnet;
struct ckthead;

// Writes the files of the flattened top level in their order (.prm when
// the circuit has user-defined primitives, .nnm, .ckt with .kypunm under
// -uname, .ins, .nam, .flt) into the current output set; a .prm or .kypunm
// left by an earlier run that this run does not write is removed when the
// set is committed (vc_outfiles.h).
void write_model_files(vc_id* module);

// Numbers the nets from 1: output, input, inout and inout-input port nets,
// then the internal nets that were not merged away. Returns the highest
// number given.
std::int32_t assignNetNumbers(vc_id* module);
// 1 when the flattened circuit of the module has user-defined-primitive
// instances.
int circuit_uses_udps(vc_id* module);

// <model>.prm: gives the user-defined primitives of the circuit their type
// numbers (4097 upward, in order of their first instance) and writes their
// tables.
void put_prm(const char* model, vc_id* module);
// Writes one primitive of the library.
void put_udp(vc_id* udp, std::FILE* stream);
// The table byte of one symbol.
unsigned char udpsym2char(const vc_udpsymbol* sym);
// The initial value code of a sequential primitive's initial statement:
// 2 for 0, 3 for 1, 4 for x; source error 19 and 0 for anything else.
int get_udp_init_val(const vc_expr* value);
// The initial value code of a sequential primitive without initial
// statement: 1.
int get_udp_default_val();

// <model>.nnm: one line per numbered net (driver count, load count, kind
// code, name), then one line per element; sets net and element numbers.
void put_nnm(vc_id* module);
// <model>.ckt, and with -uname <model>.kypunm.
void put_ckt(vc_id* module);
// <model>.ins: a SET command per net with an initial state.
void put_ins(vc_id* module);
// Writes the SET lines of the nets of one list.
void print_ins(std::FILE* stream, xreflist* nets);
// <model>.nam: the module hierarchy.
void put_nam(vc_id* module);
// <model>.flt: the initial fault list of the compiled circuit (after
// put_ckt: its header carries the new circuit file's time stamp).
void put_flt(vc_id* module);

// The net kind code written into the .nnm file (0 wire/tri, 1 wor/trior,
// 2 wand/triand, 3-5 trireg small/medium/large, 6 tri0, 7 tri1, 8 supply0,
// 9 supply1).
int v2kypntype(const xpnet* net);
// The name a net or element is written under: the local name, qualified
// by the owner's path when the owner is below the root ("WIRE_NET_" nets
// always unqualified).
std::string written_net_name(const xpnet* net);

// Checks the counts of the circuit against the fields of the compiled
// circuit format (port counts and pin counts at most 32767); reports each
// one that overflows as error 13 (a hard error).
void check_ckt_limits(vc_id* module);

}  // namespace vc
