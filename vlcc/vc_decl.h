// Module and UDP declaration processing as the grammar meets them: the
// module record and its scope at the header, the declaration of every name
// of a port, net, reg or UDP declaration with its bits, and the end of a
// module or UDP, which files it in the dictionary of the input it came from
// and prepares an error-free module for elaboration.
#pragma once

#include <cstdint>
#include <string_view>

#include "lib/xpt/xlist.h"

namespace vc {

struct vc_id;
struct vc_scope;
struct vc_expr;
struct vc_range;

// The hard error count when the current module or UDP began and ended; a
// module or UDP is faulty when they differ.
extern int nerror_modbegin;
extern int nerror_modend;

// Creates the module `name` (not declared in any scope) with the directive
// state in force, makes it current_module_id and opens its scope; returns
// the scope.
vc_scope* vc_declare_module(std::string_view name);
// Ends the current module: files it in moduletab (source files; a name
// already used by a source module or UDP gives source error 6) or in the
// dictionary of the library file being read; an error-free module gets its
// port snet lists, the default net type for its ports and its escaped
// names checked; a module with new hard errors gets flag 0x10. Closes its
// scope.
void vc_process_module();
// Creates the UDP `name` with its scope (the grammar's action after the
// name of a `primitive`); makes it current_UDP_id.
vc_id* vc_declare_UDP(std::string_view name);
// Ends the current UDP with its table (null after a syntax error): files it
// in udptab or the library file's dictionary (source error 7 for a name
// already used), sets flag 0x10 when it had errors, closes its scope.
void vc_process_UDP(xreflist* table);

// Declares one name of the current declaration (decl_class and the rest of
// the declaration state of vc_parse.h) with its bits.
void process_varlist(std::string_view name);
// Declares one net of a net declaration with assignment and hands the
// assignment to the continuous-assignment processing.
void process_netdecl_assignment(std::string_view name, vc_expr* value);
// Declares the regs of one reg declaration (a list of vc_regvar) with the
// vector range `range` (or null); returns the list of their identifiers.
xreflist* declare_reg_list(xreflist* regvars, vc_range* range);

// 1 when `name` occurs in the port list `ports` (null entries passed over,
// named ports by their expression), else 0. Selects of the name in the
// port list are checked against `range` (source errors 26, 27, 28).
int check_port_decl(std::string_view name, xreflist* ports, const vc_range* range);
// The same over the members of one concatenation (a list of vc_portexpr).
int check_idportdecl_against_concatport(std::string_view name, xreflist* members,
                                        const vc_range* range);

}  // namespace vc
