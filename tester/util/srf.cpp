#include "tester/util/srf.h"

#include <cctype>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tester/util/pb_error.h"
#include "tester/util/pb_memory.h"
#include "tester/util/pb_string.h"
#include "tester/util/pb_textfile.h"
#include "tester/util/str_printf.h"

namespace {

const char* const* g_kwd = nullptr;
int (*g_notify)(const char* const*) = nullptr;
int (*g_msg_handler)(const char*) = nullptr;

FILE* g_in = nullptr;
bool g_stop = false;

FILE* g_out = nullptr;
bool g_out_error = false;
uint32_t g_mask = 0;
uint32_t g_tpl_mask = 0;
bool g_tpl_written = false;
bool g_first_table = true;
std::vector<int> g_widths;

bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

uint32_t bit_of_position(int i) { return uint32_t{1} << (i < 31 ? i : 31); }

int keyword_position(const char* name) {
  if (!g_kwd || !name) return -1;
  for (int i = 0; g_kwd[i]; ++i) {
    if (PBcmpStrNoCase(g_kwd[i], name)) return i;
  }
  return -1;
}

void message(const char* prog, const char* kind, const char* text) {
  if (!g_in) {
    error_exitf("SRF input file not opened\n");
    return;
  }
  std::string m = str_printf("%s %s: %s\n  on %s\n", prog ? prog : "", kind, text, PBtextErrorLine(g_in));
  if (g_msg_handler) {
    g_stop = g_msg_handler(m.c_str()) != 0;
  } else {
    std::fputs(m.c_str(), stderr);
    std::fflush(stderr);
  }
}

void add_item(SRFrecord* r, uint32_t attr, const char* value) {
  if (r->count >= r->capacity) {
    int cap = r->capacity ? r->capacity * 2 : 8;
    r->items = static_cast<SRFitem*>(XRealloc(r->items, sizeof(SRFitem) * static_cast<size_t>(cap)));
    r->capacity = cap;
  }
  r->items[r->count++] = {attr, value};
  r->mask |= attr;
}

// Cuts the comment and turns "\#" into '#'; other escapes stay for pass 2.
std::string strip_comment(const std::string& line) {
  std::string out;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == '#') break;
    if (c == '\\' && i + 1 < line.size()) {
      if (line[i + 1] == '#') {
        out += '#';
      } else {
        out += c;
        out += line[i + 1];
      }
      ++i;
      continue;
    }
    out += c;
  }
  return out;
}

struct Field {
  std::string value;
  bool quoted;
};

// Splits a line into at most `columns` fields (the last takes the rest of the
// line); returns an error text or null.
const char* split_fields(const std::string& s, size_t columns, std::vector<Field>& fields,
                         bool rest_for_last = true) {
  size_t i = 0;
  for (size_t k = 0; k < columns; ++k) {
    while (i < s.size() && is_space(s[i])) ++i;
    if (i >= s.size()) break;
    if (fields.size() >= static_cast<size_t>(SRF_MAX_ITEMS)) return "too many items";
    Field f{{}, false};
    if (s[i] == '"') {
      f.quoted = true;
      ++i;
      bool closed = false;
      while (i < s.size()) {
        char c = s[i];
        if (c == '\\' && i + 1 < s.size() && (s[i + 1] == '"' || s[i + 1] == '\\')) {
          f.value += s[i + 1];
          i += 2;
          continue;
        }
        if (c == '"') {
          closed = true;
          ++i;
          break;
        }
        f.value += c;
        ++i;
      }
      if (!closed) return "missing closing \"";
    } else {
      bool last = rest_for_last && k + 1 == columns;
      while (i < s.size() && (last || !is_space(s[i]))) {
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == '\\') {
          f.value += '\\';
          i += 2;
          continue;
        }
        f.value += s[i++];
      }
    }
    while (!f.value.empty() && is_space(f.value.back())) f.value.pop_back();
    fields.push_back(std::move(f));
  }
  return nullptr;
}

