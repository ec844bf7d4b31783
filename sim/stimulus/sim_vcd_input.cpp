// Value-change dump input.
#include "sim/stimulus/sim_vcd_input.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_symtab.h"
#include "lib/xpt/xpt_hash.h"
#include "lib/xpt/xpt_nam_query.h"
#include "sim/kernel/sim_dead_ends.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/model/sim_sdf_parse.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/stimulus/sim_breakpnt.h"
#include "sim/stimulus/sim_run.h"
#include "sim/stimulus/sim_serial_scan.h"
#include "sim/stimulus/sim_timepl.h"
#include "sim/stimulus/sim_vec_reader.h"
#include "sim/stimulus/sim_vec_source.h"

namespace {

// A longer code could not be told apart from another with the same first eight characters, because
// the table key is one 64-bit word.
constexpr size_t kMaxCode = 8;
// next_token lets one character more than this through, so a size above the limit reveals a token
// that was cut.
constexpr size_t kMaxToken = 2047;
constexpr int kNone = LOGIC_STATE_NONE;

// Net 0 marks a bit bound to no circuit net, which apply() passes over; companion 0 means that no
// second net is driven along with it.
struct VcdBit {
  int net = 0;
  int companion = 0;
};

// From the declaration on, bits holds exactly width records, so the change readers may index it
// with any number below width.
struct VcdEntry {
  std::string code;  // the identifier code
  int type = 0;
  int width = 0;
  std::vector<VcdBit> bits;  // bit record 0 = leftmost digit
};

// The identifier table: keyed by the packed code, holding at most as many
// identifiers as the first prime above the net count allows (one slot of
// an open-addressed table of that size stays free).
struct VcdReader {
  std::unordered_map<uint64_t, VcdEntry> table;
  int capacity = 0;
  std::string prefix;
  // Counts open module scopes and starts below zero after $skipscopes. Variables are dropped while
  // it is negative, and a module opened at 0 or below leaves its name out of prefix. With
  // $skipscopes 1, the scopes tb, top and u1 move it from -1 to 0, 1 and 2, and prefix ends up as
  // "u1".
  int depth = 0;
  double factor = 100;  // picoseconds per dump unit
  // The last accepted "#" time in simulation time units; apply() turns it into a delay counted
  // from wheel_timestep.
  double dump_time = 0;
  bool skipping = false;  // changes after a time that went backwards
  size_t pos = 0;         // position in vector_buffer.text
  // Once set, next_token fetches no further line until the header reader clears it.
  bool at_end = false;
};
VcdReader rd;

// The next blank-separated token of the input, fetching lines as needed;
// false at the end of the input. Overlong tokens are cut to kMaxToken + 1
// characters (callers refuse them).
bool next_token(std::string& tok) {
  for (;;) {
    const std::string& line = vector_buffer.text;
    while (rd.pos < line.size() && (line[rd.pos] == ' ' || line[rd.pos] == '\t' || line[rd.pos] == '\r')) ++rd.pos;
    if (rd.pos < line.size()) {
      const size_t start = rd.pos;
      while (rd.pos < line.size() && line[rd.pos] != ' ' && line[rd.pos] != '\t' && line[rd.pos] != '\r') ++rd.pos;
      // The position has already passed the whole token, so the tail that is cut off does not come
      // back as a token of its own.
      tok.assign(line, start, std::min(rd.pos - start, kMaxToken + 1));
      return true;
    }
    if (rd.at_end || sim_get_vec_file_line() != 1) {
      rd.at_end = true;
      return false;
    }
    // The fetch has replaced vector_buffer.text, so a position in the old line means nothing any
    // more.
    rd.pos = 0;
  }
}

// Call this only while the closing "$end" is still unread; otherwise it runs on to the "$end" of
// the next declaration and loses that one. The end of the input also stops it.
void skip_to_end() {
  std::string tok;
  while (next_token(tok))
    if (tok == "$end") return;
}

// An identifier code (1 to 8 characters) packed into one word, the key of
// the table.
uint64_t pack(const std::string& code) {
  uint64_t k = 0;
  // The first character takes the lowest byte: "!#" (0x21, 0x23) becomes 0x2321. The cast to
  // uint8_t keeps a negative char from setting the higher bytes.
  for (size_t i = 0; i < code.size() && i < kMaxCode; ++i) k |= static_cast<uint64_t>(static_cast<uint8_t>(code[i])) << (8 * i);
  return k;
}

VcdEntry* find_code(const std::string& code) {
  // The length test has to come before pack(), which ignores everything after the eighth character
  // and would match a foreign entry.
  if (code.empty() || code.size() > kMaxCode) return nullptr;
  auto it = rd.table.find(pack(code));
  return it == rd.table.end() ? nullptr : &it->second;
}

// A new entry for the code, or null when the table is full.
VcdEntry* free_slot(const std::string& code) {
  // The index operator returns an existing entry as readily as a new one, so the caller first
  // makes sure with find_code that the code is not in the table.
  if (static_cast<int>(rd.table.size()) >= rd.capacity) return nullptr;
  return &rd.table[pack(code)];
}

int resolve(const std::string& name) {
  // A net symbol of that name wins over the lookup by net name.
  if (sim_symbol* s = sim_lookup_specific_type(name.c_str(), SIM_SYM_NET)) return static_cast<int>(s->value.num);
  return get_netnum_from_netname(name.c_str(), 0);
}

// Binds one digit of a variable to its net. On false the message is already out, and declare_var
// drops the whole entry.
bool bind_bit(VcdEntry& e, int bit, const std::string& name) {
  const int net = resolve(name);
  if (net < 1 || net > net_count) {
    sim_xpt_err(3, 22915, "Vcd file invalid net name '%s' at line %d.\nThe circuit file does not match the VCD file.",
                name.c_str(), vector_file_line_num);
    return false;
  }
  VcdBit& b = e.bits[static_cast<size_t>(bit)];
  b.net = net;
  const sim_net& n = net_array[net];
  if (n.port_kind == SIM_PORT_OUTPUT && (n.flags & SIM_NET_SPLIT_BIDIR)) {
    // A split bidirectional output is driven through a second net with the suffix, for "d[3]" the
    // net "d[3]___I". If that net is not found, companion stays 0 and apply() handles the bit as a
    // plain output.
    const int c = resolve(name + "___I");
    b.companion = c >= 1 && c <= net_count ? c : 0;
  }
  return true;
}

std::string full_name(const std::string& ref) { return rd.prefix.empty() ? ref : rd.prefix + "." + ref; }

// Also reports codes that are too long, bad widths, bad index ranges and a full table, with the
// same message as an unknown net.
void refuse_declaration(const std::string& what) {
  sim_xpt_err(3, 22915, "Vcd file invalid net name '%s' at line %d.\nThe circuit file does not match the VCD file.",
              what.c_str(), vector_file_line_num);
}

// Leaves *out untouched when there is no number. Text behind the number is not an error here;
// callers that care look at *end.
bool parse_int(const char* p, long* out, const char** end) {
  char* e = nullptr;
  const long v = std::strtol(p, &e, 10);
  if (e == p) return false;
  *out = v;
  if (end) *end = e;
  return true;
}

// Reads type, size, code, reference and an optional bit selection, then binds each digit to a net.
// Each way out leaves the input behind this declaration's "$end", so the caller can go on with the
// next token.
void declare_var() {
  std::string type_word, size_word, code, ref;
  if (!next_token(type_word) || type_word == "$end") return;
  const int type = sim_vcd_var_type(type_word.c_str());
  // Types 1 to 4 (event, integer, parameter, real) get no entry, so later changes of their codes
  // find nothing and are ignored.
  if (rd.depth < 0 || (type >= 1 && type <= 4)) {
    skip_to_end();
    return;
  }
  if (!next_token(size_word) || !next_token(code) || !next_token(ref)) return;
  // The "$end" of a declaration cut short has just been read, so nothing may be skipped here.
  if (size_word == "$end" || code == "$end" || ref == "$end") return;
  if (code.size() > kMaxCode || ref.size() > kMaxToken || rd.prefix.size() > kMaxToken) {
    refuse_declaration(code.size() > kMaxCode ? code : ref.substr(0, 64));
    skip_to_end();
    return;
  }
  // When a code is declared again, for instance for the same signal in a deeper scope, the first
  // binding stays.
  if (find_code(code) != nullptr) {
    skip_to_end();
    return;
  }
  long width = 0;
  // The upper bound also limits the size of the bits array, since strtol turns an overflowing
  // number into the largest long.
  if (!parse_int(size_word.c_str(), &width, nullptr) || width < 1 || width > net_count) {
    refuse_declaration(full_name(ref));
    skip_to_end();
    return;
  }
  VcdEntry* e = free_slot(code);
  if (e == nullptr) {
    refuse_declaration(full_name(ref));
    skip_to_end();
    return;
  }
  e->code = code;
  e->type = type;
  e->width = static_cast<int>(width);
  e->bits.assign(static_cast<size_t>(width), VcdBit{});
  std::string sel;
  // When false, the token read was the closing "$end" or the input is over; the last step of the
  // function depends on this.
  const bool have_sel = next_token(sel) && sel != "$end";
  const std::string base = full_name(ref);
  bool ok = true;
  if (width == 1) {
    std::string name = base;
    if (have_sel && sel.find('[') != std::string::npos) {
      long bit = 0;
      // The number is rebuilt without padding, so "[ 3]" or "[03]" also finds "name[3]". If no
      // number follows the bracket, the plain name is bound.
      if (parse_int(sel.c_str() + sel.rfind('[') + 1, &bit, nullptr)) name = base + "[" + std::to_string(bit) + "]";
    }
    ok = bind_bit(*e, 0, name);
  } else if (have_sel && sel.find('[') != std::string::npos) {
    long a = 0, b = 0;
    const char* p = sel.c_str() + sel.find('[') + 1;
    const char* q = nullptr;
    // The selection must be a single token of the form [a:b]; anything else refuses the variable.
    if (!parse_int(p, &a, &q) || *q != ':' || !parse_int(q + 1, &b, &q) || *q != ']') {
      refuse_declaration(base + sel);
      ok = false;
    } else {
      // The first index written belongs to the leftmost digit; no more bits
      // than the declared width are bound.
      const long span = std::labs(a - b) + 1;
      const long n = std::min(span, width);
      for (long i = 0; i < n && ok; ++i) {
        // "[7:0]" binds record 0 to index 7 and record 7 to index 0, while "[0:7]" counts upward.
        // Records beyond a short range keep net 0.
        const long idx = a <= b ? a + i : a - i;
        ok = bind_bit(*e, static_cast<int>(i), base + "[" + std::to_string(idx) + "]");
      }
    }
  } else {
    // Without a range the indices are taken as falling to 0: a width of 4 binds [3], [2], [1],
    // [0].
    for (long i = 0; i < width && ok; ++i) ok = bind_bit(*e, static_cast<int>(i), base + "[" + std::to_string(width - 1 - i) + "]");
  }
  // A partly bound entry must not stay, or its changes would reach some of the bits. After this
  // the entry pointer is no longer valid.
  if (!ok) rd.table.erase(pack(code));
  // The token after the reference was "$end" unless a bit selection was
  // read: skipping again would swallow the next declaration.
  if (have_sel) skip_to_end();
}

void keyword(const std::string& tok);

// Starts after the scope type has been read. Nested scopes of whatever type are counted, so the
// matching "$upscope" ends the skip; prefix and depth stay as they were because keyword() sees
// none of it.
void skip_scope() {
  int level = 1;
  std::string tok;
  while (level > 0 && next_token(tok)) {
    if (tok == "$scope") ++level;
    else if (tok == "$upscope") --level;
  }
  skip_to_end();
}

void keyword(const std::string& tok) {
  if (tok == "$comment" || tok == "$date" || tok == "$version") {
    skip_to_end();
  } else if (tok == "$timescale") {
    std::string t;
    if (!next_token(t)) return;
    size_t digits = 0;
    while (digits < t.size() && std::isdigit(static_cast<unsigned char>(t[digits]))) ++digits;
    // "10ns" and "10 ns" are both accepted: digits and unit are split inside the first token, and
    // the next token is fetched when the first holds no unit. A unit without a number counts as 1.
    const double number = digits > 0 ? std::atof(t.substr(0, digits).c_str()) : 1;
    std::string unit = t.substr(digits);
    if (unit.empty()) {
      if (!next_token(unit)) return;
      if (unit[0] == '$') {
        sim_xpt_err(3, 22915, "Vcd file time unit missing in $timescale at line %d.", vector_file_line_num);
        rd.factor = build_scalefactor(number, unit.c_str());
        // The token taken for the unit was already the end of the declaration.
        if (unit == "$end") return;
        skip_to_end();
        return;
      }
    }
    rd.factor = build_scalefactor(number, unit.c_str());
    skip_to_end();
  } else if (tok == "$scope") {
    std::string type, name;
    if (!next_token(type)) return;
    // Tasks, functions, named blocks and the like are left out together with everything declared
    // inside them.
    if (type != "module") {
      skip_scope();
      return;
    }
    if (!next_token(name)) return;
    if (rd.depth > 0) {
      if (!rd.prefix.empty()) rd.prefix += ".";
      rd.prefix += name;
    }
    ++rd.depth;
    // A scope without a name has already given up its "$end" as the name.
    if (name != "$end") skip_to_end();
  } else if (tok == "$upscope") {
    // Takes off the last path element: "u1.u2" becomes "u1", and "u1" becomes empty. Closing the
    // top module finds the path empty already.
    const size_t dot = rd.prefix.rfind('.');
    if (dot == std::string::npos) rd.prefix.clear();
    else rd.prefix.erase(dot);
    --rd.depth;
    skip_to_end();
  } else if (tok == "$var") {
    declare_var();
  } else if (tok == "$skipscopes") {
    std::string n;
    if (next_token(n)) rd.depth = -std::atoi(n.c_str());
  } else if (tok == "$dumpoff") {
    // The values listed in a $dumpoff block are passed over, so the nets keep the values they had
    // before it.
    skip_to_end();
  }
  // "$enddefinitions" is handled by the header; "$dumpvars", "$dumpall",
  // "$dumpon", "$end" and other keywords are ignored by themselves: the
  // changes that follow are read as changes.
}

// A dumped x is an actively driven unknown, z a floating one; -1 tells the callers that the
// character is no value.
int change_value(char c) {
  switch (c) {
    case '0': return LS_A0;
    case '1': return LS_A1;
    case 'x': case 'X': return LS_AX;
    case 'z': case 'Z': return LS_FX;
    default: return -1;
  }
}

// Passes one bit change on to the simulation. An input gets an event, while an output takes a new
// expected state in its timeplate channel; an output without a channel and other kinds of net are
// ignored.
void apply(int net, int companion, int drive, int expected) {
  if (rd.skipping || net < 1 || net > net_count) return;
  sim_net& n = net_array[net];
  // The event is placed relative to now. Times before wheel_timestep are refused when read, so the
  // delay does not become negative.
  const double delay = rd.dump_time - wheel_timestep;
  if (n.port_kind == SIM_PORT_INPUT) {
    assign_multi_event_net(&n, drive, delay, 1);
    return;
  }
  if (n.port_kind != SIM_PORT_OUTPUT || n.chan == nullptr) return;
  int e;
  // For a split net the two values part ways: the companion is driven and the output's own channel
  // gets the expected value.
  if ((n.flags & SIM_NET_SPLIT_BIDIR) && companion >= 1 && companion <= net_count) {
    assign_multi_event_net(&net_array[companion], drive, delay, 1);
    e = expected;
  } else {
    // A plain output is not driven by the dump, so the value given as its drive is what it is
    // expected to show.
    e = drive;
  }
  n.chan->expected_state = static_cast<uint8_t>(e == LS_U || e == kNone || e < 0 ? kNone : e);
}

void scalar_change(const std::string& tok) {
  const int v = change_value(tok[0]);
  // The value and the code share one token: "1!" sets the variable with code "!" to 1. For a wider
  // variable this changes record 0.
  VcdEntry* e = find_code(tok.substr(1));
  if (e == nullptr || e->bits.empty()) return;
  apply(e->bits[0].net, e->bits[0].companion, v, v);
}

void vector_change(const std::string& tok) {
  std::string code;
  // The code is taken before any check, so that it is not read as a change of its own if this one
  // is dropped.
  if (!next_token(code)) return;
  VcdEntry* e = find_code(code);
  if (e == nullptr) return;
  const std::string digits = tok.substr(1);
  const int w = e->width;
  std::vector<int> values(static_cast<size_t>(w), LS_A0);
  const int given = static_cast<int>(digits.size());
  if (given < w) {
    const char first = given > 0 ? digits[0] : '\0';
    int fill;
    // A short value is extended on the left by its first digit, except that 1 extends with 0: for
    // width 8, "b101" gives 00000101 and "bx1" gives xxxxxxx1. An empty value has no digit to
    // extend and is refused.
    if (first == '0' || first == '1') fill = LS_A0;
    else if (first == 'x' || first == 'X') fill = LS_AX;
    else if (first == 'z' || first == 'Z') fill = LS_FX;
    else {
      sim_xpt_err(3, 22926, "Vcd file invalid or missing state '%c' at line %d.", first != '\0' ? first : ' ',
                  vector_file_line_num);
      return;
    }
    for (int i = 0; i < w - given; ++i) values[static_cast<size_t>(i)] = fill;
  }
  // The rightmost digits fill the bit records from the right.
  const int skip = given > w ? given - w : 0;
  int limit = w;
  for (int i = skip; i < given; ++i) {
    const int rec = w - (given - i);
    const int v = change_value(digits[static_cast<size_t>(i)]);
    if (v < 0) {
      sim_xpt_err(3, 22926, "Vcd file invalid or missing state '%c' at line %d.", digits[static_cast<size_t>(i)],
                  vector_file_line_num);
      // The records to the left of the bad digit are still applied; that one and those to its
      // right keep their former state.
      limit = rec;
      break;
    }
    values[static_cast<size_t>(rec)] = v;
  }
  for (int i = 0; i < limit; ++i)
    apply(e->bits[static_cast<size_t>(i)].net, e->bits[static_cast<size_t>(i)].companion, values[static_cast<size_t>(i)],
          values[static_cast<size_t>(i)]);
}

// Reads "p" with its state characters, then the 0-strengths, the 1-strengths and the code. Bits
// are applied one at a time, so an error stops the rest but leaves the earlier ones applied.
void port_change(const std::string& tok) {
  std::string t0, t1, code;
  if (!next_token(t0) || !next_token(t1) || !next_token(code)) return;
  VcdEntry* e = find_code(code);
  if (e == nullptr) return;
  const std::string states = tok.substr(1);
  const int n = static_cast<int>(states.size());
  auto bad_strength = [&](int which, char c) {
    sim_xpt_err(3, 22926, which == 0 ? "Vcd file invalid or missing 0 strength '%c' at line %d."
                                     : "Vcd file invalid or missing 1 strength '%c' at line %d.",
                c, vector_file_line_num);
  };
  // Returns -1 for a missing digit as well as for one outside 0 to 7, so a strength string that is
  // too short is caught by the same test.
  auto digit = [](const std::string& s, int i) -> int {
    return i < static_cast<int>(s.size()) && s[static_cast<size_t>(i)] >= '0' && s[static_cast<size_t>(i)] <= '7'
               ? s[static_cast<size_t>(i)] - '0'
               : -1;
  };
  auto ch = [](const std::string& s, int i) -> char { return i < static_cast<int>(s.size()) ? s[static_cast<size_t>(i)] : ' '; };
  // Surplus states are reported but do not stop the others; with fewer states than bits, the
  // remaining bits keep their state.
  const int count = std::min(n, e->width);
  if (n > e->width)
    sim_xpt_err(3, 22926, "Vcd file invalid or missing state '%c' at line %d.", states[static_cast<size_t>(e->width)],
                vector_file_line_num);
  for (int i = 0; i < count; ++i) {
    // A single state uses the first strength digits; with several states, each one has its own
    // digit at the same position.
    const int s0 = digit(t0, n == 1 ? 0 : i), s1 = digit(t1, n == 1 ? 0 : i);
    if (s0 < 0) {
      bad_strength(0, ch(t0, n == 1 ? 0 : i));
      return;
    }
    if (s1 < 0) {
      bad_strength(1, ch(t1, n == 1 ? 0 : i));
      return;
    }
    int drive = 0, expected = 0;
    if (!sim_vcd_port_state(states[static_cast<size_t>(i)], s0, s1, &drive, &expected)) {
      sim_xpt_err(3, 22926, "Vcd file invalid or missing state '%c' at line %d.", states[static_cast<size_t>(i)],
                  vector_file_line_num);
      return;
    }
    apply(e->bits[static_cast<size_t>(i)].net, e->bits[static_cast<size_t>(i)].companion, drive, expected);
  }
}

// "#t": the dump time in time units, rounded to the nearest unit.
bool read_time(const std::string& tok, double* out, bool* valid) {
  std::string t = tok.substr(1);
  // "# 100" with a blank after the sign is accepted like "#100".
  if (t.empty() && !next_token(t)) return false;
  *valid = !t.empty() && std::isdigit(static_cast<unsigned char>(t[0]));
  const double dump = std::atof(t.c_str());
  const double prec = std::fabs(static_cast<double>(ps_precision));
  // Adding half a unit before cutting off the remainder rounds to the nearest: with a factor of 1,
  // a precision of 100 and half of it 50, "#160" gives 210, then 200, then 2 units.
  const double u = dump * rd.factor + std::fabs(static_cast<double>(half_ps_precision));
  *out = prec > 0 ? (u - std::fmod(u, prec)) / prec : u;
  return true;
}

}  // namespace

