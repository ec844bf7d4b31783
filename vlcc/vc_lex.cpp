// The scanner (see vc_lex.h).
#include "vlcc/vc_lex.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lib/vcmsg/vcmsg.h"
#include "lib/xpt/dict.h"
#include "vlcc/vc_actions.h"
#include "vlcc/vc_assign.h"
#include "vlcc/vc_globals.h"
#include "vlcc/vc_lexinput.h"
#include "vlcc/vc_numbers.h"
#include "vlcc/vc_parse.h"
#include "vlcc/vc_preproc.h"
#include "vlcc/vc_tree.h"
// The parser's token codes and value type (generated from vc_gram.y).
#include "vc_gram.h"

namespace vc {

namespace {

using lexin::END;

// Longest token text.
constexpr std::size_t kTokenLimit = 8192;
// Deepest include nesting, most characters macro expansions may hold at
// once, and most characters one outermost macro use may expand to in all
// (nested uses included: a chain of doubling macros ends here).
constexpr std::size_t kIncludeLimit = 200;
constexpr std::size_t kExpansionLimit = std::size_t{1} << 24;
constexpr std::size_t kUseExpansionLimit = std::size_t{1} << 22;

int mode = LEX_NORMAL;
int last_token = 0;        // the token returned last
bool after_hash = false;   // it was "#" or within "#( )": a number now is a delay
int delay_depth = 0;       // parentheses open since "#("
std::string yytext;

struct Keyword {
  std::string_view name;
  int token;
};

const std::vector<Keyword>& keyword_list() {
  static const std::vector<Keyword> table = {
      {"always", VT_ALWAYS},       {"and", VT_AND},           {"assign", VT_ASSIGN},
      {"begin", VT_BEGIN},         {"buf", VT_BUF},           {"bufif0", VT_BUFIF0},
      {"bufif1", VT_BUFIF1},       {"case", VT_CASE},         {"casex", VT_CASEX},
      {"casez", VT_CASEZ},         {"cmos", VT_CMOS},         {"deassign", VT_DEASSIGN},
      {"default", VT_DEFAULT},     {"defparam", VT_DEFPARAM}, {"disable", VT_DISABLE},
      {"edge", VT_EDGE},           {"else", VT_ELSE},         {"end", VT_END},
      {"endcase", VT_ENDCASE},     {"endfunction", VT_ENDFUNCTION},
      {"endmodule", VT_ENDMODULE}, {"endprimitive", VT_ENDPRIMITIVE},
      {"endspecify", VT_ENDSPECIFY}, {"endtask", VT_ENDTASK}, {"event", VT_EVENT},
      {"for", VT_FOR},             {"forever", VT_FOREVER},   {"fork", VT_FORK},
      {"function", VT_FUNCTION},   {"highz0", VT_HIGHZ0},     {"highz1", VT_HIGHZ1},
      {"if", VT_IF},               {"initial", VT_INITIAL},   {"inout", VT_INOUT},
      {"input", VT_INPUT},         {"integer", VT_INTEGER},   {"join", VT_JOIN},
      {"large", VT_LARGE},         {"macromodule", VT_MACROMODULE},
      {"medium", VT_MEDIUM},       {"module", VT_MODULE},     {"mreg", VT_MREG},
      {"nand", VT_NAND},           {"negedge", VT_NEGEDGE},   {"nmos", VT_NMOS},
      {"nor", VT_NOR},             {"not", VT_NOT},           {"notif0", VT_NOTIF0},
      {"notif1", VT_NOTIF1},       {"or", VT_OR},             {"output", VT_OUTPUT},
      {"parameter", VT_PARAMETER}, {"pmos", VT_PMOS},         {"posedge", VT_POSEDGE},
      {"primitive", VT_PRIMITIVE}, {"pull0", VT_PULL0},       {"pull1", VT_PULL1},
      {"pulldown", VT_PULLDOWN},   {"pullup", VT_PULLUP},     {"rcmos", VT_RCMOS},
      {"real", VT_REAL},           {"reg", VT_REG},           {"repeat", VT_REPEAT},
      {"rnmos", VT_RNMOS},         {"rpmos", VT_RPMOS},       {"rtran", VT_RTRAN},
      {"rtranif0", VT_RTRANIF0},   {"rtranif1", VT_RTRANIF1}, {"scalared", VT_SCALARED},
      {"small", VT_SMALL},         {"specify", VT_SPECIFY},   {"specparam", VT_SPECPARAM},
      {"strong0", VT_STRONG0},     {"strong1", VT_STRONG1},   {"supply0", VT_SUPPLY0},
      {"supply1", VT_SUPPLY1},     {"table", VT_TABLE},       {"task", VT_TASK},
      {"time", VT_TIME},           {"tran", VT_TRAN},         {"tranif0", VT_TRANIF0},
      {"tranif1", VT_TRANIF1},     {"tri", VT_TRI},           {"tri0", VT_TRI0},
      {"tri1", VT_TRI1},           {"triand", VT_TRIAND},     {"trior", VT_TRIOR},
      {"trireg", VT_TRIREG},       {"vectored", VT_VECTORED}, {"wait", VT_WAIT},
      {"wand", VT_WAND},           {"weak0", VT_WEAK0},       {"weak1", VT_WEAK1},
      {"while", VT_WHILE},         {"wire", VT_WIRE},         {"wor", VT_WOR},
      {"xnor", VT_XNOR},           {"xor", VT_XOR},
  };
  return table;
}

// The keyword token of `name`, or 0. Keywords are looked up among those of
// the same length and first letter, which keeps the test cheap for the
// millions of names of a netlist.
int keyword(std::string_view name) {
  constexpr std::size_t kLongest = 12;
  static const auto buckets = [] {
    std::vector<std::vector<Keyword>> b((kLongest + 1) * 26);
    for (const Keyword& k : keyword_list()) b[k.name.size() * 26 + (k.name[0] - 'a')].push_back(k);
    return b;
  }();
  if (name.size() > kLongest || name[0] < 'a' || name[0] > 'z') return 0;
  for (const Keyword& k : buckets[name.size() * 26 + (name[0] - 'a')]) {
    if (k.name == name) return k.token;
  }
  return 0;
}

const std::unordered_map<std::string_view, int>& timing_checks() {
  static const std::unordered_map<std::string_view, int> table = {
      {"$setup", VT_SETUP},   {"$hold", VT_HOLD},         {"$period", VT_PERIOD},
      {"$width", VT_WIDTH},   {"$skew", VT_SKEW},         {"$recovery", VT_RECOVERY},
      {"$setuphold", VT_SETUPHOLD},
  };
  return table;
}

struct Directive {
  const char* name;
  int token;
};
const Directive kDirectives[] = {
    {"timescale", VT_CD_TIMESCALE},
    {"celldefine", VT_CD_CELLDEFINE},
    {"endcelldefine", VT_CD_ENDCELLDEFINE},
    {"defineiddqcell", VT_CD_DEFINEIDDQCELL},
    {"end_defineiddqcell", VT_CD_END_DEFINEIDDQCELL},
    {"resetall", VT_CD_RESETALL},
    {"default_nettype", VT_CD_DEFAULT_NETTYPE},
    {"kypprimitive", VT_CD_KYPPRIMITIVE},
    {"endkypprimitive", VT_CD_ENDKYPPRIMITIVE},
    {"suppress_faults", VT_CD_SUPPRESS_FAULTS},
    {"nosuppress_faults", VT_CD_NOSUPPRESS_FAULTS},
    {"enable_portfaults", VT_CD_ENABLE_PORTFAULTS},
    {"disable_portfaults", VT_CD_DISABLE_PORTFAULTS},
};

bool is_space(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\b';
}
bool ident_start(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool ident_char(int c) { return ident_start(c) || (c >= '0' && c <= '9') || c == '$'; }
bool letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool digit(int c) { return c >= '0' && c <= '9'; }
bool digit_(int c) { return digit(c) || c == '_'; }

// Ends the program after a message that stops the run where it stands.
[[noreturn]] void stop(int status) {
  std::fflush(stdout);
  if (log_file) std::fflush(log_file);
  std::exit(status);
}

// Writes the text of a message that stops the run to `stream` and to the
// log.
void say(std::FILE* stream, const std::string& text) {
  std::fputs(text.c_str(), stream);
  if (log_file) std::fputs(text.c_str(), log_file);
}

void add(std::string& s, int c) {
  if (s.size() >= kTokenLimit) {
    say(stdout, "Input string too long, limit " + std::to_string(kTokenLimit) + "\n");
    stop(1);
  }
  s.push_back(static_cast<char>(c));
}

// Reads the rest of an identifier whose first character was read.
void read_ident_rest(std::string& s) {
  int c;
  while (ident_char(c = lexin::get())) add(s, c);
  lexin::unget(c);
}

// Skips a block comment whose "/*" was read. Comments nest.
void block_comment() {
  int depth = 0;
  int c = lexin::get();
  for (;;) {
    if (c == END) {
      say(stderr, "Fatal error: file vc_lex.cpp, line " + std::to_string(__LINE__) + "\nincomplete comment (" +
                      std::to_string(yylineno) + ")\n\n");
      stop(EXIT_FAILURE);
    }
    if (c == '*') {
      c = lexin::get();
      if (c == '/') {
        if (depth == 0) return;
        --depth;
        c = lexin::get();
      }
    } else if (c == '/') {
      c = lexin::get();
      if (c == '*') {
        ++depth;
        c = lexin::get();
      }
    } else {
      c = lexin::get();
    }
  }
}

// Skips a line comment whose "//" was read, up to and including the newline.
void line_comment() {
  int c;
  while ((c = lexin::get()) != END && c != '\n') {
  }
}

// Reads the rest of a `define line: continued lines (backslash before the
// newline) join without a line break; the newline that ends the definition
// is taken and dropped. A "//" comment at the end is not part of the body.
std::string define_body() {
  std::string body;
  int c;
  while ((c = lexin::get()) != END) {
    if (c == '\n') {
      if (!body.empty() && body.back() == '\\') {
        body.pop_back();
        continue;
      }
      break;
    }
    body += static_cast<char>(c);
  }
  // Cut a trailing "//" comment (outside strings).
  bool in_string = false;
  for (std::size_t i = 0; i + 1 < body.size(); ++i) {
    if (body[i] == '"') in_string = !in_string;
    if (!in_string && body[i] == '/' && body[i + 1] == '/') {
      body.resize(i);
      break;
    }
  }
  return body;
}

void skip_blanks() {
  int c;
  while (is_space(c = lexin::get())) {
  }
  lexin::unget(c);
}

// After `ifdef, `ifndef, `elsif or `undef: white space and an identifier.
// Empty when they are not there (nothing is consumed then but the blanks).
std::string directive_argument() {
  int c = lexin::get();
  if (!is_space(c)) {
    lexin::unget(c);
    return {};
  }
  skip_blanks();
  std::string name;
  c = lexin::get();
  if (!ident_start(c)) {
    lexin::unget(c);
    return {};
  }
  name += static_cast<char>(c);
  read_ident_rest(name);
  return name;
}

bool defined(const std::string& name) { return dict_get(name.c_str(), macrotab) != nullptr; }

// The rest of the line of an ignored directive, newline included.
void ignore_line(const std::string& name) {
  if (all_warnings_selected) vcmsg(SEV_SOURCE_WARNING, 7, name);
  line_comment();
}

// `include: white space was read, `first` is the character after it.
void include_file(int first) {
  if (first != '"') {
    vcmsg(SEV_SOURCE_ERROR, 39);
    stop(39);
  }
  std::string text;
  for (;;) {
    int c = lexin::get();
    if (c == '"') break;
    if (c == '\n' && !text.empty() && text.back() == '\\') {
      text.pop_back();
      continue;
    }
    if (c == '\n' || c == END) {
      lexin::unget(c);  // the message quotes the line of the directive
      vcmsg(SEV_SOURCE_ERROR, 40);
      stop(39);
    }
    text += static_cast<char>(c);
  }
  const std::size_t end = text.find_first_of(" \t\f\n\b\r\"");
  const std::string name = text.substr(0, end);
  if (lexin::include_depth() >= kIncludeLimit) {
    vcmsg(SEV_SOURCE_ERROR, 12, "`include nested deeper than 200 files",
          "file `" + name + "' not included");
    return;
  }
  std::FILE* f = open_source_file(name);
  if (!f) f = search_incdirs(name.c_str());
  if (!f) {
    current_input_file = name;
    vcabort(7, name);
  }
  lexin::push_include(f, name);
}

// Source error 38 with `text`. Met outside every module and primitive, no
// description carries the error, so the run counts it as one of its own
// (the run then fails like a syntax error there).
void macro_error(const std::string& text) {
  vcmsg(SEV_SOURCE_ERROR, 38, text);
  if (!vc_module_is_open() && !vc_udp_is_open()) ++vc_outer_syntax_errors;
}

// A macro use: `name` was read after the grave accent, met inside the
// expansions of `chain`.
void use_macro(vc_macro* macro, const std::string& name, const lexin::ExpansionChain& chain) {
  if (std::find(chain.begin(), chain.end(), macro) != chain.end()) {
    macro_error("recursive use of macro `" + name + "'");
    lexin::abandon_expansions();
    return;
  }
  std::vector<std::string> actuals;
  if (macro->formals) {
    int c = lexin::get();
    if (c != '(') {
      macro_error("Macro defition has arguments while macro usage does not");
      lexin::unget(c);
      macro->formals = nullptr;
    } else {
      // Arguments up to the matching ")": split at commas outside
      // parentheses, brackets, braces and strings; blanks around them cut.
      std::string arg;
      int nesting = 0;
      bool in_string = false;
      for (;;) {
        c = lexin::get();
        if (c == END) {
          macro_error("end of input in the arguments of macro `" + name + "'");
          return;
        }
        if (in_string) {
          if (c == '"' || c == '\n') in_string = false;
        } else if (c == '"') {
          in_string = true;
        } else if (c == '(' || c == '[' || c == '{') {
          ++nesting;
        } else if ((c == ')' || c == ']' || c == '}') && nesting > 0) {
          --nesting;
        } else if (nesting == 0 && (c == ',' || c == ')')) {
          std::size_t b = arg.find_first_not_of(" \t\r\n\f");
          std::size_t e = arg.find_last_not_of(" \t\r\n\f");
          actuals.push_back(b == std::string::npos ? std::string() : arg.substr(b, e - b + 1));
          arg.clear();
          if (c == ')') break;
          continue;
        }
        arg += static_cast<char>(c);
      }
      if (actuals.size() < static_cast<std::size_t>(list_element_count(macro->formals))) {
        macro_error("fewer arguments than formals in the use of macro `" + name + "'");
      }
    }
  }
  std::string text = expand_macro(macro, actuals);
  const std::size_t total = chain.empty() ? 0 : lexin::expanded_total();
  if (lexin::pushback_size() + text.size() > kExpansionLimit ||
      total + text.size() > kUseExpansionLimit) {
    macro_error("expansion of macro `" + name + "' too long");
    lexin::abandon_expansions();
    return;
  }
  lexin::push_expansion(text, macro, chain);
}

// The directives of conditional compilation met inside a UDP table.
void conditional_in_table(const std::string& name) {
  vcmsg(SEV_SOURCE_ERROR, 12, "`" + name + " inside UDP tables", "use comments instead");
}

// What a grave accent followed by `name` does. Returns a token code, or 0
// when scanning goes on.
int backquoted(const std::string& name, const lexin::ExpansionChain& chain) {
  if (name == "define") {
    // Messages about the definition quote the line of the directive.
    const int line = yylineno;
    const std::string body = define_body();
    const int after = yylineno;
    yylineno = line;
    define_macro(body, 0);
    yylineno = after;
    return 0;
  }
  if (name == "ifdef" || name == "ifndef" || name == "elsif") {
    const std::string arg = directive_argument();
    if (!arg.empty()) {
      if (mode == LEX_TABLE) {
        conditional_in_table(name);
      } else if (name == "elsif") {
        mode = cond_elsif(mode, defined(arg));
      } else {
        mode = cond_if(mode, name == "ifdef" ? defined(arg) : !defined(arg));
      }
      return 0;
    }
  } else if (name == "else" || name == "endif") {
    if (mode == LEX_TABLE) {
      conditional_in_table(name);
    } else {
      mode = name == "else" ? cond_else(mode) : cond_endif(mode);
    }
    return 0;
  } else if (name == "include") {
    int c = lexin::get();
    if (is_space(c)) {
      skip_blanks();
      include_file(lexin::get());
      return 0;
    }
    lexin::unget(c);
  } else if (name == "undef" && mode != LEX_TABLE) {
    const std::string arg = directive_argument();
    if (!arg.empty()) {
      undefine_macro(arg);
      return 0;
    }
  }
  if (mode == LEX_TABLE) {
    // Macro uses and other directives are not recognised in tables.
    lexin::push_text(name);
    return '`';
  }
  if (auto* macro = static_cast<vc_macro*>(dict_get(name.c_str(), macrotab))) {
    use_macro(macro, name, chain);
    return 0;
  }
  if (void* token = dict_get(name.c_str(), cdtab)) {
    yytext = "`" + name;
    return static_cast<int>(reinterpret_cast<std::intptr_t>(token));
  }
  ignore_line(name);
  return 0;
}

// A grave accent was read: the directive or macro it names.
int grave_accent(const lexin::ExpansionChain& chain) {
  int c = lexin::get();
  if (!ident_start(c)) {
    lexin::unget(c);
    yytext = "`";
    return '`';
  }
  std::string name(1, static_cast<char>(c));
  read_ident_rest(name);
  return backquoted(name, chain);
}

// In skip mode: discards the text up to the next conditional directive.
void skip_text(int c) {
  if (c == '/') {
    int n = lexin::get();
    if (n == '/') {
      line_comment();
    } else if (n == '*') {
      block_comment();
    } else {
      lexin::unget(n);
    }
  } else if (c == '"') {
    while ((c = lexin::get()) != END && c != '"' && c != '\n') {
    }
  } else if (c == '`') {
    c = lexin::get();
    if (!ident_start(c)) {
      lexin::unget(c);
      return;
    }
    std::string name(1, static_cast<char>(c));
    read_ident_rest(name);
    if (name == "ifdef" || name == "ifndef" || name == "elsif") {
      const std::string arg = directive_argument();
      if (!arg.empty()) {
        mode = name == "elsif" ? cond_elsif(mode, defined(arg))
                               : cond_if(mode, name == "ifdef" ? defined(arg) : !defined(arg));
      }
    } else if (name == "else") {
      mode = cond_else(mode);
    } else if (name == "endif") {
      mode = cond_endif(mode);
    }
  } else if (ident_char(c)) {
    // The rest of a word, so that a grave accent inside it is not taken
    // for a directive.
    while (ident_char(c = lexin::get())) {
    }
    lexin::unget(c);
  }
}

int identifier_token(std::string& text, int flags, int line) {
  vcyylval.tok = make_token(VT_IDENTIFIER, text, flags, line);
  return VT_IDENTIFIER;
}

// A string: the opening quote was read.
int string_token() {
  std::string text;
  const int line = yylineno;
  for (;;) {
    int c = lexin::get();
    if (c == '"' || c == END) break;
    if (c == '\n') {
      if (!text.empty() && text.back() == '\\') {
        text.pop_back();
        continue;
      }
      const int now = yylineno;
      yylineno = line;
      vcmsg(SEV_SOURCE_ERROR, 1);
      yylineno = now;
      return 0;
    }
    add(text, c);
  }
  yytext = "\"" + text;
  vcyylval.expr = make_text_expr(EX_STRING, text);
  return VT_STRING;
}

// Reads an exponent ([eE][+-]?digit[digit_]*) into `s` when one follows;
// false (nothing consumed) otherwise.
bool exponent(std::string& s) {
  int e = lexin::get();
  if (e != 'e' && e != 'E') {
    lexin::unget(e);
    return false;
  }
  int sign = lexin::get();
  int d = sign;
  if (sign == '+' || sign == '-') d = lexin::get();
  if (!digit(d)) {
    lexin::unget(d);
    if (d != sign) lexin::unget(sign);
    lexin::unget(e);
    return false;
  }
  add(s, e);
  if (d != sign) add(s, sign);
  add(s, d);
  int c;
  while (digit_(c = lexin::get())) add(s, c);
  lexin::unget(c);
  return true;
}

bool base_letter(int c) {
  switch (c) {
    case 'b': case 'B': case 'o': case 'O': case 'd': case 'D': case 'h': case 'H': return true;
    default: return false;
  }
}

bool base_digit(int base, int c) {
  switch (base) {
    case 'b': case 'B':
      return c == '0' || c == '1' || c == 'x' || c == 'X' || c == 'z' || c == 'Z' || c == '?';
    case 'o': case 'O':
      return (c >= '0' && c <= '7') || c == 'x' || c == 'X' || c == 'z' || c == 'Z' || c == '?';
    case 'd': case 'D': return digit(c);
    default:
      return digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == 'x' ||
             c == 'X' || c == 'z' || c == 'Z' || c == '?';
  }
}

// After the size (possibly empty, in `size`): optional white space, "'",
// a base letter, optional white space and a first digit make a based
// number. Returns its token, or 0 with everything read after the size put
// back.
int based_number(const std::string& size) {
  std::string seen;  // characters read, to put back on failure
  auto take = [&]() {
    int c = lexin::get();
    if (c != END) seen += static_cast<char>(c);
    return c;
  };
  auto give_back = [&]() {
    lexin::push_text(seen);
    return 0;
  };
  int c = take();
  while (is_space(c)) c = take();
  if (c != '\'') return give_back();
  const int base = take();
  if (!base_letter(base)) return give_back();
  c = take();
  while (is_space(c)) c = take();
  if (!base_digit(base, c)) return give_back();
  std::string digits(1, static_cast<char>(c));
  while ((c = lexin::get()) != END && (base_digit(base, c) || c == '_')) add(digits, c);
  lexin::unget(c);
  yytext = size + seen + digits.substr(1);
  bool clipped = false;
  std::string bits = based_bits(size, static_cast<char>(base), digits, &clipped);
  if (clipped) {
    vcmsg(SEV_SOURCE_ERROR, 11, "based number wider than 16777216 bits");
  }
  vcyylval.expr = make_text_expr(EX_BASEDNUM, bits);
  return VT_BASEDNUMBER;
}

// True when the decimal digits (with '_') name a value up to 2^31 - 1.
bool fits_int32(const std::string& digits) {
  std::uint64_t v = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') continue;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
    if (v > 2147483647u) return false;
  }
  return true;
}

// A number that starts with the digit `first`.
int number(int first) {
  if (in_edge_descriptor && (first == '0' || first == '1')) {
    int n = lexin::get();
    if (n == 'x') {
      yytext = std::string(1, static_cast<char>(first)) + "x";
      return first == '0' ? VT_EDGE_0X : VT_EDGE_1X;
    }
    lexin::unget(n);
  }
  std::string text(1, static_cast<char>(first));
  int c;
  while (digit_(c = lexin::get())) add(text, c);
  if (c == '.') {
    int d = lexin::get();
    if (digit(d)) {
      add(text, c);
      add(text, d);
      while (digit_(c = lexin::get())) add(text, c);
      lexin::unget(c);
      exponent(text);
      yytext = text;
      vcyylval.expr = makeexpr(EX_REAL, 0, real_value(text), nullptr, nullptr, nullptr);
      return VT_REALNUMBER;
    }
    lexin::unget(d);
  }
  lexin::unget(c);
  if (exponent(text)) {
    yytext = text;
    vcyylval.expr = makeexpr(EX_REAL, 0, real_value(text), nullptr, nullptr, nullptr);
    return VT_NUMBER;
  }
  if (int t = based_number(text)) return t;
  yytext = text;
  // A delay is a 32-bit count: a larger one would wrap to another delay.
  if (after_hash && !fits_int32(text)) {
    vcmsg(SEV_SOURCE_ERROR, 12, "delay #" + text, "larger than 2147483647");
  }
  vcyylval.expr = make_int_expr(unsized_value(text));
  return VT_NUMBER;
}

// Operators of two and three characters, or the first character alone.
int operator_token(int c) {
  yytext.assign(1, static_cast<char>(c));
  auto next_is = [&](int want) {
    int n = lexin::get();
    if (n == want) {
      yytext += static_cast<char>(n);
      return true;
    }
    lexin::unget(n);
    return false;
  };
  switch (c) {
    case '>':
      if (next_is('=')) return VT_GE;
      if (next_is('>')) return VT_SHR;
      return c;
    case '=':
      if (next_is('<')) return VT_LE2;
      if (next_is('=')) return next_is('=') ? VT_CASEEQ : VT_LOGEQ;
      if (next_is('>')) return VT_PARPATH;
      return c;
    case '&':
      if (next_is('&')) return next_is('&') ? VT_TRIPLEAND : VT_LOGAND;
      return c;
    case '!':
      if (next_is('=')) return next_is('=') ? VT_CASENE : VT_LOGNE;
      return c;
    case '^':
      if (next_is('~')) return VT_XNOR_OP;
      return c;
    case '~':
      if (next_is('^')) return VT_XNOR_OP;
      if (next_is('&')) return VT_NAND_OP;
      if (next_is('|')) return VT_NOR_OP;
      return c;
    case '<':
      if (next_is('<')) return VT_SHL;
      if (next_is('=')) return VT_LE;
      return c;
    case '?':
      if (next_is(':')) return VT_QCOLON;
      return c;
    case '*':
      if (next_is('>')) return VT_FULLPATH;
      return c;
    case '-':
      if (next_is('>')) return VT_ARROW;
      return c;
    case '|':
      if (next_is('|')) return VT_LOGOR;
      return c;
    default: return c;
  }
}

int scan_normal(int c) {
  if (is_space(c)) return 0;
  const int line = yylineno;
  switch (c) {
    case '/': {
      int n = lexin::get();
      if (n == '/') {
        line_comment();
        return 0;
      }
      if (n == '*') {
        block_comment();
        return 0;
      }
      lexin::unget(n);
      yytext = "/";
      return '/';
    }
    case '`': return grave_accent(lexin::expansion_chain());
    case '"': return string_token();
    case '\\': {
      std::string name;
      while ((c = lexin::get()) != END && c != ' ' && c != '\t' && c != '\r' && c != '\n') {
        add(name, c);
      }
      lexin::unget(c);
      if (name.empty()) {
        yytext = "\\";
        return '\\';
      }
      yytext = "\\" + name;
      return identifier_token(name, 1, line);
    }
    case '$': {
      std::string name = "$";
      while (letter(c = lexin::get())) add(name, c);
      lexin::unget(c);
      yytext = name;
      if (name.size() == 1) return '$';
      auto it = timing_checks().find(name);
      return it != timing_checks().end() ? it->second : VT_SYSNAME;
    }
    case '\'': {
      lexin::unget(c);
      if (int t = based_number("")) return t;
      lexin::get();  // the apostrophe, put back by based_number
      yytext = "'";
      return '\'';
    }
    case 0: yytext.assign(1, '\0'); return VT_ILLEGAL;
    default: break;
  }
  if (ident_start(c)) {
    std::string name(1, static_cast<char>(c));
    read_ident_rest(name);
    yytext = name;
    if (in_edge_descriptor && (name == "x1" || name == "x0")) {
      return name == "x1" ? VT_EDGE_X1 : VT_EDGE_X0;
    }
    if (const int token = keyword(name)) {
      if (token == VT_TABLE) mode = LEX_TABLE;
      return token;
    }
    return identifier_token(name, 0, line);
  }
  if (digit(c)) return number(c);
  return operator_token(c);
}

int scan_table(int c) {
  if (is_space(c)) return 0;
  switch (c) {
    case '/': {
      int n = lexin::get();
      if (n == '/') {
        line_comment();
        return 0;
      }
      if (n == '*') {
        block_comment();
        return 0;
      }
      lexin::unget(n);
      break;
    }
    case '(': {
      // "(01)", "(10)" and "(??)" are the edges r, f and *.
      int a = lexin::get();
      int b = lexin::get();
      int d = lexin::get();
      if (d == ')') {
        if (a == '0' && b == '1') { yytext = "(01)"; return 'r'; }
        if (a == '1' && b == '0') { yytext = "(10)"; return 'f'; }
        if (a == '?' && b == '?') { yytext = "(?" "?)"; return '*'; }
      }
      lexin::unget(d);
      lexin::unget(b);
      lexin::unget(a);
      break;
    }
    case '`': {
      int t = grave_accent(lexin::expansion_chain());
      if (t == 0) return 0;
      return t;
    }
    case 'e': {
      static const char kEnd[] = "endtable";
      std::string seen = "e";
      int n = END;
      while (seen.size() < 8) {
        n = lexin::get();
        if (n != kEnd[seen.size()]) break;
        seen += static_cast<char>(n);
      }
      if (seen.size() == 8) {
        yytext = seen;
        mode = LEX_NORMAL;
        return VT_ENDTABLE;
      }
      lexin::unget(n);
      lexin::push_text(std::string_view(seen).substr(1));
      break;
    }
    case 0: yytext.assign(1, '\0'); return VT_ILLEGAL;
    default: break;
  }
  yytext.assign(1, static_cast<char>(c));
  return c;
}

}  // namespace

void init_scanner() {
  macrotab = makedict();
  cdtab = makedict();
  for (const Directive& d : kDirectives) {
    dict_insert(d.name, cdtab, reinterpret_cast<void*>(static_cast<std::intptr_t>(d.token)));
  }
  cond_reset();
  lexin::end();
  mode = LEX_NORMAL;
  set_token_text_source(vc_token_text);
}

void lexinit() {
  mode = LEX_NORMAL;
  last_token = 0;
  after_hash = false;
  delay_depth = 0;
}

int yywrap() { return lexin::pop_include() ? 0 : 1; }

const char* vc_token_text() { return yytext.c_str(); }

}  // namespace vc

int vcyylex() {
  using namespace vc;
  for (;;) {
    const int c = lexin::get();
    if (c == lexin::END) {
      if (yywrap()) {
        yytext.clear();
        return 0;
      }
      continue;
    }
    int token;
    switch (mode) {
      case LEX_SKIP: skip_text(c); continue;
      case LEX_TABLE: token = scan_table(c); break;
      default: token = scan_normal(c); break;
    }
    if (token != 0) {
      // Right after "#", or inside the parentheses of "#(", a number is a
      // delay.
      if (delay_depth > 0) {
        if (token == '(') ++delay_depth;
        if (token == ')') --delay_depth;
      } else if (token == '(' && last_token == '#') {
        delay_depth = 1;
      }
      after_hash = token == '#' || delay_depth > 0;
      last_token = token;
      return token;
    }
  }
}
