// The scan stitcher's hand-over: settings and commands, the scan chain
// list, the command-file and stitched-scan-file writers, and the reader of
// the map file's rule lines.
#include "duve/duve_ridovedor.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "duve/duve_advisor.h"
#include "duve/duve_data.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_symtab.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_nam_query.h"
#include "lib/xpt/xpt_syscalls.h"
#include "sim/control/sim_messages.h"
#include "sim/kernel/sim_cmd_args.h"
#include "sim/kernel/sim_cmd_table.h"
#include "sim/kernel/sim_run_inputs.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/model/sim_scan_clock.h"

namespace {

// The settings below live for the whole run and are changed only by the ridovedor subcommands.
// ScanChainPrint reads them when it writes, so a change affects the next output and none already
// written.
std::string chain_prefix = "chain";
std::string scanin_prefix = "ScanIn";
std::string scanout_prefix = "ScanOut";
std::string control_pin = "TestEnable";
// A value of 0 or below turns the limit off, because ScanChainPrint splits the list only when this
// is above 0.
int max_chain_length = 0;

// Filled by ScanChainAdd and emptied by ScanChainPrint. While it is empty, ScanViolPrint,
// ScanSafePrint and ScanChainPrint write nothing.
std::vector<int> scan_chain_list;  // chosen elements in the order added
std::vector<int> unmapped_warned;  // elements warned about in the current output
// Number of elements given REPAIR lines by the last full ScanViolPrint, not the number of lines.
// ScanChainPrint reads it to decide on the CONTROL entry of the stitched file.
int repair_count = 0;

// Indexed by model number. An empty vector means readmap has not run yet, which get_usr_el_mapname
// uses to build the map on first need.
std::vector<int> model_map;          // per model: 0 unmapped, k mapped by rule k
std::vector<std::string> map_rule;   // per rule number: its Primitive value ("" none)
std::vector<uint8_t> map_rule_has;   // 1 when the rule has a Primitive value
// The number the next accepted rule will get. It starts at 1 because 0 in model_map means
// unmapped.
int last_model = 1;
// The rule tables hold kMaxRules + 1 entries, so rule numbers 1 to 255 index them directly and
// slot 0 stays unused.
constexpr int kMaxRules = 255;

cmd_entry* ridovedor_list = nullptr;

bool has_point(const std::string& w) { return w.find('.') != std::string::npos; }

bool next_word(const char** cursor, std::string& word) { return get_token(cursor, word, 1) > 0; }

void ridovedor_help(char*) { display_help("ridovedor", cmdlist, "", SIM_HELP_CLASSES, stdout); }

void max_chain_length_cmd(char* args) {
  const char* cursor = args != nullptr ? args : "";
  std::string w;
  if (get_token(&cursor, w, 0) > 0) {
    int error = 0;
    const char* text = w.c_str();
    const bool negative = text[0] == '-';
    int v = 0;
    // The minus sign is taken as a token of its own, so the digits come from the next token. They
    // are appended to w only so that the error message can show the whole text; a lone minus is an
    // error.
    if (negative) {
      std::string rest;
      if (get_token(&cursor, rest, 0) > 0) v = -sim_get_token_int(rest.c_str(), &error, 10), w += rest;
      else error = 1;
    } else {
      v = sim_get_token_int(text, &error, 10);
    }
    if (error) {
      sim_xpt_err(2, 60902, "Invalid length '%s'. Ridovedor command ignored.", w.c_str());
      return;
    }
    max_chain_length = v;
  }
  std::fprintf(sim_stdout, "Maximum chain length is %d (0 means no limit).\n", max_chain_length);
}

void chain_prefix_cmd(char* args) {
  const char* cursor = args != nullptr ? args : "";
  std::string w;
  // Without a word the prefix stays as it is and the command only shows it. Unlike the port
  // prefixes, this name may contain a point.
  if (next_word(&cursor, w)) chain_prefix = w;
  std::fprintf(sim_stdout, "Chain name prefix is %s\n", chain_prefix.c_str());
}

// Shared by the scan-in and scan-out commands. The text in shown is used as a printf format and
// must hold exactly one %s. A name with a point is refused before the assignment, so the old
// setting survives.
void port_prefix(char* args, std::string& setting, const char* shown) {
  const char* cursor = args != nullptr ? args : "";
  std::string w;
  if (next_word(&cursor, w)) {
    if (has_point(w)) {
      sim_xpt_err(2, 60901, "Invalid name '%s'.  Name has separator character(s).", w.c_str());
      return;
    }
    setting = w;
  }
  std::fprintf(sim_stdout, shown, setting.c_str());
}

void scanin_prefix_cmd(char* args) { port_prefix(args, scanin_prefix, "Scan-in prefix is %s\n"); }
void scanout_prefix_cmd(char* args) { port_prefix(args, scanout_prefix, "Scan-out prefix is %s\n"); }

// Tells a driven net from a primary input: a driver element number above 0 means that some element
// drives the net, which rules it out as a control pin or clock.
bool driven(int net) { return sim_get_net_driver_el_num(net) > 0; }

void control_cmd(char* args) {
  const char* cursor = args != nullptr ? args : "";
  std::string w;
  if (next_word(&cursor, w)) {
    if (has_point(w)) {
      sim_xpt_err(2, 60901, "Invalid name '%s'.  Name has separator character(s).", w.c_str());
      return;
    }
    const int net = sim_lookup_net_num(w.c_str());
    // An unknown name is accepted as a port still to be created, so this branch prints its message
    // and goes on to the assignment. Only a net that has a driver is refused.
    if (net <= 0) {
      sim_xpt_err(2, 60901, "Control pin is a new top level port '%s'.", w.c_str());
    } else if (driven(net)) {
      sim_xpt_err(2, 60901, "Invalid control pin '%s'.  Not a primary input.", w.c_str());
      return;
    }
    control_pin = w;
  }
  std::fprintf(sim_stdout, "Control pin is %s\n", control_pin.c_str());
}

void clock_cmd(char* args) {
  const char* cursor = args != nullptr ? args : "";
  std::string w;
  if (next_word(&cursor, w)) {
    if (strcasecmp(w.c_str(), "default") == 0) {
      std::string port;
      if (next_word(&cursor, port)) {
        if (has_point(port)) {
          sim_xpt_err(2, 60901, "Invalid name '%s'.  Name has separator character(s).", port.c_str());
          return;
        }
        const int net = sim_lookup_net_num(port.c_str());
        if (net <= 0) {
          sim_xpt_err(2, 60901, "Default clock is a new top level port '%s'.", port.c_str());
          // Net number 0 records a default clock that has no net in the design yet.
          scan_set_default_clock(port.c_str(), 0);
        } else if (driven(net)) {
          sim_xpt_err(2, 60901, "Invalid default clock '%s'.  Not a primary input.", port.c_str());
          return;
        } else {
          scan_set_default_clock(port.c_str(), net);
        }
      }
    } else if (strcasecmp(w.c_str(), "allow") == 0) {
      std::string port;
      // Takes all remaining words as clocks. A bad one is reported and skipped without stopping
      // the rest, whereas a bad default clock ends the command before the clock list is shown.
      while (next_word(&cursor, port)) {
        if (has_point(port)) {
          sim_xpt_err(2, 60901, "Invalid name '%s'.  Name has separator character(s).", port.c_str());
          continue;
        }
        const int net = sim_lookup_net_num(port.c_str());
        if (net <= 0) sim_xpt_err(2, 60901, "Extra clock has to be an existing top level port.");
        else if (driven(net)) sim_xpt_err(2, 60901, "Invalid extra clock '%s'.  Not a primary input.", port.c_str());
        else scan_add_clock(port.c_str(), net);
      }
    } else if (strcasecmp(w.c_str(), "clear") == 0) {
      scan_clear_clocks();
    } else {
      ridovedor_help(nullptr);
    }
  }
  scan_print_clocks(sim_stdout);
}

void map_file_cmd(char* args) {
  const char* cursor = args != nullptr ? args : "";
  std::string w;
  if (next_word(&cursor, w)) {
    // The word null, in either case, selects no real file, so the access check is skipped. readmap
    // knows the same word and then treats all models as mapped.
    if (strcasecmp(w.c_str(), "null") != 0 && !xpt_read_access(w.c_str()))
      sim_xpt_err(4, 60002, "Cannot access map file '%s'.", w.c_str());
    map_file_name = strsave(w.c_str());
    sim_note_run_input(map_file_name);  // no output of the advisor may replace it
    // Rebuilds the model map at once, since names resolved later would otherwise still follow the
    // previous file.
    readmap();
  }
  if (map_file_name != nullptr) std::fprintf(sim_stdout, "Map file is %s.\n", map_file_name);
  else std::fprintf(sim_stdout, "No map file specified.\n");
}

// Reads one whole physical line (without its newline); false at the end.
bool read_line(FILE* f, std::string& line) {
  // The flag any separates an empty line from the end of the file: a last line without a newline
  // still counts as a line, and false comes back only when no character was read.
  line.clear();
  int c;
  bool any = false;
  while ((c = std::fgetc(f)) != EOF) {
    any = true;
    if (c == '\n') return true;
    line.push_back(static_cast<char>(c));
  }
  return any;
}

// One logical line: '#' ends it (no continuation then); a backslash right
// before the newline joins the next physical line in its place (as a blank).
bool read_logical_line(FILE* f, std::string& out) {
  out.clear();
  std::string line;
  if (!read_line(f, line)) return false;
  for (;;) {
    // The search for '#' comes before the backslash test, so a backslash inside a comment does not
    // join the next line.
    const size_t hash = line.find('#');
    if (hash != std::string::npos) {
      out += line.substr(0, hash);
      return true;
    }
    if (!line.empty() && line.back() == '\\') {
      line.back() = ' ';
      out += line;
      // When the file ends right after a continuation backslash, the text gathered so far is still
      // returned as a line.
      if (!read_line(f, line)) return true;
      continue;
    }
    out += line;
    return true;
  }
}

bool blank(char c) { return c == ' ' || c == '\t'; }

// Splits a line into keyword, model name, parenthesised groups and attributes. For "rule DFF (a)
// (b) Primitive = x" the model is DFF, the two groups are skipped, and "Primitive = x" is left as
// attribute text. Lines that do not start with "rule" are ignored silently.
void parse_rule_line(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && blank(text[i])) ++i;
  if (text.compare(i, 4, "rule") != 0) return;
  // A keyword beginning with "rule0" has one parenthesised group instead of two, and its Primitive
  // attribute is not looked up.
  const bool rule0 = i + 4 < text.size() && text[i + 4] == '0';
  while (i < text.size() && !blank(text[i])) ++i;
  while (i < text.size() && blank(text[i])) ++i;
  const size_t start = i;
  while (i < text.size() && !blank(text[i]) && text[i] != '(') ++i;
  const std::string model = text.substr(start, i - start);
  if (model.empty()) {
    sim_xpt_err(2, 70106, "rule line without a model name skipped: %s", text.c_str());
    return;
  }
  for (int groups = rule0 ? 1 : 2; groups > 0; --groups) {
    const size_t close = text.find(')', i);
    // With a closing parenthesis missing, the position moves to the end of the text. The
    // attributes are then empty, but the model still gets mapped.
    i = close == std::string::npos ? text.size() : close + 1;
  }
  while (i < text.size() && blank(text[i])) ++i;
  const std::string attributes = text.substr(i);
  const int m = xpt_get_nam_smodel_num(model.c_str(), 0);
  // A model unknown to the design is passed over without a message and uses up no rule number. The
  // upper bound also keeps the index inside model_map.
  if (m <= 0 || m >= static_cast<int>(model_map.size())) return;
  // The first rule for a model wins; a later one is reported and dropped.
  if (model_map[static_cast<size_t>(m)] != 0) {
    sim_xpt_err(2, 70106, "duplicate map for %s.", model.c_str());
    return;
  }
  // Checked before last_model is used as an index, because map_rule and map_rule_has end at
  // kMaxRules.
  if (last_model > kMaxRules) {
    sim_xpt_err(2, 70106, "more than %d rule lines: rule for %s ignored.", kMaxRules, model.c_str());
    return;
  }
  model_map[static_cast<size_t>(m)] = last_model;
  std::string value;
  if (!rule0 && readmap_attribute("Primitive", attributes, value)) {
    map_rule[static_cast<size_t>(last_model)] = value;
    map_rule_has[static_cast<size_t>(last_model)] = 1;
  }
  ++last_model;
}

