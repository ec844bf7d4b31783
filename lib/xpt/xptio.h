// Binary record layer of the compiled circuit (.ckt), primitive library
// (.prm) and hierarchy name (.nam) files.
//
// Each function moves one fixed record, a run of records, a counted name or
// a 16/32-bit scalar between memory and an open file: on a descriptor
// (read/write) or on a stream (fread/fwrite). The files are big-endian with
// no padding; the records in memory hold HOST-order values, and these
// functions convert every 16- and 32-bit field on the way in and out
// (through xpt_endian.h). Callers therefore never swap bytes themselves.
//
// Result conventions:
//  - whole-record calls return 0 when everything moved, 1 otherwise;
//  - counted-record readers return the number of whole records that arrived;
//  - scalar and name calls return 0, -4 for a failed read, -5 for a failed
//    write. A short transfer (end of file inside the scalar) is a failure.
// Descriptor reads and writes are retried after an interrupting signal and
// after partial transfers, so a pipe behaves like a plain file.
// The functions print nothing and close nothing, except xptGetName (its two
// messages on standard error) and xptGetWholeCktElement (exit status 44).
#pragma once

#include <cstdint>
#include <cstdio>

// ---- Compiled circuit file (.ckt), format version 4 ----------------------

// The 28-byte header at the start of a .ckt file.
struct kyp_ckt_header {
  int16_t flags;       // 0x100: compiled from Verilog (clear: from VHDL); fodelay sets 0x4000|0x0010
  int16_t outputs;     // output port count
  int16_t inputs;      // input port count
  int16_t ports;       // total port count (number of port records)
  int32_t elements;    // element count
  int32_t elem_size;   // bytes of the element section (sum of the record sizes)
  int32_t nets;        // net count
  int32_t reserved;    // written as 0
  int32_t version;     // format version, 4
};

// Flag bit of kyp_ckt_header.flags: the circuit was compiled from Verilog.
constexpr int16_t KYP_CKT_FLAG_VERILOG = 0x100;
// The format version of the compiled circuit file.
constexpr int32_t KYP_CKT_VERSION = 4;
// Bytes of the .ckt header.
constexpr int KYP_CKT_HEADER_SIZE = 28;

// One 8-byte port record: outputs first, then inputs.
struct kyp_ckt_port {
  int32_t port;  // port number, 1 .. total port count
  int32_t net;   // net number, 0 (no net) .. net count
};

// The 12-byte header of an element record.
struct kyp_ckt_element {
  int32_t size;  // record size in bytes, header included; a multiple of 4
  int32_t type;  // primitive type code (kyp_prim_type)
  int32_t pins;  // pin count P
};

// One 8-byte pin record of an element (pin 1 first, outputs first).
struct kyp_ckt_pin {
  int32_t dir;  // 1 output, 2 input; bit 0x8 may be set (faults ignored)
  int32_t net;  // net number, 1 .. net count
};

// Direction bit of kyp_ckt_pin.dir set on pins whose faults are ignored.
constexpr int32_t KYP_CKT_PIN_NOFAULT = 0x8;

// One element record as read by xptGetWholeCktElement: the pin records and
// the parameter words lie in the caller's buffer.
struct kyp_ckt_element_desc {
  int32_t type;         // primitive type code
  int32_t pins;         // pin count
  int32_t nparams;      // parameter-word count
  kyp_ckt_pin* pin;     // the pin records (in the caller's buffer)
  int32_t* params;      // the parameter words, right behind the pin records
};

// ---- Primitive library file (.prm) ---------------------------------------

// The 12-byte file header.
struct kyp_udp_file_header {
  int32_t version;  // 0
  int32_t one;      // written as 1, not read
  int32_t count;    // number of user-defined primitives
};

// The 20-byte header of one user-defined primitive.
struct kyp_udp_header {
  int32_t inputs;      // input count I
  int32_t kind;        // 1 combinational, 0 sequential
  int32_t init_value;  // sequential: 2 = 0, 3 = 1, 4 = x; combinational: 1
  int32_t rows;        // row count R
  int32_t width;       // row width W: I + 1 (combinational), I + 2 (sequential)
};

// ---- Hierarchy name file (.nam) ------------------------------------------

// The 12-byte file header.
struct kyp_nam_header {
  int32_t version;  // 3400 from the Verilog compiler, 0 from the flattener
  int32_t models;   // model count M
  int32_t comps;    // component count C
};

// The 16-byte model record.
struct kyp_nam_model {
  int32_t flags;  // model attribute bits (8: cell model)
  int32_t ports;  // port count P
  int32_t comps;  // component-slot count K
  int32_t nets;   // node count N
};

// One 8-byte component pin record.
struct NamCompPin {
  int32_t pin;  // pin word
  int32_t net;  // flat net number of the port
};

// Longest counted name (stored length) that readers accept and writers write.
constexpr int XPT_MAX_COUNTED_NAME = 2048;

// ---- .ckt records ----------------------------------------------------------

// Reads the 28-byte .ckt header. 0 / 1.
int xptGetCktHeader(int fd, kyp_ckt_header* hdr);
int xptfGetCktHeader(FILE* fp, kyp_ckt_header* hdr);
// Reads up to n port records; returns the number of whole records read
// (0 after a failed read).
int xptGetCktPorts(int fd, kyp_ckt_port* buf, int n);
int xptfGetCktPorts(FILE* fp, kyp_ckt_port* buf, int n);
// Reads the 12-byte header of an element record. 0 / 1.
int xptGetCktElement(int fd, kyp_ckt_element* elem);
int xptfGetCktElement(FILE* fp, kyp_ckt_element* elem);
// Reads up to n pin records; returns the whole records read, -1 after a
// failed read.
int xptGetCktElemPorts(int fd, kyp_ckt_pin* buf, int n);
// Reads n 32-bit words (pin records and parameter words). 0 / 1.
int xptGetWordArray(int fd, int32_t* buf, int n);
int xptfGetWordArray(FILE* fp, int32_t* buf, int n);

