// importz: turns a Zycad fog fault list into the suite's fault list for a
// compiled circuit. Each fog record names a fault by hierarchical path and
// pin name, a stuck-at value, a side and a status letter; it is placed on
// the element pin that carries it: by element name, by net name (the
// driving gate's output), or through the ports of a component instance to
// the gates inside it.
#include <cctype>
#include <cstdio>
#include <string>

#include "lib/xpt/xpt_arg.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_err.h"
#include "lib/xpt/xpt_filebuf.h"
#include "lib/xpt/xpt_nam_query.h"
#include "tools/faults/import_apply.h"

namespace {

// Fog status letters C D H O P I U N (codes 0..7) and their fault statuses
// (C, collapsed, has none).
constexpr char k_fog_letters[] = "CDHOPIUN";
constexpr int k_fog2kyp[] = {-1, 1, 5, 10, 2, 3, 0, 6};

int fog_status_code(char c) {
  for (int i = 0; i < 8; ++i)
    if (std::toupper(static_cast<unsigned char>(c)) == k_fog_letters[i]) return i;
  return -1;
}

struct FogRecord {
  std::string path;      // full hierarchical path with the prefix applied
  std::string elt_name;  // instance path in the suite's form
  std::string net_name;  // net-name candidate
  std::string pin_name;
  int sa = 0;            // 0, 1, 2 (both)
  int side = 0;          // 0 "i", 1 "o", 2 "n"
  int status_code = 0;   // 0..7
  int line = 0;

  std::string describe() const {
    char buf[64];
    std::snprintf(buf, sizeof buf, " %c %c %c (fog line %d)", "01B"[sa], "ion"[side], k_fog_letters[status_code],
                  line);
    return elt_name + "." + pin_name + buf;
  }
};

struct FogReader {
  xpt_file_buf buf;
  std::string prefix;  // "/a/b" components; empty at the root
  bool error = false;  // a syntax error or a bad byte ended the reading
};

// Applies a path directive to the prefix like a directory path.
void set_fog_path(FogReader* r, const std::string& arg) {
  size_t i = 0;
  if (!arg.empty() && arg[0] == '/') r->prefix.clear();
  while (i < arg.size()) {
    size_t j = arg.find('/', i);
    if (j == std::string::npos) j = arg.size();
    const std::string comp = arg.substr(i, j - i);
    if (comp == "..") {
      const size_t last = r->prefix.rfind('/');
      if (last != std::string::npos) r->prefix.resize(last);
    } else if (!comp.empty()) {
      r->prefix += "/" + comp;
    }
    i = j + 1;
  }
}

// The next line with its "#" comment, trailing and leading white space
// removed; false at the end of the file (a bad byte also sets the error).
bool next_line(FogReader* r, std::string* out) {
  if (xpt_get_file_line(&r->buf) != 1) {
    if (r->buf.error == XPT_FILE_BUF_BAD_BYTE) r->error = true;
    return false;
  }
  std::string s = r->buf.line;
  const size_t hash = s.find('#');
  if (hash != std::string::npos) s.resize(hash);
  size_t end = s.size();
  while (end > 0 && std::isspace(static_cast<unsigned char>(s[end - 1]))) --end;
  size_t begin = 0;
  while (begin < end && std::isspace(static_cast<unsigned char>(s[begin]))) ++begin;
  *out = s.substr(begin, end - begin);
  return true;
}

void skip_blanks(const std::string& s, size_t* i) {
  while (*i < s.size() && std::isspace(static_cast<unsigned char>(s[*i]))) ++(*i);
}

// Ends the reading with an error message.
int syntax_error(FogReader* r, const char* format, int line) {
  xpt_err(stderr, XPT_ERROR, 9999, format, line);
  r->error = true;
  return 0;
}

// The element name: the instance path without its leading "/", levels
// joined by ".", the escapes +C +M +N +R turned into / [ ] $.
void make_fog_names(FogRecord* rec, const std::string& inst_path) {
  const std::string p = !inst_path.empty() && inst_path[0] == '/' ? inst_path.substr(1) : inst_path;
  std::string e;
  for (size_t i = 0; i < p.size(); ++i) {
    if (p[i] == '/') {
      e += '.';
    } else if (p[i] == '+' && i + 1 < p.size()) {
      const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(p[i + 1])));
      const char* esc = c == 'C' ? "/" : c == 'M' ? "[" : c == 'N' ? "]" : c == 'R' ? "$" : nullptr;
      if (esc) {
        e += esc;
        ++i;
      } else {
        e += '+';
      }
    } else {
      e += p[i];
    }
  }
  rec->elt_name = e;
  rec->net_name = e.empty() ? rec->pin_name : e + "." + rec->pin_name;
}