std::string esc(const std::string& name) { return sim_make_escaped_name(name.c_str()); }

// The name after stitching, without the instance path. An element in no mapped instance gives its
// own full name.
std::string mapped_name(int el) {
  std::string inst, mapped;
  get_usr_el_mapname(el, inst, &mapped);
  return mapped;
}

const char* pin_word(int pin) { return pin == 1 ? "    CLK" : pin == 2 ? "    SET" : pin == 3 ? "    CLR" : ""; }

// True only for an element that has a storage record with the chosen flag set; an element without
// a record counts as not chosen.
bool chosen(int el) {
  const dft_storage_rec* s = dft_storage_of(el);
  return s != nullptr && (s->flags & DFT_SE_CHOSEN);
}

}  // namespace

// Walks the comma-separated attributes and compares the key, with case, at the start of each. In
// "Cell=a, Primitive = u1, X" the first attribute fails, the search resumes after the comma, and
// the value is "u1", which ends at a blank or comma. When false is returned, value is untouched.
bool readmap_attribute(const char* key, const std::string& text, std::string& value) {
  const size_t klen = std::strlen(key);
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && blank(text[i])) ++i;
    if (text.compare(i, klen, key) == 0) {
      i += klen;
      while (i < text.size() && !blank(text[i]) && text[i] != '=') ++i;
      while (i < text.size() && (blank(text[i]) || text[i] == '=')) ++i;
      const size_t start = i;
      while (i < text.size() && !blank(text[i]) && text[i] != ',') ++i;
      value = text.substr(start, i - start);
      return true;
    }
    const size_t comma = text.find(',', i);
    if (comma == std::string::npos) return false;
    i = comma + 1;
  }
  return false;
}

