// importv: turns a Verifault fault list (.lst) into the suite's fault list
// for a compiled circuit. Built on importz's tables, routes and writer;
// names are compared exactly, every fault is UNDETECTED with weight 1, and
// net faults are placed on the net's driving gate.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lib/xpt/xpt_arg.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_err.h"
#include "lib/xpt/xpt_filebuf.h"
#include "lib/xpt/xpt_nam_query.h"
#include "lib/xpt/xpt_util.h"
#include "tools/faults/import_apply.h"

namespace {

// Holds one fault at a time. read_lst_record resets and refills it, make_lst_names derives the
// names from raw, and the record callback in main reads the same object by reference, so its
// fields must stay unchanged until the fault is placed or reported.
struct LstRecord {
  std::string raw;       // the name as read
  std::string name;      // after stripping modules and backslashes
  std::string elt_path;  // port faults: the part before the last "."
  std::string pin_name;  // port faults: the part after it
  bool port = false;     // port fault (else net fault)
  bool has_pin = false;
  int sa = 0;
  int line = 0;

  const char* kind() const { return port ? "port" : "net"; }
  // Fits port faults only: a net fault leaves elt_path and pin_name empty, so main prints name for
  // those instead.
  std::string describe() const {
    char head[32], tail[48];
    std::snprintf(head, sizeof head, "%4s sa%d ", kind(), sa);
    std::snprintf(tail, sizeof tail, " (lst line %d)", line);
    return head + elt_path + "." + pin_name + tail;
  }
};

// The error flag is what tells a failed read from a normal end of file, because read_lst_record
// returns 0 for both.
struct LstReader {
  xpt_file_buf buf;
  bool error = false;
};

// Returns 0 so that read_lst_record can pass it straight on and end main's loop. The format must
// hold exactly one %d, for the line number.
int lst_error(LstReader* r, const char* format) {
  xpt_err(stderr, XPT_ERROR, 9999, format, r->buf.line_num);
  r->error = true;
  return 0;
}

// i must not exceed s.size(): the subtraction is unsigned and would wrap to a huge length. Callers
// keep to this by advancing i only over characters they have seen.
bool starts_nocase(const std::string& s, size_t i, const char* word) {
  const size_t n = std::strlen(word);
  return s.size() - i >= n && xpt_strncaseeq(s.c_str() + i, word, static_cast<int>(n));
}

void skip_blanks(const std::string& s, size_t* i) {
  while (*i < s.size() && s[*i] == ' ') ++(*i);
}

// Reads the next record: 1 with it, 0 at the end or after an error.
int read_lst_record(LstReader* r, LstRecord* rec) {
  *rec = LstRecord{};
  std::string s;
  for (;;) {
    if (xpt_get_file_line(&r->buf) != 1) {
      if (r->buf.error == XPT_FILE_BUF_BAD_BYTE) r->error = true;
      return 0;
    }
    s = r->buf.line;
    // The comment is cut before the empty test below, so a line holding only a comment is skipped
    // like a blank one.
    const size_t cmt = s.find("//");
    if (cmt != std::string::npos) s.resize(cmt);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
    size_t b = 0;
    skip_blanks(s, &b);
    s.erase(0, b);
    if (s.empty() || starts_nocase(s, 0, "iteration")) continue;
    break;
  }
  rec->line = r->buf.line_num;
  if (!starts_nocase(s, 0, "fault")) return lst_error(r, "Missing data (fault) in lst file at line %d.\n");
  // 5 is the length of "fault"; blanks after it are optional.
  size_t i = 5;
  skip_blanks(s, &i);
  // Only the start of the word is compared; the loop after this chain skips the rest of it up to
  // the next space.
  if (starts_nocase(s, i, "net")) {
    rec->port = false;
  } else if (starts_nocase(s, i, "port") || starts_nocase(s, i, "inte") || starts_nocase(s, i, "outt")) {
    rec->port = true;
  } else {
    return lst_error(r, "Missing data (net/port) in lst file at line %d.\n");
  }
  while (i < s.size() && s[i] != ' ') ++i;
  skip_blanks(s, &i);
  if (starts_nocase(s, i, "sa0") || starts_nocase(s, i, "sa1")) {
    rec->sa = s[i + 2] - '0';
    i += 3;
  } else {
    return lst_error(r, "Missing data (sa0/sa1) in lst file at line %d.\n");
  }
  skip_blanks(s, &i);
  // After a backslash, ";" belongs to the name, as in Verilog escaped identifiers, and only a
  // space ends it. So "u1.A;" yields "u1.A", while "\a;b ;" yields "\a;b". Anything after the name
  // is ignored.
  bool escaped = false;
  size_t j = i;
  for (; j < s.size() && s[j] != ' '; ++j) {
    if (s[j] == '\\') escaped = true;
    if (s[j] == ';' && !escaped) break;
  }
  rec->raw = s.substr(i, j - i);
  if (rec->raw.empty()) return lst_error(r, "Missing data (name) in lst file at line %d.\n");
  return 1;
}

// Strips the listed outer modules and the backslashes; splits a port fault
// into element path and pin.
void make_lst_names(LstRecord* rec, const std::vector<std::string>& modules) {
  size_t pos = 0;
  const std::string& n = rec->raw;
  // Each module is tested once, in option order, at the point the earlier ones left. With
  // test_bench and next_module, "test_bench.next_module.u1.A" moves pos to 11, then 23, leaving
  // "u1.A"; listed the other way round, next_module would stay in the name.
  for (const std::string& m : modules) {
    if (m.empty() || n.compare(pos, m.size(), m) != 0) continue;
    pos += m.size();
    // The module and the "." after it go; a name that ends with the module
    // leaves nothing.
    const bool dot = pos < n.size() && n[pos] == '.';
    if (!dot)
      xpt_err(stderr, XPT_ERROR, 9999, "Unexpected data (no '.' after %s) in lst file at line %d.\n", m.c_str(),
              rec->line);
    // The bound keeps pos at or below n.size(); beyond it, the next compare would throw
    // std::out_of_range.
    if (pos < n.size()) ++pos;
  }
  // Backslashes go only after the module match, so module names are compared with the text as
  // read. Appending relies on name being empty, which the reset in read_lst_record ensures.
  for (size_t i = pos; i < n.size(); ++i)
    if (n[i] != '\\') rec->name += n[i];
  if (!rec->port) return;
  // The last dot separates the pin: "u1.u2.A" gives element path "u1.u2" and pin "A".
  const size_t dot = rec->name.rfind('.');
  if (dot == std::string::npos) {
    xpt_err(stderr, XPT_ERROR, 9999, "Unexpected data (no pin name for %s) in lst file at line %d.\n",
            rec->raw.c_str(), rec->line);
    // has_pin stays false, which makes main count the fault as not translated without looking it
    // up.
    return;
  }
  rec->elt_path = rec->name.substr(0, dot);
  rec->pin_name = rec->name.substr(dot + 1);
  rec->has_pin = true;
}

}  // namespace

