// The scan file reader: start, automatic full-scan list, line dispatch with
// the SCN, SCN_OUT and TPO statements, and the end-of-file steps. TM,
// override and chain lines are read in sim_scan_file_stmts.cpp.
#include "sim/model/sim_scan_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_symtab.h"
#include "lib/xpt/xpt_filebuf.h"
#include "lib/xpt/xpt_nam_query.h"
#include "lib/xpt/xpt_outfile.h"
#include "lib/xpt/xpt_prim.h"
#include "lib/xpt/xpt_prim_names.h"
#include "lib/xpt/xpt_util.h"
#include "sim/kernel/sim_atg_target.h"
#include "sim/kernel/sim_dead_ends.h"
#include "sim/kernel/sim_program_hooks.h"
#include "sim/kernel/sim_scan_chain.h"
#include "sim/kernel/sim_scan_descr.h"
#include "sim/sim_udp.h"
#include "sim/model/sim_model_settings.h"
#include "sim/model/sim_scan_file_read.h"
#include "sim/model/sim_scan_records.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_file_names.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/sim_read_circuit.h"
#include "sim/sim_vec.h"

// Reads the scan file into pscan_struct and tm_control_struct, writes full-scan lists and adds
// single storage elements to the scan list later. sim_read_scn_file resets the descriptor, settles
// the file name, points the tails in a scn_reader at the lists and hands each line to read_line,
// whose helpers append through those tails. Line errors go through scn_reader::err, which reports
// and sets a flag, so reading goes on past a bad line and finish_scan_file acts on the flag. That
// step must come last, as it counts and copies the finished element list before the chains are
// compiled.
void scn_reader::err(int number, const char* format, ...) {
  va_list args;
  va_start(args, format);
  sim_links.vmessage(3, number, format, args);
  va_end(args);
  error = true;
}

char* scn_copy(const char* text) { return text != nullptr ? strsave(text) : nullptr; }

int scn_zero_one(const std::string& word) {
  // The words that name the logic value 0 or 1: "0", "1", the state names
  // (A0, A1) and SA0, SA1. sim_get_value also reads other words by their
  // first character, but a net or element name such as "load" or "10ns"
  // must stay a name here.
  bool named = word == "0" || word == "1" || xpt_strcaseeq(word.c_str(), "SA0") || xpt_strcaseeq(word.c_str(), "SA1");
  for (int s = 0; s < LOGIC_STATE_COUNT && !named; ++s) named = xpt_strcaseeq(word.c_str(), logic_state_str[s]);
  const int v = named ? sim_get_value(word.c_str()) : -1;
  // Being a state name is not enough: a state whose value is neither 0 nor 1 gives -1, just as a
  // plain name does.
  return v == 0 || v == 1 ? v : -1;
}

// DFF1 and DLATCH count in every case. A UDP counts only while atpg_flag is clear and
// sim_udp_el_has_state reports state for that element.
int sim_el_is_scan_storage(int el) {
  const int type = sim_get_el_primitive_type(el);
  if (type == DFF1 || type == DLATCH) return 1;
  return !atpg_flag && xpt_gate_type_is_valid_udp(type) && sim_udp_el_has_state(el) ? 1 : 0;
}

// With `el` above 0 the result is `el`, or 0 when it is no storage element. Otherwise the name is
// looked up as an instance: -1 means no instance or no storage in it, -2 more than one storage
// element. Callers must sort out 0, -1 and -2 before using the result as an index.
int scn_resolve_scan_element(const char* name, int el, bool* is_instance) {
  *is_instance = el <= 0;
  if (el > 0) return sim_el_is_scan_storage(el) ? el : 0;
  xpt_nam_inst* inst = get_one_inst_struct(name, 1, 0);
  if (inst == nullptr) return -1;
  int found = 0, count = 0;
  // The count goes up for storage gates only, and `found` keeps the first of them. An instance
  // with an AND gate 12 and flip-flops 15 and 18 ends with found 15 and count 2, which gives -2.
  for (const xpt_nam_gate* g = inst->gates; g != nullptr; g = g->next)
    if (sim_el_is_scan_storage(g->element) && (count++ == 0)) found = g->element;
  xpt_free_nam_inst(inst);
  return count == 0 ? -1 : count > 1 ? -2 : found;
}

