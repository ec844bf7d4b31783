// srcgen: turns the VHDL compiler's intermediate files of one design unit,
// "<design>.smo" (model object) and "<design>.sms" (names), back into source
// text: a structural Verilog netlist "<design>.ver", a structural VHDL
// netlist "<design>.vhd" with its component declaration "<design>.vhc", or
// by default a field-by-field ASCII dump "<design>.dump".
//
// The loader reads both files whole (big-endian) and refuses, with status
// 255 as for a short read, anything the writers could not follow: negative
// counts and name lengths, counts larger than the rest of the file, record
// sizes below the bytes read, port numbers outside 1..port count, pin nets
// outside 1..ports + internal nets, type codes of 0 or below, above 6144, or
// naming a model past the model list (128..1024 and 1025..4096; 4097..6144
// are user-defined primitives). Output files are written under a temporary
// name and renamed into place only when complete.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "lib/xpt/xpt_outfile.h"

// Exit statuses.
inline constexpr int SG_EXIT_USAGE = 1;     // usage, missing input file, design name too long
inline constexpr int SG_EXIT_SYSTEM = 255;  // short read, corrupt input, output not written

// Longest file name the program builds.
inline constexpr size_t SG_MAX_FILENAME = 255;

// A counted name as loaded: the stored (even-rounded) length and the text.
struct smo_name {
  int16_t size = 0;
  std::string text;
};

struct smo_pin {
  int32_t mode = 0;  // 1 output, 2 input, 0 bidirectional
  int32_t net = 0;
};

struct smo_component {
  int32_t size = 0;
  int32_t type = 0;
  int32_t pin_count = 0;
  int32_t assoc_bytes = 0;
  int32_t generic_count = 0;
  std::vector<smo_pin> pins;
  std::vector<smo_name> assocs;    // formal names, pin order (may be fewer than pins)
  std::vector<smo_name> generics;  // generic map expressions
};

struct SmoHeader {
  int16_t flag = 0;
  int16_t out_ports = 0;
  int16_t in_ports = 0;
  int16_t total_ports = 0;
  int32_t components = 0;
  int32_t section_size = 0;
  int32_t nets = 0;
  int32_t models = 0;
  int32_t version = 0;
};

struct smo_data {
  SmoHeader header;
  std::vector<std::pair<int32_t, int32_t>> ports;  // (port number, net number)
  std::vector<smo_component> components;
};

struct sms_port {
  int32_t number = 0;
  smo_name name;
  int32_t position = -1;  // entry (number - 1) holds the file index of port `number`
};

struct sms_net {
  int32_t number = 0;
  smo_name name;
};

struct sms_model {
  smo_name name;
  int32_t port_count = 0;
  std::vector<smo_name> ports;
};

struct SmsHeader {
  int16_t ports = 0;
  int32_t components = 0;
  int32_t nets = 0;
  int32_t models = 0;
  int32_t generics = 0;
};

struct sms_data {
  SmsHeader header;
  std::vector<sms_port> ports;       // file order
  std::vector<smo_name> components;  // instance names
  std::vector<sms_net> nets;         // internal nets
  std::vector<sms_model> models;
  std::vector<smo_name> generics;
};

// One loaded pair.
struct smos_pair {
  std::string design;
  smo_data smo;
  sms_data sms;
};

// The command-line switches.
struct command_line_switch {
  bool vhdl = false;
  bool verilog = false;
  bool output_dir_given = false;
  std::string output_dir;
  bool capitalize = false;
  bool timescale = true;
};

extern command_line_switch sg_switches;
extern smos_pair* smos_handle;

// Loads "<design>.smo" and "<design>.sms". A file that cannot be opened:
// message, status 1; a short read or corrupt content: status 255.
smos_pair* smosLoad(const std::string& design);

// Language of smosGetNetName.
inline constexpr int SMOS_VHDL = 0, SMOS_VERILOG = 1;

// The connection text of pin `pin` (from 0) of component `comp` (from 0).
std::string smosGetNetName(smos_pair& h, size_t comp, size_t pin, int language);
// The name of a port by its number (1..port count).
std::string& smosPortName(smos_pair& h, int32_t number);
// The model name of a component type, or "" for a behaviour model code.
std::string smosGetComponentTypeName(const smos_pair& h, int32_t type);
// A name as the Verilog writer prints it.
std::string escaped_name(const std::string& name);
// An upper-cased copy.
std::string smosCapitalize(const std::string& name);
// 1 for TSB/TSI, 4 for BUFF/INVF/NAND_LATCH/NOR_LATCH, 3 for wired primitives, else 0.
int smosGetGateType(int32_t type);

// Vector elements "<base>__<digits>": base and index; the VHDL form
// "<base>(<digits>)" written in place.
bool SMOS_GetVectorName(const std::string& name, std::string& base, long& index);
void SMOS_ConvertVhdlArrayElem(std::string& name);

// The writers.
void smosDump(smos_pair& h);
void smos2verilog(smos_pair& h);
void smos2vhdl(smos_pair& h);

// An output file written through xpt_outfile: under a temporary name beside
// it and renamed into place by commit() (links followed, FIFOs and devices
// written in place). A file that cannot be created: the
// system error for "fopen", status 255; a failed write, flush, close or
// rename: the partial file is removed, message, status 255.
class sg_output {
 public:
  explicit sg_output(const std::string& name);
  ~sg_output();
  sg_output(const sg_output&) = delete;
  sg_output& operator=(const sg_output&) = delete;
  FILE* stream() const { return out_.fp(); }
  void print(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void put(const std::string& text);
  void commit();
  // Removes the partial files of every output not committed yet.
  static void remove_pending();

 private:
  [[noreturn]] void fail();
  std::string name_;
  xpt_outfile out_;
  bool failed_ = false;
};
