// The WGL waveform writer (see sim_wgl.h).
#include "sim/testmode/sim_wgl.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_pools.h"
#include "lib/xpt/sim_symtab.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_fileguard.h"
#include "lib/xpt/xpt_outfile.h"
#include "sim/kernel/sim_atg_target.h"
#include "sim/kernel/sim_cmd_args.h"
#include "sim/kernel/sim_run_links.h"
#include "sim/kernel/sim_run_inputs.h"
#include "sim/kernel/sim_run_state.h"
#include "sim/kernel/sim_scan_chain.h"
#include "sim/kernel/sim_scan_descr.h"
#include "sim/kernel/sim_wild_iter.h"
#include "sim/sim_command_output.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_file_names.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/sim_vec.h"
#include "sim/sim_timepl_data.h"
#include "sim/testmode/sim_pattern_frame.h"

// Writes the applied vectors as a WGL waveform: signals, timeplates, scan chains and then one
// pattern row per vector. sim_print_wgl_header must run first, sim_print_wgl_file once per vector
// and sim_print_wgl_end last. A row is held back as pending text until the next call, because a
// scan load that follows turns it into the row of a scan statement. With virtual scan, the scan
// states go to a second file during the run, and the end step puts them in place of the WGL file's
// include line.
FILE* wgl_file = nullptr;
char* wgl_file_name = nullptr;
FILE* wgl_scan_def_file = nullptr;
char* wgl_scan_def_file_name = nullptr;
// Goes up when a vector is taken in, scan load or not, and so runs ahead of the rows already
// written.
int32_t wgl_file_vector_count = 0;

