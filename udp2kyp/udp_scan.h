// The scanner of udp2kyp. One pass over a library file does two jobs: in
// the copy state every byte outside primitive definitions goes to the
// converted library unchanged (comments, strings, CR LF, NUL and bytes
// >= 0x80 included); the keyword "primitive" (a whole word outside comments
// and strings) switches to the header state, where the primitive is turned
// into tokens for the parser; "table" switches to the table state (edges,
// row symbols), "endtable" back to the header state and "endprimitive" back
// to copying. Comments inside a primitive are dropped.
#pragma once

#include <cstdio>

namespace udp {

// Start states of the scanner.
enum ScanState { SCAN_COPY, SCAN_HEADER, SCAN_TABLE };

// The longest token the scanner accepts, terminator included; a longer one
// ends the program ("Input string too long, limit 8192", status 1).
inline constexpr int kTokenLimit = 8192;

// Sets the start state to copy (program start).
void lexinit();
// Starts a new library file: reads `in`, copies to `out`, copy state,
// nothing pushed back, line 1.
void vStartScanFile(std::FILE* in, std::FILE* out);
// The next token of the current file (token codes of the generated parser);
// 0 at the end of the file.
int iScanToken();
// Text of the last token, of the last identifier and of the last edge token.
const char* pcTokenText();
const char* pcLastIdent();
const char* pcLastEdge();
// Reports the parser's syntax error ("at or near token" with the current
// token text) through the message layer.
void vSyntaxError(const char* msg);
// The current start state (for tests).
ScanState eScanState();

}  // namespace udp
