// The primitive table (see xpt_prim.h).
#include "lib/xpt/xpt_prim.h"

#include <cstring>

#include "lib/xpt/xpt_env.h"

// Two independent tables answer questions about primitive codes. Compact constant rows are
// expanded by xpt_init_kyp_prim into kyp_prim, where a code is the index and each flag letter
// becomes a byte; until that has run, the entries are all zero. The description table needs no
// set-up: xpt_GetPrimitive searches it directly and the two count functions build on that search.
// The tables hold their own numbers, so a changed input count has to be considered in both:
// WIRED_AND has a minimum of 1 input in the rows and 2 in its description.
kyp_prim_rec kyp_prim[KYP_PRIM_TABLE_SIZE];

namespace {

// Parameter lists shared by several primitives.
constexpr const char* G1 = "tplh, tphl, tplhf, tphlf, load";
// Used by the tri-state rows TSB and TSI: the G1 names plus four more for transitions to and from
// the high-impedance state.
constexpr const char* G2 = "tplh, tphl, tplhf, tphlf, load, tplz, tpzl, tphz, tpzh";
// Used by BUFF and INVF, which carry their strengths in the VHDL form and have no Verilog list.
constexpr const char* G3 = "tplh, tphl, tplhf, tphlf, load, strength0, strength1";
// P1 goes with a delay_count of 2, P2 and P3 with 3. The number of names equals the row's
// verilog_words: 4 for P1, 3 for P2, 5 for P3.
constexpr const char* P1 = "rise, fall, strength0, strength1";
constexpr const char* P2 = "rise, fall, turn_off_delay";
constexpr const char* P3 = "rise, fall, turn_off_delay, strength0, strength1";
// The pull primitives have no delays and a single strength each: strength1 for PULLUP here,
// strength0 for PULLDOWN below.
constexpr const char* P4 = "strength1";
constexpr const char* P5 = "strength0";

// One row of the table. Flags, one letter each: V var_inputs,
// S strength_drive, T tristate, W wired, X switch_gate, M memory, F storage,
// H vhdl_listed, L verilog_listed, P positional_pins.
struct Row {
  // Used unchecked as the index into kyp_prim, so it must stay within 0..127. Of two rows with the
  // same code the later would win.
  int code;
  const char* vhdl_name;
  const char* verilog_name;
  int min_inputs;
  // In every row verilog_mtm_words = verilog_words + 2 * delay_count, since each delay grows from
  // one value to three: AND_GATE has 4 + 2 * 2 = 8, BUFIF0 has 5 + 2 * 3 = 11.
  int vhdl_words, verilog_words, verilog_mtm_words;
  int delay_count;
  // The order of the letters does not matter, and a letter that the fill loop does not ask for has
  // no effect.
  const char* flags;
  const char* generics;
  const char* params;
  // A row with flag P leaves this empty. Other rows start with the output, and slots not listed
  // become null. For a memory the number of names must equal what memory_named_pins in
  // xpt_prim_names.cpp returns, because address pins are numbered from there; CMPRAM fills all 7
  // slots.
  const char* pins[KYP_PRIM_MAX_PINS];
};

// Every built-in primitive has one output. The memories' address pins follow
// their named pins and are named by rule, not stored here.
const Row kRows[] = {
    {16, "AND_GATE", "and", 1, 7, 4, 8, 2, "VSHLP", G1, P1, {}},
    {17, "NAND_GATE", "nand", 1, 7, 4, 8, 2, "VSHLP", G1, P1, {}},
    {18, "OR_GATE", "or", 1, 7, 4, 8, 2, "VSHLP", G1, P1, {}},
    {19, "NOR_GATE", "nor", 1, 7, 4, 8, 2, "VSHLP", G1, P1, {}},
    {22, "BUF", "buf", 1, 7, 4, 8, 2, "SHLP", G1, P1, {}},
    {23, "INV", "not", 1, 7, 4, 8, 2, "SHLP", G1, P1, {}},
    {24, "XOR_GATE", "xor", 2, 7, 4, 8, 2, "SHLP", G1, P1, {}},
    {25, "XNOR_GATE", "xnor", 2, 7, 4, 8, 2, "SHLP", G1, P1, {}},
    {31, "TSB", "KYP_TSB", 2, 11, 5, 11, 3, "TH", G2, nullptr, {"Z", "EN", "A"}},
    {32, "TSI", "KYP_TSI", 2, 11, 5, 11, 3, "TH", G2, nullptr, {"Z", "EN", "A"}},
    {33, "WIRED_AND", "WIRED_AND", 1, 6, 3, 9, 3, "VWHP", G1, P2, {}},
    {34, "WIRED_OR", "WIRED_OR", 1, 6, 3, 9, 3, "VWHP", G1, P2, {}},
    {35, "WIRED_BUS", "WIRED_BUS", 1, 6, 3, 9, 3, "VWHP", G1, P2, {}},
    {36, "DEL", "KYP_DEL", 1, 6, 3, 9, 3, "HP", G1, P2, {}},
    {37, "WIRED_REG", "WIRED_REG", 1, 6, 3, 9, 3, "VWHP", G1, P2, {}},
    {38, "WIRED_F0", "WIRED_F0", 1, 6, 3, 9, 3, "VWHP", G1, nullptr, {}},
    {39, "WIRED_F1", "WIRED_F1", 1, 6, 3, 9, 3, "VWHP", G1, nullptr, {}},
    {40, "WIRED_TRI0", "WIRED_TRI0", 1, 6, 3, 9, 3, "VWP", nullptr, P2, {}},
    {41, "WIRED_TRI1", "WIRED_TRI1", 1, 6, 3, 9, 3, "VWP", nullptr, P2, {}},
    {42, "BUFIF0", "bufif0", 2, 8, 5, 11, 3, "TL", nullptr, P3, {"Z", "A", "EN"}},
    {43, "BUFIF1", "bufif1", 2, 8, 5, 11, 3, "TL", nullptr, P3, {"Z", "A", "EN"}},
    {44, "NOTIF0", "notif0", 2, 8, 5, 11, 3, "TL", nullptr, P3, {"Z", "A", "EN"}},
    {45, "NOTIF1", "notif1", 2, 8, 5, 11, 3, "TL", nullptr, P3, {"Z", "A", "EN"}},
    {46, "NAND_LATCH", "KYP_NAND_LATCH", 2, 7, 4, 8, 2, "SF", nullptr, nullptr, {"Q", "SET", "CLR"}},
    {47, "NOR_LATCH", "KYP_NOR_LATCH", 2, 7, 4, 8, 2, "SF", nullptr, nullptr, {"Q", "SET", "CLR"}},
    {48, "DLATCH", "KYP_DLATCH", 4, 7, 4, 8, 2, "SFHL", G1, P1, {"Q", "D", "EN", "SET", "CLR"}},
    {49, "DFF1", "KYP_DFF1", 4, 7, 4, 8, 2, "SFHL", G1, P1, {"Q", "D", "CK", "SET", "CLR"}},
    {50, "MEMCELL", "KYP_MEMCELL", 1, 7, 4, 8, 2, "SFHL", G1, P1, {"Q", "D"}},
    {65, "RAM", "KYP_RAM", 3, 7, 4, 8, 2, "VSMHL", G1, P1, {"DO", "DI", "WE"}},
    {66, "MPRAM", "KYP_MPRAM", 8, 7, 4, 8, 2, "VSMHL", G1, P1, {"DO", "DIA", "WEA", "DIB", "WEB", "REC"}},
    {67, "CRAM", "KYP_CRAM", 5, 7, 4, 8, 2, "VSMHL", G1, P1, {"DO", "DI", "WE", "FC", "FCV"}},
    {68, "CMPRAM", "KYP_CMPRAM", 9, 7, 4, 8, 2, "VSMHL", G1, P1, {"DO", "DIA", "WEA", "DIB", "WEB", "FC", "FCV"}},
    {90, "NMOS", "nmos", 2, 6, 3, 9, 3, "XHL", G1, P2, {"D", "S", "G"}},
    {91, "PMOS", "pmos", 2, 6, 3, 9, 3, "XHL", G1, P2, {"D", "S", "G"}},
    {92, "RNMOS", "rnmos", 2, 6, 3, 9, 3, "XL", nullptr, P2, {"D", "S", "G"}},
    {93, "RPMOS", "rpmos", 2, 6, 3, 9, 3, "XL", nullptr, P2, {"D", "S", "G"}},
    {95, "BUFF", "KYP_BUFF", 1, 7, 4, 8, 2, "SHP", G3, nullptr, {}},
    {96, "INVF", "KYP_INVF", 1, 7, 4, 8, 2, "SHP", G3, nullptr, {}},
    {98, "CMOS", "cmos", 3, 6, 3, 9, 3, "XL", nullptr, P2, {"D", "S", "NG", "PG"}},
    {99, "RCMOS", "rcmos", 3, 6, 3, 9, 3, "XL", nullptr, P2, {"D", "S", "NG", "PG"}},
    {103, "PULLUP", "pullup", 0, 1, 1, 1, 0, "SLP", nullptr, P4, {}},
    {104, "PULLDOWN", "pulldown", 0, 1, 1, 1, 0, "SLP", nullptr, P5, {}},
    {126, "X_GATE", "KYP_X_GATE", 0, 0, 0, 0, 0, "P", nullptr, nullptr, {}},
};

// Description records for the netlist back-end tools, by code.
const kyp_prim_desc kDesc[] = {
    {16, 1, 1, 0, 7, 1, "AND"},         {17, 1, 1, 0, 7, 1, "NAND"},
    {18, 1, 1, 0, 7, 1, "OR"},          {19, 1, 1, 0, 7, 1, "NOR"},
    {22, 1, 1, 0, 7, 0, "BUF"},         {23, 1, 1, 0, 7, 0, "INV"},
    {24, 1, 2, 0, 7, 1, "XOR"},         {25, 1, 2, 0, 7, 1, "XNOR"},
    {31, 1, 2, 0, 11, 0, "TSB"},        {32, 1, 2, 0, 11, 0, "TSI"},
    {33, 1, 2, 0, 6, 1, "WIRED_AND"},   {34, 1, 2, 0, 6, 1, "WIRED_OR"},
    {35, 1, 2, 0, 6, 1, "WIRED_BUS"},   {36, 1, 1, 0, 6, 0, "DEL"},
    {37, 1, 2, 0, 6, 1, "WIRED_REG"},   {38, 1, 2, 0, 6, 1, "WIRED_F0"},
    {39, 1, 2, 0, 6, 1, "WIRED_F1"},    {40, 1, 2, 0, 6, 1, "WIRED_TRI0"},
    {41, 1, 2, 0, 6, 1, "WIRED_TRI1"},  {42, 1, 2, 0, 8, 0, "BUFIF0"},
    {43, 1, 2, 0, 8, 0, "BUFIF1"},      {44, 1, 2, 0, 8, 0, "NOTIF0"},
    {45, 1, 2, 0, 8, 0, "NOTIF1"},      {46, 1, 2, 0, 7, 0, "NAND_LATCH"},
    {47, 1, 2, 0, 7, 0, "NOR_LATCH"},   {48, 1, 4, 0, 7, 0, "DLATCH"},
    {49, 1, 4, 0, 7, 0, "DFF1"},        {65, 1, 3, 0, 7, 1, "RAM"},
    {66, 1, 8, 0, 7, 1, "MPRAM"},       {67, 1, 4, 0, 7, 1, "CRAM"},
    {68, 1, 9, 0, 7, 1, "CMPRAM"},      {90, 1, 2, 0, 6, 0, "NMOS"},
    {91, 1, 2, 0, 6, 0, "PMOS"},        {92, 1, 2, 0, 6, 0, "RNMOS"},
    {93, 1, 2, 0, 6, 0, "RPMOS"},       {95, 1, 1, 0, 7, 0, "BUFF"},
    {96, 1, 1, 0, 7, 0, "INVF"},        {98, 1, 3, 0, 6, 0, "CMOS"},
    {103, 1, 0, 0, 1, 0, "PULLUP"},     {104, 1, 0, 0, 1, 0, "PULLDOWN"},
};

// The letter must not be '\0': strchr also finds the terminator, so the answer would be true for
// every row.
bool has(const char* flags, char f) { return std::strchr(flags, f) != nullptr; }

}  // namespace