int main(int argc, char** argv) {
  xpt_init_xpt_env("IMPORTV", "Verifault Fault List to KYP", KYP_RELEASE_STRING,
                   "IMPORTV - translate Verifault fault list into a KYP fault list (flt) file.");
  char* model = nullptr;
  char* lst_name = nullptr;
  char* flt_name = nullptr;
  xpt_arg_list* delete_names = nullptr;
  int lst_given = 0, lst_set = 0, flt_given = 0, flt_set = 0, del_given = 0, del_set = 0;
  int no_multiple = 0, list_multiple = 0, list_overlap = 0;
  xpt_init_arg("model", "Model name for the circuit.", "model name", XPT_ARG_MODEL, nullptr, nullptr, &model, nullptr,
               nullptr);
  xpt_init_arg("-lst_file", "Use the specified input Verifault fault file rather than <model>.lst.", "file",
               XPT_ARG_STRING, &lst_given, &lst_set, &lst_name, nullptr, nullptr);
  xpt_init_arg("-fault_file", "Use the specified output fault file rather than <model>.flt.", "file", XPT_ARG_STRING,
               &flt_given, &flt_set, &flt_name, nullptr, nullptr);
  xpt_init_arg("-delete_name",
               "Delete the listed outer-level module names when looking up\n"
               "               names in the KYP database. Many Verifault fault lists contain\n"
               "               an outer-level module, for example 'test_bench', that is not\n"
               "               used in the KYP netlist. This command-line option can be used\n"
               "               to delete one or more module names. An example usage:\n"
               "               '-delete_name test_bench next_module'.",
               "list of module names", XPT_ARG_STRING_LIST, &del_given, &del_set, nullptr, nullptr, &delete_names);
  init_multiple_fault_args(&no_multiple, &list_multiple);
  xpt_init_arg("-list_overlap",
               "List overlaping faults. These are faults in the Verilog\n"
               "               fault list that are listed more than once usually by net verses\n"
               "               port fault equivalence..",
               nullptr, XPT_ARG_FLAG, &list_overlap, nullptr, nullptr, nullptr, nullptr);
  xpt_get_args(argc, argv);
  if (!model || !*model) import_error(99, "Model name required.\n");
  const std::string lst = lst_set && lst_name ? lst_name : kyp_sysfile(model, "lst");
  const std::string flt = flt_set && flt_name ? flt_name : kyp_sysfile(model, "flt");
  std::vector<std::string> modules;
  // A null value becomes an empty string, which make_lst_names skips.
  for (const xpt_arg_list* d = delete_names; d; d = d->next) modules.emplace_back(d->value ? d->value : "");

  check_import_files(model, lst, flt);
  Importer im;
  load_import_tables(&im, ImportFlavor::kVerifault, no_multiple, list_multiple, model);

  LstReader reader;
  open_import_input(&reader.buf, lst);
  LstRecord rec;
  // Must be set before the loop, since the direct routes call it and im is also handed to
  // apply_to_instance_lst. It takes the stuck-at value from the current rec.
  im.record = [&](int32_t e, int32_t p) {
    ImportFault& f = im.t.fault(e, p);
    // Slots start at IMPORT_NO_STATUS (12) and this callback writes 0, so 0 marks a slot already
    // filled. For example, a net sa0 fault on a net driven by element 7 and a port sa0 fault on
    // that element's pin 1 both land in fault(7, 1), slot 0.
    if (list_overlap && f.status[rec.sa] == 0) {
      if (rec.port) {
        std::printf("Overlap  faults: %4s sa%d %s.%s (lst line %d)\n", rec.kind(), rec.sa, rec.elt_path.c_str(),
                    rec.pin_name.c_str(), rec.line);
      } else {
        std::printf("Overlap  faults: %4s sa%d %s (lst line %d)\n", rec.kind(), rec.sa, rec.name.c_str(), rec.line);
      }
    }
    // Assigned, not added, so a repeated fault keeps weight 1.
    f.weight[rec.sa] = 1;
    f.status[rec.sa] = 0;
  };
  while (read_lst_record(&reader, &rec)) {
    make_lst_names(&rec, modules);
    if (rec.port) {
      if (!rec.has_pin) {
        ++im.no_translate_cnt;
        continue;
      }
      // A missing name gives -1, which fails the range test and falls through to the instance
      // route, as does a pin that can't be mapped.
      const int32_t e = im.t.elt_name.lookup(rec.elt_path);
      if (e > 0 && e <= im.t.num_elts) {
        const int32_t p = map_pin_name(im.t, e, rec.pin_name, true);
        if (p > 0) {
          im.record(e, p);
          continue;
        }
      }
      xpt_nam_inst* insts = get_one_inst_struct(rec.elt_path.c_str(), 1, 0);
      int placed = 0;
      // The compound "|=" doesn't short-circuit, so the fault is tried on every instance in the
      // list even after one has taken it.
      for (xpt_nam_inst* in = insts; in; in = in->next)
        placed |= apply_to_instance_lst(&im, in, rec.pin_name, rec.describe());
      // Must come before the list is freed, because the report is given insts.
      if (!placed) report_fault_not_found(&im, insts, rec.describe());
      xpt_free_nam_inst(insts);
      continue;
    }
    const int32_t n = im.t.net_name.lookup(rec.name);
    if (n > 0 && n <= im.t.num_nets) {
      // A net that no element drives counts as translated but adds nothing.
      const int32_t driver = im.t.nets[static_cast<size_t>(n)].driver;
      // The driver is by definition the element whose pin 1 is on the net, hence the fixed pin
      // number.
      if (driver > 0) im.record(driver, 1);
      continue;
    }
    ++im.no_translate_cnt;
    std::printf("Fault not found: %4s sa%d %s (lst line %d)\n", rec.kind(), rec.sa, rec.name.c_str(), rec.line);
  }
  // reader.error goes along because the loop ends the same way after a bad record as at the end of
  // the file.
  return finish_import(&im, &reader.buf, reader.error, flt, argc, argv);
}
