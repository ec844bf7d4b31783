// Older spec text reader.
#include "tester/spec/spec_specfile.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tester/spec/spec_notes.h"

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

// Lets include() compare files by resolved path, so two spellings of one file count as equal. A
// path that cannot be resolved, such as one of a file that does not exist, comes back as given;
// null gives an empty string.
std::string real_path(const char* path) {
  char buf[PATH_MAX];
  if (path && ::realpath(path, buf)) return buf;
  return path ? path : "";
}

// An include file: its stream and the resolved path that refuses cycles.
struct Source {
  FILE* stream;
  std::string path;
  // False for the stream passed to ss_readSPECfile, which stays open; true for streams opened by
  // include(), which next() or the destructor closes.
  bool owned;
};

// Holds the state of one read: next() takes pieces from the top of the include stack, and line()
// hands them to directive() or assignment(). Both branches of a conditional are read, since a
// directive picks a target set and tests nothing. A copy would close the same include streams
// twice, so keep one object per read.
struct Reader {
  SpecInstance* in;
  SpecSymbol* sheet;
  int sheetIndex;
  int defaultSet;
  int currentSet;
  // Starts at 1 for the default set, so a count above 1 means that a directive added a set.
  int setsMade = 1;
  int variablesMade = 0;
  bool inComment = false;
  bool elseSeen = false;
  bool stop = false;
  std::vector<Source> stack;

  // Both fields must change together: sym_setValue is passed currentSet, while ss_setSpecExpr and
  // ss_setSpecDefault get no set number.
  void select(int set) {
    currentSet = set;
    sheet->currentSet = set;
  }

  // The word at p (after blanks and tabs) up to one of the stop characters.
  static std::string word(const char*& p, const char* stops) {
    while (blank(*p)) ++p;
    std::string w;
    while (*p && !std::strchr(stops, *p)) w += *p++;
    return w;
  }

  // Makes the named set the target of the following assignments, adding it first if it is unknown.
  // After an overlong name or a failed add, the previous set stays selected.
  void set_directive(const char* p) {
    std::string name = word(p, " \t\n\"");
    if (static_cast<int>(name.size()) > SPEC_TEXT_SETNAME) {
      std::fprintf(stderr, "Error: spec set name too long: %s\n", name.c_str());
      return;
    }
    // Done before the lookup, so A=1 and A_1 name the same set.
    for (char& c : name)
      if (c == '=') c = '_';
    if (ss_duplicateName(in, name.c_str(), 2)) {
      std::string part = name;
      for (int j = 0; j < sheet->setCount; ++j) {
        const std::string& full = sheet->sets[static_cast<size_t>(j)]->name;
        size_t colon = full.find(':');
        if ((colon == std::string::npos ? full : full.substr(colon + 1)) == part) select(j);
      }
      ss_noteAdd(in, 5, sheetIndex, nullptr, 0, nullptr);
      return;
    }
    int idx = -1;
    // Clearing the mask shows whether this one call raised an error; the old bits are merged back
    // afterwards, so old and new errors both remain.
    SpecStatus saved = SpecStatusMask;
    SpecStatusMask = 0;
    ss_addSpecSet(in, -1, name.c_str(), 0, &idx);
    bool failed = SpecStatusMask != 0 || idx < 0;
    SpecStatusMask |= saved;
    if (failed) return;
    select(idx);
    ++setsMade;
  }

  // Pushes the file on the stack, so next() reads it to its end before going on behind the
  // directive. The name is opened as written, thus relative to the working directory and not to
  // the including file.
  void include(const char* p) {
    const char* open = std::strchr(p, '"');
    if (!open) return;
    const char* close = std::strchr(open + 1, '"');
    std::string name = close ? std::string(open + 1, close) : std::string(open + 1);
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
    if (!close || static_cast<int>(name.size()) > SPEC_TEXT_INCLUDE) {
      std::fprintf(stderr, "Error: can't open include file %s\n", name.c_str());
      return;
    }
    std::string resolved = real_path(name.c_str());
    bool cycle = false;
    // Just the files still being read count, so a file may be included twice in a row but not from
    // within itself.
    for (const Source& s : stack) cycle |= !s.path.empty() && s.path == resolved;
    FILE* f = cycle ? nullptr : std::fopen(name.c_str(), "r");
    if (!f) {
      std::fprintf(stderr, "Error: can't open include file %s\n", name.c_str());
      return;
    }
    stack.push_back({f, resolved, true});
  }

  void directive(const char* p) {
    ++p;  // "#"
    std::string w;
    while (*p && *p != ' ' && *p != '\n' && *p != '\t') w += *p++;
    if (static_cast<int>(w.size()) > SPEC_TEXT_DIRECTIVE) {
      std::fprintf(stderr, "Error: directive word too long: %s\n", w.c_str());
      return;
    }
    if (w == "ifdef" || w == "if" || w == "elif") {
      set_directive(p);
    } else if (w == "else") {
      select(defaultSet);
      elseSeen = true;
    } else if (w == "endif") {
      select(defaultSet);
    } else if (w == "include") {
      include(p);
    }
  }

