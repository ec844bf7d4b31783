// The output file commands (see sim_output_file_cmds.h).
#include "sim/control/sim_output_file_cmds.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_symtab.h"
#include "lib/xpt/xpt_syscalls.h"
#include "sim/control/sim_cmd_exec.h"
#include "sim/control/sim_fault_reports.h"
#include "sim/control/sim_messages.h"
#include "sim/control/sim_options.h"
#include "sim/control/sim_print_file.h"
#include "sim/control/sim_startup.h"
#include "sim/control/sim_tvc_pair.h"
#include "sim/kernel/sim_cmd_args.h"
#include "sim/kernel/sim_run_inputs.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/sim_command_output.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/sim_vec.h"
#include "sim/stimulus/sim_vec_reader.h"
#include "sim/testmode/sim_qvtl.h"
#include "sim/testmode/sim_vcd.h"
#include "sim/testmode/sim_wgl.h"

namespace {

// Carries out the commands that choose, close and report the simulator's output files, and those
// that select which nets appear in them. The TVC, WGL, QVTL and VCD commands share family_cmd,
// which checks a new name, gives up the current file and stores the name; the SPT and DCT commands
// follow their own paths because they open a stream at once or take a second word. The file
// choices live in global stream and name pairs, and a stream must be closed while its old name is
// still stored. Apart from spt_watch and vcd_dumpvars, a command without an argument leaves the
// settings alone and reports.
std::string trimmed(const char* args) {
  std::string s = args != nullptr ? args : "";
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  const auto e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// Compares without regard to ASCII case, but folds only the first argument, so the second must be
// written in lower case: "NULL" matches "null", while a literal "ON" could never be matched.
bool same(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != b[i]) return false;
  }
  return true;
}

// True while the command line's choice must stay (start-up file at time 0).
bool protected_choice(int selected, int number, const char* text) {
  // All three conditions must hold. The same command typed later, or read once the time has moved
  // past 0, does change the setting.
  if (wheel_timestep == 0 && sim_reading_init_file && selected) {
    sim_xpt_err(2, number, "%s", text);
    return true;
  }
  return false;
}

// Refuses a path that is not a plain name inside a vector file's commands.
bool refused_path(const std::string& name) {
  // Outside a vector file's command block every name passes. Inside one, "run1.tvc" passes, while
  // "../run1.tvc", "/tmp/run1.tvc" and ".run1" are refused. The warning is printed here, so
  // callers just skip the change.
  if (!sim_reading_vector_cmd_block) return false;
  if (!name.empty() && name[0] != '.' && name.find('/') == std::string::npos) return false;
  sim_xpt_err(2, 21851, "Output file '%s' refused in a vector file command block (setting not changed).", name.c_str());
  return true;
}

// Uses malloc because the stored names are released with std::free; a buffer from new must not be
// put in its place.
char* copy(const std::string& s) {
  char* p = static_cast<char*>(std::malloc(s.size() + 1));
  std::memcpy(p, s.c_str(), s.size() + 1);
  return p;
}

// The slot owns its text: the old name is freed here, so pointers taken from it earlier are no
// longer valid afterwards.
void replace_name(char** slot, const std::string& name) {
  std::free(*slot);
  *slot = copy(name);
}

// The default file "<out model>.<suffix>" or a name in the output directory.
std::string file_for(const std::string& word, const char* suffix) {
  // The word "on" asks for the default name and therefore cannot name a file itself.
  if (same(word, "on")) return sim_sysfile(out_modelname, suffix);
  std::string name = word;
  return sim_outmodelfile(name.data());
}

bool is_null_name(const char* name) { return name != nullptr && same(name, "null"); }

// Describes one output to family_cmd. on_line is used as a format and must hold exactly one %s for
// the file name; off_line is printed as plain text. give_up must finish and close the current file
// while its old name is still in place.
struct family {
  const char* off_line;
  const char* on_line;
  int message;
  FILE** stream;
  char** name;
  void (*give_up)();
};

