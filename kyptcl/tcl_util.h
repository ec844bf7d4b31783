// What every command procedure of the Tcl command layer shares: setting the
// interpreter result, reading a number word, the `destroy` subcommand, and
// the block subcommands `children` and `gatecount` that circuit objects and
// module-index objects answer alike.
#pragma once

#include <tcl.h>

#include <initializer_list>
#include <string>

struct CircuitTree;

namespace kyptcl {

// Sets `text` as the interpreter result; returns TCL_ERROR.
int fail(Tcl_Interp* interp, const std::string& text);

// Sets `text` as the interpreter result; returns TCL_OK.
int ok(Tcl_Interp* interp, const std::string& text);

// Sets the number (decimal) as the interpreter result; returns TCL_OK.
int okNumber(Tcl_Interp* interp, long long n);

// The parts joined into one text (message building).
std::string cat(std::initializer_list<std::string> parts);

// The subcommand every object command ends with: "destroy" deletes the
// object's command argv[0] (its delete procedure releases the object) with
// an empty result; any other word fails as an unknown subcommand.
int lastSubcommand(Tcl_Interp* interp, const std::string& sub, const char** argv);

// A word read as a decimal integer (leading blanks, a sign, digits; what
// follows the digits is not looked at); false when it does not begin with a
// number or the number does not fit 64 bits.
bool parseWide(const char* word, long long* out);

// `<obj> children [<block>]`: with exactly three words the block named by
// the full path argv[2] ("" the top block), else the top block; the result
// lists the full paths of its sub-blocks in tree order.
int blockChildren(Tcl_Interp* interp, CircuitTree* tree, int argc, const char** argv);

// `<obj> gatecount [-deep] [<block>]`: the number of elements of the
// block's own range, or of its deep range with -deep; the last word that is
// not an option names the block (default the top block).
int blockGateCount(Tcl_Interp* interp, CircuitTree* tree, int argc, const char** argv);

}  // namespace kyptcl
