// Pin-name mapping, instance routes and output of the importers.
#include "tools/faults/import_apply.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "lib/xpt/xpt_arg.h"
#include "lib/xpt/xpt_fltio.h"
#include "lib/xpt/xpt_fileguard.h"
#include "lib/xpt/xpt_outset.h"
#include "lib/xpt/xpt_prim.h"
#include "lib/xpt/xpt_util.h"

namespace {

// One row of a pin table. Pin numbers start at 1, which leaves 0 free as the "no such name" answer
// of lookup.
struct PinName {
  const char* name;
  int32_t pin;
};

// An element may have fewer pins than its table lists: map_pin_name rejects a number above
// elt_pins, so "CLRbar" on a four-pin DFF1 gives 0.
constexpr PinName k_latch[] = {{"Q", 1}, {"D", 2}, {"CK", 3}, {"PREbar", 4}, {"CLRbar", 5}};
// Differs from k_if1 in the enable's name only, so "OE" on a BUFIF0 maps to nothing.
constexpr PinName k_if0[] = {{"Out", 1}, {"In", 2}, {"OEbar", 3}};
constexpr PinName k_if1[] = {{"Out", 1}, {"In", 2}, {"OE", 3}};
constexpr PinName k_mos[] = {{"D", 1}, {"S", 2}, {"G", 3}};
constexpr PinName k_cmos[] = {{"D", 1}, {"S", 2}, {"NG", 3}, {"PG", 4}};
constexpr PinName k_pull[] = {{"Out", 1}};

// N comes from the array reference, so the loop covers a whole table without a separate length; a
// plain pointer would not compile here.
template <size_t N>
int32_t lookup(const PinName (&table)[N], const std::string& name) {
  for (const PinName& p : table)
    if (xpt_strcaseeq(p.name, name.c_str())) return p.pin;
  return 0;
}

// Leading decimal digits of `s` from `from` as a number (0 without
// digits); -1 when they overflow.
int64_t leading_digits(const std::string& s, size_t from) {
  // Held in 64 bits: v is at most INT_MAX before each step, so v * 10 + 9 still fits and the test
  // below sees the true value. "2147483648" gives -1.
  int64_t v = 0;
  for (size_t i = from; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
    v = v * 10 + (s[i] - '0');
    if (v > INT_MAX) return -1;
  }
  return v;
}

// The range test must come before the index, since read_ckt_tables copies element types from the
// .ckt without checking them.
bool is_wired(int32_t type) { return type > 0 && type < KYP_PRIM_TABLE_SIZE && kyp_prim[type].wired; }

// Gate g drives the port's net directly, or through a wired element that
// its output net feeds alone.
bool output_matches(const ImportTables& t, int32_t g, int32_t port_net) {
  // Without pins of its own, the element's pin 1 would be a slot of another element.
  if (t.elt_pins[g] < 1) return false;
  const int32_t n1 = const_cast<ImportTables&>(t).pin(g, 1).net;
  if (n1 == port_net) return true;
  if (n1 <= 0) return false;
  const ImportNet& n = t.nets[static_cast<size_t>(n1)];
  // A fanout of 1 means head_elt is the sole reader, and just one such hop is followed. If gate 7
  // drives net 20, read only by wired element 9 whose pin 1 is on net 31, gate 7 matches port net
  // 31. A reader is chained for a pin above 1, so its pin 1 exists.
  if (n.fanout != 1 || !is_wired(t.elt_type[n.head_elt])) return false;
  return const_cast<ImportTables&>(t).pin(n.head_elt, 1).net == port_net;
}

// Returns the first port whose name fits, or null. The pointer refers into the instance's own
// list. apply_to_instance_fog ignores case, apply_to_instance_lst wants the exact spelling.
const xpt_nam_port* find_port(const xpt_nam_inst* inst, const std::string& pin, bool ignore_case) {
  for (const xpt_nam_port* p = inst->ports; p; p = p->next) {
    if (!p->name) continue;
    if (ignore_case ? xpt_strcaseeq(p->name, pin.c_str()) : xpt_streq(p->name, pin.c_str())) return p;
  }
  return nullptr;
}

// Gives printf an empty string in place of a null pointer, which %s must not receive.
const char* model_of(const xpt_nam_inst* inst) { return inst->model_name ? inst->model_name : ""; }

// Gate lists come from the instance data, so their element numbers are checked before they index
// the tables; entry 0 of elt_pins belongs to no element.
bool valid_gate(const ImportTables& t, int32_t g) { return g >= 1 && g <= t.num_elts; }

}  // namespace