namespace {

bool word_is(const std::string& word, const char* keyword) { return xpt_strcaseeq(word.c_str(), keyword); }

// The first whitespace-separated word at *p; advances *p past it and the
// blanks after it.
std::string next_word(const char** p) {
  // Only the space character separates words here. From "  SCN  u1 " the result is "SCN" and *p is
  // left at "u1 "; an empty result means that no word was left.
  const char* s = *p;
  while (*s == ' ') ++s;
  const char* e = s;
  while (*e != '\0' && *e != ' ') ++e;
  std::string w(s, e);
  while (*e == ' ') ++e;
  *p = e;
  return w;
}

// A regular file the process may read.
bool scan_file_readable(const char* name) {
  // The test for a regular file is needed because access alone would also accept a readable
  // directory.
  struct stat st {};
  return name != nullptr && ::stat(name, &st) == 0 && S_ISREG(st.st_mode) && ::access(name, R_OK) == 0;
}

// True for a file that exists but cannot be read, which is how the caller keeps such a file from
// being replaced. The name must not be null.
bool path_exists(const char* name) {
  struct stat st {};
  return ::stat(name, &st) == 0;
}

void set_scan_file_name(const std::string& name) {
  pscan_struct.scan_file_name = make_file_name(name.c_str(), pscan_struct.scan_file_name);
}

// Step 1 of the start: the run-time fields and lists the reader owns.
void reset_scan_descriptor() {
  // pending_cells, the scan mode flags and the file name are left alone: sim_read_scn_file reads
  // the flags and the name after this reset and appends to the pending cells.
  static constexpr uint8_t kRunFlags[8] = {0, 0, 0, 1, 1, 0, 0, 0};
  std::memcpy(pscan_struct.run_flags, kRunFlags, sizeof kRunFlags);
  pscan_struct.scan_in_state = 2;
  for (int32_t& c : pscan_struct.run_counters) c = 0;
  pscan_struct.stim_cells = nullptr;
  pscan_struct.scan_el_copy = nullptr;
  pscan_struct.word = 0;
  pscan_struct.scan_out_nets = nullptr;
  pscan_struct.scan_elements = nullptr;
  pscan_struct.scan_element_count = 0;
  pscan_struct.pscan_vector_count = 0;
  pscan_struct.run_count = 0;
  pscan_struct.overrides = nullptr;
  pscan_struct.unsafe_el_clk = nullptr;
  pscan_struct.unsafe_set = nullptr;
  pscan_struct.unsafe_clr = nullptr;
  pscan_struct.max_chain_cells = 0;
  pscan_struct.chain_count = 0;
  pscan_struct.chains = nullptr;
}

// Relies on m_alloc for a cleared `next`, as only the number is set and list walks stop at a null
// link.
num_descr* new_cell(int number) {
  auto* c = static_cast<num_descr*>(m_alloc(sizeof(num_descr)));
  c->number = number;
  return c;
}

// `tail` holds the address of the link to fill next, so appending needs no walk and keeps file
// order. The first append fills the list head itself, for example pscan_struct.scan_elements
// through r.scan_tail.
void append_cell(num_descr**& tail, int number) {
  *tail = new_cell(number);
  tail = &(*tail)->next;
}

// The automatic list when the file is missing under full scan (step 5).
void create_full_scan_list(const char* name) {
  const int storage = sim_gate_type_count[DFF1] + sim_gate_type_count[DLATCH];
  // With UDP gates but no DFF1 or DLATCH this message is held back; the list is still written, and
  // the last message tells that the UDP gates are not in it.
  if (storage == 0 && sim_udp_gate_type_count == 0)
    sim_xpt_err(4, 21638, "Cannot create dft file %s for full scan.\nNo ffs or latches in circuit.", name);
  if (!sim_write_full_scan_list(name)) sim_xpt_err(4, 21639, "Cannot create dft file %s for full scan.", name);
  if (sim_udp_gate_type_count != 0)
    sim_xpt_err(2, 21611, "UDP gates were not added to the automatically created full scan list %s.", name);
}

void read_scn_element(scn_reader& r, const std::string& name) {
  const sim_symbol* s = sim_lookup_specific_type(name.c_str(), SIM_SYM_ELEMENT);
  // A name that is no element symbol becomes 0, which makes scn_resolve_scan_element look for an
  // instance of that name instead.
  const int sym_el = s != nullptr ? static_cast<int>(s->value.num) : 0;
  bool instance = false;
  const int el = scn_resolve_scan_element(name.c_str(), sym_el, &instance);
  if (el == 0) {
    r.err(21648, "Scn file SCN entry '%s'. Element must be a ff or latch.\nLine number %d.", name.c_str(), r.line_num);
    return;
  }
  if (el == -1) {
    r.err(21647, "Scn file SCN entry '%s'. No scan component found.\nLine number %d.", name.c_str(), r.line_num);
    return;
  }
  if (el == -2) {
    r.err(21647, "Scn file SCN entry '%s' contains multiple potential scan components.\nLine number %d.",
          name.c_str(), r.line_num);
    return;
  }
  // The mark goes by element number, not by name, so an element given once directly and once
  // through its instance is caught as a duplicate.
  if (r.scan_el[static_cast<size_t>(el)]) {
    r.err(21649, "Scn file SCN entry '%s' is specified more than once.\nLine number %d.", name.c_str(), r.line_num);
    return;
  }
  r.scan_el[static_cast<size_t>(el)] = 1;
  append_cell(r.scan_tail, el);
}

// Without an output vector no net counts as a primary output. `net` is used as an index into
// net_array, so callers check it first.
bool is_primary_output(int net) {
  return alloutput_vec != nullptr && sim_count_net_in_vector(alloutput_vec, &net_array[net]) > 0;
}

void read_scn_out(scn_reader& r, const std::string& name) {
  const sim_symbol* s = sim_lookup_specific_type(name.c_str(), SIM_SYM_ELEMENT);
  if (s == nullptr) {
    r.err(21650, "Scn file SCN_OUT element '%s' not defined.\nLine '%s'. Line number %d.", name.c_str(),
          r.line.c_str(), r.line_num);
    return;
  }
  const int el = static_cast<int>(s->value.num);
  const int net = sim_get_el_out_net_num(el);
  if (!sim_el_is_scan_storage(el) || net <= 0) {
    // Reported through sim_xpt_err and not r.err, so r.error stays clear: the entry is dropped,
    // but unlike an undefined name it does not make the whole read fail.
    sim_xpt_err(2, 21651, "Scn file element '%s' must be a ff or latch element.\nLine '%s'. Line number %d.",
                name.c_str(), r.line.c_str(), r.line_num);
    return;
  }
  if (is_primary_output(net) || r.out_net[static_cast<size_t>(net)]) {
    sim_xpt_err(2, 21652,
                "Scn file SCN_OUT element '%s' is already a primary\noutput or on the SCN_OUT/TPO list. Additional "
                "entry ignored. Line number %d.",
                name.c_str(), r.line_num);
    return;
  }
  // read_tpo uses the same marks and the same list, so a net named by both SCN_OUT and TPO is
  // entered once.
  r.out_net[static_cast<size_t>(net)] = 1;
  append_cell(r.out_tail, net);
}

void read_tpo(scn_reader& r, const std::string& name) {
  const sim_symbol* s = sim_lookup_specific_type(name.c_str(), SIM_SYM_NET);
  const int net = s != nullptr ? static_cast<int>(s->value.num) : 0;
  // An unknown name arrives here as net 0. The upper bound also protects the index into out_net,
  // which has net_count + 1 entries.
  if (net <= 0 || net > net_count) {
    r.err(21653, "Scn file TPO net '%s' invalid.\nLine '%s'. Line number %d.", name.c_str(), r.line.c_str(),
          r.line_num);
    return;
  }
  if (is_primary_output(net) || r.out_net[static_cast<size_t>(net)]) {
    sim_xpt_err(2, 21654,
                "Scn file TPO net '%s' is already a primary\noutput or a SCN_OUT/TPO. Additional entry ignored. Line "
                "number %d.",
                name.c_str(), r.line_num);
    return;
  }
  r.out_net[static_cast<size_t>(net)] = 1;
  append_cell(r.out_tail, net);
}

void read_tm(scn_reader& r, const std::string& second, const char* rest) {
  if (second == "0" || second == "1") return scn_read_tm_entry(r, second[0] - '0', rest);
  if (word_is(second, "GROUP")) return scn_read_tm_group(r, rest);
  // For "TM GROUP=g1 a b" the second word is "GROUP=g1" and the rest "a b", so scn_read_tm_group
  // gets "g1 a b", the same as for "TM GROUP g1 a b".
  if (second.size() >= 6 && xpt_strncaseeq(second.c_str(), "GROUP=", 6)) {
    // The group definition starts right after the "=".
    const std::string text = second.substr(6) + " " + rest;
    return scn_read_tm_group(r, text.c_str());
  }
  r.err(21655, "Scn file TM specification 0/1/GROUP not found.\nLine '%s'. Line number %d.", r.line.c_str(),
        r.line_num);
}

void read_line(scn_reader& r, bool scan_mode, bool test_mode) {
  const char* p = r.line.c_str();
  const std::string first = next_word(&p);
  if (first.empty()) return;
  const std::string second = next_word(&p);
  // Each statement needs a keyword and at least one argument. Although the text says "ignored",
  // r.err sets the error flag, so finish_scan_file will issue message 21657.
  if (second.empty()) {
    r.err(21646, "Line '%s'\nin %s ignored. Line number %d.", r.line.c_str(), r.file, r.line_num);
    return;
  }
  // The same two flags keep finish_scan_file from compiling chains, so the two conditions must
  // stay in step.
  const bool chains = scan_mode && !dfta_flag && !tap_flag;
  // The mode is tested inside each branch, not beside the keyword. A known statement whose mode is
  // off is thus skipped silently and does not reach the error for unknown lines.
  if (word_is(first, "SCN")) {
    if (scan_mode) read_scn_element(r, second);
  } else if (word_is(first, "SCN_OUT")) {
    if (scan_mode) read_scn_out(r, second);
  } else if (word_is(first, "TPO")) {
    if (test_mode) read_tpo(r, second);
  } else if (word_is(first, "TM")) {
    if (test_mode) read_tm(r, second, p);
  } else if (word_is(first, "SAFE") || word_is(first, "SUPPRESS") || word_is(first, "UNSAFE")) {
    if (scan_mode) scn_read_override(r, first.c_str(), second, p);
  } else if (word_is(first, "SCN_CHAIN")) {
    if (chains) scn_read_chain(r, second, p);
  } else if (word_is(first, "SCN_CHAIN_EL")) {
    if (chains) scn_read_chain_cell(r, second, p);
  } else {
    r.err(21656, "Line '%s'\nin %s ignored. Line number %d.", r.line.c_str(), r.file, r.line_num);
  }
}

// End of file, steps 2 to 7.
void finish_scan_file(scn_reader& r, bool scan_mode) {
  const char* file = pscan_struct.scan_file_name;
  // Done at the end of the file because only then is the element list complete, wherever its SCN
  // lines stood.
  for (const num_descr* d = pscan_struct.scan_elements; d != nullptr; d = d->next)
    if (sim_get_num_descr_entry(d->number, pscan_struct.unsafe_el_clk) != nullptr ||
        sim_get_num_descr_entry(d->number, pscan_struct.unsafe_set) != nullptr ||
        sim_get_num_descr_entry(d->number, pscan_struct.unsafe_clr) != nullptr)
      r.err(21612, "Scan element %s cannot be also be an UNSAFE design rule target.", sim_get_esc_el_name(d->number));
  // Covers errors from the lines, a bad byte in the file and the UNSAFE check just above, before
  // anything is counted or compiled.
  if (r.error) sim_xpt_err(4, 21657, "Errors were found in the %s file. Cannot continue.", file);

  int count = 0;
  for (const num_descr* d = pscan_struct.scan_elements; d != nullptr; d = d->next) ++count;
  if (count == 0 && scan_mode) {
    if (dfta_flag && pscan_struct.overrides != nullptr)
      sim_xpt_err(2, 21658,
                  "No scan elements were found in the %s file. Only scan\nSAFE/SUPPRESS statements were read.", file);
    else
      sim_xpt_err(2, 21699, "No scan elements were found in the %s file. Scan disabled.", file);
  }
  if (pscan_struct.full_scan) {
    static constexpr int kMemories[4] = {RAM, MPRAM, CRAM, CMPRAM};
    for (int type : kMemories)
      if (sim_gate_type_count[type] != 0)
        sim_xpt_err(4, type == RAM || type == CRAM ? 21659 : 21660,
                    "Full scan is not supported for circuits containing %s gates.", xpt_comp_type_name(type));
    const int storage = sim_gate_type_count[DFF1] + sim_gate_type_count[DLATCH];
    // Only a shortfall is reported: with 10 flip-flops and 2 latches, 11 entries bring the message
    // and 12 do not. The count can be higher than `storage`, since SCN also accepts UDPs with
    // state.
    if (count < storage)
      sim_xpt_err(2, 21661,
                  "Number of full scan elements found in the %s file (%d)\ndoes not match the number of flip-flops "
                  "in the circuit (%d).",
                  file, count, storage);
  }
  // The copy has cells of its own, so sim_add_ff_to_scan can release and rebuild it without
  // touching scan_elements.
  num_descr** copy_tail = &pscan_struct.scan_el_copy;
  for (const num_descr* d = pscan_struct.scan_elements; d != nullptr; d = d->next) append_cell(copy_tail, d->number);
  pscan_struct.scan_element_count = count;
  if (!dfta_flag && !tap_flag) sim_compile_scan_chains();
}

}  // namespace