namespace {

// Track types that give a letter (in_sample, rz, r1, rc, sbc, clk, mclk)
// besides out_strobe; the forced variants and unknown types give "-".
bool lettered(int type) { return type == 2 || type == 4 || type == 5 || type == 6 || type == 7 || type == 8 || type == 9; }

// The pending vector: its state text and timeplate (any length).
std::string wgl_pending_text;
std::string wgl_pending_timeplate;
// Set around the last call of print_wgl_vector, which then writes what is pending but builds
// nothing new.
int wgl_final = 0;
// 1 while the pending text must not get a vector statement of its own: before the first vector and
// right after a scan load.
int wgl_skip_pending = 1;

char wgl_letter(int state) {
  static const char row[] = "01X01XZZZ01XXXXXXXXXXXX";
  return state >= 0 && state <= 22 ? row[state] : '-';
}
char state_letter(int state) { return state >= 0 && state < LOGIC_STATE_COUNT ? logic_state_chr[state] : '-'; }

// True when scan cells exist but are not shifted one by one; only then are scan definitions and
// the second file needed.
bool virtual_scan() { return sim_scan_cell_list() != nullptr && !sim_serialize.on; }
bool chain_has_data(const scan_chain* c) { return c->data_in != 0 || c->data_out != 0; }
void disable_wgl() {
  sim_pattern_switch_off(&wgl_file, &wgl_file_name);
  sim_xpt_err(3, 22701, "Setup of WGL output failed, and is disabled.");
}

// The scan checks of the header and the definition file; false on an error.
bool setup_scan() {
  if (!virtual_scan()) return true;
  const char* scan_file = pscan_struct.scan_file_name != nullptr ? pscan_struct.scan_file_name : "";
  if (pscan_struct.chains == nullptr) {
    sim_xpt_err(3, 22702,
                "Actual scan chains have not been defined in the %s file.\nVirtual scan has been defined, but "
                "SCN_CHAIN statements must be used to define\nthe actual scan chains for WGL output.",
                scan_file);
    return false;
  }
  if (sim_run_links.validate_actual_chains() == 0) {
    sim_xpt_err(3, 22703,
                "Actual scan chains are not fully defined in the %s file.\nActual scan chain definitions are "
                "required for WGL output.",
                scan_file);
    return false;
  }
  // A missing data net is just a warning: the chain stays in use, and print_wgl_scan_data leaves
  // out the direction it lacks.
  for (const scan_chain* c = pscan_struct.chains; c != nullptr; c = c->next) {
    if (c->data_in == 0)
      sim_xpt_err(2, 22704,
                  "Scan chain '%s' scan data input net not specified.\nThe WGL output will not have scan in data for "
                  "this scan chain.",
                  c->name.c_str());
    if (c->data_out == 0)
      sim_xpt_err(2, 22705,
                  "Scan chain '%s' scan data output net not specified.\nThe WGL output will not have scan out data "
                  "for this scan chain.",
                  c->name.c_str());
  }
  const std::string name = kyp_sysfile(out_modelname != nullptr ? out_modelname : "", "scan.wgl");
  sim_pattern_close(wgl_scan_def_file);
  if (sim_output_refused(name.c_str(), 4)) return false;
  wgl_scan_def_file = std::fopen(name.c_str(), "w");
  if (wgl_scan_def_file == nullptr) {
    sim_xpt_err(3, 22706, "Cannot open file %s.", name.c_str());
    return false;
  }
  // The name is needed later for the include line, and again to find the file for the merge.
  wgl_scan_def_file_name = strsave(name.c_str());
  return true;
}

void print_wgl_scan_definitions(FILE* f) {
  f = f != nullptr ? f : stdout;
  std::fputs("\nscancell\n", f);
  for (const num_descr* c = sim_scan_cell_list(); c != nullptr; c = c->next)
    std::fprintf(f, "  \"%s\" ;\n", sim_get_name_map_el_name(c->number));
  std::fputs("end\n\nscanchain\n", f);
  for (const scan_chain* c = pscan_struct.chains; c != nullptr; c = c->next) {
    std::fprintf(f, "\n  %s [\n", c->name.c_str());
    bool first = true;
    // The separator goes before an entry, not after it, since any part of the chain may be absent
    // and the list must not end in a comma.
    auto sep = [&]() {
      if (!first) std::fputs(" ,\n", f);
      first = false;
    };
    if (c->data_in != 0) {
      sep();
      std::fprintf(f, "    \"%s\"", sim_get_name_map_net_name(c->data_in));
    }
    for (const scan_chain_cell* cell = c->cells; cell != nullptr; cell = cell->next) {
      if (cell->element == 0) continue;
      sep();
      // Zero polarity puts an inversion mark, itself a list item, before the cell. A non-inverted
      // cell "b" is written as "b", an inverted one as ! , "b".
      std::fprintf(f, "    %s\"%s\"", cell->polarity ? "" : "! , ", sim_get_name_map_el_name(cell->element));
    }
    if (c->data_out != 0) {
      sep();
      std::fprintf(f, "    %s\"%s\"", c->data_out_polarity ? "" : "! , ", sim_get_name_map_net_name(c->data_out));
    }
    std::fputs(" ];\n", f);
  }
  std::fputs("end\n\nscanstate\n", f);
  // The line has to begin with "include " in its first column, because merge_wgl_scan_definitions
  // finds it by that text.
  std::fprintf(f, "include %s ;\n", wgl_scan_def_file_name != nullptr ? wgl_scan_def_file_name : "");
  std::fputs("end\n", f);
}

// The chain references of a scan statement into the WGL file and the
// state definitions into the definition file.
void print_wgl_scan_data(FILE* f) {
  // Fills the load_value of the chain cells, so it must come before the letters of the input
  // states are collected.
  sim_run_links.load_scan_in_to_chain_cells(pscan_struct.scan_in_list);
  FILE* def = wgl_scan_def_file;
  for (const scan_chain* c = pscan_struct.chains; c != nullptr; c = c->next) {
    if (c->data_in == 0) continue;
    // The vector number makes the state name unique for this load. The reference here and the
    // definition below must spell it alike: chain c1 at vector 12 gives input_c1_v12 in both
    // files.
    std::fprintf(f, ", input[%s:input_%s_v%d]", c->name.c_str(), c->name.c_str(), vector_count);
    if (def == nullptr) continue;
    std::string letters;
    for (const scan_chain_cell* cell = c->cells; cell != nullptr; cell = cell->next)
      if (cell->element != 0) letters += state_letter(cell->load_value);
    std::fprintf(def, "   input_%s_v%d := %s(%s);\n", c->name.c_str(), vector_count, c->name.c_str(), letters.c_str());
  }
  for (const scan_chain* c = pscan_struct.chains; c != nullptr; c = c->next) {
    if (c->data_out == 0) continue;
    std::fprintf(f, ", output[%s:output_%s_v%d]", c->name.c_str(), c->name.c_str(), vector_count);
    if (def == nullptr) continue;
    std::string letters;
    for (const scan_chain_cell* cell = c->cells; cell != nullptr; cell = cell->next) {
      // Cells without an element are left out here as in the scanchain list, so each letter stays
      // in line with its cell.
      if (cell->element == 0) continue;
      int expected = LOGIC_STATE_NONE;
      // The first entry of scan_in_list for this element gives the state, held in its `pin` field;
      // without an entry it stays LOGIC_STATE_NONE.
      for (const pin_cond* p = pscan_struct.scan_in_list; p != nullptr; p = p->next)
        if (p->object == cell->element) {
          expected = p->pin;
          break;
        }
      letters += state_letter(expected);
    }
    std::fprintf(def, "  output_%s_v%d := %s(%s);\n", c->name.c_str(), vector_count, c->name.c_str(), letters.c_str());
  }
}

// Builds the pending vector from the pins' strobe states of this vector.
void build_pending_vector() {
  // The timeplate is saved with the row because another one may be in use when the row is written.
  wgl_pending_timeplate = sim_pattern_timeplate_name();
  wgl_pending_text.clear();
  sim_for_each_pattern_pin([](int net, int type, const timepl_chan* c) {
    const int s = sim_get_net_timepl_strobe_state(net, 1);
    // A channel that is its own companion has one letter. Otherwise two letters are written for a
    // bidirectional pin, one of them always "-".
    if (c->net == c->companion) {
      wgl_pending_text += ' ';
      wgl_pending_text += type == TRACK_OUT_STROBE || lettered(type) ? wgl_letter(s) : '-';
      return;
    }
    const int s2 = sim_get_net_timepl_strobe_state(c->companion, 0);
    // A floating companion means the pin is not being driven from outside, so the letter of `net`
    // goes in second place: " -1". With any other companion state its own letter goes first: "
    // 0-".
    if (s2 == LS_F0 || s2 == LS_F1 || s2 == LS_FX) {
      wgl_pending_text += " -";
      wgl_pending_text += wgl_letter(s);
    } else {
      wgl_pending_text += ' ';
      wgl_pending_text += type == TRACK_OUT_STROBE || lettered(type) ? wgl_letter(s2) : '-';
      wgl_pending_text += '-';
    }
  });
}

// Writes the row of the vector before and then builds the current one. With a scan load at vector
// 3, call 2 writes row 1, call 3 writes row 2 inside the scan statement, call 4 writes no row
// because row 3 has no statement of its own, and the final call writes row 4.
void print_wgl_vector(FILE* f) {
  if (pscan_struct.last_scan_in_vector != 0 && vector_count == pscan_struct.last_scan_in_vector) {
    // If no chain has a data net there is nothing to scan, and the load is treated as an ordinary
    // vector.
    bool any = false;
    for (const scan_chain* c = pscan_struct.chains; c != nullptr; c = c->next) any = any || chain_has_data(c);
    if (any) {
      // On the final call the load has already been written, and a second scan statement would
      // repeat it.
      if (wgl_final) return;
      std::fprintf(f, "  scan(+,%s):=[%s]", sim_pattern_timeplate_name(), wgl_pending_text.c_str());
      print_wgl_scan_data(f);
      std::fputs(";\n", f);
      ++wgl_file_vector_count;
      wgl_skip_pending = 1;
      // The load vector's own states: no statement of their own, but a scan
      // load at the next vector writes them as its row, with the outputs
      // strobed after this load.
      build_pending_vector();
      return;
    }
  }
  if (wgl_skip_pending != 1)
    std::fprintf(f, "vector(+,%s):=[%s];\n", wgl_pending_timeplate.c_str(), wgl_pending_text.c_str());
  wgl_skip_pending = 0;
  if (wgl_final) return;
  ++wgl_file_vector_count;
  build_pending_vector();
}

// Copies `from` into `to` byte for byte; false on a read or write error.
bool copy_bytes(FILE* from, FILE* to) {
  char buf[65536];
  size_t n;
  // A short read ends the loop for errors too, so ferror has to tell them from the end of the
  // file.
  while ((n = std::fread(buf, 1, sizeof buf, from)) > 0)
    if (std::fwrite(buf, 1, n, to) != n) return false;
  return std::ferror(from) == 0;
}

// Replaces the "include " line of the WGL file by the definition file's
// content. The copy goes through xpt_outfile (a temporary file beside the
// WGL file) and replaces the WGL file only when it is complete; any failure
// leaves both files as they are (22709).
void merge_wgl_scan_definitions() {
  const std::string wgl = wgl_file_name != nullptr ? wgl_file_name : "";
  const std::string def = wgl_scan_def_file_name != nullptr ? wgl_scan_def_file_name : "";
  bool ok = false;
  // A device or a FIFO is not read back (/dev/zero would be read without
  // end): the definitions then stay in their own file (22709).
  const bool regular = !xpt_not_regular(wgl) && !xpt_not_regular(def);
  FILE* in = regular ? std::fopen(wgl.c_str(), "rb") : nullptr;
  FILE* defs = regular ? std::fopen(def.c_str(), "rb") : nullptr;
  xpt_outfile merged;
  if (in != nullptr && defs != nullptr && merged.open(wgl)) {
    FILE* out = merged.fp();
    // From here on `ok` stays true only while every step succeeds; the later steps test it first
    // and do nothing after a failure.
    ok = true;
    std::string line;
    int ch;
    auto flush_line = [&]() {
      // The test is for the start of the line, so a name that merely contains the word is copied
      // unchanged.
      if (line.rfind("include ", 0) == 0) {
        ok = ok && copy_bytes(defs, out);
      } else if (!line.empty()) {
        ok = ok && std::fwrite(line.data(), 1, line.size(), out) == line.size();
      }
      line.clear();
    };
    while (ok && (ch = std::fgetc(in)) != EOF) {
      line += static_cast<char>(ch);
      if (ch == '\n') flush_line();
    }
    // Writes a last line that has no newline; when the file ends in one, `line` is empty and
    // nothing happens.
    flush_line();
    ok = ok && std::ferror(in) == 0;
    // The comma expression drops the temporary file and yields false.
    ok = ok ? merged.commit() : (merged.abandon(), false);
  }
  if (in != nullptr) std::fclose(in);
  if (defs != nullptr) std::fclose(defs);
  if (ok) {
    // The definitions are removed only after the commit, so until then they exist in their own
    // file.
    std::remove(def.c_str());
    return;
  }
  sim_xpt_err(2, 22709,
              "Could not merge ZOLT WGL scanstate definition file %s.\nThis file will be included into file %s when "
              "processed by ZOLT.\nPlease see the include statement in %s",
              def.c_str(), wgl.c_str(), wgl.c_str());
}

}  // namespace