// A file given up for another is closed with its writes checked: one cut
// short is removed (21014) and fails the run at its end, as at the end of
// the run.
void close_tvc() {
  // A pending pair is abandoned before the stream it belongs to is closed.
  if (sim_tvc_pair_pending()) sim_tvc_pair_abandon();
  sim_close_streamed_output(tvc_file, tvc_file_name);
}
void close_vcd() { sim_close_vcd_file(); }
void close_wgl() {
  // The closing text is written only if the file is open and holds vectors, and it has to come
  // before the close. Resetting the count lets the next file start from zero.
  if (wgl_file != nullptr && wgl_file_vector_count != 0) sim_print_wgl_end();
  wgl_file_vector_count = 0;
  sim_close_streamed_output(wgl_file, wgl_file_name);
}
void close_qvtl() {
  if (qvtl_file != nullptr && qvtl_file_vector_count != 0) sim_print_qvtl_end();
  qvtl_file_vector_count = 0;
  sim_close_streamed_output(qvtl_file, qvtl_file_name);
}

// An empty word or "stdout" changes nothing and only prints the current state; "null" switches the
// output off; another word names a file or, with "on", the default one.
void family_cmd(char* args, const family& f, const char* suffix) {
  const std::string word = trimmed(args);
  if (!word.empty() && !same(word, "stdout")) {
    if (same(word, "null")) {
      f.give_up();
      replace_name(f.name, "null");
    } else if (!refused_path(word)) {
      const std::string file = file_for(word, suffix);
      // The tests come before give_up, so a name that is refused or cannot be written leaves the
      // current file open and still in use.
      if (sim_output_refused(file.c_str(), 2, *f.name)) {
        // The setting stays as it was.
      } else if (xpt_write_access(file.c_str())) {
        // give_up needs the old name for closing the file, so the name may be replaced only after
        // it.
        f.give_up();
        // Only the name is stored here; no stream is opened by this function.
        replace_name(f.name, file);
      } else {
        sim_xpt_err(2, f.message, "Cannot open file %s.", file.c_str());
      }
    }
  }
  if (*f.name == nullptr || is_null_name(*f.name))
    std::fprintf(sim_stdout, "%s", f.off_line);
  else
    std::fprintf(sim_stdout, f.on_line, *f.name);
}

}  // namespace

// Opens the new file at once, unlike family_cmd. The order of the tests matters: a choice
// protected by the command line is reported before the path is looked at, and "stdout" and "null"
// never reach the path test.
void spt_cmd(char* args) {
  const std::string word = trimmed(args);
  if (!word.empty() &&
      !protected_choice(sim_cmd_spt_selected, 20559,
                        "SPT print output was set by command-line, and will not\nbe reset by an init file command.") &&
      (same(word, "stdout") || same(word, "null") || !refused_path(word))) {
    FILE* stream = nullptr;
    std::string name;
    bool chosen = true;
    if (same(word, "stdout")) {
      stream = sim_stdout;
    } else if (same(word, "null")) {
      name = "null";
    } else {
      name = sim_outmodelfile(std::string(word).data());
      // Returns without the closing status line, since the refusal leaves the setting as it was.
      if (sim_output_refused(name.c_str(), 2, spt_file_name)) return;
      stream = std::fopen(name.c_str(), "w");
      if (stream == nullptr) {
        sim_xpt_err(2, 20560, "Cannot open file %s.", name.c_str());
        // If the requested file cannot be opened, the default "spt" file of the output model is
        // tried. Should that fail too, chosen becomes false and the earlier stream and name remain
        // in use.
        name = sim_sysfile(out_modelname, "spt");
        stream = std::fopen(name.c_str(), "w");
        if (stream == nullptr) {
          sim_xpt_err(2, 20516, "Cannot open file %s.", name.c_str());
          chosen = false;
        } else {
          sim_xpt_err(0, 20517, "Opened file %s.", name.c_str());
        }
      }
    }
    if (chosen) {
      // The old stream is closed under its old name before that name is freed. For standard output
      // the stored name becomes null, which the report below relies on.
      sim_close_streamed_output(spt_file, spt_file_name);
      std::free(spt_file_name);
      spt_file_name = stream == sim_stdout ? nullptr : copy(name);
      spt_file = stream;
      if (stream != sim_stdout) print_vec_change_flag = 1;
    }
  }
  if (spt_file != nullptr && (spt_file == sim_stdout || spt_file_name == nullptr))
    std::fprintf(sim_stdout, "SPT print output is being written to standard output.\n");
  else if (spt_file != nullptr)
    std::fprintf(sim_stdout, "SPT print output is being written to %s.\n", spt_file_name);
  else
    std::fprintf(sim_stdout, "SPT print is not being written.\n");
}