int sim_vcd_var_type(const char* word) {
  static const char* const kTypes[] = {"event", "integer", "parameter", "real", "reg", "supply0", "supply1", "time", "tri",
                                       "triand", "trior", "trireg", "tri0", "tri1", "wand", "wire", "wor"};
  // The position in the table is the type code, "real" being 4 and "reg" 5. declare_var relies on
  // this order when it drops codes 1 to 4.
  for (int i = 0; i < 17; ++i)
    if (std::strcmp(word, kTypes[i]) == 0) return i + 1;
  return 0;
}

int sim_vcd_port_state(int state, int s0, int s1, int* drive, int* expected) {
  // Strengths 6 and 7 count as active, 3 to 5 as passive and 0 to 2 as floating, so a 1 of
  // strength 5 becomes LS_P1.
  auto level = [](int strength, int v) {  // v: 0, 1 or 2 (X)
    static const int kActive[3] = {LS_A0, LS_A1, LS_AX}, kPassive[3] = {LS_P0, LS_P1, LS_PX},
                     kFloat[3] = {LS_F0, LS_F1, LS_FX};
    if (strength >= 6) return kActive[v];
    if (strength >= 3) return kPassive[v];
    return kFloat[v];
  };
  switch (state) {
    case '0': *drive = *expected = level(s0, 0); return 1;
    case '1': *drive = *expected = level(s1, 1); return 1;
    case '?': *drive = *expected = LS_AX; return 1;
    // This group and the next three, H, N and T, give a drive value and nothing to expect.
    case 'D': case 'd': case 'L': case 'l': *drive = level(s0, 0); *expected = kNone; return 1;
    case 'H': case 'h': case 'U': case 'u': *drive = level(s1, 1); *expected = kNone; return 1;
    // An unknown level takes its strength from the 0 digit; the 1 digit is not looked at.
    case 'N': case 'n': case 'X': case 'x': *drive = level(s0, 2); *expected = kNone; return 1;
    case 'T': case 'Z': *drive = LS_FX; *expected = kNone; return 1;
    case 'F': case 'f': *drive = *expected = LS_FX; return 1;
    // From A to c the two sides differ, so drive and expected get different levels and the
    // strengths play no part.
    case 'A': *drive = LS_A0; *expected = LS_A1; return 1;
    case 'a': *drive = LS_A0; *expected = LS_AX; return 1;
    case 'B': *drive = LS_A1; *expected = LS_A0; return 1;
    case 'b': *drive = LS_A1; *expected = LS_AX; return 1;
    case 'C': *drive = LS_AX; *expected = LS_A0; return 1;
    case 'c': *drive = LS_AX; *expected = LS_A1; return 1;
    // Both outputs are left as they were, so the caller must test the result before using them.
    default: return 0;
  }
}

