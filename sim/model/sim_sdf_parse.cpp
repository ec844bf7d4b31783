// The delay-file grammar (see sim_sdf_parse.h): a recursive-descent parser
// over the tokens of sdf_scanner, one token of look-ahead (two where an
// IOPATH's RETAIN entry must be told from its delay list).
#include "sim/model/sim_sdf_parse.h"

#include <cstdio>
#include <deque>
#include <strings.h>

#include "lib/xpt/sim_core_links.h"
#include "sim/model/sim_sdf.h"
#include "sim/sim_control_settings.h"

// Checks the delay file against its grammar and builds the records of one cell at a time, handing
// a cell that has timing entries to the caller's action as soon as its closing parenthesis is
// read. Tokens pass from the scanner through a small queue, where peek() looks ahead and advance()
// consumes. Times are converted while they are read, so a TIMESCALE or DIVIDER entry, kept in
// sdf_state, acts only on what follows it. A mismatch throws syntax_error, which sdf_parse() turns
// into a message and the result 1; cells already handed over are not taken back.
sdf_parser_state sdf_state;

// Gives the number of picoseconds in one file unit: 1 and "ns" give 1000, 100 and "ps" give 100. A
// null or unknown unit gives 100, whatever the value.
double build_scalefactor(double value, const char* unit) {
  struct u {
    const char* w;
    double f;
  };
  static const u units[] = {{"s", 1e12}, {"ms", 1e9}, {"us", 1e6}, {"ns", 1000.0}, {"ps", 1.0}, {"fs", 0.001}};
  for (const u& x : units)
    if (unit != nullptr && strcasecmp(unit, x.w) == 0) return value * x.f;
  return 100.0;
}

// Adding half_ps_precision before the division rounds the result once its fraction is cut off
// later. With scale 1000, precision 10 and half 5, 1.236 becomes 1241 / 10 = 124.1 and is stored
// as 124. A precision of 0 or less counts as 1, which avoids dividing by zero.
float sdf_convert_time(double v) {
  const int ps = ps_precision > 0 ? ps_precision : 1;
  return static_cast<float>((v * sdf_state.scale + half_ps_precision) / ps);
}

namespace {

// Thrown by the parser's methods and caught in sdf_parse(), which abandons the rest of the file.
struct syntax_error {
  std::string message;
};

// Bounds the nesting of skipped constructs and of condition expressions; the latter recurse, so
// without a limit deep input could exhaust the program's stack.
constexpr int kMaxDepth = 300;

// One method for each grammar construct. A method consumes exactly its own tokens, and the first
// token that does not belong to it stays at the front of buf_ for the caller.
class parser {
 public:
  // The action is held by reference and must outlive the parser.
  parser(std::string_view text, const char* file, const sdf_cell_action& on_cell)
      : scan_(text), file_(file != nullptr ? file : ""), on_cell_(on_cell) {}

  void run() {
    expect('(');
    expect(SDF_DELAYFILE);
    while (tok() == '(') {
      advance();
      header_or_cell();
    }
    expect(')');
    // Only the end of input may follow the closing parenthesis of the file.
    expect(0);
  }

  void report(const std::string& message) {
    // After a failed test the token that did not fit is still unread at the front of the queue, so
    // it is the one named. The queue can also be empty, and then line() scans one more token.
    const std::string near = buf_.empty() ? std::string() : buf_.front().text;
    sim_xpt_err(3, 23009, "SDF file '%s', line %d, %s at or near token %s", file_.c_str(), line(), message.c_str(),
                near.c_str());
  }

 private:
  // A copy of what the scanner holds, since its members change with the next lex().
  struct token {
    int code;
    std::string text;
    int line;
    int ival;
    float fval;
  };

  // Fills the queue up to index k. New tokens are added at the back of a deque, which leaves
  // references to earlier ones valid until those are popped.
  const token& peek(size_t k = 0) {
    while (buf_.size() <= k) {
      const int code = scan_.lex();
      buf_.push_back(token{code, scan_.text, scan_.line, scan_.ival, scan_.fval});
    }
    return buf_[k];
  }
  int tok() { return peek().code; }
  int line() { return peek().line; }
  token advance() {
    // Copied before pop_front() destroys the element.
    token t = peek();
    buf_.pop_front();
    return t;
  }
  [[noreturn]] void fail() { throw syntax_error{"syntax error"}; }
  token expect(int code) {
    if (tok() != code) fail();
    return advance();
  }
  void enter() {
    // depth_ is not lowered again when this throws, which has no effect because the parse ends
    // there.
    if (++depth_ > kMaxDepth) throw syntax_error{"yacc stack overflow"};
  }
  void leave() { --depth_; }

