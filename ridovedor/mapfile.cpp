/*
 * Reads the map file into scan rules and gate records, and makes up the names used in the stitched
 * design. read joins continued lines and passes each to line, which hands it to the define, gate
 * or rule parser; a bad line is reported and the rest is still read. read also resets the port
 * names to the keywords, so define_portnames and define_portnames_chain have to come after it.
 * Rules are owned by the object and found by cell name, and the name functions turn the link
 * numbers planned in Logic into net and port names.
 */
#include "ridovedor/mapfile.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "ridovedor/log.h"
#include "ridovedor/repair.h"

namespace rv {

// Non-zero makes SI_portname and SO_portname give the plain chain name for a valid link, without a
// number.
int scan_full = 0;

namespace {

// The order matters because code uses the index: 0 to 4 are the default port names and match
// Rule::key, 11 to 13 are the words define accepts. Entry 5 is null, so keyword(5) answers like an
// index out of range.
const char* const kKeyword[14] = {"TestEnable", "ScanMode", "ScanClock", "ScanIn",  "ScanOut",    nullptr,    "Clock",
                                  "Set",        "Clr",      "Primitive", "Enable", "LocalChain", "LocalNet", "LocalInst"};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v' || c == '\n'; }

std::string trim(const std::string& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && is_space(s[a])) ++a;
  while (b > a && is_space(s[b - 1])) --b;
  return s.substr(a, b - a);
}

// An empty input gives one empty piece and a trailing separator an empty last one, so an empty
// port list reaches parse_token as one empty token.
std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    std::size_t p = s.find(sep, start);
    out.push_back(s.substr(start, p == std::string::npos ? std::string::npos : p - start));
    if (p == std::string::npos) return out;
    start = p + 1;
  }
}

bool valid_name(const std::string& n) {
  for (char c : n)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.'))
      return false;
  return !n.empty();
}

// One token of a port list with its markers.
struct ListToken {
  std::string name;
  int flags = 0;
};

// Parses a list token. `allowed` holds the marker flags the list accepts.
// On error returns false with the text to report.
bool parse_token(const std::string& raw, int allowed, bool may_be_empty, ListToken& out, std::string& error) {
  // Markers come off in a fixed order: a quote at the end, then - and ! at the front. -!CK' gives
  // CK with all three flags, while !-CK fails because the - stays in the name.
  std::string t = trim(raw);
  out = ListToken();
  if (!t.empty() && t.back() == '\'') out.flags |= Mapfile::kOutput, t.pop_back();
  if (!t.empty() && t.front() == '-') out.flags |= Mapfile::kInverted, t.erase(0, 1);
  if (!t.empty() && t.front() == '!') {
    out.flags |= Mapfile::kActiveLow;
    t.erase(0, 1);
    while (!t.empty() && is_space(t.front())) t.erase(0, 1);
  }
  t = trim(t);
  out.name = t;
  if (t.empty()) {
    if (may_be_empty && out.flags == 0) return true;
    error = "<null>";
    return false;
  }
  if (!valid_name(t) || (out.flags & ~allowed)) {
    error = t;
    return false;
  }
  return true;
}

// The text between "(" at or after `from` and the first ")" after it.
bool paren_list(const std::string& s, std::size_t from, std::size_t& open, std::size_t& close) {
  open = s.find('(', from);
  if (open == std::string::npos) return false;
  close = s.find(')', open);
  return close != std::string::npos;
}

// A reference slot with the name it answers to, for attribute matching.
struct Slot {
  // Two keys may share one reference: in rule0, Enable and Clock both fill the clock, and
  // whichever comes second is refused.
  const char* key;
  Mapfile::PinRef* ref;
};