void sim_read_vcd_header() {
  if (!vcd_file_flag) return;
  rd.prefix.clear();
  rd.pos = 0;
  rd.at_end = false;
  // Changes that come before the first "#" line take effect at the current time, with delay 0.
  rd.dump_time = wheel_timestep;
  rd.skipping = false;
  const int size = xpt_prime_of_at_least(net_count);
  rd.table.clear();
  // If no prime was found the capacity is 0, and every declaration is then refused for want of a
  // slot.
  rd.capacity = size > 0 ? size - 1 : 0;
  if (size <= 0)
    sim_xpt_err(3, 22915, "Vcd file invalid net name '%s' at line %d.\nThe circuit file does not match the VCD file.",
                "(too many nets)", vector_file_line_num);
  std::string tok;
  size_t before = 0;
  while (true) {
    before = rd.pos;
    if (!next_token(tok)) return;
    if (tok[0] != '$') {
      rd.pos = before;  // the token is read again as a change
      return;
    }
    if (tok == "$enddefinitions") {
      skip_to_end();
      return;
    }
    keyword(tok);
  }
}

int sim_read_vcd_cycle(double cycle_end) {
  std::string tok;
  // Changes after a dump time belong to the cycle holding that time: a
  // dump without changes for a whole period waits (expected states set
  // earlier would be compared a cycle too soon).
  if (rd.dump_time >= cycle_end && !rd.at_end) {
    sim_add_user_breakpnt(0, 0, cycle_end, 0, SIM_BREAK_INPUT);
    return 1;
  }
  while (next_token(tok)) {
    const char c = tok[0];
    if (c == '#') {
      double t = 0;
      bool valid = false;
      if (!read_time(tok, &t, &valid)) return 0;
      // The time is checked against the current simulation time, since an event cannot be placed
      // in the past. The changes that follow are still read, but apply() drops them until an
      // acceptable time arrives.
      if (!valid || t < wheel_timestep) {
        sim_xpt_err(3, 22915, "Vcd file time going backwards at line %d.\nThe value changes up to the next time are skipped.",
                    vector_file_line_num);
        rd.skipping = true;
        continue;
      }
      // A time that overflows (a huge $timescale, say) or leaps over more
      // vector periods than can be simulated: the dump is refused there.
      if (sim_input_time_too_far(t)) {
        sim_xpt_err(3, 22915,
                    "Vcd file time too large at line %d.\nTime %.0f lies beyond the end of simulated time or more "
                    "than %.0f timeplate periods ahead.",
                    vector_file_line_num, t, SIM_MAX_IDLE_PERIODS);
        sim_refuse_vector_time();
        rd.skipping = true;
        // No more of the dump is read. The result 1 keeps sim_read_vcd_vector from setting
        // no_more_stimulus_flag on top of the refusal.
        rd.at_end = true;
        return 1;
      }
      rd.skipping = false;
      // Stored before the boundary test, because the changes behind this time are read by a later
      // call, which needs it for their delay.
      rd.dump_time = t;
      if (t >= cycle_end) {
        sim_add_user_breakpnt(0, 0, cycle_end, 0, SIM_BREAK_INPUT);
        vozo_garbage_collection();
        return 1;
      }
    } else if (c == '$') {
      keyword(tok);
    } else if (tok.size() >= 2 && change_value(c) >= 0) {
      scalar_change(tok);
    } else if (c == 'b' || c == 'B') {
      vector_change(tok);
    } else if (c == 'r' || c == 'R') {
      std::string code;
      // The code must be consumed although real values are ignored: after "r1.5 1a" the token "1a"
      // would otherwise count as a scalar change.
      next_token(code);
    } else if (c == 'p') {
      port_change(tok);
    }
  }
  return 0;
}

void sim_read_vcd_vector() {
  if (!vcd_file_flag) return;
  if (sim_serialize.on) {
    sim_xpt_err(2, 22900, "VCD vectors and scan reformatting are not allowed\ntogether. Scan reformatting is disabled.");
    sim_serialize.on = 0;
  }
  last_stim_vector_count = vector_count;
  // The breakpoint that led here is removed first; sim_read_vcd_cycle sets the next one at the end
  // of the period.
  sim_delete_breakpnt(sim_locate_breakpnt(0, SIM_BREAK_INPUT));
  const double period = sim_timepl_ptr != nullptr ? sim_timepl_ptr->period : 1;
  // The next period boundary strictly after now: with period 100, both 200 and 250 give 300.
  // Without a timeplate the period is 1.
  const double end = wheel_timestep - std::fmod(wheel_timestep, period) + period;
  if (end > SIM_MAX_TIME) {
    sim_stop_flag = SIM_STOP_TIME_OVERFLOW;
    return;
  }
  // 0 means that the dump ended inside this period, so no further input breakpoint was set.
  if (sim_read_vcd_cycle(end) == 0) no_more_stimulus_flag = 1;
}
