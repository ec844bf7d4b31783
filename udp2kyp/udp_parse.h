// The parser of udp2kyp (generated from udp_gram.y): reads one library file
// through the scanner (udp_scan.h), feeding every primitive to the table
// model (udp_model.h).
#pragma once

namespace udp {

// Parses the library file the scanner was started on, to its end. Returns 0
// when the whole file was read, 1 after a syntax error (reported; the rest
// of the file is neither read nor copied).
int iParseLibrary();
// Clears the parser's row position and port-list state (start of a file).
void vResetParser();

}  // namespace udp