void sim_print_wgl_header() {
  if (wgl_file == nullptr) return;
  // Comes before any output, so that a scan set-up error does not leave half a header.
  if (!setup_scan()) {
    disable_wgl();
    return;
  }
  FILE* f = wgl_file;
  wgl_pending_text.clear();
  wgl_pending_timeplate.clear();
  wgl_skip_pending = 1;
  wgl_final = 0;
  std::fputs("# ", f);
  version_info_file(f);
  std::fprintf(f, "waveform %s\n\nsignal\n", modelname != nullptr ? modelname : "");
  const std::vector<int> nets = sim_pattern_nets();
  for (int net : nets) {
    const sim_net& n = net_array[net];
    const char* dir = n.port_kind == SIM_PORT_OUTPUT && (n.flags & SIM_NET_SPLIT_BIDIR) ? "bidir"
                      : n.port_kind == SIM_PORT_INPUT                                   ? "input"
                                                                                        : "output";
    std::fprintf(f, "  \"%s\" : %s;\n", sim_get_name_map_net_name(net), dir);
  }
  std::fputs("end\n", f);
  const char* p = "(timeplate) ~ ";
  // parse_exp gives one matching symbol per call and null at the end. The kind is checked before
  // value.ptr is read as a timeplate, and the wildcard state is cleared after the loop for the
  // next user.
  while (sim_symbol* s = parse_exp(&p, SIM_SYM_TIMEPLATE)) {
    if (s->kind != SIM_SYM_TIMEPLATE) continue;
    sim_run_links.display_timepl(f, static_cast<const timepl*>(s->value.ptr), 1);
  }
  sim_clear_wild_symbol(&sim_wild_a);
  if (virtual_scan()) print_wgl_scan_definitions(f);
  std::fputs("\npattern ALL_PATTERN (\n", f);
  bool first = true;
  for (int net : nets) {
    // Supply nets are declared as signals but have no pattern column. The order of names here
    // fixes how row letters are read, so it must agree with the order of sim_for_each_pattern_pin.
    if (sim_pattern_supply_net(net)) continue;
    std::fprintf(f, "%s  \"%s\"", first ? "" : " ,\n", sim_get_name_map_net_name(net));
    first = false;
  }
  std::fputs(" )\n\n", f);
}

