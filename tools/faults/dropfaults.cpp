// dropfaults: removes from a fault list every fault that a control list
// names (the control list's statuses and weights do not matter). The input
// is laid into the circuit's per-pin fault table, so the output comes out
// in circuit order.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "lib/xpt/xpt_arg.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_fltio.h"
#include "lib/xpt/xpt_fileguard.h"
#include "lib/xpt/xpt_outset.h"
#include "lib/xpt/xpt_sf.h"
#include "tools/faults/fault_table.h"
#include "tools/faults/tool_files.h"

namespace {

// Lays the input fault list into a table built from the compiled circuit, sets the weight to 0 for
// the faults the control list names, and writes the entries that still have a weight. The table
// must be loaded first, because records are placed by element and pin, and the input must be read
// before the control list. Trouble in a list does not end the run at once: it sets had_errors,
// which turns the exit status to 1 and stops an update of the input file. Wrong options end with
// status 3, an unusable circuit or output with 1.
[[noreturn]] void option_error(const char* text) {
  std::fprintf(stderr, "****error: %s\n", text);
  std::exit(3);
}

}  // namespace

int main(int argc, char** argv) {
  xpt_init_xpt_env("DROPFAULTS", "Fault Management", KYP_RELEASE_STRING,
                   "DROPFAULTS - Removes fault records from a fault file.");
  std::fputs("KYP/DROPFAULTS\n", stderr);

  char* model = nullptr;
  char* input = nullptr;
  char* control = nullptr;
  char* output = nullptr;
  int f_given = 0, f_set = 0, d_given = 0, d_set = 0, o_given = 0, o_set = 0;
  xpt_init_arg("<model_name>", "Specifies model name of the circuit. This is required", "Specifies model name",
               XPT_ARG_MODEL, nullptr, nullptr, &model, nullptr, nullptr);
  xpt_init_arg("-f", "Specifies input fault file. This is required.", "Specifies input fault file", XPT_ARG_STRING,
               &f_given, &f_set, &input, nullptr, nullptr);
  xpt_init_arg("-d",
               "Specifies control fault file. This is required. Faults in the \n"
               "               control fault file are removed from the input file fault set.",
               "Specifies control fault file", XPT_ARG_STRING, &d_given, &d_set, &control, nullptr, nullptr);
  xpt_init_arg("-o",
               "Specifies output fault file. In the absence of this option,\n"
               "               the input fault file is updated.",
               "Specifies output fault file", XPT_ARG_OPT_STRING, &o_given, &o_set, &output, nullptr, nullptr);
  xpt_get_args(argc, argv);

  if (!f_set || !input) option_error("input fault file not specified");
  // The name as typed is kept for messages and as the output name of an update, while input_path
  // is what gets opened.
  const std::string input_name = input;
  const std::string input_path = find_input(input_name, ".flt", "DROPFAULTS");
  // An empty path means that no file was found, and it shares the error message with a failed
  // fopen.
  std::FILE* in = input_path.empty() ? nullptr : std::fopen(input_path.c_str(), "r");
  if (!in) option_error(("Cannot open input file " + input_name).c_str());
  // An -o that names the input file is an update of it.
  const bool update_mode = !o_given || !o_set || !output || xpt_same_file(output, input_path);
  if (!model || !*model) option_error(" Must specify <model_name>. Usage: dropfaults <model_name> [options]");

  const std::string ckt_path = find_input(model, ".ckt", "DROPFAULTS");
  // Opened as a descriptor first because the stamp call takes one, while the table loader reads a
  // stream. Both are the same open file, and the fclose after loading closes it.
  const int fd = ckt_path.empty() ? -1 : ::open(ckt_path.c_str(), O_RDONLY);
  std::FILE* ckt = fd < 0 ? nullptr : ::fdopen(fd, "rb");
  if (!ckt) {
    std::fprintf(stderr, "Can not open .ckt file %s\n", model);
    return 1;
  }
  // Comes before any fault list is read, since reading a list's header can fail with a stamp error
  // when the list does not match the circuit.
  xpt_set_ckt_stamp(fd, 0, 1);
  FaultTable table;
  int32_t version = 0;
  switch (table.load(ckt, xpt_dup_strip_sysfile(model, "ckt"), &version)) {
    case FaultTable::Load::kOk: break;
    case FaultTable::Load::kHeaderUnreadable:
      std::fprintf(stderr, "error reading %s.ckt file.  Please recompile.\n", model);
      return 1;
    case FaultTable::Load::kBadVersion:
      std::fprintf(stderr, "%s.ckt file did not expand correctly. Wrong <model_name> or wrong version.\n", model);
      std::fprintf(stderr, "VER: %d\n", version);
      return 1;
    case FaultTable::Load::kElementUnreadable:
      std::fputs("error reading .ckt file\n", stderr);
      return 1;
  }
  std::fclose(ckt);

  // A null output always means update mode, so the std::string built from it never sees null. When
  // -o spells the input file in another way, that spelling is used.
  const std::string output_name = update_mode && !(output && *output) ? input_name : std::string(output);
  // Without a control list the run only warns: the input is written back in circuit order and the
  // status stays 0.
  const bool have_control = d_set && control && *control;
  const std::string control_path = have_control ? find_input(control, ".flt", "DROPFAULTS") : "";
  // Files the output must not replace. The input joins them only outside update mode, where
  // replacing it is the purpose. The check has to come before the output is opened.
  std::vector<std::string> inputs = {ckt_path};
  if (!control_path.empty()) inputs.push_back(control_path);
  if (!update_mode) inputs.push_back(input_path);
  if (refuse_output_over_input(output_name, inputs, "DROPFAULTS")) return 1;
  xpt_outset set;
  std::FILE* out = nullptr;
  // In update mode out stays null here, and write_fault_output opens the output once both lists
  // were read without errors.
  if (!update_mode) {
    out = set.open(output_name);
    if (!out) {
      std::fprintf(stderr, "Can not open output file %s\n", output_name.c_str());
      return 1;
    }
    xpt_put_flt_topline(out, argc, argv);
  }

  bool had_errors = false;
  // A later record for a fault replaces an earlier one.
  const bool input_ok =
      read_fault_list(&table, in, nullptr, input_name, "Dropfaults", 400, [](FaultEntry* f, xpt_flt_rec* rec) {
        // Values are assigned, not added: two records of weight 1 and 3 for the same fault leave
        // weight 3.
        f->status = rec->status;
        f->weight = rec->weight;
        FaultTable::set_text(f, rec->text);
        // The table entry owns the text from here on, so the record must not keep a second pointer
        // to it.
        rec->text = nullptr;
      });
  if (!input_ok) {
    // Reading goes on with the control list, so its problems are reported in the same run. With a
    // separate output file the records read so far are still written.
    std::fprintf(stderr, "Warning: .flt file %s had errors\n", input_name.c_str());
    had_errors = true;
  }
  if (std::fclose(in) != 0) {
    std::fprintf(stderr, "Close for %s failed. Aborting.\n", input_name.c_str());
    return 16;
  }

  if (have_control) {
    // A control list that was named but not found counts as an error, unlike one that was not
    // named at all.
    std::FILE* ctl = control_path.empty() ? nullptr : std::fopen(control_path.c_str(), "r");
    if (!ctl) {
      std::fprintf(stderr, "Warning: can not open .flt file %s, skipping\n", control);
      had_errors = true;
    } else {
      const bool ok =
          read_fault_list(&table, ctl, nullptr, control, "Dropfaults", 452, [](FaultEntry* f, xpt_flt_rec* rec) {
            // Weight 0 is the mark of a removed fault. A control record for a fault the input does
            // not hold changes nothing, as its weight is already 0.
            f->weight = 0;
            // The text comes with the record, and nothing else would free it.
            sf_free(rec->text);
            rec->text = nullptr;
          });
      if (!ok) {
        std::fprintf(stderr, "Warning: .flt file %s had errors\n", control);
        had_errors = true;
      }
      if (std::fclose(ctl) != 0) {
        std::fprintf(stderr, "Close for %s failed. Aborting.\n", control);
        return 16;
      }
    }
  } else {
    std::fputs("Warning: No control file specified\n", stderr);
  }

  return write_fault_output(table, &set, out, update_mode, had_errors, output_name, "DROPFAULTS", argc, argv);
}
