// The circuit tables shared by the fault-list importers (importz for fog
// lists, importv for Verifault lists): elements with their pins and fanout
// chains, nets with their driver and fanout, the element and net name
// tables, and the stuck-at fault table (a weight and a status per stuck-at
// value of every element pin). The importers place foreign fault records
// into the fault table (import_apply.h) and write it as a fault list.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Status of a fault-table slot never set.
constexpr uint8_t IMPORT_NO_STATUS = 12;

struct ImportPin {
  int32_t net = 0;
  int32_t dir = 0;
  int32_t next_elt = 0;  // next input pin on the same net (fanout chain)
  int32_t next_pin = 0;
};

struct ImportNet {
  int32_t head_elt = 0;  // fanout chain: the input pin read last comes first
  int32_t head_pin = 0;
  int32_t driver = 0;    // element whose pin 1 is on the net; 0 when none
  int32_t fanout = 0;    // input pins on the net
};

// One stuck-at fault slot pair of a pin.
struct ImportFault {
  int32_t weight[2] = {0, 0};  // 0: not recorded
  uint8_t status[2] = {IMPORT_NO_STATUS, IMPORT_NO_STATUS};
};

// Open-addressing name table of {name, number}: xpt_hash start slot and
// probe step, size xpt_prime_of_at_least(count); names inserted in file
// order without duplicate check, a lookup returns the first equal name on
// the probe path. Names compare ignoring case or exactly.
class NameTable {
 public:
  // False when no table size exists for that many names.
  bool init(int32_t count, bool ignore_case);
  void insert(const std::string& name, int32_t number);
  // The number of the name, or -1 when it is not in the table.
  int32_t lookup(const std::string& name) const;

 private:
  struct Slot {
    std::string name;
    int32_t number = 0;
    bool used = false;
  };
  std::vector<Slot> slots_;
  bool ignore_case_ = true;
};

// Which importer's circuit messages to print.
enum class ImportFlavor { kFog, kVerifault };

struct ImportTables {
  ImportFlavor flavor = ImportFlavor::kFog;
  int32_t num_elts = 0;
  int32_t num_nets = 0;
  std::vector<int64_t> elt_first;   // element e's pins are pins[elt_first[e] + 1 .. + pin count]
  std::vector<int32_t> elt_pins;    // pin count, index 1..num_elts
  std::vector<int32_t> elt_type;    // primitive type, index 1..num_elts
  std::vector<ImportPin> pins;      // all pins, element after element
  std::vector<ImportNet> nets;      // index 1..num_nets
  std::vector<ImportFault> faults;  // parallel to pins
  NameTable elt_name;
  NameTable net_name;

  ImportPin& pin(int32_t e, int32_t p) { return pins[static_cast<size_t>(elt_first[e] + p - 1)]; }
  ImportFault& fault(int32_t e, int32_t p) { return faults[static_cast<size_t>(elt_first[e] + p - 1)]; }
};

// Reads the compiled circuit `<model>.ckt` into the tables and registers the
// circuit with the base library (so that the .nam queries find it). Every
// count is checked against the file before it sizes anything; an error
// prints the flavor's circuit message and ends the program with status 99.
void read_ckt_tables(ImportTables* t, const std::string& model);

// Reads `<model>.nnm`: one "%d %d %d %d %s" line per net, then one "%d %s"
// line per element, names of any length. Numbers outside the circuit,
// malformed lines and an early end end the program with status 99.
void read_nnm_tables(ImportTables* t, const std::string& model);

// Prints an importer message (severity ERROR, number 9999) on standard
// error; with `status` >= 0 the program then ends with that status.
void import_error(int status, const char* format, ...) __attribute__((format(printf, 2, 3)));