  void unimpl(const char* what) { unimpl_at(line(), what); }
  // Takes the line as an argument, because a block is reported after it has been read, when line()
  // already gives a later place.
  void unimpl_at(int at, const char* what) {
    ++sdf_state.unsupported;
    sim_xpt_err(3, 23010, "SDF file '%s', line %d %s. ", file_.c_str(), at, what);
  }

  // Skips the rest of a parenthesised construct whose "(" is consumed.
  void skip_balanced() {
    // For "(a (b) c)" with the first parenthesis consumed, the depth runs 1, 2, 1, 0, and the
    // closing parenthesis is consumed too. Reaching the end of input is a syntax error.
    int depth = 1;
    while (depth > 0) {
      const int t = tok();
      if (t == 0) fail();
      if (t == '(') {
        if (depth >= kMaxDepth) throw syntax_error{"yacc stack overflow"};
        ++depth;
      }
      if (t == ')') --depth;
      advance();
    }
  }

  // An identifier's text: escapes removed, the divider made ".".
  std::string path_of(const std::string& raw) const {
    std::string out;
    out.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '\\') {
        // The escaped character is copied before the divider test can see it: with divider "/",
        // "u1/a\/b" becomes "u1.a/b".
        if (i + 1 < raw.size()) out += raw[++i];
        continue;
      }
      out += (sdf_state.divider == '/' && raw[i] == '/') ? '.' : raw[i];
    }
    return out;
  }

  bool is_number() { return tok() == SDF_REAL || tok() == SDF_INTEGER; }
  // The caller must have checked is_number(); any other token would be consumed and its leftover
  // value returned.
  double number() {
    token t = advance();
    return t.code == SDF_REAL ? static_cast<double>(t.fval) : static_cast<double>(t.ival);
  }

  void header_or_cell() {
    switch (tok()) {
      case SDF_SDFVERSION: case SDF_DESIGN: case SDF_DATE: case SDF_VENDOR: case SDF_PROGRAM: case SDF_VERSION:
      case SDF_PROCESS:
        advance();
        if (tok() == SDF_QSTRING) advance();
        expect(')');
        return;
      case SDF_VOLTAGE: case SDF_TEMPERATURE:
        advance();
        // Read only to check the syntax; the values are dropped.
        triple();
        expect(')');
        return;
      case SDF_DIVIDER:
        advance();
        if (tok() == '/') {
          sdf_state.divider = '/';
          advance();
        } else if (tok() == '.') {
          advance();
        }
        expect(')');
        return;
      case SDF_TIMESCALE: {
        advance();
        if (tok() == ')') {
          sdf_state.scale = 10.0;
          advance();
          return;
        }
        if (!is_number()) fail();
        const double v = number();
        // "1ns" works like "1 ns", because the scanner ends the number before the letter and
        // returns the unit as an identifier.
        const token unit = expect(SDF_IDENTIFIER);
        expect(')');
        sdf_state.scale = build_scalefactor(v, unit.text.c_str());
        return;
      }
      case SDF_CELL:
        advance();
        cell();
        return;
      default:
        fail();
    }
  }

  void cell() {
    expect('(');
    expect(SDF_CELLTYPE);
    const std::string celltype = expect(SDF_QSTRING).text;
    expect(')');
    // Shared ownership lets the binding keep the instance list for port and interconnect entries
    // after this method has returned.
    auto insts = std::make_shared<std::vector<sdf_cellinst>>();
    std::vector<sdf_timingspec> specs;
    bool has_timing = false;
    // The second token is needed because "(" also opens the timing blocks that follow the
    // instances.
    while (tok() == '(' && peek(1).code == SDF_INSTANCE) {
      advance();
      const int ln = advance().line;
      sdf_cellinst ci;
      ci.line = ln;
      // An INSTANCE without a name is stored as a single blank, which the binding reads as an
      // empty path.
      if (tok() == SDF_IDENTIFIER) ci.path = path_of(advance().text);
      else if (tok() == '*') ci.path = "*", advance();
      else ci.path = " ";
      expect(')');
      insts->push_back(std::move(ci));
    }
    while (tok() == '(') {
      advance();
      switch (tok()) {
        case SDF_CORRELATION:
          advance();
          skip_balanced();
          break;
        case SDF_DELAY: {
          advance();
          has_timing = true;
          sdf_timingspec ts;
          ts.kind = 0;
          // At least one entry is required; an empty DELAY block is a syntax error.
          do {
            expect('(');
            ts.deltypes.push_back(deltype());
          } while (tok() == '(');
          expect(')');
          specs.push_back(std::move(ts));
          break;
        }
        case SDF_TIMINGCHECK: {
          // Timing checks are read by their grammar and kept with the cell;
          // the binding does not apply them, so each block is reported once
          // as an unsupported construct (counted), never dropped silently.
          const int at = advance().line;
          has_timing = true;
          sdf_timingspec ts;
          ts.kind = 1;
          do {
            expect('(');
            ts.checks.push_back(timing_check());
          } while (tok() == '(');
          expect(')');
          specs.push_back(std::move(ts));
          unimpl_at(at, "Unsupported Option: Timing Check");
          break;
        }
        case SDF_TIMINGENV: {
          // Timing constraints: skipped whole and reported as above.
          const int at = advance().line;
          has_timing = true;
          skip_balanced();
          sdf_timingspec ts;
          ts.kind = 4;
          specs.push_back(std::move(ts));
          unimpl_at(at, "Unsupported Option: Timing Environment");
          break;
        }
        default:
          // INSTANCE ends up here too once another block has been read, so all the instances must
          // come first.
          fail();
      }
    }
    expect(')');
    // A cell without a DELAY, TIMINGCHECK or TIMINGENV block is not handed over. The specs live
    // only until the action returns.
    if (has_timing) on_cell_(celltype, insts, specs);
  }

  sdf_deltype deltype() {
    sdf_deltype d;
    switch (tok()) {
      case SDF_ABSOLUTE: case SDF_INCREMENT:
        // cell_timing_spec() binds just these two kinds; the other numbers below mark constructs
        // whose content is skipped.
        d.kind = tok() == SDF_ABSOLUTE ? 2 : 3;
        advance();
        while (tok() == '(') {
          advance();
          // An entry that is reported as unsupported comes back empty and leaves nothing in the
          // list.
          if (auto v = absval()) d.vals.push_back(std::move(*v));
        }
        expect(')');
        return d;
      case SDF_PATHPULSE: d.kind = 0; break;
      case SDF_GLOBALPATHPULSE: d.kind = 1; break;
      case SDF_PATHPERCENT: d.kind = 12; break;
      default: fail();
    }
    advance();
    skip_balanced();
    return d;
  }

  // Reads one entry after its "(" and consumes its ")". The kinds 0, 1, 2, 3 and 6 set here are
  // the ones that cell_timing_spec() tests.
  std::optional<sdf_absval> absval() {
    sdf_absval a;
    switch (tok()) {
      case SDF_IOPATH:
        advance();
        a.kind = 0;
        a.path = iopath_body();
        return a;
      case SDF_COND: {
        advance();
        a.kind = 1;
        // Stored in the owning pointer at once, so that a syntax error further on still frees the
        // condition.
        a.cond.reset(expression());
        expect('(');
        expect(SDF_IOPATH);
        a.path = iopath_body();
        expect(')');
        return a;
      }
      case SDF_CONDELSE:
        advance();
        a.kind = 6;
        a.cond.reset(make_cond(PP_COND_ELSE, {}, {}, {}));
        expect('(');
        expect(SDF_IOPATH);
        a.path = iopath_body();
        expect(')');
        return a;
      case SDF_PORT: {
        advance();
        a.kind = 2;
        auto p = std::make_shared<sdf_iopath>();
        p->in = port_spec();
        p->delays = delay_list();
        expect(')');
        a.path = p;
        return a;
      }
      case SDF_INTERCONNECT: {
        advance();
        a.kind = 3;
        auto p = std::make_shared<sdf_iopath>();
        // Each end is a port, or an instance and a port as two words. Of
        // three words, the first end takes two unless its first word is a
        // path by itself (holds the divider or a point).
        const int words = words_ahead();
        const std::string& first = peek().text;
        const bool first_is_path = first.find_first_of("./") != std::string::npos;
        // "u1 A u2 B" takes two words for each end, "u1/A u2 B" one and then two, "u1 A u2/B" two
        // and then one; with two words each end gets one.
        const bool first_two = words >= 4 || (words == 3 && !first_is_path);
        p->in.name = port_instance(first_two);
        p->out = port_instance(words >= 4 || (words == 3 && !first_two));
        p->delays = delay_list();
        expect(')');
        a.path = p;
        return a;
      }
      case SDF_NETDELAY:
        advance();
        expect(SDF_IDENTIFIER);
        delay_list();
        unimpl("Unsupported Option: Net Delay");
        expect(')');
        return std::nullopt;
      case SDF_DEVICE:
        advance();
        if (tok() == SDF_IDENTIFIER) port();
        delay_list();
        unimpl("Unsupported Option: Device Delay");
        expect(')');
        return std::nullopt;
      default:
        fail();
    }
  }

  // After "IOPATH": port-spec port [(RETAIN ...)] delay-list ")".
  std::shared_ptr<sdf_iopath> iopath_body() {
    auto p = std::make_shared<sdf_iopath>();
    p->in = port_spec();
    p->out = port();
    // Both RETAIN and the first delay value start with "(", so the token behind it decides.
    if (tok() == '(' && peek(1).code == SDF_RETAIN) {
      advance();
      advance();
      // "(" and RETAIN are consumed by now, which is the state skip_balanced() expects.
      skip_balanced();
    }
    p->delays = delay_list();
    expect(')');
    return p;
  }

  sdf_portspec port_spec() {
    sdf_portspec ps;
    if (tok() != '(') {
      ps.name = port();
      return ps;
    }
    advance();
    // An edge reaches the parser in different forms. "posedge" and "0z" come as POSEDGE, "negedge"
    // and "1z" as NEGEDGE, "01" and "10" as the integers 1 and 10, and "z0" and "z1" as
    // identifiers whose second character tells the direction. Edge 1 is rising and 2 falling.
    const token e = advance();
    switch (e.code) {
      case SDF_POSEDGE: ps.edge = 1; break;
      case SDF_NEGEDGE: ps.edge = 2; break;
      case SDF_INTEGER: ps.edge = e.ival == 10 ? 2 : 1; break;
      case SDF_IDENTIFIER: ps.edge = e.text.size() > 1 && e.text[1] == '0' ? 2 : 1; break;
      default: throw syntax_error{"syntax error"};
    }
    ps.name = port();
    expect(')');
    return ps;
  }

  // The number of port words ahead: identifiers, each with an optional
  // bit or part select.
  int words_ahead() {
    // Only looks ahead; nothing is consumed. "A [3:0]" counts as one word, and the search for "]"
    // also stops at "(" or the end of input, so an unclosed select cannot run through the rest of
    // the file.
    int n = 0;
    for (size_t k = 0; peek(k).code == SDF_IDENTIFIER; ++n) {
      ++k;
      if (peek(k).code != '[') continue;
      while (peek(k).code != ']' && peek(k).code != 0 && peek(k).code != '(') ++k;
      if (peek(k).code == ']') ++k;
    }
    return n;
  }

  // A port, or with `two_words` an instance path and a port: the port's
  // name with the instance path, a point and the port name.
  std::string port_instance(bool two_words) {
    if (!two_words) return port();
    // "u1" and "A" become "u1.A", the form a divided path has after path_of().
    const std::string inst = path_of(expect(SDF_IDENTIFIER).text);
    return inst + "." + port();
  }

  // One timing check after its "(": the keyword, the ports and the values.
  sdf_timingcheck timing_check() {
    sdf_timingcheck c;
    // The token code itself serves as the kind of the check.
    c.kind = tok();
    // Two ports and one value are the usual shape; the switch changes the counts for the checks
    // that differ.
    int ports = 2, values = 1;
    switch (c.kind) {
      case SDF_SETUP: case SDF_HOLD: case SDF_RECOVERY: case SDF_REMOVAL: case SDF_SKEW: break;
      case SDF_SETUPHOLD: case SDF_NOCHANGE: case SDF_RECREM: values = 2; break;
      case SDF_WIDTH: case SDF_PERIOD: ports = 1; break;
      default: fail();
    }
    advance();
    for (int k = 0; k < ports; ++k) c.ports.push_back(check_port());
    for (int k = 0; k < values; ++k) {
      expect('(');
      c.values.push_back(triple());
      expect(')');
    }
    if (c.kind == SDF_RECREM) {
      // Either condition may be missing, but SCOND must come before CCOND when both are there.
      for (const int cond : {SDF_SCOND, SDF_CCOND}) {
        if (tok() != '(' || peek(1).code != cond) continue;
        advance();
        advance();
        if (tok() == SDF_QSTRING) advance();
        timing_condition();
        expect(')');
      }
    }
    expect(')');
    return c;
  }

  // A port spec, or "(COND [name] condition port-spec)" (condition dropped).
  sdf_portspec check_port() {
    // COND is recognised only behind "(", so a port spec with an edge, which also starts with "(",
    // falls through to port_spec().
    if (tok() != '(' || peek(1).code != SDF_COND) return port_spec();
    advance();
    advance();
    if (tok() == SDF_QSTRING) advance();
    timing_condition();
    sdf_portspec ps = port_spec();
    expect(')');
    return ps;
  }

  // name, !name, ~name, or name ==/!=/===/!== scalar constant (dropped).
  void timing_condition() {
    if (tok() == '!' || tok() == '~') advance();
    expect(SDF_IDENTIFIER);
    const int op = tok();
    if (op == SDF_EQ || op == SDF_NE || op == SDF_CASEEQ || op == SDF_CASENE) {
      advance();
      // Scalar constants such as 1'b0 also arrive as SDF_INTEGER, so they are accepted here.
      expect(SDF_INTEGER);
    }
  }

  std::string port() {
    const token id = expect(SDF_IDENTIFIER);
    // Reached only when a blank separates the bracket from the name, because the scanner keeps
    // "A[3]" together as one identifier. The separate select is reported and dropped, and the bare
    // name is returned.
    if (tok() == '[') {
      advance();
      expect(SDF_INTEGER);
      if (tok() == ':') {
        advance();
        expect(SDF_INTEGER);
        expect(']');
        unimpl("Unsupported Option: Part Select");
      } else {
        expect(']');
        unimpl("Unsupported Option: Bitselect");
      }
    }
    return path_of(id.text);
  }

  // "(" triple ")" values, 1 to 6 or 12 of them.
  sdf_rexplist delay_list() {
    std::vector<sdf_rexpression> vals;
    while (tok() == '(') {
      advance();
      vals.push_back(triple());
      expect(')');
      // Checked inside the loop, so a list that is too long stops at its thirteenth value.
      if (vals.size() > 12) fail();
    }
    sdf_rexplist l;
    auto& v = l.v;
    switch (vals.size()) {
      // One value holds for all twelve transitions; the count of 12 tells store_delays() to derive
      // nothing.
      case 1: for (auto& x : v) x = vals[0]; l.count = 12; break;
      case 2:
        // The slots are 01, 10, 0z, z1, 1z, z0. Two values are rise and fall, so 10 and 20 give 10
        // 20 10 10 20 20. Slots 6 to 11 stay empty, and a count below 12 makes store_delays()
        // derive them.
        v[0] = vals[0], v[1] = vals[1], v[2] = vals[0], v[3] = vals[0], v[4] = vals[1], v[5] = vals[1];
        l.count = 6;
        break;
      case 3:
        // The third value is the delay to z: 10, 20 and 30 give 10 20 30 10 30 20.
        v[0] = vals[0], v[1] = vals[1], v[2] = vals[2], v[3] = vals[0], v[4] = vals[2], v[5] = vals[1];
        l.count = 6;
        break;
      case 4:
        v[0] = vals[0], v[1] = vals[1], v[2] = vals[2], v[3] = vals[3], v[4] = vals[2], v[5] = vals[1];
        l.count = 4;
        break;
      case 5:
        for (int i = 0; i < 5; ++i) v[i] = vals[i];
        // The missing z0 value is taken from the fall delay.
        v[5] = vals[1];
        l.count = 5;
        break;
      case 6:
        for (int i = 0; i < 6; ++i) v[i] = vals[i];
        l.count = 6;
        break;
      case 12:
        for (int i = 0; i < 12; ++i) v[i] = vals[i];
        l.count = 12;
        break;
      default:
        // An empty list and lists of 7 to 11 values are refused.
        fail();
    }
    return l;
  }

  // empty | number | [n] : [n] : [n], converted to time units.
  sdf_rexpression triple() {
    std::optional<double> part[3];
    if (is_number()) part[0] = number();
    if (tok() != ':') {
      // Without a colon the one number serves as minimum, typical and maximum; empty parentheses
      // give 0 for all three.
      const float v = part[0] ? sdf_convert_time(*part[0]) : 0.0f;
      return {v, v, v};
    }
    advance();
    if (is_number()) part[1] = number();
    expect(':');
    if (is_number()) part[2] = number();
    std::optional<float> c[3];
    for (int i = 0; i < 3; ++i)
      if (part[i]) c[i] = sdf_convert_time(*part[i]);
    const int given = (c[0] ? 1 : 0) + (c[1] ? 1 : 0) + (c[2] ? 1 : 0);
    if (given == 0) return {0, 0, 0};
    if (given == 1) {
      // A single given part stands for all three, so "(:5:)" equals "(5)".
      const float v = c[0] ? *c[0] : c[1] ? *c[1] : *c[2];
      return {v, v, v};
    }
    sdf_rexpression r;
    // At least two parts are present at this point, so when the middle one is missing both ends
    // exist and their mean is taken: "2::4" gives a typical value of 3.
    if (!c[1]) c[1] = (*c[0] + *c[2]) / 2;
    r.typ = *c[1];
    // A missing end takes the typical value: ":3:4" has the minimum 3.
    r.min = c[0] ? *c[0] : r.typ;
    r.max = c[2] ? *c[2] : r.typ;
    return r;
  }

  // ---- condition expressions ----

  pp_cond_node* expression() {
    // Counts nested expressions, so parentheses, braces and the arms of "?:" all use up the same
    // limit.
    enter();
    pp_cond_node* c = ternary();
    leave();
    return c;
  }

  pp_cond_node* ternary() {
    pp_cond_node* c = binary(0);
    if (tok() != '?') return c;
    advance();
    // Owns the condition while the two arms are read, so that a syntax error in them does not leak
    // it. The last arm needs no holder because nothing can fail between reading it and building
    // the node.
    sdf_cond_ptr hold(c);
    sdf_cond_ptr a(expression());
    expect(':');
    pp_cond_node* b = expression();
    return make_cond(PP_COND_SELECT, cond_sub(hold.release()), cond_sub(a.release()), cond_sub(b));
  }

  // Binary operator levels, lowest first.
  static int binary_code(int level, int t) {
    // Returns 0 when the token is no operator of this level, which ends the loop in binary().
    switch (level) {
      case 0: return t == SDF_LOGOR ? 13 : 0;
      case 1: return t == SDF_LOGAND ? 12 : 0;
      case 2: return t == '|' ? 19 : 0;
      case 3: return t == '^' ? 20 : t == SDF_XNOR ? 21 : 0;
      case 4: return t == '&' ? 18 : 0;
      case 5: return t == SDF_CASEEQ ? 8 : t == SDF_EQ ? 9 : t == SDF_CASENE ? 10 : t == SDF_NE ? 11 : 0;
      case 6: return t == '<' ? 14 : t == SDF_LE ? 15 : t == '>' ? 16 : t == SDF_GE ? 17 : 0;
      case 7: return t == SDF_SHL ? 22 : t == SDF_SHR ? 23 : 0;
      case 8: return t == '+' ? 2 : t == '-' ? 3 : 0;
      case 9: return t == '*' ? 4 : t == '/' ? 5 : t == '%' ? 6 : 0;
      default: return 0;
    }
  }

  pp_cond_node* binary(int level) {
    if (level > 9) return unary();
    // The operands come from the next higher level, so "a || b && c" groups as a || (b && c). The
    // loop joins operators of one level from the left: a - b - c becomes (a - b) - c.
    sdf_cond_ptr left(binary(level + 1));
    while (int code = binary_code(level, tok())) {
      advance();
      pp_cond_node* right = binary(level + 1);
      left.reset(make_cond(static_cast<uint8_t>(code), {}, cond_sub(left.release()), cond_sub(right)));
    }
    return left.release();
  }

  static int unary_code(int t) {
    // "+", "-", "&", "|" and "^" also exist as binary operators; their place before an operand
    // selects these codes instead.
    switch (t) {
      case '+': return 29;
      case '-': return 30;
      case '!': return 31;
      case '~': return 32;
      case '&': return 33;
      case '|': return 34;
      case '^': return 35;
      case SDF_NAND: return 36;
      case SDF_NOR: return 37;
      case SDF_XNOR: return 38;
      default: return 0;
    }
  }

  pp_cond_node* unary() {
    if (int code = unary_code(tok())) {
      advance();
      enter();
      // The operand is a primary, so a second unary operator needs parentheses, as in !(!a).
      pp_cond_node* p = primary();
      leave();
      pp_cond_operand o;
      if (p->type == PP_COND_LEAF) {  // a name or a constant: the operand itself
        o = p->first;
        // The operand now belongs to o, so it is cleared here to keep free_cond() from freeing it
        // with the leaf.
        p->first = {};
        free_cond(p);
      } else {
        o = cond_sub(p);
      }
      return make_cond(static_cast<uint8_t>(code), {}, o, {});
    }
    return primary();
  }

  pp_cond_node* primary() {
    switch (tok()) {
      case SDF_IDENTIFIER: {
        // Names in conditions get the same escape and divider treatment as port names.
        const std::string name = path_of(advance().text);
        return make_cond(PP_COND_LEAF, {}, cond_name(name.c_str()), {});
      }
      case SDF_INTEGER: {
        const int v = advance().ival;
        // Only a message; the constant is kept and parsing goes on.
        if (v != 0 && v != 1) std::printf("Conditions can have only 0 or 1 constants\n");
        return make_cond(PP_COND_LEAF, {}, cond_const(static_cast<uint32_t>(v)), {});
      }
      case '(': {
        advance();
        pp_cond_node* e = expression();
        // Frees the inner expression if the closing parenthesis is missing.
        sdf_cond_ptr hold(e);
        expect(')');
        return hold.release();
      }
      case '{': {
        advance();
        sdf_cond_ptr e(expression());
        // Braces around a single expression add no node: "{a}" is the same as "a".
        if (tok() == '}') {
          advance();
          return e.release();
        }
        pp_cond_operand second;
        if (tok() == ',') {
          advance();
          pp_cond_node* rest = expression();
          // The part after a comma is wrapped in a leaf node whose operand is the sub-condition,
          // unlike the braced form below, which is attached directly.
          second = cond_sub(make_cond(PP_COND_LEAF, {}, cond_sub(rest), {}));
        } else {
          enter();
          pp_cond_node* inner = primary();  // a braced expression
          leave();
          second = cond_sub(inner);
        }
        sdf_cond_ptr node(make_cond(PP_COND_CONCAT, {}, cond_sub(e.release()), second));
        expect('}');
        return node.release();
      }
      default:
        fail();
    }
  }

  sdf_scanner scan_;
  std::string file_;
  const sdf_cell_action& on_cell_;
  // Tokens scanned but not yet consumed; the front one is the current token.
  std::deque<token> buf_;
  // Current nesting of condition expressions, changed only by enter() and leave().
  int depth_ = 0;
};

}  // namespace

int sdf_parse(std::string_view text, const char* file_name, const sdf_cell_action& on_cell) {
  parser p(text, file_name, on_cell);
  try {
    // sdf_scan_fatal is not caught here and passes through to the caller, which has to handle it.
    p.run();
  } catch (const syntax_error& e) {
    p.report(e.message);
    return 1;
  }
  return 0;
}