void readmap() {
  const int models = xpt_get_nam_smodel_count();
  // Starts with each model mapped by rule 1, which has no Primitive value. This state remains when
  // no file is set, the name is null or the file cannot be opened, so the innermost instance is
  // then used as the mapped one.
  model_map.assign(static_cast<size_t>(models) + 1, 1);
  map_rule.assign(kMaxRules + 1, std::string());
  map_rule_has.assign(kMaxRules + 1, 0);
  last_model = 1;
  if (map_file_name == nullptr || strcasecmp(map_file_name, "null") == 0) return;
  FILE* f = std::fopen(map_file_name, "r");
  if (f == nullptr) {
    sim_xpt_err(2, 70106, "ERROR: unable to open map file %s for reading.", map_file_name);
    return;
  }
  // Only once the file is open do the models become unmapped, so that just those named by its
  // rules count.
  std::fill(model_map.begin(), model_map.end(), 0);
  std::string line;
  while (read_logical_line(f, line)) parse_rule_line(line);
  std::fclose(f);
}

// Walks up the hierarchy from the full element name, dropping the last segment each time, until an
// instance with a mapped model is found. If "top.u1.ff" is mapped at "top.u1", the mapped name is
// "top.u1.i.ff", or "top.u1.i.x" when the rule's Primitive value is x. The innermost mapped
// instance wins.
int get_usr_el_mapname(int el, std::string& instance, std::string* mapped) {
  const std::string full = sim_get_el_name(el);
  instance = full;
  const int ignore_case = kyp_env.vhdl_names ? 1 : 0;
  for (;;) {
    const int c = xpt_get_one_inst_comp_num(instance.c_str(), ignore_case);
    bool mapped_here = false;
    int rule = 0;
    if (c > 0) {
      if (model_map.empty()) readmap();
      const xpt_nam_comp* comp = xpt_get_nam_scomp(c);
      const int m = comp != nullptr ? comp->model : 0;
      rule = m > 0 && m < static_cast<int>(model_map.size()) ? model_map[static_cast<size_t>(m)] : 0;
      mapped_here = rule != 0;
    }
    if (mapped_here) {
      if (mapped != nullptr) {
        std::string tail;
        if (rule > 0 && rule <= kMaxRules && map_rule_has[static_cast<size_t>(rule)]) tail = map_rule[static_cast<size_t>(rule)];
        else tail = full.size() > instance.size() ? full.substr(instance.size() + 1) : std::string();
        *mapped = instance + ".i." + tail;
      }
      return 1;
    }
    const size_t dot = instance.rfind('.');
    if (dot == std::string::npos) {
      // No mapped instance holds the element: it keeps its own name.
      if (mapped != nullptr) {
        *mapped = full;
        // The same element may be looked up several times for one output, by the SAFE lines and
        // the chain lines, so it is warned about once. ScanChainPrint clears the memory after
        // writing.
        if (std::find(unmapped_warned.begin(), unmapped_warned.end(), el) == unmapped_warned.end()) {
          unmapped_warned.push_back(el);
          sim_xpt_err(2, 60969, "Element %s lies in no mapped instance. Its own name is used.", full.c_str());
        }
      }
      // No points are left here, so instance holds only the first segment of the name, for example
      // "a" for "a.b.c".
      return 0;
    }
    instance.erase(dot);
  }
}

