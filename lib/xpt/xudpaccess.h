// The primitive library file "<model>.prm": the user-defined primitives
// (UDPs) of a circuit compiled from Verilog, with their names, pin names and
// truth tables. Element type 4097 + i of the compiled circuit is UDP i of
// this library. The Verilog compiler writes the file with the record writers
// of xptio.h (xptfPutUdpFileHeader, xptfPutUdpHeader, xptfPutName,
// xptfPutUDPdata); udpLoad reads it whole. The program environment keeps the
// circuit's library (xpt_udp_load, kyp_env.udp_lib); primitive names and the
// UDP evaluation of the simulation core read it.
//
// File layout (big-endian): int32 version 0, int32 1, int32 UDP count N;
// then per UDP a kyp_udp_header, its name, its output pin name, its I input
// pin names (counted names) and its table of R rows of W bytes.
#pragma once

#include <cstdint>

// Table symbol codes, one byte per table entry.
enum kyp_udp_symbol : unsigned char {
  KYP_UDP_SYM_0 = 2,         // 0
  KYP_UDP_SYM_1 = 3,         // 1
  KYP_UDP_SYM_X = 4,         // x
  KYP_UDP_SYM_B = 6,         // b
  KYP_UDP_SYM_ANY = 7,       // ?
  KYP_UDP_SYM_NOCHANGE = 8,  // - (also (00), (11), (xx), (bb), (?b))
  KYP_UDP_SYM_R = 9,         // r, (01), (0b), (b1)
  KYP_UDP_SYM_F = 10,        // f, (10), (1b), (b0)
  KYP_UDP_SYM_P = 11,        // p
  KYP_UDP_SYM_N = 12,        // n
  KYP_UDP_SYM_STAR = 13,     // *
  KYP_UDP_SYM_0X = 14,       // (0x)
  KYP_UDP_SYM_0Q = 15,       // (0?)
  KYP_UDP_SYM_1X = 16,       // (1x)
  KYP_UDP_SYM_1Q = 17,       // (1?)
  KYP_UDP_SYM_X0 = 18,       // (x0)
  KYP_UDP_SYM_X1 = 19,       // (x1)
  KYP_UDP_SYM_XQ = 20,       // (x?), (xb)
  KYP_UDP_SYM_Q0 = 21,       // (?0)
  KYP_UDP_SYM_Q1 = 22,       // (?1)
  KYP_UDP_SYM_QX = 23,       // (?x), (bx)
  KYP_UDP_SYM_QQ = 24,       // (??)
};

// Kinds of a UDP (kyp_udp.kind).
constexpr int32_t KYP_UDP_SEQUENTIAL = 0;
constexpr int32_t KYP_UDP_COMBINATIONAL = 1;

// One user-defined primitive of a loaded library.
struct kyp_udp {
  int32_t inputs;        // input count I
  int32_t kind;          // 1 combinational, 0 sequential
  int32_t init_value;    // initial output code (sequential: 2 = 0, 3 = 1, 4 = x)
  int32_t rows;          // row count R
  int32_t width;         // row width W (at least I + 1, or I + 2 when sequential)
  char* name;            // the UDP's name
  char* out_name;        // the output pin's name
  char** in_names;       // the I input pin names, in pin order
  unsigned char* table;  // R x W symbol bytes, rows in file order
};

// A loaded library.
struct kyp_udp_lib {
  char* name;       // the name given to udpLoad (without ".prm")
  int32_t count;    // number of UDPs
  kyp_udp** udps;   // the UDPs in file order (UDP 0 first)
};

// Reads "<name>.prm" whole and stores a new library through out. Returns 0;
// -1 when the file cannot be opened (no message: a circuit without UDPs has
// no library); -2 close failed; -3 a read failed or the file is corrupt
// (negative counts, a row width too small for the inputs, counts larger than
// the file); -10 wrong version. Every code but -1 is reported through
// udp_lib_message on standard output. After a failure nothing is stored
// (out is set to null) and no memory is kept.
int udpLoad(const char* name, kyp_udp_lib** out);

// Frees a library made by udpLoad with all its UDPs; null is ignored.
void udpDestroyHandle(kyp_udp_lib* lib);

// Prints the text of the primitive-library message with code -1 .. -15
// (formatted with the further arguments) on standard output, without a
// message prefix, and returns the code. Texts: -1 "Cannot open file %s.\n",
// -2 "Cannot close file %s.\n", -3 "System error doing read().\n", -4 "System
// error doing write().\n", ... -10 "Udp file '%s' has wrong version
// number.\n" ... -15 "Invalid literal pair %s, no transition.\n".
int udp_lib_message(int code, ...);