// Writes only the entries that have a row. Codes in the gaps, such as 20 and 21, keep the zeros of
// static storage and so read as not valid.
void xpt_init_kyp_prim() {
  if (kyp_env.prim_table_built) return;
  // The mark lives in kyp_env, not here. If it were cleared, the next call would write the same
  // contents again from the constant rows.
  kyp_env.prim_table_built = 1;
  for (const Row& r : kRows) {
    kyp_prim_rec& p = kyp_prim[r.code];
    // Clears the whole record first, so a field added later without an assignment below starts at
    // zero or null.
    p = kyp_prim_rec{};
    p.code = r.code;
    // The rows have no output column; a primitive with more outputs would need one, and its pin
    // names would have to list the outputs first.
    p.outputs = 1;
    p.min_inputs = r.min_inputs;
    p.vhdl_words = r.vhdl_words;
    p.verilog_words = r.verilog_words;
    p.verilog_mtm_words = r.verilog_mtm_words;
    p.delay_count = r.delay_count;
    p.var_inputs = has(r.flags, 'V');
    p.strength_drive = has(r.flags, 'S');
    p.tristate = has(r.flags, 'T');
    p.wired = has(r.flags, 'W');
    p.switch_gate = has(r.flags, 'X');
    p.memory = has(r.flags, 'M');
    p.storage = has(r.flags, 'F');
    // Readers test this byte to tell a real entry from a gap, whose other fields are zero too.
    p.valid = 1;
    p.vhdl_listed = has(r.flags, 'H');
    p.verilog_listed = has(r.flags, 'L');
    p.positional_pins = has(r.flags, 'P');
    p.vhdl_name = r.vhdl_name;
    p.verilog_name = r.verilog_name;
    p.vhdl_generics = r.generics;
    p.verilog_params = r.params;
    // Only pointers are copied. The texts are string literals, so they outlive any user of the
    // table and must not be freed.
    for (int i = 0; i < KYP_PRIM_MAX_PINS; ++i) p.pin_names[i] = r.pins[i];
  }
}

// A linear search, because the records are packed without gaps and cannot be indexed by code. The
// result points into constant storage that the caller must not free.
const kyp_prim_desc* xpt_GetPrimitive(int code) {
  for (const kyp_prim_desc& d : kDesc) {
    if (d.code == code) return &d;
  }
  return nullptr;
}

// The -1 has to be told apart from a real 0: PULLUP (103) has no inputs and returns 0, while
// MEMCELL (50) returns -1 although kyp_prim has a valid entry for it. For a type that allows more
// inputs this is the count in the record, not that of an element.
int xpt_GetKypNbrInputs(int code) {
  const kyp_prim_desc* d = xpt_GetPrimitive(code);
  return d ? d->inputs : -1;
}

// Every record has one output, so the result is 1 or, without a record, -1.
int xpt_getKypNbrOutputs(int code) {
  const kyp_prim_desc* d = xpt_GetPrimitive(code);
  return d ? d->outputs : -1;
}