// Unlike get_usr_el_mapname this ignores the map and accepts an instance of any model. It drops
// the last segment before the first lookup, so the element's full name itself is never tried.
int get_usr_el_anyname(int el, std::string& instance) {
  instance = sim_get_el_name(el);
  const int ignore_case = kyp_env.vhdl_names ? 1 : 0;
  for (;;) {
    const size_t dot = instance.rfind('.');
    if (dot == std::string::npos) return 0;
    instance.erase(dot);
    if (xpt_get_one_inst_comp_num(instance.c_str(), ignore_case) > 0) return 1;
  }
}

int verify_map_file() {
  if (map_file_name != nullptr) return 1;
  std::printf(
      "No map file has been specified. No command file forridovedor\nwill be created. Please use the map_file command "
      "to select a map file.\n");
  return 0;
}

int ScanChainAdd(int el) {
  // Numbers of 0 or below are not stored. Duplicates are not filtered, so an element added twice
  // takes two places in the chain.
  if (el > 0) scan_chain_list.push_back(el);
  return el;
}

// Works in two passes: violations are first gathered as bits per element, then printed in element
// order, so repeated violations give one command each. Must run before ScanChainPrint, which
// empties the list tested here and reads repair_count.
void ScanViolPrint(FILE* cmd) {
  if (scan_chain_list.empty() || cmd == nullptr) return;
  std::vector<uint8_t> mark(static_cast<size_t>(element_count) + 1, 0);
  std::fprintf(cmd, "\n-- repair commands\n");
  for (int s = 0; s < storage_count; ++s) {
    const int se = storage_data[static_cast<size_t>(s)].element;
    for (const scan_rule_viol* r = scan_rule_violations[static_cast<size_t>(s)]; r != nullptr; r = r->next) {
      // Pin codes 1, 2 and 3 (clock, set, clear) become bits 1, 2 and 4. Shifted by 4 they mark a
      // pin to repair at the target (16, 32, 64), shifted by 1 at the source (2, 4, 8). Code 3 on
      // a chosen element gives 4 << 4 = 64, printed as ECLRTGT. Other codes set no bit.
      const uint8_t pin_bit = r->pin_code == 1 ? 1 : r->pin_code == 2 ? 2 : r->pin_code == 3 ? 4 : 0;
      if (r->kind == SCAN_VIOL_LATCH) mark[static_cast<size_t>(se)] |= 1;
      else if (r->kind == SCAN_VIOL_DRIVEN && chosen(se)) mark[static_cast<size_t>(se)] |= static_cast<uint8_t>(pin_bit << 4);
      else if (r->kind == SCAN_VIOL_DRIVES && !chosen(se) && chosen(r->element))
        mark[static_cast<size_t>(se)] |= static_cast<uint8_t>(pin_bit << 1);
      else if (r->kind == SCAN_VIOL_TRISTATE && chosen(se) && r->other > 0 && r->other <= element_count)
        mark[static_cast<size_t>(r->other)] |= 128;
    }
  }
  repair_count = 0;
  for (int e = 1; e <= element_count; ++e) {
    const uint8_t m = mark[static_cast<size_t>(e)];
    if (m == 0) continue;
    std::string inst;
    get_usr_el_mapname(e, inst, nullptr);
    const char* p = inst.c_str();
    if (m & 1) std::fprintf(cmd, "REPAIR EL %s\n", p);
    if (m & 16) std::fprintf(cmd, "REPAIR ECKTGT %s\n", p);
    if (m & 64) std::fprintf(cmd, "REPAIR ECLRTGT %s\n", p);
    if (m & 32) std::fprintf(cmd, "REPAIR ESETTGT %s\n", p);
    // An element that already has REPAIR EL gets no ESRCCK line, and likewise no WSRCTSE line
    // below; the clear and set source lines are written regardless.
    if ((m & 2) && !(m & 1)) std::fprintf(cmd, "REPAIR ESRCCK %s\n", p);
    if (m & 8) std::fprintf(cmd, "REPAIR ESRCCLR %s\n", p);
    if (m & 4) std::fprintf(cmd, "REPAIR ESRCSET %s\n", p);
    if ((m & 128) && !(m & 1)) std::fprintf(cmd, "REPAIR WSRCTSE %s\n", p);
    ++repair_count;
  }
}

