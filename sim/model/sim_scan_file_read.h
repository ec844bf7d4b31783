// The scan file reader's state while it reads one file, shared by the line
// dispatch (sim_scan_file.cpp) and the statement readers of TM, override,
// chain and chain-cell lines (sim_scan_file_stmts.cpp). Internal to the
// reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct num_descr;
struct scan_override;
struct scan_chain;
struct scan_chain_cell;
struct tm_entry;
struct tm_group;

struct scn_reader {
  const char* file = nullptr;  // the scan file's name, for messages
  int line_num = 0;            // the current line's number
  std::string line;            // the current line, for messages
  bool error = false;          // an error (severity 3) was reported

  // Appending in file order without walking the lists.
  num_descr** scan_tail = nullptr;
  num_descr** out_tail = nullptr;
  scan_override** override_tail = nullptr;
  scan_chain** chain_tail = nullptr;
  scan_chain_cell** cell_tail = nullptr;
  tm_entry** tm_tail = nullptr;
  tm_group** group_tail = nullptr;

  // Membership flags, per element / per net (index 0 unused).
  std::vector<uint8_t> scan_el;     // on the scan-element list
  std::vector<uint8_t> out_net;     // on the scan-out and test-point list
  std::vector<uint8_t> pending_el;  // among the pending chain cells

  // Reports an error (severity 3) and sets the error flag.
  void err(int number, const char* format, ...) __attribute__((format(printf, 3, 4)));
};

// The statement readers; `rest` is the text after the first two words.
void scn_read_tm_entry(scn_reader& r, int value, const char* rest);
void scn_read_tm_group(scn_reader& r, const char* rest);
void scn_read_override(scn_reader& r, const char* level_word, const std::string& source, const char* rest);
void scn_read_chain(scn_reader& r, const std::string& name, const char* rest);
void scn_read_chain_cell(scn_reader& r, const std::string& chain_name, const char* rest);

// Resolves a scan element name: an element, or a hierarchical instance
// holding exactly one scan storage element. Returns the element (> 0), or
// 0 when the element does not qualify, -1 when no storage element was
// found, -2 when the instance holds several. `is_instance` tells which
// kind of name it was. The element symbol, when the caller looked it up
// already, is passed in `el` (0 when the name named none).
int scn_resolve_scan_element(const char* name, int el, bool* is_instance);

// A copy in allocator memory (null for null).
char* scn_copy(const char* text);
// The value of a 0/1 word (through sim_get_value), or -1.
int scn_zero_one(const std::string& word);