int32_t map_pin_name(const ImportTables& t, int32_t e, const std::string& name, bool numeric_index) {
  // 64 bits because an index of 2147483647 plus 1 does not fit in 32; the range check at the end
  // turns such a value away before the cast.
  int64_t pin = 0;
  if (numeric_index && !name.empty() && std::isdigit(static_cast<unsigned char>(name[0]))) {
    const int64_t v = leading_digits(name, 0);
    // Index "3" becomes pin 4; text after the digits is ignored, and an overflow becomes 0, which
    // is no pin.
    pin = v < 0 ? 0 : v + 1;
  } else {
    switch (t.elt_type[e]) {
      case DLATCH:
      case DFF1: pin = lookup(k_latch, name); break;
      case BUFIF0:
      case NOTIF0: pin = lookup(k_if0, name); break;
      case BUFIF1:
      case NOTIF1: pin = lookup(k_if1, name); break;
      case NMOS:
      case PMOS:
      case RNMOS:
      case RPMOS: pin = lookup(k_mos, name); break;
      case CMOS:
      case RCMOS: pin = lookup(k_cmos, name); break;
      case PULLUP:
      case PULLDOWN: pin = lookup(k_pull, name); break;
      default:
        if (xpt_strcaseeq(name.c_str(), "Out")) {
          pin = 1;
        } else if (xpt_strcaseeq(name.c_str(), "In")) {
          pin = 2;
        } else if (name.size() >= 2 && xpt_strncaseeq(name.c_str(), "In", 2)) {
          // "In" and a separator, then the input index (no digits: 0).
          const int64_t v = leading_digits(name, 3);
          // "In[3]" gives 3 and so pin 5: pin 1 is the output and input 0 is pin 2.
          pin = v < 0 ? 0 : v + 2;
        }
        break;
    }
  }
  // A pin the element does not have would address another element's slots.
  if (pin < 1 || pin > t.elt_pins[e]) return 0;
  return static_cast<int32_t>(pin);
}

// Matches by net, not by name: once the port is found, its net is compared with the nets on the
// pins of the instance's gates. im->record must be set beforehand, since calling an empty
// std::function throws.
int apply_to_instance_fog(Importer* im, const xpt_nam_inst* inst, const std::string& pin, bool output_side,
                          const std::string& desc) {
  const xpt_nam_port* port = find_port(inst, pin, true);
  if (!port) {
    std::printf("Port  not found: %s (type %s)\n\n", desc.c_str(), model_of(inst));
    return 0;
  }
  const ImportTables& t = im->t;
  const int32_t net = port->net;
  // Unconnected pins hold net 0, so a port on net 0 would otherwise match every one of them.
  if (net <= 0 || net > t.num_nets) return 0;
  int matched = 0;
  if (output_side) {
    if (!inst->gates) return 0;
    for (const xpt_nam_gate* g = inst->gates; g; g = g->next) {
      if (!valid_gate(t, g->element) || !output_matches(t, g->element, net)) continue;
      im->record(g->element, 1);
      // The old value is tested, so the first gate is not counted as a multiple: three matching
      // gates add 2. Every match is recorded, whatever -no_multiple says.
      if (matched++) ++im->multiple_output_faults;
    }
    return matched > 0;
  }
  for (const xpt_nam_gate* g = inst->gates; g; g = g->next) {
    if (!valid_gate(t, g->element)) continue;
    // Inputs start at pin 2. One gate can match on several pins, and each counts as a separate
    // match.
    for (int32_t p = 2; p <= t.elt_pins[g->element]; ++p) {
      if (im->t.pin(g->element, p).net != net) continue;
      im->record(g->element, p);
      if (matched++) {
        ++im->multiple_input_faults;
        // matched is already incremented here, so the line is printed once per call, at the second
        // match, however many follow.
        if (im->list_multiple_input_faults && matched == 2)
          std::printf("Multiple fanout: %s (type %s)\n", desc.c_str(), model_of(inst));
      }
      // With -no_multiple the first matching pin in gate-list order takes the fault and the search
      // ends.
      if (!im->add_multiple_input_faults) return 1;
    }
  }
  return matched > 0;
}