// Applies the same chosen tests as ScanViolPrint but prints a line per violation without merging,
// using escaped mapped names. It needs the chain list still filled.
void ScanSafePrint(FILE* st) {
  if (scan_chain_list.empty() || st == nullptr) return;
  for (int s = 0; s < storage_count; ++s) {
    const int se = storage_data[static_cast<size_t>(s)].element;
    for (const scan_rule_viol* r = scan_rule_violations[static_cast<size_t>(s)]; r != nullptr; r = r->next) {
      if (r->kind == SCAN_VIOL_LATCH) {
        std::fprintf(st, "SAFE    %s    EL\n", esc(mapped_name(r->element)).c_str());
      } else if (r->kind == SCAN_VIOL_DRIVEN && chosen(se)) {
        std::fprintf(st, "SAFE    \\(null)%s    %s\n", pin_word(r->pin_code), esc(mapped_name(r->element)).c_str());
      } else if (r->kind == SCAN_VIOL_DRIVES && !chosen(se) && chosen(r->element)) {
        std::fprintf(st, "SAFE    %s%s", esc(mapped_name(r->element)).c_str(), pin_word(r->pin_code));
        std::fprintf(st, "    %s\n", esc(mapped_name(r->other)).c_str());
      }
    }
  }
}

FILE* ScanChainPrint(FILE* cmd, FILE* st) {
  if (scan_chain_list.empty()) return cmd;
  if (cmd == nullptr) {
    // Nothing to write: the list still starts empty for the next command.
    scan_chain_list.clear();
    return cmd;
  }
  const int n = static_cast<int>(scan_chain_list.size());
  const int L = max_chain_length;
  int per_chain = n;
  if (L > 0) {
    // Both divisions round up, which evens out the chains instead of filling each to the limit.
    // With 9 elements and a limit of 8, chains is 8 / 8 + 1 = 2 and per_chain is 8 / 2 + 1 = 5,
    // giving chains of 5 and 4. n is at least 1 here.
    const int chains = (n - 1) / L + 1;
    per_chain = (n - 1) / chains + 1;
  }
  std::fprintf(cmd, "\n-- scan chain commands\n");
  std::vector<std::string> inst(static_cast<size_t>(n)), mapped(static_cast<size_t>(n));
  // Names are resolved once for both files: the command file uses the instance path, the stitched
  // file the escaped mapped name.
  for (int i = 0; i < n; ++i) get_usr_el_mapname(scan_chain_list[static_cast<size_t>(i)], inst[static_cast<size_t>(i)], &mapped[static_cast<size_t>(i)]);
  if (st != nullptr) {
    std::fprintf(st, "\n-- scan ffs\n");
    for (int i = 0; i < n; ++i) std::fprintf(st, "SCN %s\n", esc(mapped[static_cast<size_t>(i)]).c_str());
    ScanSafePrint(st);
    std::fprintf(st, "\n-- scan chain definition\n");
  }
  std::fprintf(cmd, "\n-- scan chain definition\n");
  auto header = [&](int k) {
    for (FILE* f : {cmd, st}) {
      if (f == nullptr) continue;
      std::fprintf(f, "\nSCN_CHAIN %s%d MD 1 ScanMode \\\n", chain_prefix.c_str(), k);
      std::fprintf(f, "            DATA_IN 1 %s%d   DATA_OUT 1 %s%d", scanin_prefix.c_str(), k, scanout_prefix.c_str(), k);
      std::fprintf(f, " \\\n           ");
      std::fprintf(f, " CLOCK   1 %s", scan_get_default_clock());
      // The command file always names the control pin; the stitched file does so only if
      // ScanViolPrint counted at least one repair.
      if (f == cmd || repair_count > 0) std::fprintf(f, " CONTROL  1 %s\n\n", control_pin.c_str());
      std::fprintf(f, "\n\n");
    }
  };
  int k = 0, pos = 0;
  for (int i = 0; i < n; ++i) {
    if (pos == 0) header(k);
    std::fprintf(cmd, "SCN_CHAIN_EL %s%d 1 %s\n", chain_prefix.c_str(), k, inst[static_cast<size_t>(i)].c_str());
    if (st != nullptr)
      std::fprintf(st, "SCN_CHAIN_EL %s%d 1 %s\n", chain_prefix.c_str(), k, esc(mapped[static_cast<size_t>(i)]).c_str());
    ++pos;
    // Resetting pos makes the next element open a new chain. If the last chain is exactly full, k
    // grows but no empty header follows, since the header is printed only when another element
    // comes. Without a limit pos never returns to 0 and all elements share chain 0.
    if (L > 0 && pos == per_chain) pos = 0, ++k;
  }
  // Cleared only now because ScanSafePrint, called above, returns at once on an empty list.
  scan_chain_list.clear();
  unmapped_warned.clear();
  return cmd;
}