void spt_trace_cmd(char* args) {
  const char* cursor = args != nullptr ? args : "";
  std::string tok;
  if (get_token(&cursor, tok, 0) > 0 &&
      !protected_choice(sim_cmd_spt_trace_selected, 20558,
                        "SPT trace option was set by command-line, and will not\nbe reset by an init file command.")) {
    // Only the first character counts: "v", "Vector" and "1" choose the stable vector, "c" and
    // "changes" choose all changes.
    const char c = tok[0];
    if (c == '1' || c == 'V' || c == 'v') {
      output_all_changes = output_change = 0;
      std::fprintf(sim_stdout, "Print the print vector only when the simulation stabilizes.\n");
    } else if (c == 'C' || c == 'c') {
      output_all_changes = output_change = 1;
      std::fprintf(sim_stdout, "Print all changes on the nets in the print vector.\n");
    } else {
      sim_xpt_err(2, 20441, "Invalid SPT trace request.");
    }
  }
  std::fprintf(sim_stdout, "SPT trace value is %s.\n", output_all_changes ? "changes" : "vector");
}

void spt_watch_cmd(char* args) {
  const char* cursor = args != nullptr ? args : "";
  auto watch = [](int net) {
    // Nets are numbered from 1 to net_count; a number outside that range is passed over silently.
    // output_change is raised only when a net is newly marked, so naming a watched net again has
    // no effect.
    if (net < 1 || net > net_count) return;
    if (!(net_array[net].flags & SIM_NET_PRINTED)) {
      net_array[net].flags |= SIM_NET_PRINTED;
      output_change = 1;
    }
  };
  while (sim_symbol* s = parse_exp(&cursor, 0)) {
    if (s->kind == SIM_SYM_NET) {
      if (s->value.num == 0)
        sim_xpt_err(2, 20444, "Invalid spt_watch request.");
      else
        watch(static_cast<int>(s->value.num));
    } else if (s->kind == SIM_SYM_ELEMENT) {
      const int el = static_cast<int>(s->value.num);
      if (el < 1 || el > element_count) continue;
      const sim_el& e = el_array[el];
      // Watching an element means watching the net on each of its output and input pins.
      for (int p = 0; p < e.outputs + e.inputs; ++p) watch(e.pins[p].net);
    } else {
      sim_xpt_err(2, 20446, "Invalid spt_watch request.");
    }
  }
}

void spt_prtime_cmd(char* args) {
  const char* cursor = args != nullptr ? args : "";
  std::string tok;
  if (get_token(&cursor, tok, 0) > 0 &&
      !protected_choice(sim_cmd_spt_prtime_selected, 20515,
                        "SPT print time option was set by command-line, and will not\nbe reset by an init file "
                        "command.")) {
    // A word that sim_on_word does not accept turns the time off; there is no error message for
    // it.
    print_time = sim_on_word(tok) ? 1 : 0;
  }
  std::fprintf(sim_stdout, "SPT print time to spt flag is %s.\n", print_time ? "on" : "off");
}

void tvc_cmd(char* args) {
  family_cmd(args, {"TVC file is not being written.\n", "TVC data is being written to %s.\n", 20561, &tvc_file,
                    &tvc_file_name, close_tvc},
             atpg_flag ? "tvc" : "out.vec");
}
void wgl_cmd(char* args) {
  family_cmd(args, {"WGL file is not being written.\n", "WGL data is being written to %s.\n", 20562, &wgl_file,
                    &wgl_file_name, close_wgl},
             "wgl");
}
void qvtl_cmd(char* args) {
  family_cmd(args, {"QVTL file is not being written.\n", "QVTL data is being written to %s.\n", 20563, &qvtl_file,
                    &qvtl_file_name, close_qvtl},
             "qvtl");
}
void vcd_cmd(char* args) {
  family_cmd(args, {"VCD file is not being written.\n", "VCD data is being written to %s.\n", 20563, &vcd_file,
                    &vcd_file_name, close_vcd},
             "vcd");
}