int apply_to_instance_lst(Importer* im, const xpt_nam_inst* inst, const std::string& pin, const std::string& desc) {
  const xpt_nam_port* port = find_port(inst, pin, false);
  if (!port) {
    std::printf("Port  not found: %s (type %s)\n", desc.c_str(), model_of(inst));
    return 0;
  }
  const ImportTables& t = im->t;
  const int32_t net = port->net;
  if (net <= 0 || net > t.num_nets) return 0;
  // Each side has its own count, so one output match together with one input match raises neither
  // multiple counter.
  int out_matched = 0;
  for (const xpt_nam_gate* g = inst->gates; g; g = g->next) {
    if (!valid_gate(t, g->element) || !output_matches(t, g->element, net)) continue;
    im->record(g->element, 1);
    if (out_matched++) ++im->multiple_output_faults;
  }
  int in_matched = 0;
  for (const xpt_nam_gate* g = inst->gates; g; g = g->next) {
    if (!valid_gate(t, g->element) || t.elt_pins[g->element] < 2) continue;
    for (int32_t p = 2; p <= t.elt_pins[g->element]; ++p) {
      if (im->t.pin(g->element, p).net != net) continue;
      im->record(g->element, p);
      if (in_matched++) {
        ++im->multiple_input_faults;
        // The report is held back when an output also matched, but the counter above still rises.
        if (im->list_multiple_input_faults && in_matched == 2 && out_matched == 0)
          std::printf("Multiple fanout: %s (type %s)\n", desc.c_str(), model_of(inst));
      }
      // The output side has been recorded in full by now; only further input pins are left out.
      if (!im->add_multiple_input_faults) return 1;
    }
  }
  return out_matched > 0 || in_matched > 0;
}

void write_import_output(Importer* im, const std::string& out_name, int argc, char** argv) {
  ImportTables& t = im->t;
  // Indexed by stuck-at value. The size of a weight plays no part: weights {4, 0} and {1, 1} give
  // counts of 2 and 1, a total of 3.
  int count[2] = {0, 0};
  for (const ImportFault& f : t.faults)
    for (int v = 0; v < 2; ++v) count[v] += f.weight[v] != 0;
  const int total = count[0] + count[1];
  // Nothing placed is a failed import: the status says so, and a list left
  // by an earlier run under the output name is not touched.
  if (total == 0) import_error(99, "No faults compiled, no output file written.\n");
  xpt_outset set;
  std::FILE* out = set.open(out_name);
  if (!out) import_error(99, "Can not open output file %s.\n", out_name.c_str());
  xpt_put_flt_topline(out, argc, argv);
  // The header carries the total ahead of the records, so the counting loop above and the writing
  // loop below must use the same non-zero test.
  xpt_put_flt_header(out, total);
  bool ok = true;
  for (int32_t e = 1; e <= t.num_elts && ok; ++e)
    for (int32_t p = 1; p <= t.elt_pins[e] && ok; ++p) {
      const ImportFault& f = t.fault(e, p);
      for (int v = 0; v < 2; ++v) {
        if (f.weight[v] == 0) continue;
        // Zeroed for each record, so no field keeps a value from the one before.
        xpt_flt_rec rec{};
        rec.element = e;
        rec.pin = static_cast<int16_t>(p);
        rec.type = static_cast<uint8_t>(v);
        rec.status = f.status[v];
        rec.weight = f.weight[v];
        if (xpt_put_flt(out, &rec, 1) != 1) ok = false;
      }
    }
  // commit is reached only when every record was written. The statistics come after it, so they
  // are not printed for a failed output.
  if (!ok || !set.commit()) import_error(99, "Error writing output fault file.\n");
  std::printf("\tTotal Translated faults: %d\n", total);
  std::printf("\tTranslated Stuck at 0 faults: %d\n", count[0]);
  std::printf("\tTranslated Stuck at 1 faults: %d\n", count[1]);
  std::printf("\n");
  std::printf("\tUntranslated faults: %d\n", im->no_translate_cnt);
  std::printf("\tMulti-output faults: %d\n", im->multiple_output_faults);
  std::printf("\tMulti-input  faults: %d\n", im->multiple_input_faults);
}