// Writes the 28-byte .ckt header. 0 / 1.
int xptfPutCktHeader(FILE* fp, const kyp_ckt_header* hdr);
// Writes n port records; returns records written minus n (0 when all went).
int xptfPutCktPorts(FILE* fp, const kyp_ckt_port* buf, int n);
// Writes one port record built from its two numbers. 0 / 1.
int xptfPutCktPort(FILE* fp, int32_t port, int32_t net);
// Writes the 12-byte header of an element record. 0 / 1.
int xptfPutElement(FILE* fp, const kyp_ckt_element* elem);
// Writes one 8-byte pin record. 0 / 1.
int xptfPutElementPort(FILE* fp, const kyp_ckt_pin* pin);
// Writes n parameter words. 0 / 1.
int xptfPutGenerics(FILE* fp, const int32_t* words, int n);
// Writes any run of n 32-bit words. 0 / 1.
int xptfPutWordArray(FILE* fp, const int32_t* words, int n);

// Reads one whole element record: its header, then size - 12 bytes of pin
// records and parameter words into buf (limit bytes, 4-byte aligned), and
// fills desc. Returns only on success; an incomplete header or body, a size
// above limit, a size that is not a multiple of 4, or a size smaller than
// its header and pin records (or a negative pin count) ends the program
// with exit status 44 after a message on standard error.
void xptGetWholeCktElement(int fd, kyp_ckt_element_desc* desc, int32_t* buf, int limit);

// ---- .prm records ----------------------------------------------------------

// Reads the 12-byte .prm file header. 0 / 1.
int xptGetUDPFileHeader(int fd, kyp_udp_file_header* hdr);
// Reads the 20-byte header of one primitive. 0 / 1.
int xptGetUDPHeader(int fd, kyp_udp_header* hdr);
// Reads a table of rows x width bytes. 0 / 1.
int xptGetUDPdata(int fd, unsigned char* buf, int rows, int width);
// Writes the .prm file header. 0 / 1.
int xptfPutUdpFileHeader(FILE* fp, const kyp_udp_file_header* hdr);
// Writes the header of one primitive. 0 / 1.
int xptfPutUdpHeader(FILE* fp, const kyp_udp_header* hdr);
// Writes n table bytes (one row). 0 / 1.
int xptfPutUDPdata(FILE* fp, const unsigned char* bytes, int n);

// ---- .nam records ----------------------------------------------------------

// Reads the 12-byte .nam header. 0 / 1.
int xptGetNamHeader(int fd, kyp_nam_header* hdr);
// Reads one 16-byte model record. 0 / 1.
int xptGetNamModel(int fd, kyp_nam_model* model);
// Reads n component pin records in one transfer. 0 / 1.
int xptGetNamPins(int fd, NamCompPin* buf, int n);
// Writes the .nam header. 0 / 1.
int xptfPutNamHeader(FILE* fp, const kyp_nam_header* hdr);
int xptPutNamHeader(int fd, const kyp_nam_header* hdr);
// Writes one model record. 0 / 1.
int xptfPutNamModel(FILE* fp, const kyp_nam_model* model);
int xptPutNamModel(int fd, const kyp_nam_model* model);
// Writes one component pin record. 0 / 1.
int xptfPutNamCompPin(FILE* fp, const NamCompPin* pin);
// Writes n component pin records. 0 / 1.
int xptPutNamCompPins(int fd, const NamCompPin* buf, int n);

// ---- Scalars and counted names ---------------------------------------------

// Read a 16- or 32-bit integer. 0 / -4.
int xptGetShort(int fd, int16_t* out);
int xptGetInt(int fd, int32_t* out);
// Write the 16- or 32-bit integer at p. 0 / -5.
int xptPutShort(int fd, const int16_t* p);
int xptPutInt(int fd, const int32_t* p);
int xptfPutShort(FILE* fp, const int16_t* p);
int xptfPutInt(FILE* fp, const int32_t* p);
// Write a 32-bit integer given by value. 0 / -5.
int xptPutConstInt(int fd, int32_t value);
int xptfPutConstInt(FILE* fp, int32_t value);

// Reads a counted name into a new string (release it with sf_free). A stored
// length above 2048 or below 0 prints "Cannot load name of length %d\n", a
// text shorter than its length by more than its pad byte prints "Expected
// name of %d chars, found %d chars: %s\n" (both on standard error). 0 / -4.
int xptGetName(int fd, char** out);
// Write s as a counted name: the 16-bit length rounded up to even, then the
// characters (the NUL pads an odd length). A name whose stored length would
// exceed 2048 is refused (nothing written, -5); null writes the empty name.
// 0 / -5.
int xptPutName(int fd, const char* s);
int xptfPutName(FILE* fp, const char* s);

// ---- Byte-order and memory helpers -----------------------------------------

// Reverses in place the four bytes of each of n 32-bit words.
void xptSwapEndian(void* buf, int n);
// Exchanges in place the two bytes of each of n 16-bit items.
void xptSwapEndianShort(void* buf, int n);
// Copies n 32-bit words from *src to *dst exchanging the two 16-bit halves of
// each word; advances both cursors by 4n bytes and returns the old *dst.
char* xptCopyEndian(char** src, char** dst, int n);
// The pointer, 32-bit or 16-bit integer stored at a possibly unaligned
// address, in the host's own layout (for in-memory records, not file bytes).
void* mem2ptr(const void* p);
int32_t mem2int(const void* p);
int16_t mem2short(const void* p);