// Reads the next line and joins continued lines. 1 a line, 0 the end,
// -1 a read error, -2 the end right after a continued line.
int read_joined(std::string& out) {
  char* line = nullptr;
  int n = PBreadTextLine(g_in, &line, nullptr);
  if (n == -1) return 0;
  if (n < 0) return -1;
  out.assign(line, static_cast<size_t>(n));
  if (!out.empty() && out.back() == '\n') out.pop_back();
  for (size_t i = 0; i < out.size();) {
    if (out[i] != '\\') {
      ++i;
      continue;
    }
    size_t k = i + 1;
    while (k < out.size() && is_space(out[k])) ++k;
    if (k < out.size()) {
      i += 2;  // the next character is plain
      continue;
    }
    n = PBreadTextLine(g_in, &line, nullptr);
    if (n == -1) return -2;
    if (n < 0) return -1;
    std::string next(line, static_cast<size_t>(n));
    if (!next.empty() && next.back() == '\n') next.pop_back();
    out.resize(i);
    out += ' ';
    out += next;
    i = 0;  // the joined line is scanned again
  }
  return 1;
}

bool value_is_number(const char* v) {
  const char* p = v;
  if (*p == '-') ++p;
  if (!*p) return false;
  for (; *p; ++p) {
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
  }
  return true;
}

bool needs_quotes(const char* v) {
  if (!*v || std::strcmp(v, "-") == 0) return true;
  for (const char* p = v; *p; ++p) {
    if (*p == '"' || *p == '#' || *p == '\\' || is_space(*p)) return true;
  }
  return false;
}

std::string written_value(const char* v) {
  if (!needs_quotes(v)) return v;
  std::string q = "\"";
  for (const char* p = v; *p; ++p) {
    if (*p == '"' || *p == '#' || *p == '\\') q += '\\';
    q += *p;
  }
  q += '"';
  if (q.size() > 510) error_exitf("SRF value too big\n");
  return q;
}

const char* record_value(const SRFrecord* r, uint32_t bit) {
  for (int i = 0; i < r->count; ++i) {
    if (r->items[i].attr == bit) return r->items[i].value;
  }
  return nullptr;
}

void need_output() {
  if (!g_out) error_exitf("SRF output file not opened\n");
}

// The columns of the table: keyword positions whose bits lie in the mask, in
// keyword order or in the order of `names`.
std::vector<int> columns(const char* const* names) {
  std::vector<int> cols;
  if (names) {
    for (int i = 0; names[i]; ++i) {
      int p = keyword_position(names[i]);
      if (p >= 0 && (g_mask & bit_of_position(p))) cols.push_back(p);
    }
  } else if (g_kwd) {
    for (int i = 0; g_kwd[i]; ++i) {
      if (g_mask & bit_of_position(i)) cols.push_back(i);
    }
  }
  return cols;
}

void write_template(const SRFrecord* r, const std::vector<int>& cols) {
  if (!g_first_table) std::fputc('\n', g_out);
  g_first_table = false;
  g_widths.assign(cols.size(), 0);
  for (size_t c = 0; c < cols.size(); ++c) {
    const char* name = g_kwd[cols[c]];
    int width = static_cast<int>(std::strlen(name)) + (c == 0 ? 3 : 0);
    if (const char* v = r ? record_value(r, bit_of_position(cols[c])) : nullptr) {
      int vlen = static_cast<int>(std::strlen(v));
      for (const char* p = v; *p; ++p) {
        if (is_space(*p)) {
          vlen += 2;
          break;
        }
      }
      if (vlen > width) width = vlen;
    }
    g_widths[c] = width;
    if (c == 0) {
      std::fprintf(g_out, "#%% %-*s", width - 3, name);
    } else {
      std::fprintf(g_out, " %-*s", width, name);
    }
  }
  std::fputc('\n', g_out);
  g_tpl_mask = g_mask;
  g_tpl_written = true;
}

int put_record(const SRFrecord* r, const char* const* names) {
  need_output();
  if (r->mask & ~g_mask) g_mask = r->mask;
  std::vector<int> cols = columns(names);
  if (!g_tpl_written || g_mask != g_tpl_mask) write_template(r, cols);
  if (g_widths.size() < cols.size()) g_widths.resize(cols.size(), 1);
  for (size_t c = 0; c < cols.size(); ++c) {
    if (c > 0) std::fputc(' ', g_out);
    const char* v = record_value(r, bit_of_position(cols[c]));
    if (!v) {
      std::fprintf(g_out, "%-*c", g_widths[c], '-');
      continue;
    }
    if (std::strchr(v, '\n')) return 0;
    std::string w = written_value(v);
    if (static_cast<int>(w.size()) > g_widths[c]) g_widths[c] = static_cast<int>(w.size());
    if (value_is_number(v)) {
      std::fprintf(g_out, "%*s", g_widths[c], w.c_str());
    } else {
      std::fprintf(g_out, "%-*s", g_widths[c], w.c_str());
    }
  }
  std::fputc('\n', g_out);
  if (std::ferror(g_out)) g_out_error = true;
  return 1;
}

}  // namespace