void vcd_dumpvars_cmd(char* args) {
  if (trimmed(args).empty()) {
    bool dumped = false;
    // Without an argument the command lists nets. If at least one net carries SIM_NET_VCD, those
    // are listed; otherwise the list shows the nets that are merely selected so far.
    for (int net = 1; net <= net_count && !dumped; ++net) dumped = (net_array[net].flags & SIM_NET_VCD) != 0;
    const uint8_t flag = dumped ? SIM_NET_VCD : SIM_NET_VCD_SELECT;
    for (int net = 1; net <= net_count; ++net)
      if (net_array[net].flags & flag) std::fprintf(sim_stdout, "VCD_DUMPVARS  %s\n", sim_get_esc_net_name(net));
    return;
  }
  const char* cursor = args;
  bool any = false;
  while (sim_symbol* s = parse_exp(&cursor, SIM_SYM_NET)) {
    if (s->kind == SIM_SYM_NET && s->value.num != 0) {
      // Marks are only added, so several commands build up one selection.
      net_array[s->value.num].flags |= SIM_NET_VCD_SELECT;
      any = true;
    } else if (s->kind == SIM_SYM_BUS) {
      for (sim_bus_member* m = static_cast<sim_bus*>(s->value.ptr)->first; m; m = m->next) {
        // A bus may have members without a net; they are skipped and do not count as a selection.
        if (m->net == nullptr) continue;
        m->net->flags |= SIM_NET_VCD_SELECT;
        any = true;
      }
    }
  }
  // One usable net is enough for the request to succeed; the message appears only when nothing at
  // all was selected.
  if (any)
    vcd_dumpvars_flag = 1;
  else
    sim_xpt_err(2, 20546, "Invalid vcd_dumpvars request.");
}

void dct_cmd(char* args) {
  const char* cursor = args != nullptr ? args : "";
  std::string tok;
  // This call only tests that a word is present. The first word is the file and the second the
  // compact option, so "dct null compact" stops the file and turns compact on, whereas "dct
  // compact" names a file "compact".
  if (get_token(&cursor, tok, 0) > 0) {
    // A path is one blank-delimited word, not the token reader's cut.
    const char* start = args;
    while (*start == ' ' || *start == '\t') ++start;
    const char* end = start;
    while (*end && *end != ' ' && *end != '\t' && *end != '\n' && *end != '\r') ++end;
    const std::string word(start, static_cast<std::size_t>(end - start));
    // Moves the reader behind the whole path, so that the next token is the option and not a
    // remainder of the path.
    cursor = end;
    if (same(word, "null")) {
      sim_close_streamed_output(dct_file, dct_file_name);
      replace_name(&dct_file_name, "null");
    } else if (!refused_path(word)) {
      const std::string file = file_for(word, "dct");
      if (xpt_write_access(file.c_str())) {
        sim_close_streamed_output(dct_file, dct_file_name);
        replace_name(&dct_file_name, file);
      } else {
        sim_xpt_err(2, 20564, "Cannot open file %s.", file.c_str());
      }
    }
    // Handled even when the file name was refused or could not be written. A word other than these
    // two leaves the option unchanged.
    if (get_token(&cursor, tok, 0) > 0) {
      if (same(tok, "compact")) sim_dct_compact = 1;
      else if (same(tok, "no_compact")) sim_dct_compact = 0;
    }
  }
  if (dct_file_name == nullptr || is_null_name(dct_file_name))
    std::fprintf(sim_stdout, "DCT file is not being written.\n");
  else
    std::fprintf(sim_stdout, "DCT data is being written to %s.\n", dct_file_name);
  std::fprintf(sim_stdout, "DCT compact option is %s.\n", sim_dct_compact ? "on" : "off");
}

void outflt_cmd(char*) {
  // The argument is ignored; the name shown comes from the output model, and the message is
  // printed before the writing starts.
  std::fprintf(sim_stdout, "Writing output FLT file to %s.\n", sim_sysfile(out_modelname, "out.flt"));
  print_new_flt_file();
}