  // Tells a formula from a plain number by its operators. A sign at index 0 or right after e or E
  // belongs to a number: -5 and 1e-9 give false, 5-x and 2*x give true.
  static bool is_expression(const std::string& v) {
    for (size_t i = 0; i < v.size(); ++i) {
      char c = v[i];
      if (c == '*' || c == '/') return true;
      if ((c == '+' || c == '-') && i > 0 && v[i - 1] != 'e' && v[i - 1] != 'E') return true;
    }
    return false;
  }

  // A number text converted into *out; false when it is none.
  static bool number(const std::string& v, SpecValue* out) {
    if (v.empty() || !(std::isdigit(static_cast<unsigned char>(v[0])) || v[0] == '-' || v[0] == '.')) return false;
    SpecValue x{};
    x.unit = SPEC_REAL;
    x.value = 0;
    ss_stringToValue(v.c_str(), &x);
    // A lower-case a after a digit is read as ampere: 10a is converted again as 10A, and the
    // second result replaces the first.
    if (v.size() >= 2 && v.back() == 'a' && std::isdigit(static_cast<unsigned char>(v[v.size() - 2]))) {
      std::string amps = v;
      amps.back() = 'A';
      ss_stringToValue(amps.c_str(), &x);
    }
    if (x.unit == SPEC_TEXT || x.unit == SPEC_UNDEFINED) {
      std::free(x.text);
      return false;
    }
    *out = x;
    return true;
  }

  // Splits a line into name, value and description and stores the value in the current set. The
  // equals sign may be missing: "vdd 5" parses like "vdd = 5".
  void assignment(const char* p) {
    std::string name;
    while (*p && !blank(*p) && *p != '\n' && *p != '=') name += *p++;
    while (blank(*p)) ++p;
    if (*p == '=') ++p;
    while (blank(*p)) ++p;
    std::string value;
    // A lone slash is kept as division, and blanks are dropped, so "1.5 ns" becomes 1.5ns.
    while (*p && *p != '!' && *p != ';' && *p != '\n' && !(p[0] == '/' && p[1] == '*')) {
      if (!blank(*p) && *p != '\r') value += *p;
      ++p;
    }
    if (*p == ';') ++p;
    while (blank(*p)) ++p;
    std::string description;
    bool hasDescription = false;
    if (p[0] == '/' && p[1] == '*') {
      p += 2;
      hasDescription = true;
    } else if (*p == '!' || *p == '*' || *p == '/') {
      ++p;
      hasDescription = true;
    }
    if (hasDescription) {
      const char* end = std::strstr(p, "*/");
      description = end ? std::string(p, end) : std::string(p);
      while (!description.empty() && (description.back() == '\n' || description.back() == '\r' ||
                                       blank(description.back())))
        description.pop_back();
      size_t lead = 0;
      while (lead < description.size() && blank(description[lead])) ++lead;
      description.erase(0, lead);
    }
    SpecValue num{};
    bool isExpr = is_expression(value);
    bool isNum = !isExpr && number(value, &num);
    // A value that starts like a number but was refused by number() is taken as an expression; the
    // next line does the same for a leading minus or point.
    if (!isNum && !isExpr && !value.empty() && std::isdigit(static_cast<unsigned char>(value[0]))) isExpr = true;
    if (!isNum && !isExpr && !value.empty() && (value[0] == '-' || value[0] == '.')) isExpr = true;
    if (!isNum && !isExpr) {
      // Any other value, an empty one included, ends the whole read and not just this line.
      stop = true;
      return;
    }
    SpecSymbol* v = nullptr;
    // A name that does not exist yet is normal here, so bits raised by the lookup are dropped,
    // unlike in set_directive.
    SpecStatus saved = SpecStatusMask;
    SpecStatusMask = 0;
    ss_getSymbolID(in, name.c_str(), 0, &v);
    SpecStatusMask = saved;
    if (v && v->type != SYM_VARIABLE) {
      std::fprintf(stderr, "Error: can't create variable %s\n", name.c_str());
      stop = true;
      return;
    }
    if (!v) {
      ss_newSpec(in, &v);
      if (!v) {
        std::fprintf(stderr, "Error: can't create variable %s\n", name.c_str());
        stop = true;
        return;
      }
      ss_setSymbolName(in, v, name.c_str());
      ss_installSheetItem(in, sheetIndex, -1, isNum ? ITEM_VALUE : ITEM_EXPRESSION, v);
      // Stored at creation; a later line that gives the same variable a value in another set
      // leaves the description alone.
      if (hasDescription) ss_setSpecDescription(in, v, description.c_str());
      ++variablesMade;
    }
    in->currentSheet = sheetIndex;
    in->currentRow = v->sheetPosition;
    if (isNum) {
      // The number goes to site 0 and to the nominal column, which sym_spread knows as column 6.
      // valueKind exists once per symbol, so the unit of the last number read applies to its
      // values in all sets.
      sym_setValue(v, currentSet, 0, &num);
      sym_setNom(v, currentSet, &num);
      ss_setSpecDefault(in, v, 6);
      v->valueKind = num.unit;
    } else {
      ss_setSpecExpr(in, v, value.c_str(), 1);
    }
  }