// Reads the next record: 1 with it, 0 at the end or after an error.
int read_fog_record(FogReader* r, FogRecord* rec) {
  *rec = FogRecord{};
  std::string line;
  for (;;) {
    if (!next_line(r, &line)) return 0;
    if (line.empty()) continue;
    if (line[0] == '@') {
      size_t i = 1;
      skip_blanks(line, &i);
      set_fog_path(r, line.substr(i));
      continue;
    }
    if (line[0] == '^') {
      xpt_err(stderr, XPT_WARNING, 9999, "Ignoring subtree record at line %d.\n", r->buf.line_num);
      continue;
    }
    break;
  }
  rec->line = r->buf.line_num;
  size_t i = 0;
  while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
  const std::string token = line.substr(0, i);
  // A relative path joins the prefix; at the root that gives "/p".
  rec->path = token[0] == '/' ? token : r->prefix + "/" + token;
  skip_blanks(line, &i);
  if (i >= line.size()) {
    if (!next_line(r, &line)) {
      if (r->error) return 0;
      return syntax_error(r, "Unexpected EOF in fog file at line %d.\n", r->buf.line_num);
    }
    if (line.empty()) return syntax_error(r, "Missing data in fog file at line %d.\n", r->buf.line_num);
    i = 0;
  }
  const int data_line = r->buf.line_num;
  skip_blanks(line, &i);
  const char sa = i < line.size() ? line[i++] : '\0';
  if (sa == '0' || sa == '1') {
    rec->sa = sa - '0';
  } else if (sa == 'b' || sa == 'B') {
    rec->sa = 2;
  } else {
    return syntax_error(r, "Missing data (0/1/b) in fog file at line %d.\n", data_line);
  }
  skip_blanks(line, &i);
  const char side = i < line.size() ? static_cast<char>(std::tolower(static_cast<unsigned char>(line[i++]))) : '\0';
  if (side == 'i') {
    rec->side = 0;
  } else if (side == 'o') {
    rec->side = 1;
  } else if (side == 'n') {
    rec->side = 2;
  } else {
    return syntax_error(r, "Missing data (i/o) in fog file at line %d.\n", data_line);
  }
  skip_blanks(line, &i);
  const int code = i < line.size() ? fog_status_code(line[i++]) : -1;
  if (code < 0) return syntax_error(r, "Missing data (fault status) in fog file at line %d.\n", data_line);
  rec->status_code = code;
  skip_blanks(line, &i);
  // Detected and probable records may carry more data (left unread).
  if (i < line.size() && code != 1 && code != 4)
    xpt_err(stderr, XPT_ERROR, 9999, "Extra data in fog file at line %d.\n", data_line);
  const size_t slash = rec->path.rfind('/');
  if (slash == std::string::npos)
    return syntax_error(r, "No pin name at gate in fog file at line %d.\n", rec->line);
  rec->pin_name = rec->path.substr(slash + 1);
  make_fog_names(rec, rec->path.substr(0, slash));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  xpt_init_xpt_env("IMPORTZ", "Zycad Fault List to KYP", KYP_RELEASE_STRING,
                   "IMPORTZ - translate Zycad fog fault list into a KYP fault list (flt) file.");
  char* model = nullptr;
  char* fog_name = nullptr;
  char* flt_name = nullptr;
  int fog_given = 0, fog_set = 0, flt_given = 0, flt_set = 0, no_multiple = 0, list_multiple = 0;
  xpt_init_arg("model", "Model name for the circuit.", "model name", XPT_ARG_MODEL, nullptr, nullptr, &model, nullptr,
               nullptr);
  xpt_init_arg("-fog_file", "Use the specified input Zycad fog file rather than <model>.fog.", "file",
               XPT_ARG_STRING, &fog_given, &fog_set, &fog_name, nullptr, nullptr);
  xpt_init_arg("-fault_file", "Use the specified output fault file rather than <model>.flt.", "file", XPT_ARG_STRING,
               &flt_given, &flt_set, &flt_name, nullptr, nullptr);
  init_multiple_fault_args(&no_multiple, &list_multiple);
  xpt_get_args(argc, argv);
  if (!model || !*model) import_error(99, "Model name required.\n");
  const std::string fog = fog_set && fog_name ? fog_name : kyp_sysfile(model, "fog");
  const std::string flt = flt_set && flt_name ? flt_name : kyp_sysfile(model, "flt");

  check_import_files(model, fog, flt);
  Importer im;
  load_import_tables(&im, ImportFlavor::kFog, no_multiple, list_multiple, model);

  FogReader reader;
  open_import_input(&reader.buf, fog);
  FogRecord rec;
  int collapsed = 0;
  im.record = [&](int32_t e, int32_t p) {
    if (rec.status_code == 0) return;  // collapsed: counted once per record
    ImportFault& f = im.t.fault(e, p);
    const uint8_t status = static_cast<uint8_t>(k_fog2kyp[rec.status_code]);
    if (rec.sa < 2) {
      f.weight[rec.sa] = collapsed + 1;
      f.status[rec.sa] = status;
    } else {
      f.weight[0] = collapsed + 1;
      f.status[0] = status;
      f.weight[1] = 1;
      f.status[1] = status;
    }
    collapsed = 0;
  };
  while (read_fog_record(&reader, &rec)) {
    // A collapsed record waits, placed or not, for the next recorded fault.
    if (rec.status_code == 0) ++collapsed;
    const int32_t e = im.t.elt_name.lookup(rec.elt_name);
    if (e > 0 && e <= im.t.num_elts) {
      const int32_t p = map_pin_name(im.t, e, rec.pin_name, false);
      if (p > 0) {
        im.record(e, p);
        continue;
      }
    }
    const int32_t n = im.t.net_name.lookup(rec.net_name);
    if (n > 0 && n <= im.t.num_nets && im.t.nets[static_cast<size_t>(n)].driver > 0) {
      im.record(im.t.nets[static_cast<size_t>(n)].driver, 1);
      continue;
    }
    xpt_nam_inst* insts = get_one_inst_struct(rec.elt_name.c_str(), 1, 1);
    int placed = 0;
    for (xpt_nam_inst* in = insts; in; in = in->next)
      placed |= apply_to_instance_fog(&im, in, rec.pin_name, rec.side != 0, rec.describe());
    if (!placed) report_fault_not_found(&im, insts, rec.describe());
    xpt_free_nam_inst(insts);
  }
  return finish_import(&im, &reader.buf, reader.error, flt, argc, argv);
}
