// Placing foreign fault records into the importers' fault table: pin names
// by primitive type, faults on the ports of component instances (cells)
// carried to the gates inside them, and the output fault list with its
// statistics. Shared by importz and importv.
#pragma once

#include <functional>
#include <string>

#include "lib/xpt/xpt_filebuf.h"
#include "lib/xpt/xpt_nam_query.h"
#include "tools/faults/import_tables.h"

struct Importer {
  ImportTables t;
  bool add_multiple_input_faults = true;   // off with -no_multiple
  bool list_multiple_input_faults = false;  // -list_multiple
  int no_translate_cnt = 0;
  int multiple_output_faults = 0;
  int multiple_input_faults = 0;
  // Records the current record's fault at element e, pin p.
  std::function<void(int32_t e, int32_t p)> record;
};

// The pin number of a pin name on element e (names compared ignoring case;
// importv also accepts a 0-based pin index "n" as pin n + 1), or 0 when the
// name does not map or the number lies beyond the element's pins.
int32_t map_pin_name(const ImportTables& t, int32_t e, const std::string& name, bool numeric_index);

// Places the current record at the gates of instance `inst` that its port
// `pin` reaches (importz rules: one side, the record's). `desc` describes
// the record for the reports on standard output. 1 when placed.
int apply_to_instance_fog(Importer* im, const xpt_nam_inst* inst, const std::string& pin, bool output_side,
                          const std::string& desc);

// The same with importv's rules: exact port names, both sides searched.
int apply_to_instance_lst(Importer* im, const xpt_nam_inst* inst, const std::string& pin, const std::string& desc);

// Writes every fault of non-zero weight (element, pin, stuck-at-0 first)
// to `out_name` through a temporary file, then prints the statistics.
// Ends the program with status 99 when the output cannot be created or
// written, and without faults (the message; no file written, an existing
// one left as it was); otherwise returns.
void write_import_output(Importer* im, const std::string& out_name, int argc, char** argv);

// Registers the -no_multiple and -list_multiple flags both importers take;
// call in the place the flags should appear in the help.
void init_multiple_fault_args(int* no_multiple, int* list_multiple);

// Ends the program with status 99, before anything is read or written, when
// an input of the import (the model's .ckt, .nnm and .nam, the foreign list
// `input`) exists but is not a regular file, or when `out_name` is one of
// them. Call once the names are known.
void check_import_files(const char* model, const std::string& input, const std::string& out_name);

// Sets the importer's flavor and multiple-input choices and reads the
// circuit's element and name tables for `model`.
void load_import_tables(Importer* im, ImportFlavor flavor, int no_multiple, int list_multiple, const char* model);

// Opens the foreign fault list `name` into `buf`; ends the program with
// status 99 when it cannot be opened.
void open_import_input(xpt_file_buf* buf, const std::string& name);

// Counts a record that no instance in `insts` took and reports it on
// standard output with `desc` and the first instance's model type.
void report_fault_not_found(Importer* im, const xpt_nam_inst* insts, const std::string& desc);

// Closes the input, writes the output fault list and returns the program's
// exit status: 99 after a read error, else 0.
int finish_import(Importer* im, xpt_file_buf* buf, bool read_error, const std::string& out_name, int argc,
                  char** argv);