bool sim_write_full_scan_list(const char* file_name) {
  xpt_outfile out;
  if (!out.open(file_name)) return false;
  std::FILE* fp = out.fp();
  // The banner on one line, whatever line ends the banner writer adds.
  std::string banner;
  char* text = nullptr;
  size_t size = 0;
  // version_info_file writes to a stream, so its text is caught in memory. The buffer and its size
  // may be used only after fclose and must then be freed here. If the stream cannot be opened, the
  // banner stays empty and the list is written all the same.
  if (std::FILE* mem = ::open_memstream(&text, &size)) {
    version_info_file(mem);
    std::fclose(mem);
    banner.assign(text, size);
    std::free(text);
  }
  while (!banner.empty() && (banner.back() == '\n' || banner.back() == ' ')) banner.pop_back();
  std::fprintf(fp, "-- %s\n-- SCAN_FFS FULL\n\n", banner.c_str());
  for (int e = 1; e <= element_count; ++e) {
    const int type = sim_get_el_primitive_type(e);
    // Narrower than sim_el_is_scan_storage: UDPs with state are left out, as create_full_scan_list
    // reports.
    if (type == DFF1 || type == DLATCH) std::fprintf(fp, "SCN %s\n", sim_get_esc_el_name(e));
  }
  return out.commit();
}