// Applies the attributes of a rule or rule0 line. `lookup` maps a value
// name to its reference; `slots` are offered in order.
bool apply_attributes(const std::string& text, StrTable<Mapfile::PinRef>& lookup, std::vector<Slot> slots,
                      Mapfile::Rule& rule, std::string& error) {
  // Empty pieces are skipped, which lets the attributes start with the comma that follows the
  // closing parenthesis.
  for (const std::string& raw : split(text, ',')) {
    std::string a = trim(raw);
    if (a.empty()) continue;
    std::size_t eq = a.find('=');
    std::string key = eq == std::string::npos ? "" : trim(a.substr(0, eq));
    if (eq == std::string::npos || key.empty()) {
      error = a;
      return false;
    }
    ListToken v;
    std::string verr;
    std::string value = trim(a.substr(eq + 1));
    if (value.empty()) {
      error = key;
      return false;
    }
    if (!parse_token(value, Mapfile::kActiveLow, false, v, verr)) {
      error = verr;
      return false;
    }
    Mapfile::PinRef* found = nullptr;
    if (lookup.find(v.name.c_str(), found)) {
      // The slot gets a copy with its own flags, so Clock=!CK marks the clock active low and
      // leaves the port CK unchanged.
      Mapfile::PinRef copy = *found;
      copy.flags = static_cast<short>(copy.flags | Mapfile::kPresent | (v.flags & Mapfile::kActiveLow));
      bool taken = false;
      for (Slot& s : slots) {
        if (key == s.key && !s.ref->present()) {
          *s.ref = copy;
          taken = true;
          break;
        }
      }
      if (!taken) {
        error = key;
        return false;
      }
    } else if (key == "Primitive") {
      // Reached only when the value is not in the lookup, so a primitive named like a port of the
      // rule is refused.
      rule.primitive = v.name.c_str();
    } else {
      error = key;
      return false;
    }
  }
  return true;
}

}  // namespace

// Three control names plus two for each of 2000 chains make 4003, in step with the limit in
// define_portnames_chain.
Mapfile::Mapfile() : rules_(16), portnames_(4003) {}

Mapfile::~Mapfile() {
  for (Rule* r : owned_) delete r;
  for (RepairModule* r : owned_repairs_) delete r;
}

const char* Mapfile::keyword(int i) { return i >= 0 && i < 14 ? kKeyword[i] : nullptr; }

int Mapfile::read(const char* path) {
  for (int i = 0; i < 5; ++i) portnames_[i] = kKeyword[i];
  local_chain_ = kKeyword[11];
  local_net_ = kKeyword[12];
  local_inst_ = kKeyword[13];
  path_ = path;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Log::error("Can't open map file %s", path);
    return 0;
  }
  Log::info("Reading map file %s", path);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> lines = split(text, '\n');
  // A final newline yields an empty extra piece, which is dropped.
  if (!text.empty() && text.back() == '\n') lines.pop_back();
  int ok = 1;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string joined = lines[i];
    while (!joined.empty() && joined.back() == '\\' && i + 1 < lines.size()) {
      joined.pop_back();
      joined += lines[++i];
    }
    if (!line(joined, static_cast<int>(i + 1))) ok = 0;
  }
  return ok;
}

std::string Mapfile::where(int number) const {
  return path_ + ": map file line " + std::to_string(number);
}

bool Mapfile::line(const std::string& text, int number) {
  std::string t = trim(text);
  if (t.empty() || t[0] == '#' || t.compare(0, 2, "//") == 0) return true;
  // A blank or tab must follow the keyword, so rule does not match a line that starts with rule0.
  auto starts = [&](const char* kw) {
    std::size_t n = std::strlen(kw);
    return t.compare(0, n, kw) == 0 && t.size() > n && (t[n] == ' ' || t[n] == '\t');
  };
  if (starts("define")) return define_line(t.substr(6), number);
  if (starts("gate")) return gate_line(t.substr(4), number);
  if (starts("rule0")) return rule_line(t.substr(5), number, true);
  if (starts("rule")) return rule_line(t.substr(4), number, false);
  Log::error("%s: syntax error", where(number).c_str());
  return false;
}

bool Mapfile::define_line(const std::string& rest, int number) {
  std::vector<std::string> words;
  std::string w;
  // The added blank ends the last word, which would otherwise not be stored.
  for (char c : rest + " ") {
    if (is_space(c)) {
      if (!w.empty()) words.push_back(w), w.clear();
    } else {
      w += c;
    }
  }
  if (words.size() >= 2) {
    StrRef* target = words[0] == kKeyword[11] ? &local_chain_ : words[0] == kKeyword[12] ? &local_net_
                     : words[0] == kKeyword[13] ? &local_inst_ : nullptr;
    if (target) {
      *target = words[1].c_str();
      Log::log("map file line %d: define %s=%s", number, words[0].c_str(), words[1].c_str());
      return true;
    }
  }
  Log::error("%s: bad define", where(number).c_str());
  return false;
}