// The two ints hold the choices as the flags state them; load_import_tables later inverts
// no_multiple into add_multiple_input_faults.
void init_multiple_fault_args(int* no_multiple, int* list_multiple) {
  xpt_init_arg("-no_multiple",
               "Do not add multiple input pin faults. The default is to add\n"
               "               multiple input pin faults at cells where input pins fanout to more\n"
               "               than one gate internal to the cell.",
               nullptr, XPT_ARG_FLAG, no_multiple, nullptr, nullptr, nullptr, nullptr);
  // Has no effect together with -no_multiple, where the search ends before a second input match.
  xpt_init_arg("-list_multiple",
               "List multiple input pin faults. These are faults at cells where\n"
               "               input pins fanout to more than one gate internal to the cell.",
               nullptr, XPT_ARG_FLAG, list_multiple, nullptr, nullptr, nullptr, nullptr);
}

namespace {

// Ends the program (status 99) when `name` exists but is not a regular file:
// a device or a FIFO would never end, a directory cannot be read.
void refuse_special_input(const std::string& name) {
  std::string why;
  // A missing file passes, leaving the report to the code that opens it. The reason is compared as
  // text, so it must stay in step with the wording of xpt_require_regular.
  if (!xpt_require_regular(name, &why) && why != "does not exist")
    import_error(99, "Can not open file %s: %s.\n", name.c_str(), why.c_str());
}

}  // namespace

void check_import_files(const char* model, const std::string& input, const std::string& out_name) {
  const std::string base = model;
  // One list serves both checks, so an input added here is also protected from being named as the
  // output.
  const std::vector<std::string> inputs = {base + ".ckt", base + ".nnm", base + ".nam", input};
  for (const std::string& name : inputs) refuse_special_input(name);
  std::string which;
  if (xpt_output_is_input(out_name, inputs, &which))
    import_error(99, "Output file %s is the input file %s, nothing written.\n", out_name.c_str(), which.c_str());
}

void load_import_tables(Importer* im, ImportFlavor flavor, int no_multiple, int list_multiple, const char* model) {
  // The flavor must be set before the tables are read: it picks the error wording and whether
  // names ignore case. The .ckt comes before the .nnm because its counts size the name tables.
  im->t.flavor = flavor;
  im->add_multiple_input_faults = !no_multiple;
  im->list_multiple_input_faults = list_multiple != 0;
  read_ckt_tables(&im->t, model);
  read_nnm_tables(&im->t, model);
}

void open_import_input(xpt_file_buf* buf, const std::string& name) {
  if (xpt_open_file_buf(buf, name.c_str(), "r", nullptr) != 0) {
    // Released here because finish_import, which does this on the normal path, is not reached.
    xpt_free_file_buf_mem(buf);
    import_error(99, "Can not open file %s.\n", name.c_str());
  }
}

void report_fault_not_found(Importer* im, const xpt_nam_inst* insts, const std::string& desc) {
  ++im->no_translate_cnt;
  std::printf("Fault not found: %s", desc.c_str());
  // insts may be null, and then the type is left off.
  if (insts && insts->model_name) std::printf(" (type %s)", insts->model_name);
  std::printf("\n");
}

// A read error does not stop the output: faults recorded before it are still written, and only the
// status tells. When writing fails, write_import_output ends the program and this does not return.
int finish_import(Importer* im, xpt_file_buf* buf, bool read_error, const std::string& out_name, int argc,
                  char** argv) {
  xpt_close_file_buf(buf);
  xpt_free_file_buf_mem(buf);
  write_import_output(im, out_name, argc, argv);
  std::fflush(stdout);
  return read_error ? 99 : 0;
}