void sim_print_wgl_file() {
  // Trial simulations leave the pending row and the count untouched.
  if (wgl_file == nullptr || trial_lsimg) return;
  wgl_final = 0;
  print_wgl_vector(wgl_file);
}

void sim_print_wgl_end() {
  if (wgl_file != nullptr) {
    wgl_final = 1;
    print_wgl_vector(wgl_file);
    wgl_final = 0;
    // The first "end" closes the pattern block and the second the waveform, both opened by the
    // header.
    std::fputs("\nend\n\nend\n", wgl_file);
    if (wgl_scan_def_file != nullptr) {
      // The definitions are checked like the WGL file: one cut short is
      // removed (21014) and is not merged.
      const bool defs_whole = sim_close_streamed_output(wgl_scan_def_file, wgl_scan_def_file_name);
      const bool is_stdout = wgl_file == stdout;
      // The merge reads the WGL file back by name, which standard output does not allow; the
      // definitions then stay in their own file. Otherwise the WGL file is closed first, so that
      // its buffered text is on disk.
      if (!is_stdout) {
        // Only a WGL file written whole is merged (one cut short is
        // removed, 21014).
        if (sim_close_streamed_output(wgl_file, wgl_file_name) && defs_whole) merge_wgl_scan_definitions();
      }
    }
    sim_close_streamed_output(wgl_file, wgl_file_name);
  }
  wgl_file = nullptr;
  wgl_skip_pending = 1;
}