bool Mapfile::gate_line(const std::string& rest, int number) {
  static const struct {
    const char* kind;
    Gate gate;
    int tokens;
  } kinds[] = {{"inv", Inv, 2}, {"tree_buf", TreeBuf, 2}, {"and", And, 3}, {"nand", Nand, 3},
               {"or", Or, 3},   {"nor", Nor, 3},          {"mux", Mux, 4}, {"latch", Latch, 3}};
  std::string t = trim(rest);
  std::size_t e = 0;
  while (e < t.size() && !is_space(t[e]) && t[e] != '(') ++e;
  std::string kind = t.substr(0, e);
  int k = -1;
  for (int i = 0; i < 8; ++i)
    if (kind == kinds[i].kind) k = i;
  std::size_t open, close;
  if (k < 0 || !paren_list(t, e, open, close)) {
    Log::error("%s: bad gate", where(number).c_str());
    return false;
  }
  std::string cell = trim(t.substr(e, open - e));
  std::vector<std::string> tokens = split(t.substr(open + 1, close - open - 1), ',');
  Gate g = kinds[k].gate;
  int out = -1, in0 = -1, in1 = -1, select = -1, clk = -1;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    std::string tok = trim(tokens[i]);
    ListToken lt;
    std::string err;
    int allowed = g == Latch ? kActiveLow : 0;
    if (!parse_token(tok, allowed, false, lt, err)) {
      Log::error("%s at %s", where(number).c_str(), err == "<null>" ? err.c_str() : tok.c_str());
      return false;
    }
    int pos = static_cast<int>(i);
    bool role = true;
    if (lt.name == "Out" && !lt.flags) out = pos;
    else if (lt.name == "In0" && !lt.flags) in0 = pos;
    // A role the kind does not have still takes its place: the count and
    // presence test below then rejects the line as "bad port".
    else if (lt.name == "In1" && !lt.flags) in1 = pos;
    else if (lt.name == "Select" && !lt.flags) select = pos;
    else if (lt.name == "Clk") clk = pos + ((lt.flags & kActiveLow) ? 16 : 0);
    else role = false;
    if (!role) {
      Log::error("%s at %s", where(number).c_str(), tok.c_str());
      return false;
    }
  }
  // Count and roles together also catch a repeated role: an and gate with Out, In0, In0 has three
  // tokens but no in1.
  bool complete = static_cast<int>(tokens.size()) == kinds[k].tokens && out >= 0 && in0 >= 0;
  if (g == And || g == Nand || g == Or || g == Nor) complete = complete && in1 >= 0;
  if (g == Mux) complete = complete && in1 >= 0 && select >= 0;
  if (g == Latch) complete = complete && clk >= 0;
  if (!complete) {
    Log::error("%s at %s", where(number).c_str(), "bad port");
    return false;
  }
  // A later line for the same kind replaces the earlier record.
  GateRecord& r = gates_[g];
  r.name = cell.c_str();
  r.out = out;
  r.in0 = in0;
  // A latch has no second input, so in1 holds its clock position, plus 16 when active low: !Clk as
  // the third token gives 2 + 16 = 18.
  r.in1 = g == Latch ? clk : in1;
  if (g == Mux) select_ = select;
  Log::log("map file line %d: gate %s=%s", number, kind.c_str(), cell.c_str());
  return true;
}