void SRF_setKwd(const char* const* keywords) { g_kwd = keywords; }
void SRF_setNotifyRd(int (*notify)(const char* const*)) { g_notify = notify; }
void SRF_setErrorHandler(int (*handler)(const char*)) { g_msg_handler = handler; }

int SRF_parseFile(const char* path, const SRFhandler* handlers, const uint32_t* default_template) {
  if (g_in) {
    error_exitf("SRF input file already opened\n");
    return 0;
  }
  g_in = PBopenTextFile(path, "r", 0);
  if (!g_in) {
    PBpushError("SRF_parseFile", 81, path);
    return 0;
  }
  g_stop = false;
  std::vector<uint32_t> tpl;
  for (const uint32_t* p = default_template; p && *p; ++p) tpl.push_back(*p);
  bool skip = false;
  int result = 1;
  std::string line;
  SRFrecord rec{0, 0, nullptr, 0};
  for (;;) {
    int got = read_joined(line);
    if (got == 0) break;
    if (got == -2) {
      SRF_noteError("unexpected EOF after line continuation");
    }
    if (got < 0) {
      PBpushError("SRF_parseFile", 87, path);
      result = 0;
      break;
    }
    if (line.size() >= 2 && line[0] == '#' && line[1] == '%') {
      if (g_notify && line.size() > 511) error_exitf("SRF relational descriptor too long\n");
      std::vector<Field> names;
      std::string body = line.substr(2);
      skip = false;
      if (const char* err = split_fields(body, body.size() + 1, names, false)) {
        SRF_noteError(err);
        skip = true;
        result = 0;
      } else {
        std::vector<std::string> texts;
        for (const Field& f : names) texts.push_back(f.value);
        if (texts.size() > static_cast<size_t>(SRF_MAX_ITEMS)) {
          SRF_noteError("too many items");
          skip = true;
          result = 0;
        } else {
          if (g_notify) {
            std::vector<const char*> list;
            for (const std::string& t : texts) list.push_back(t.c_str());
            list.push_back(nullptr);
            if (g_notify(list.data()) == 0) {
              skip = true;
              result = 0;
            }
          }
          if (!skip) {
            tpl.clear();
            uint32_t seen = 0;
            std::vector<int> seen_pos;
            for (const std::string& t : texts) {
              int p = keyword_position(t.c_str());
              if (p < 0) {
                SRF_noteError(str_printf("no keyword named \"%s\" -- ignoring column", t.c_str()).c_str());
                tpl.push_back(0);
                continue;
              }
              bool twice = false;
              for (int q : seen_pos) twice = twice || q == p;
              if (twice) {
                SRF_noteError(
                    str_printf("keyword \"%s\" specified more than once -- skipping table", t.c_str()).c_str());
                skip = true;
                result = 0;
                break;
              }
              seen_pos.push_back(p);
              seen |= bit_of_position(p);
              tpl.push_back(bit_of_position(p));
            }
          }
        }
      }
    } else if (!line.empty() && line[0] == '#') {
      // comment
    } else if (!skip) {
      if (tpl.empty()) {
        SRF_noteError("no attributes have been set -- is file in SRF?");
        result = 0;
      } else {
        std::vector<Field> fields;
        if (const char* err = split_fields(strip_comment(line), tpl.size(), fields)) {
          SRF_noteError(err);
          result = 0;
        } else {
          // The values live in one buffer that does not move during the handler calls.
          std::string values;
          for (const Field& f : fields) values += f.value + '\0';
          SRF_newTpl(&rec);
          size_t at = 0;
          for (size_t k = 0; k < fields.size(); ++k) {
            const char* v = values.data() + at;
            at += fields[k].value.size() + 1;
            if (tpl[k] == 0) continue;
            if (!fields[k].quoted && fields[k].value == "-") continue;
            add_item(&rec, tpl[k], v);
          }
          for (const SRFhandler* h = handlers; h && h->mask; ++h) {
            if ((rec.mask & h->mask) != h->mask) continue;
            if (h->callback(&rec) == 0) {
              result = 0;
              break;
            }
          }
        }
      }
    }
    if (g_stop) {
      g_stop = false;
      result = 0;
      break;
    }
  }
  SRF_clearTpl(&rec);
  FILE* in = g_in;
  g_in = nullptr;
  if (PBcloseTextFile(in) != 0) {
    PBpushError("SRF_parseFile", 78, path);
    return 0;
  }
  return result;
}

