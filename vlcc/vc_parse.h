// The parser's state: what the grammar actions (vc_gram.y) keep between the
// tokens of a declaration or an instantiation, and the compiler-directive
// state they set. The declaration processing (vc_decl.h) reads the
// declaration state for every name of a declaration list.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "lib/xpt/xlist.h"

namespace vc {

struct vc_id;
struct vc_range;
struct vc_netrange;
struct vc_delay;
struct vc_drive_strength;

// The module and the UDP being parsed.
extern vc_id* current_module_id;
extern vc_id* current_UDP_id;

// Declaration state, set by the first tokens of a declaration.
extern std::int32_t decl_class;          // class declared by process_varlist
extern xreflist* decl_list;             // identifiers declared by this declaration
extern vc_range* decl_port_range;        // range of a port declaration, or null
extern std::uint8_t decl_net_type;       // net type code of a net declaration
extern std::uint8_t decl_charge;         // trireg charge: 0 small, 1 medium, 2 large
extern vc_netrange* decl_net_range;      // range of a net declaration, or null
extern vc_delay* decl_delay;             // delay of a net declaration, or null
extern vc_drive_strength* decl_strength; // strength of a net declaration, or null

// 1 while the bracketed list of an `edge` control of a timing check is
// parsed: the scanner then returns the edge descriptors 0x, x1, 1x, x0.
extern std::int16_t in_edge_descriptor;

// Instance state.
extern std::int32_t save_lineno;        // line of the gate type or master name
extern vc_id* current_instance;         // the named instance being parsed
extern vc_id* current_master;           // module or UDP found for the master name
extern char* current_master_name;       // master name stored in the instances
extern std::string port_name_buf;       // name of the named port of a header

// Syntax errors that could not be charged to a module or UDP (between
// descriptions, or in a header before the name). The run fails when any
// was seen, whatever the top levels.
extern int vc_outer_syntax_errors;

// 1 while a module, or a UDP, is open between its name and its end.
int vc_module_is_open();
int vc_udp_is_open();

// Parses the whole of `in` (the current input: current_ifile,
// current_input_file and yylineno already set) into the parse tree. Syntax
// errors are reported and recovered from at the next `endmodule` or
// `endprimitive`, in a header as well; a module or UDP that the input leaves
// open is closed as faulty. Include files still open are closed. Returns 0
// when the parser read the input to its end, 1 when it gave up.
int vc_parse(std::FILE* in);

}  // namespace vc