void initialize_ridovedor() {
  add_com("map_file", 16, map_file_cmd, "Specify map file to use for ridovedor.");
  // The subcommands below are linked into ridovedor_list, apart from the general command list, so
  // they are entered after the word ridovedor.
  add_prefix_cmd("ridovedor", 16, ridovedor_help,
                 "Command to create command file ready for ridovedor.\n\nFor example, 'ridovedor clock default "
                 "<port_name>' will set default scan\nclock. 'ridovedor scanin_prefix <string> will set the prefix\nused "
                 "for scan in port(s) for the scan chain(s).",
                 &ridovedor_list, "ridovedor ", 0, &cmdlist);
  add_cmd("max_chain_length", 0, max_chain_length_cmd,
          "Set/show maximum length of scan chain(s).Set to 0 for no limit.", &ridovedor_list);
  add_cmd("chain_prefix", 0, chain_prefix_cmd,
          "Set/show prefix for name of scan chains(s).\n\nThis will be appended with a number representing the scan "
          "chain.",
          &ridovedor_list);
  add_cmd("scanout_prefix", 0, scanout_prefix_cmd,
          "Set/show prefix for scan out port of scan chains(s).\n\nThis will be appended with a number representing "
          "the scan chain.",
          &ridovedor_list);
  add_cmd("scanin_prefix", 0, scanin_prefix_cmd,
          "Set/show prefix for scan in port of scan chains(s).\n\nThis will be appended with a number representing "
          "the scan chain.",
          &ridovedor_list);
  add_cmd("control", 0, control_cmd, "Set/show control pin for scan.", &ridovedor_list);
  add_cmd("clock", 0, clock_cmd,
          "Specify clock(s) for scan.\n\nUse the following keywords:\n    default - set/change the name of default "
          "scan clock.\n    allow - specify any extra clock(s) that are valid scan clocks.\n    clear - clear all scan "
          "clocks and reset default scan clock.",
          &ridovedor_list);
}
