// Macros, conditional compilation and include directories (see vc_preproc.h).
#include "vlcc/vc_preproc.h"

#include <sys/stat.h>

#include <cstring>

#include "lib/vcmsg/vcmalloc.h"
#include "lib/vcmsg/vcmsg.h"
#include "lib/xpt/dict.h"
#include "vlcc/vc_globals.h"
#include "vlcc/vc_outfiles.h"

namespace vc {

// Stores macro definitions, substitutes macro arguments, finds include files and decides which
// conditional branches are scanned. Definitions from source text and from command-line words both
// end up in macrotab, and the origin kept with each one settles which wins. The conditional
// functions take the scanner's current mode and return the next one, so the caller has to store
// the result; what must outlast a directive sits in ccstack. Files are opened through one helper
// that also records them as inputs, which later stops an output from overwriting them.
vc_dict macrotab = nullptr;
vc_dict cdtab = nullptr;

namespace {

// One frame per open conditional group, innermost last. While return_mode is LEX_SKIP the whole
// group lies in skipped text, and no branch of it may be selected.
struct CondFrame {
  int return_mode;  // the mode the matching `endif returns to
  bool taken;       // a branch of this group was selected by `ifdef/`ifndef/`elsif
};
std::vector<CondFrame> ccstack;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\r' || c == '\n'; }
bool ident_start(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool ident_char(char c) { return ident_start(c) || (c >= '0' && c <= '9') || c == '$'; }

std::string key(std::string_view s) { return std::string(s); }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

void report_bad_definition(const char* what) {
  vcmsg(SEV_SOURCE_ERROR, 12, what, "definition ignored");
}

}  // namespace

// The body is copied, so the caller's text buffer may be reused afterwards; the formals list is
// stored as given and must stay alive as long as the macro. Origin 0 marks a definition that gives
// way to one from the command line, which carries 1.
vc_macro* makemacro(xreflist* formals, std::string_view body, std::int32_t origin) {
  auto* m = vcnew<vc_macro>();
  m->formals = formals;
  m->body = vcstrdup(body);
  m->origin = origin;
  return m;
}

void define_macro(std::string_view text, std::int32_t origin) {
  std::size_t i = 0;
  while (i < text.size() && is_blank(text[i])) ++i;
  const std::size_t name_start = i;
  if (i >= text.size() || !ident_start(text[i])) {
    report_bad_definition("`define without a macro name");
    return;
  }
  while (i < text.size() && ident_char(text[i])) ++i;
  const std::string name = key(text.substr(name_start, i - name_start));
  xreflist* formals = nullptr;
  // The parenthesis must touch the name to start a formal list. "A(x) x" has the formal x and the
  // body "x", while "A (x)" has no formals and the body "(x)".
  if (i < text.size() && text[i] == '(') {
    const std::size_t close = text.find(')', i);
    if (close == std::string_view::npos) {
      report_bad_definition("`define with an unclosed formal argument list");
      return;
    }
    formals = makelist();
    std::string_view list = text.substr(i + 1, close - i - 1);
    while (true) {
      const std::size_t comma = list.find(',');
      std::string_view formal = trim(list.substr(0, comma));
      // Empty entries are dropped, so "(a, ,b)" yields two formals and "()" yields an empty list,
      // which expands like a macro without formals.
      if (!formal.empty()) list_append(vcstrdup(formal), formals);
      if (comma == std::string_view::npos) break;
      list.remove_prefix(comma + 1);
    }
    i = close + 1;
  }
  // The body starts after the one blank that ends the name or the formals.
  if (i < text.size() && is_blank(text[i])) ++i;
  const std::string_view body = i < text.size() ? text.substr(i) : std::string_view("");

  auto* old = static_cast<vc_macro*>(dict_get(name.c_str(), macrotab));
  // A source definition replaces an earlier source one with a warning, but never a command-line
  // one: after +define+W=8, "`define W 4" only warns and W stays 8.
  if (old && origin == 0) {
    if (old->origin == 0) {
      vcmsg(SEV_SOURCE_WARNING, 12, name);
    } else {
      vcmsg(SEV_SOURCE_WARNING, 13, name);
      return;
    }
  }
  dict_insert(name.c_str(), macrotab, makemacro(formals, body, origin));
}

void undefine_macro(std::string_view name) {
  const std::string k = key(name);
  vc::dict_delete(k.c_str(), macrotab);
}

// Makes a single pass over the body and does not scan inserted text again, so an actual that
// contains a formal's name is not substituted twice. Actuals match formals by position.
std::string expand_macro(const vc_macro* macro, const std::vector<std::string>& actuals) {
  const std::string_view body(macro->body ? macro->body : "");
  if (!macro->formals || list_isempty(macro->formals)) return std::string(body);
  std::vector<std::string_view> formals;
  for (xreflist* c = macro->formals->next; c != macro->formals; c = c->next) {
    formals.emplace_back(static_cast<const char*>(c->value));
  }
  std::string out;
  out.reserve(body.size());
  std::size_t i = 0;
  while (i < body.size()) {
    const char c = body[i];
    // A string ends at its closing quote or before a newline, and formals inside it are not
    // replaced.
    if (c == '"') {  // a string: copied as it is
      std::size_t j = i + 1;
      while (j < body.size() && body[j] != '"' && body[j] != '\n') ++j;
      if (j < body.size() && body[j] == '"') ++j;
      out.append(body.substr(i, j - i));
      i = j;
    } else if (c == '\\') {  // an escaped name: copied up to white space
      std::size_t j = i + 1;
      while (j < body.size() && !is_blank(body[j])) ++j;
      out.append(body.substr(i, j - i));
      i = j;
    } else if (ident_start(c) || c == '$' || c == '`') {
      // An identifier, a system name or a macro use: replaced when it is a
      // formal.
      std::size_t j = i + 1;
      while (j < body.size() && ident_char(body[j])) ++j;
      const std::string_view word = body.substr(i, j - i);
      std::size_t k = 0;
      while (k < formals.size() && formals[k] != word) ++k;
      if (k < formals.size()) {
        // A formal without an actual expands to nothing; surplus actuals are ignored.
        if (k < actuals.size()) out += actuals[k];
      } else {
        out.append(word);
      }
      // Whole words are compared, so the formal "a" leaves "ab" alone.
      i = j;
    } else if (c >= '0' && c <= '9') {  // a number, with letters that follow it
      // Taking the trailing letters along keeps them from being read as a name: with a formal x,
      // "1x" stays "1x".
      std::size_t j = i + 1;
      while (j < body.size() && ident_char(body[j])) ++j;
      out.append(body.substr(i, j - i));
      i = j;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

void vc_plus_define(const char* word) {
  std::string_view rest(word);
  // Eight characters is the length of "+define+"; a shorter word leaves nothing to process.
  rest.remove_prefix(rest.size() < 8 ? rest.size() : 8);
  while (!rest.empty()) {
    const std::size_t plus = rest.find('+');
    const std::size_t eq = rest.find('=');
    // An equals sign counts only before the next plus. "A+B=1+2" defines A as empty, then B as
    // "1+2", since the text after the equals sign keeps its plus signs.
    if (eq != std::string_view::npos && (plus == std::string_view::npos || eq < plus)) {
      // NAME=text: the text runs to the end of the word.
      const std::string_view name = rest.substr(0, eq);
      if (!name.empty()) {
        dict_insert(key(name).c_str(), macrotab, makemacro(nullptr, rest.substr(eq + 1), 1));
      }
      return;
    }
    const std::string_view name = rest.substr(0, plus);
    if (!name.empty()) dict_insert(key(name).c_str(), macrotab, makemacro(nullptr, "", 1));
    if (plus == std::string_view::npos) return;
    rest.remove_prefix(plus + 1);
  }
}

void vc_plus_incdir(const char* word) {
  std::string_view rest(word);
  rest.remove_prefix(rest.size() < 8 ? rest.size() : 8);
  while (!rest.empty()) {
    const std::size_t plus = rest.find('+');
    const std::string_view dir = rest.substr(0, plus);
    if (!dir.empty()) list_append(vcstrdup(dir), incdirs);
    if (plus == std::string_view::npos) return;
    rest.remove_prefix(plus + 1);
  }
}

std::FILE* open_source_file(const std::string& path) {
  if (path.empty()) return nullptr;
  std::FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return nullptr;
  // Only a regular file is included (a device or FIFO would never end).
  struct stat st;
  if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
    std::fclose(f);
    return nullptr;
  }
  // Recorded only once the file is open and known to be regular, so failed tries from the
  // directory search do not count as inputs. The caller owns the returned stream.
  vc_note_input(path);
  return f;
}

// Directories are tried in list order and the first one with a usable file wins; null means none
// had it.
std::FILE* search_incdirs(const char* name) {
  if (!incdirs || !name) return nullptr;
  for (xreflist* c = incdirs->next; c != incdirs; c = c->next) {
    std::string path = static_cast<const char*>(c->value);
    path += '/';
    path += name;
    if (std::FILE* f = open_source_file(path)) return f;
  }
  return nullptr;
}

// Changes the text in place, ASCII letters only, and returns the same pointer; null is passed
// through.
char* utol(char* text) {
  for (char* p = text; p && *p; ++p) {
    if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
  }
  return text;
}

int cond_if(int mode, bool cond) {
  if (mode == LEX_SKIP) {
    // A group nested in skipped text still gets a frame so that its `endif pairs up, and taken is
    // preset so that no branch can open.
    ccstack.push_back({LEX_SKIP, true});
    return LEX_SKIP;
  }
  ccstack.push_back({LEX_NORMAL, cond});
  return cond ? LEX_NORMAL : LEX_SKIP;
}

// At most one branch is scanned. With a false `ifdef, a true `elsif sets taken and returns
// LEX_NORMAL; the following `else then sees LEX_NORMAL and skips, and `endif restores the outer
// mode.
int cond_elsif(int mode, bool cond) {
  if (ccstack.empty()) {
    vcmsg(SEV_SOURCE_ERROR, 37);
    return mode;
  }
  CondFrame& f = ccstack.back();
  if (f.return_mode == LEX_SKIP || f.taken || mode == LEX_NORMAL) {
    // cond_else opens a branch without setting taken, so it is set here to keep later branches
    // closed.
    if (mode == LEX_NORMAL) f.taken = true;
    return LEX_SKIP;
  }
  if (cond) {
    f.taken = true;
    return LEX_NORMAL;
  }
  return LEX_SKIP;
}

int cond_else(int mode) {
  if (ccstack.empty()) {
    vcmsg(SEV_SOURCE_ERROR, 37);
    return mode;
  }
  if (mode == LEX_NORMAL) return LEX_SKIP;
  const CondFrame& f = ccstack.back();
  return f.return_mode == LEX_NORMAL && !f.taken ? LEX_NORMAL : LEX_SKIP;
}

int cond_endif(int mode) {
  if (ccstack.empty()) {
    vcmsg(SEV_SOURCE_ERROR, 37);
    return mode;
  }
  // The mode is read before the pop, because the frame is gone afterwards.
  const int m = ccstack.back().return_mode;
  ccstack.pop_back();
  return m;
}

// Drops groups still open without a message, so they cannot pair with a later `else or `endif.
void cond_reset() { ccstack.clear(); }

}  // namespace vc