void sim_read_scn_file() {
  // Comes before the mode test, so the descriptor's lists are empty even when neither scan nor
  // test mode is on.
  reset_scan_descriptor();
  const bool scan_mode = pscan_struct.full_scan || pscan_struct.partial_scan;
  const bool test_mode = tm_control_struct.test_mode != 0;
  if (!scan_mode && !test_mode) return;
  if (sim_bhvr_gate_type_count != 0) {
    sim_xpt_err(2, 21636, "Full/partial scan or TM/TPO is not supported for behavioral models.");
    // The flags are cleared and not merely passed over, so that code testing them after this
    // return finds scan off.
    pscan_struct.partial_scan = 0;
    pscan_struct.full_scan = 0;
    pscan_struct.third_scan_flag = 0;
    save_use_partial_scan_flag = 0;
    return;
  }
  if (pscan_struct.full_scan && pscan_struct.partial_scan)
    sim_xpt_err(4, 21637, "Full and partial scan cannot both be specified.");

  // The file name: as given, else <model>.scn; under full scan a missing
  // default file becomes <outmodel>.scn.
  // (The simulator's options put the default name in place themselves;
  // other programs leave the name unset unless a file was named.)
  const std::string default_name = sim_sysfile(modelname, "scn");
  const char* given = pscan_struct.scan_file_name;
  // A name equal to the default counts as given only if sim_cmd_scn_file_selected is set. For
  // model "top" and name "top.scn" without that flag, full scan may still move on to the output
  // model's file.
  const bool named = given != nullptr && given[0] != '\0' && (sim_cmd_scn_file_selected || default_name != given);
  if (!named) {
    set_scan_file_name(default_name);
    if (pscan_struct.full_scan && !scan_file_readable(pscan_struct.scan_file_name) && out_modelname != nullptr)
      set_scan_file_name(std::string(sim_sysfile(out_modelname, "scn")));
  }
  // Fetched again here because set_scan_file_name may have replaced the pointer held in `given`.
  const char* file = pscan_struct.scan_file_name;
  // The automatic list replaces only a file that does not exist: an
  // existing file that cannot be read is reported below, never overwritten.
  if (pscan_struct.full_scan && !path_exists(file)) create_full_scan_list(file);

  scn_reader r;
  r.file = file;
  xpt_file_buf buf;
  // The readability test comes first, so a directory or a missing file never gets as far as
  // xpt_open_file_buf.
  const bool opened = scan_file_readable(file) && xpt_open_file_buf(&buf, file, "r", nullptr) == 0;
  if (!opened) {
    xpt_free_file_buf_mem(&buf);
    if (scan_mode) sim_xpt_err(4, 21641, "Cannot open dft file %s for full or partial scan.", file);
    else sim_xpt_err(4, 21642, "Cannot open dft file %s for TM 0/1 and TPO.", file);
    return;
  }
  if (scan_mode) sim_xpt_err(0, 21643, "Reading scn file %s for scan elements.", file);
  if (test_mode) sim_xpt_err(0, 21644, "Reading scn file %s for TM 0/1 and TPO.", file);

  // These four lists were emptied by the reset, so their tails start at the heads. Pending cells,
  // TM entries and groups may hold earlier entries, so their tails are first walked to the end;
  // starting at the head would overwrite the link to those entries.
  r.scan_tail = &pscan_struct.scan_elements;
  r.out_tail = &pscan_struct.scan_out_nets;
  r.override_tail = &pscan_struct.overrides;
  r.chain_tail = &pscan_struct.chains;
  r.cell_tail = &pscan_struct.pending_cells;
  while (*r.cell_tail != nullptr) r.cell_tail = &(*r.cell_tail)->next;
  r.tm_tail = &tm_control_struct.entries;
  while (*r.tm_tail != nullptr) r.tm_tail = &(*r.tm_tail)->next;
  r.group_tail = &tm_control_struct.groups;
  while (*r.group_tail != nullptr) r.group_tail = &(*r.group_tail)->next;
  // Numbers start at 1 and entry 0 stays unused: 100 elements need 101 entries for index 100 to be
  // valid.
  r.scan_el.assign(static_cast<size_t>(element_count) + 1, 0);
  r.pending_el.assign(static_cast<size_t>(element_count) + 1, 0);
  r.out_net.assign(static_cast<size_t>(net_count) + 1, 0);
  // The marks start out clear for every read while the pending list does not, so cells already
  // waiting are marked again. Numbers outside the array are passed over.
  for (const scan_chain_cell* c = pscan_struct.pending_cells; c != nullptr; c = c->next)
    if (c->element > 0 && c->element <= element_count) r.pending_el[static_cast<size_t>(c->element)] = 1;

  while (xpt_get_nocom_line(&buf, ';') == 1) {
    r.line = buf.line;
    r.line_num = buf.line_num;
    read_line(r, scan_mode, test_mode);
  }
  // The loop stops on any result other than 1, so a bad byte has to be asked for separately, and
  // before the buffer is released.
  if (buf.error == XPT_FILE_BUF_BAD_BYTE) r.error = true;
  xpt_close_file_buf(&buf);
  xpt_free_file_buf_mem(&buf);
  finish_scan_file(r, scan_mode);
}