bool Mapfile::rule_line(const std::string& rest, int number, bool rule0) {
  std::size_t open1, close1, open2 = 0, close2 = 0, arrow = 0;
  bool shape = paren_list(rest, 0, open1, close1);
  if (shape && !rule0) {
    arrow = rest.find("->", close1 + 1);
    shape = arrow != std::string::npos && trim(rest.substr(close1 + 1, arrow - close1 - 1)).empty() &&
            paren_list(rest, arrow + 2, open2, close2);
  }
  if (!shape) {
    Log::error("%s: bad rule", where(number).c_str());
    // The expected form, as the missing-gate report gives it for gates.
    if (rule0)
      Log::info("A line reads like: rule0 your_latch (D, G, Q'), Enable=G");
    else
      Log::info("A line reads like: rule your_dff (D, CK, Q') -> your_sdff (D, ScanIn, TestEnable, CK, Q), Clock=CK");
    return false;
  }
  std::string cell = trim(rest.substr(0, open1));
  std::string scan = rule0 ? "" : trim(rest.substr(arrow + 2, open2 - arrow - 2));
  if (cell.empty() || (!rule0 && scan.empty())) {
    Log::error("%s: no module name", where(number).c_str());
    return false;
  }
  auto* r = new Rule;
  r->name = cell.c_str();
  r->scan_name = scan.c_str();
  std::string error;
  bool ok = true;
  StrTable<PinRef> lookup(32);
  std::vector<std::string> names;  // keeps the lookup's keys alive
  std::vector<std::string> cell_tokens = split(rest.substr(open1 + 1, close1 - open1 - 1), ',');
  r->ports.resize(cell_tokens.size());
  for (std::size_t i = 0; i < cell_tokens.size() && ok; ++i) {
    ListToken lt;
    if (!parse_token(cell_tokens[i], kOutput, false, lt, error)) {
      ok = false;
      break;
    }
    PortSpec& p = r->ports[i];
    p.name = lt.name.c_str();
    p.flags = static_cast<short>(lt.flags & kOutput);
    // A rule0 cell keeps its own port order, so the index is the position. For a rule the index is
    // set only when the scan cell's list names the port.
    if (rule0) {
      p.index = static_cast<short>(i);
      p.flags = static_cast<short>(p.flags | kPresent);
    }
  }
  // Port references point into the rule's own records.
  std::vector<PinRef> port_refs(r->ports.size());
  for (std::size_t i = 0; i < r->ports.size() && ok; ++i) {
    port_refs[i].index = r->ports[i].index;
    port_refs[i].flags = r->ports[i].flags;
    lookup.insert(r->ports[i].name.c_str(), &port_refs[i]);
  }
  if (ok && !rule0) {
    for (int k = 0; k < 5; ++k) lookup.insert(kKeyword[k], &r->key[k]);
    std::vector<std::string> scan_tokens = split(rest.substr(open2 + 1, close2 - open2 - 1), ',');
    // split returns at least one piece, so a rule has a count of 1 or more; Logic takes n_scan > 0
    // as the sign of a scan rule.
    r->n_scan = static_cast<int>(scan_tokens.size());
    for (std::size_t i = 0; i < scan_tokens.size() && ok; ++i) {
      ListToken lt;
      if (!parse_token(scan_tokens[i], kInverted, true, lt, error)) {
        ok = false;
        break;
      }
      // An empty place still counts as a position, so later ports keep their index.
      if (lt.name.empty()) continue;
      PinRef* ref = nullptr;
      if (!lookup.find(lt.name.c_str(), ref)) {
        error = lt.name;
        ok = false;
        break;
      }
      // The index is the place in the scan cell: in (D, ScanIn, TestEnable, CK, Q) the port D gets
      // 0, the scan-in key 1, the test enable key 2, CK 3 and Q 4. A port not named there stays
      // without kPresent.
      ref->index = static_cast<short>(i);
      ref->flags = static_cast<short>(ref->flags | kPresent | (lt.flags & kInverted));
    }
  }
  if (ok) {
    std::string attrs = rest.substr((rule0 ? close1 : close2) + 1);
    // Attributes copy references, so they come after the scan list has set the indexes. ScanOut is
    // refused as an attribute when the list already names it.
    std::vector<Slot> slots;
    if (rule0)
      slots = {{"Enable", &r->clock}, {"Clock", &r->clock}, {"Set", &r->set}, {"Clr", &r->clr}};
    else
      slots = {{"ScanOut", &r->key[4]}, {"Clock", &r->clock}, {"Set", &r->set}, {"Clr", &r->clr}};
    ok = apply_attributes(attrs, lookup, slots, *r, error);
  }
  if (!ok) {
    Log::error("%s at %s", where(number).c_str(), error.c_str());
    delete r;
    return false;
  }
  for (std::size_t i = 0; i < r->ports.size(); ++i) {
    r->ports[i].index = port_refs[i].index;
    r->ports[i].flags = port_refs[i].flags;
  }
  // From here the destructor frees the rule; up to this point the error path has to delete it.
  owned_.push_back(r);
  rules_.insert(r->name.c_str(), r);
  if (rule0)
    Log::log("map file line %d: rule0 %s", number, cell.c_str());
  else
    Log::log("map file line %d: rule %s -> %s", number, cell.c_str(), scan.c_str());
  return true;
}

const Mapfile::Rule* Mapfile::rule(const char* cell) const {
  Rule* r = nullptr;
  return rules_.find(cell, r) ? r : nullptr;
}

void Mapfile::create_lib_from_rules(zDataBase& db) const {
  StrTableIteratorImpl it(rules_);
  for (; it.more(); it.next()) {
    auto* r = static_cast<Rule*>(it.cur_value());
    auto* c = new zCell(r->name);
    // full_scan passes over predefined cells when it plans module copies.
    c->is_predefined = 1;
    for (const PortSpec& p : r->ports) {
      auto* port = new zPort((p.flags & kOutput) ? zPort::Output : zPort::Input);
      port->name = p.name;
      c->append_port(port);
    }
    db.append_cell(c);
  }
}

// ---- names ----

void Mapfile::define_portnames(const char* te, const char* sm, const char* sc) {
  portnames_[0] = te;
  portnames_[1] = sm;
  portnames_[2] = sc;
}