  void line(const char* p) {
    while (blank(*p)) ++p;
    if (inComment) {
      if (std::strstr(p, "*/")) inComment = false;
      return;
    }
    if (*p == '#') {
      directive(p);
      return;
    }
    if (*p == '!' || *p == '*') return;
    if (p[0] == '/' && p[1] == '*') {
      // The search starts behind the opening mark, so its own star cannot serve as part of the
      // closing one.
      if (!std::strstr(p + 2, "*/")) inComment = true;
      return;
    }
    if (*p == '\0' || *p == '\n' || *p == '\r') return;
    assignment(p);
  }

  // The next piece of at most SPEC_TEXT_PIECE characters of the top stream;
  // false at the end of the first file.
  bool next(std::string& piece) {
    while (!stack.empty()) {
      Source& s = stack.back();
      piece.clear();
      int c;
      // A 300-character line comes back as 255 characters and then the remaining 45, and line() is
      // called for each piece.
      while (static_cast<int>(piece.size()) < SPEC_TEXT_PIECE && (c = std::fgetc(s.stream)) != EOF) {
        piece += static_cast<char>(c);
        if (c == '\n') break;
      }
      // An empty piece means end of file; a last line without a newline is still returned here.
      if (!piece.empty()) return true;
      if (s.owned) std::fclose(s.stream);
      stack.pop_back();
    }
    return false;
  }

  // Closes includes left open when stop ended the read early; next() has already popped the
  // others.
  ~Reader() {
    for (Source& s : stack)
      if (s.owned) std::fclose(s.stream);
  }
};

}  // namespace

SpecStatus ss_readSPECfile(SpecInstance* in, FILE* stream) {
  if (ss_invalid(in)) {
    SpecError1(8, "(reading SPEC)", nullptr);
    return SpecStatusMask;
  }
  if (ss_sheetInvalid(in, in->currentSheet) || !stream) return SpecStatusMask;
  std::rewind(stream);
  std::string original = in->path ? in->path : "";
  // The extension goes from the stored path itself (only a "." of the
  // last component: a directory's dot is no extension).
  std::string path = original;
  // The last slash decides: /data/v1.2/core.spec becomes /data/v1.2/core, while /data/v1.2/core
  // stays as it is.
  size_t slash = path.rfind('/');
  size_t dot = path.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.erase(dot);
  if (in->path) {
    std::free(in->path);
    in->path = strdup(path.c_str());
  }
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);

  Reader r{in, in->sheets[static_cast<size_t>(in->currentSheet)], in->currentSheet, 0, 0};
  r.defaultSet = r.currentSet = r.sheet->currentSet;
  ss_nameSheet(in, in->currentSheet, "Global");
  if (!base.empty()) ss_nameSpecSet(in, r.defaultSet, base.c_str());
  r.stack.push_back({stream, original.empty() ? "" : real_path(original.c_str()), false});
  std::string piece;
  while (!r.stop && r.next(piece)) r.line(piece.c_str());
  r.sheet->currentSet = r.currentSet;
  if (r.stop || r.variablesMade == 0) return SpecStatusMask;
  // Example: #ifdef A, #elif B and #endif with two new names give setsMade 3 and no #else, so the
  // default set is cut and A and B stay.
  if (r.setsMade > 1 && !r.elseSeen && r.defaultSet < r.sheet->setCount) {
    // A copy, so that the text outlives the set being cut.
    std::string full = r.sheet->sets[static_cast<size_t>(r.defaultSet)]->name;
    size_t colon = full.find(':');
    in->currentSheet = r.sheetIndex;
    ss_cutSpecSet(in, colon == std::string::npos ? full.c_str() : full.c_str() + colon + 1);
  }
  ss_cleanupSheetSets(in);
  // This empties the info log as well as the mask, so messages gathered while reading are gone
  // after a successful read.
  ss_statusClear(0);
  if (in->file) std::fclose(in->file);
  in->file = nullptr;
  std::string sdb = path + ".sdb";
  if (in->path) {
    std::free(in->path);
    in->path = strdup(sdb.c_str());
    in->file = std::fopen(sdb.c_str(), "w");
  }
  in->mode = "w";
  return SpecStatusMask;
}