// Returns 0 when the element was added, and 1 with the lists unchanged when it is already listed,
// is no storage element or no cell could be had.
int sim_add_ff_to_scan(int el) {
  if (sim_get_num_descr_entry(el, pscan_struct.scan_elements) != nullptr || !sim_el_is_scan_storage(el)) return 1;
  num_descr* cell = sim_program_hooks().alloc_num_descr(el);
  if (cell == nullptr) return 1;
  cell->number = el;
  cell->next = nullptr;
  num_descr** tail = &pscan_struct.scan_elements;
  while (*tail != nullptr) tail = &(*tail)->next;
  *tail = cell;
  // The old copy is given to the spool hook and its head cleared before the rebuild, so the new
  // copy follows scan_elements in order and holds none of the old cells.
  sim_program_hooks().spool_num_list(pscan_struct.scan_el_copy);
  pscan_struct.scan_el_copy = nullptr;
  num_descr** copy_tail = &pscan_struct.scan_el_copy;
  int count = 0;
  for (const num_descr* d = pscan_struct.scan_elements; d != nullptr; d = d->next) {
    // Counted before the copy cell is requested, so the total is the length of scan_elements even
    // if a copy cell is refused.
    ++count;
    num_descr* c = sim_program_hooks().alloc_num_descr(d->number);
    if (c == nullptr) continue;
    c->number = d->number;
    c->next = nullptr;
    *copy_tail = c;
    copy_tail = &c->next;
  }
  pscan_struct.scan_element_count = count;
  // Called only once both lists and the count include the new element.
  check_dead_ends();
  return 0;
}