void Mapfile::define_portnames_chain(int i, const char* scan_in, const char* scan_out) {
  // Chain i counts from 0 and takes places 3 + 2i and 4 + 2i, so i = 1 has 5 and 6. n_chains_ ends
  // as the highest i seen plus one, and the SI and SO functions reject chains beyond it.
  if (i < 0 || i >= 2000) return;
  portnames_[3 + 2 * i] = scan_in;
  portnames_[4 + 2 * i] = scan_out;
  if (n_chains_ < i + 1) n_chains_ = i + 1;
}

StrRef Mapfile::make_not(const StrRef& s) { return StrRef((std::string(s.c_str()) + "_n").c_str()); }
StrRef Mapfile::repaired(const StrRef& s) { return StrRef((std::string(s.c_str()) + "_r").c_str()); }

// Up to 5, even kinds are plain names and odd ones their _n form: kind 3 is ScanMode_n. Kinds 6
// and 7 give ScanIn and ScanOut.
StrRef Mapfile::keyname(int kind) {
  if (kind < 0 || kind > 7) return StrRef();
  if (kind >= 6) return kKeyword[kind - 3];
  StrRef base = kKeyword[kind / 2];
  return kind % 2 ? make_not(base) : base;
}

// Same numbering as keyname but with the names in force; 6 and 7 are those of the first chain.
StrRef Mapfile::portname(int kind) const {
  if (kind < 0 || kind > 7) return StrRef();
  if (kind >= 6) return portnames_[kind - 3];
  return kind % 2 ? make_not(portnames_[kind / 2]) : portnames_[kind / 2];
}

StrRef Mapfile::local_portname(int kind) const {
  if (kind < 0 || kind > 5) return StrRef();
  std::string base = portnames_[kind / 2].c_str();
  return StrRef((base + (kind % 2 ? "_n" : "_l")).c_str());
}

StrRef Mapfile::local_net_TB(int n) const {
  return StrRef((std::string(local_net_.c_str()) + std::to_string(n)).c_str());
}

StrRef Mapfile::local_instance_TB(int n) const {
  return StrRef((std::string(local_inst_.c_str()) + std::to_string(n)).c_str());
}

namespace {
// With the default prefix, link -3 gives LocalChain_3 when there is one chain and LocalChain2_3
// for chain 2 of several. The wider type keeps the negation from overflowing.
std::string local_chain_name(const StrRef& prefix, int n_chains, int chain, int link) {
  std::string s = prefix.c_str();
  if (n_chains >= 2) s += std::to_string(chain);
  return s + "_" + std::to_string(-static_cast<long long>(link));
}
}  // namespace

// Names the net at a scan input. Here c counts from 1, so chain 1 is at index 3. With default
// names link 1 gives ScanIn, link 3 ScanIn_3 and link -3 LocalChain_3. Links 0 and -1 cannot be
// inputs and give an empty name.
StrRef Mapfile::SI_name(int c, int link) const {
  if (c < 1 || c > n_chains_ || link == 0 || link == -1) return StrRef();
  const StrRef& si = portnames_[2 * c + 1];
  if (link == 1) return si;
  if (link >= 2) return StrRef((std::string(si.c_str()) + "_" + std::to_string(link)).c_str());
  return StrRef(local_chain_name(local_chain_, n_chains_, c, link).c_str());
}

// For a negative link the result equals that of SI_name, which joins the driving output to the
// next input. Here 0 gives the plain name and 1 is invalid.
StrRef Mapfile::SO_name(int c, int link) const {
  if (c < 1 || c > n_chains_ || link == 1 || link == -1) return StrRef();
  const StrRef& so = portnames_[2 * c + 2];
  if (link == 0) return so;
  if (link >= 2) return StrRef((std::string(so.c_str()) + "_" + std::to_string(link)).c_str());
  return StrRef(local_chain_name(local_chain_, n_chains_, c, link).c_str());
}

// Names a port rather than a net, so the sign is dropped: link -3 outside an instance and link 3
// inside it, as create_link numbers them, both give ScanIn_3 with default names.
StrRef Mapfile::SI_portname(int c, int link) const {
  if (c < 1 || c > n_chains_ || link == 0 || link == -1) return StrRef();
  const StrRef& si = portnames_[2 * c + 1];
  if (scan_full || link == 1) return si;
  return StrRef((std::string(si.c_str()) + "_" + std::to_string(std::abs(static_cast<long long>(link)))).c_str());
}

StrRef Mapfile::SO_portname(int c, int link) const {
  if (c < 1 || c > n_chains_ || link == 1 || link == -1) return StrRef();
  const StrRef& so = portnames_[2 * c + 2];
  if (scan_full || link == 0) return so;
  return StrRef((std::string(so.c_str()) + "_" + std::to_string(std::abs(static_cast<long long>(link)))).c_str());
}

}  // namespace rv
