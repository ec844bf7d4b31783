// The module writer's frame: per library the start and end (statistics to
// the log), per module the header, declarations, class comment, input
// section and "endmodule", the instance line format, and the module of a
// primitive that cannot be converted.
//
// Lines: comments in column 0; declarations and instances indented by two
// blanks per nesting level (always 1). An instance line reads
//   "  gate base_INST (out,in1,in2);"
// and adds 1 to the library's instance count. A name that begins with "\"
// (an escaped identifier) is always followed by a blank, so the "," or ";"
// after it stays a separate token.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "udp2kyp/udp_model.h"
#include "udp2kyp/udp_verify.h"

namespace udp {

// Start of a library: stores the streams and the cell flag (1 writes the
// celldefine directive), clears the counts and the not-converted names.
void vInitVerOut(std::FILE* out, std::FILE* log, int cellFlag);
// Counts one primitive that reached "endtable".
void vAddUdpVerOut();
// End of a library: the endcelldefine line (cell flag 1) and the statistics
// block in the log.
void vDeinitVerOut();

// A primitive that is not converted: no module is written for it, its own
// text stays in the converted library (`vEndPrimitive`), its name is listed
// under "UDP not converted:" and a warning gives the reason.
void vAddUnknownUdp(const UdpInp& u, const std::string& reason);

// Starts collecting a module: its lines are kept instead of written and its
// instances recorded, until `tEndModule`.
void vBeginModule();
// Ends the collection: the module's text and instances, which leave the
// library's instance count until `vSetPendingModule` keeps them.
struct ModuleText {
  std::string text;
  std::vector<ModInst> insts;
};
ModuleText tEndModule();
// Keeps a collected module as the text that replaces the primitive being
// read (written when the scanner reaches "endprimitive") and counts its
// instances.
void vSetPendingModule(ModuleText m);
// At "endprimitive": writes the pending module, or, when the primitive was
// not converted, `raw` (the primitive's own text from "primitive" to
// "endprimitive").
void vEndPrimitive(const std::string& raw);
// Primitives of all libraries so far that were not converted.
int iGetNmbNotConverted();

// Frame steps 2 to 6: header, declarations, initial statement; allocates the
// input flags for the inputs of the table (`pInpNames`).
void vWriteModuleHead(const UdpInp& u);
// Frame steps 8 and 9: the input section (inverters and buffers that the
// body asked for, in port order) and "endmodule". Returns the gates written.
int iAddInpInvBuf(const NameLink& inputs, int level);

// A comment line in column 0 ("//..." given whole).
void vWriteComment(const std::string& text);
// An instance line: gate base_INST (out,inputs...). Counts it.
void vWriteInst(const std::string& gate, const std::string& base, const std::string& out,
                const std::vector<std::string>& inputs);

// The inverted (in_INV, sets flag bit 1) and buffered (in_BUF, bit 2) net of
// input k of the module being written.
std::string pcInvInp(const NameLink& inputs, int k);
std::string pcBufInp(const NameLink& inputs, int k);

// Clears flag bits of input k (a body that wrote the input's inverter or
// buffer itself, so the input section does not write it again).
void vClearInpFlag(int k, int bits);

// Instance count of the library so far (for builders that must know whether
// they wrote a gate).
int iGetNmbInst();

// `name`, followed by a blank when it is an escaped identifier.
std::string pcVerName(const std::string& name);

}  // namespace udp