const char* SRF_valueOfAttr(const SRFrecord* record, const char* name) {
  int p = keyword_position(name);
  return p < 0 ? nullptr : record_value(record, bit_of_position(p));
}

const char* SRF_nextAttr(const SRFrecord* record, const char* name) {
  int start = 0;
  if (name) {
    int p = keyword_position(name);
    if (p < 0) return nullptr;
    start = p + 1;
  }
  if (!g_kwd) return nullptr;
  for (int i = start; g_kwd[i]; ++i) {
    if (record_value(record, bit_of_position(i))) return g_kwd[i];
  }
  return nullptr;
}

int SRF_setValueOfAttr(SRFrecord* record, const char* name, const char* value) {
  int p = keyword_position(name);
  if (p < 0) return 0;
  uint32_t bit = bit_of_position(p);
  if (!value) {
    int w = 0;
    for (int i = 0; i < record->count; ++i) {
      if (record->items[i].attr != bit) record->items[w++] = record->items[i];
    }
    record->count = w;
    record->mask &= ~bit;
    return 1;
  }
  for (int i = 0; i < record->count; ++i) {
    if (record->items[i].attr == bit) {
      record->items[i].value = value;
      return 1;
    }
  }
  if (record->count > 30) return 0;
  add_item(record, bit, value);
  return 1;
}

void SRF_newTpl(SRFrecord* record) {
  record->count = 0;
  record->mask = 0;
}

void SRF_clearTpl(SRFrecord* record) {
  std::free(record->items);
  *record = {0, 0, nullptr, 0};
}

void SRF_note(const char* kind, const char* text) { message(QRB_progName, kind, text); }
void SRF_noteError(const char* text) { message(QRB_progName, "detected error", text); }
void SRF_userError(const char* text) { message("", "error", text); }
void SRF_userNote(const char* text) { message("", "note", text); }
void SRF_userWarning(const char* text) { message("", "warning", text); }

int SRF_openSrf(const char* path) {
  FILE* f = path ? std::fopen(path, "w") : stdout;
  if (!f) return 0;
  g_out = f;
  g_out_error = false;
  g_mask = 0;
  g_tpl_mask = 0;
  g_tpl_written = false;
  g_first_table = true;
  g_widths.clear();
  return 1;
}

int SRF_closeSrf() {
  need_output();
  bool ok = !g_out_error && std::fflush(g_out) == 0 && !std::ferror(g_out);
  if (g_out != stdout && std::fclose(g_out) != 0) ok = false;
  g_out = nullptr;
  return ok ? 1 : 0;
}

FILE* SRF_outputFp() { return g_out; }

void SRF_setAttrMask(uint32_t mask) {
  need_output();
  g_mask = mask;
}

int SRF_putTpl(const SRFrecord* record) { return put_record(record, nullptr); }

int SRF_putTplOrdered(const SRFrecord* record, const char* const* names) {
  return put_record(record, names);
}

void SRF_forceNewRd(uint32_t mask, const SRFrecord* record) {
  need_output();
  g_mask = mask;
  write_template(record, columns(nullptr));
}

void SRF_forceNewRdOrdered(uint32_t mask, const SRFrecord* record, const char* const* names) {
  need_output();
  g_mask = mask;
  write_template(record, columns(names));
}

void SRF_comment(const char* text) {
  need_output();
  if (!text) {
    std::fputc('\n', g_out);
    return;
  }
  const char* end = std::strchr(text, '\n');
  int n = end ? static_cast<int>(end - text) : static_cast<int>(std::strlen(text));
  std::fprintf(g_out, "# %.*s\n", n, text);
}
