/*
 * Turns the text of a command file into scan chains, chain elements and repairs, and stops at the
 * first error. read() splits and joins the lines, then picks a handler by the first word; the
 * handlers pull further words through get_token(), which shares the line buffer, the read position
 * and one pushed-back token. A chain has to be defined before the elements that name it, because
 * the lookup happens at once. Repairs are merged into chain elements only after the last line, so
 * their order in the file is free. Pin names and polarities seen first bind all later chains.
 */
#include "ridovedor/cmdfile.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ridovedor/log.h"
#include "ridovedor/strtable.h"

namespace rv {

namespace {
// Kept for the whole run, across reads.
StrRef first_scan_mode, first_clock, first_control;
// Limits the warning to once per process; a file may hold thousands of element lines.
bool full_scan_element_warning = false;

// repair_line() takes a type that matches no entry as bit 0 and rejects it, so an entry's bit must
// be nonzero.
const struct {
  const char* type;
  int bit;
} kRepairs[] = {{"ECKTGT", CommandFile::ECKTGT}, {"ESETTGT", CommandFile::ESETTGT}, {"ECLRTGT", CommandFile::ECLRTGT},
                {"EL", CommandFile::EL},         {"ESRCCK", CommandFile::ESRCCK},   {"ESRCSET", CommandFile::ESRCSET},
                {"ESRCCLR", CommandFile::ESRCCLR}, {"WSRCTSE", CommandFile::WSRCTSE}};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v' || c == '\n'; }
}  // namespace

// ---- chains ----

ScanChain::ScanChain(const ScanChain& o) : name(o.name) {
  // Each chain deletes its own pins, so a copy needs pins of its own; a null pin stays null.
  auto copy = [](const ScanPin* p) { return p ? new ScanPin(*p) : nullptr; };
  scan_enable_ = copy(o.scan_enable_);
  data_in_ = copy(o.data_in_);
  data_out_ = copy(o.data_out_);
  clock_ = copy(o.clock_);
  control_ = copy(o.control_);
}

ScanChain::~ScanChain() {
  delete scan_enable_;
  delete data_in_;
  delete data_out_;
  delete clock_;
  delete control_;
}

void ScanChain::set(ScanPin*& slot, ScanPin* p, const char* kind, bool removable) {
  // Setting the pin already held must stop here, or the delete below would free the pin being
  // stored.
  if (slot == p) return;
  if (!p) {
    if (removable) {
      delete slot;
      slot = nullptr;
    }
    return;
  }
  if (slot) {
    Log::warning("chain %s: overriding %s pin %s with %s", name.c_str(), kind, slot->name.c_str(), p->name.c_str());
    delete slot;
  }
  slot = p;
}

// Byte order puts "f10" before "f2", and equal names keep their file order. If the file lists f2
// then f10, f10 comes first afterwards but still has position 2.
void ScanChain::sort_elements() {
  std::vector<ChainElement*> v;
  for (int i = 0; i < elements.count(); ++i) v.push_back(elements.item(i));
  std::stable_sort(v.begin(), v.end(),
                   [](ChainElement* a, ChainElement* b) { return std::strcmp(a->name.c_str(), b->name.c_str()) < 0; });
  for (int i = 0; i < elements.count(); ++i) elements.set(i, v[static_cast<std::size_t>(i)]);
}

// ---- the file ----

CommandFile::~CommandFile() { clear(); }

// Elements are deleted through the file's own list; the lists inside the chains only borrow them.
// Emptying both lists lets read() run again and keeps the destructor from deleting twice.
void CommandFile::clear() {
  for (int i = 0; i < chains.count(); ++i) delete chains.item(i);
  for (int i = 0; i < elements.count(); ++i) delete elements.item(i);
  chains.remove_all();
  elements.remove_all();
}

// Target repairs combine with each other but not with source repairs. Among source repairs, ESRCCK
// excludes EL and WSRCTSE, and those two exclude each other. So ECKTGT|ESETTGT (6) and
// ESRCCK|ESRCSET (96) pass, while EL|WSRCTSE (272) fails.
int CommandFile::repair_combination_ok(int bits) {
  bool target = bits & (ECKTGT | ESETTGT | ECLRTGT);
  bool source = bits & (EL | ESRCCK | ESRCSET | ESRCCLR | WSRCTSE);
  if (target) return !source;
  if (bits & ESRCCK) return !(bits & (EL | WSRCTSE));
  return !((bits & EL) && (bits & WSRCTSE));
}

// An empty token means the line has ended, which callers treat as a missing field. Every path
// stores the result in last_, since unget_token() pushes back that value.
StrRef CommandFile::get_token() {
  if (!pending_.empty()) {
    last_ = pending_;
    pending_ = StrRef();
    return last_;
  }
  if (!reading_) return last_ = StrRef();
  while (pos_ < text_.size() && is_space(text_[pos_])) ++pos_;
  std::size_t start = pos_;
  while (pos_ < text_.size() && !is_space(text_[pos_])) ++pos_;
  last_ = StrRef(text_.c_str() + start, pos_ - start);
  return last_;
}

// The polarity is optional: any other word is pushed back as the next field. "CLOCK 0 SC" gives 0,
// and "CLOCK SC" gives 1 with SC still to be read.
int CommandFile::get_polarity(int quiet) {
  StrRef t = get_token();
  if (t == "0") return 0;
  if (t == "1") return 1;
  unget_token();
  if (!quiet) Log::error_at(path_.c_str(), line_, "missing polarity, using default 1");
  return 1;
}

// -1 means no polarity yet. The first one stays, and a different one later only draws a warning;
// clock and control work the same way.
void CommandFile::scan_enable_polarity(int p) {
  if (scan_mode_pol_ == -1) scan_mode_pol_ = p;
  else if (p != scan_mode_pol_) Log::warning("line %d: ignoring new scan mode polarity %d", line_, p);
}
void CommandFile::clock_polarity(int p) {
  if (clock_pol_ == -1) clock_pol_ = p;
  else if (p != clock_pol_) Log::warning("line %d: ignoring new CLOCK polarity %d", line_, p);
}
void CommandFile::control_polarity(int p) {
  if (control_pol_ == -1) control_pol_ = p;
  else if (p != control_pol_) Log::warning("line %d: ignoring new CONTROL polarity %d", line_, p);
}

ScanChain* CommandFile::find_chain(const char* name) const {
  for (int i = 0; i < chains.count(); ++i)
    if (chains.item(i)->name == name) return chains.item(i);
  return nullptr;
}

int CommandFile::read_scanchain_pins(ScanChain& c) {
  StrRef t = get_token();
  if (t == "DATA_IN" || t == "DATA_OUT") {
    bool in = t == "DATA_IN";
    // The value is read to step past it; data pins are stored with polarity 1 whatever the line
    // says.
    if (get_polarity(1) == 0) Log::warning("line %d: %s polarity 0 not supported", line_, in ? "DATA_IN" : "DATA_OUT");
    StrRef name = get_token();
    // Only DATA_IN insists on a name; a DATA_OUT pin is created even with an empty one.
    if (in && name.empty()) {
      Log::error_at(path_.c_str(), line_, "missing pin name for DATA_IN");
      failed_ = true;
      return 0;
    }
    auto* p = new ScanPin{name, 1};
    if (in)
      c.data_in(p);
    else
      c.data_out(p);
    return 1;
  }
  if (t == "CLOCK" || t == "CONTROL") {
    bool clock = t == "CLOCK";
    const char* kind = clock ? "CLOCK" : "CONTROL";
    int pol = get_polarity(1);
    if (clock)
      clock_polarity(pol);
    else
      control_polarity(pol);
    StrRef name = get_token();
    if (name.empty()) {
      Log::error_at(path_.c_str(), line_, "missing pin name for %s", kind);
      failed_ = true;
      return 0;
    }
    // The name is compared with the first one seen in any chain, so all chains share one clock
    // name and one control name.
    StrRef& first = clock ? first_clock : first_control;
    if (first.empty()) {
      first = name;
    } else if (first != name) {
      Log::error_at(path_.c_str(), line_, "multiple names for scan pin %s not supported", kind);
      Log::info("last %s name was '%s'", kind, first.c_str());
      failed_ = true;
      return 0;
    }
    // Uses the remembered polarity, not pol: after "CLOCK 0 SC" in one chain, "CLOCK 1 SC" in the
    // next still yields 0.
    auto* p = new ScanPin{name, clock ? clock_pol_ : control_pol_};
    if (clock)
      c.clock(p);
    else
      c.control(p);
    return 1;
  }
  unget_token();
  return 0;
}

bool CommandFile::chain_line(int full_scan) {
  // A further chain in full scan is skipped, not an error; returning true lets read() go on with
  // the next line.
  if (full_scan && chains.count() > 0) {
    Log::warning("line %d: full scan mode supports only one scan chain", line_);
    Log::warning("line %d: ignoring SCN_CHAIN definition", line_);
    reading_ = false;
    return true;
  }
  StrRef name = get_token();
  if (find_chain(name.c_str())) {
    Log::error_at(path_.c_str(), line_, "multiple definitions for scan chain %s", name.c_str());
    return false;
  }
  auto* c = new ScanChain(name);
  // Numbers start at 1, in order of definition.
  c->number = chains.count() + 1;
  get_token();  // the type, not used
  scan_enable_polarity(get_polarity(0));
  StrRef mode = get_token();
  if (mode == "DATA_IN" || mode.empty()) {
    Log::error_at(path_.c_str(), line_, "missing pin name for scan mode");
    delete c;
    return false;
  }
  if (first_scan_mode.empty()) {
    first_scan_mode = mode;
  } else if (first_scan_mode != mode) {
    Log::error_at(path_.c_str(), line_, "multiple names for scan mode pin not supported");
    Log::info("last scan mode pin name was '%s'", first_scan_mode.c_str());
    delete c;
    return false;
  }
  c->scan_enable(new ScanPin{mode, scan_mode_pol_});
  // The clause loop ends the same way on an unknown word and on a bad clause; this flag tells them
  // apart, so it must be reset first.
  failed_ = false;
  while (read_scanchain_pins(*c)) {
  }
  const char* missing = !c->data_in() ? "DATA_IN" : !c->data_out() ? "DATA_OUT" : !c->clock() ? "CLOCK"
                        : !c->control() ? "CONTROL" : nullptr;
  if (missing) Log::error_at(path_.c_str(), line_, "scan pin %s not specified", missing);
  // The chain is not in the list yet, so clear() would not reach it and each failing path has to
  // delete it.
  if (missing || failed_) {
    delete c;
    return false;
  }
  chains.append(c);
  return true;
}

bool CommandFile::element_line(int full_scan) {
  if (full_scan) {
    if (!full_scan_element_warning)
      Log::warning("line %d: ignoring all SCN_CHAIN_EL definitions in full scan mode", line_);
    full_scan_element_warning = true;
    reading_ = false;
    return true;
  }
  StrRef chain = get_token();
  ScanChain* c = find_chain(chain.c_str());
  if (!c) {
    Log::error_at(path_.c_str(), line_, "no scan chain %s defined", chain.c_str());
    return false;
  }
  int pol = get_polarity(1);
  StrRef name = get_token();
  if (name.empty()) {
    Log::error_at(path_.c_str(), line_, "missing element name");
    return false;
  }
  auto* e = new ChainElement(name);
  e->line = line_;
  e->polarity = pol;
  e->chain = c->number;
  // This list owns the element; the chain's list below only refers to it.
  elements.append(e);
  c->elements.append(e);
  // Taken after the append, so positions count from 1 within the chain.
  e->position = c->elements.count();
  return true;
}

bool CommandFile::repair_line(StrTableImpl& repairs) {
  StrRef type = get_token();
  int bit = 0;
  for (const auto& r : kRepairs)
    if (type == r.type) bit = r.bit;
  if (!bit) {
    Log::error_at(path_.c_str(), line_, "unknown repair type %s", type.c_str());
    return false;
  }
  StrRef name = get_token();
  if (name.empty()) {
    Log::error_at(path_.c_str(), line_, "missing element name");
    return false;
  }
  void* found = nullptr;
  // Repeated lines for one element collect in one object: ECKTGT then ESETTGT gives 6, and a
  // further EL makes 22, which is refused. The object keeps the line number of its first mention.
  if (repairs.find(name.c_str(), found)) {
    auto* e = static_cast<RepairElement*>(found);
    e->repair |= bit;
    if (!repair_combination_ok(e->repair)) {
      Log::error_at(path_.c_str(), line_, "repair %s can't be combined with previous repair(s) for element %s",
                    type.c_str(), name.c_str());
      return false;
    }
    return true;
  }
  auto* e = new RepairElement(name);
  e->line = line_;
  e->repair = bit;
  elements.append(e);
  repairs.insert(e->name.c_str(), e);
  return true;
}

int CommandFile::read(const char* path, int full_scan, int sort) {
  std::ifstream in(path ? path : "", std::ios::binary);
  if (!path || !in) {
    Log::error("Can't read command file %s", path ? path : "");
    return 0;
  }
  Log::info("Reading command file %s", path);
  path_ = path;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Old contents go only once the new file is open, so a failed open leaves the earlier chains in
  // place.
  clear();
  StrTableImpl repairs(32);
  line_ = 1;
  std::vector<std::string> lines;
  std::size_t start = 0;
  // A final newline adds no empty line: "a\nb" and "a\nb\n" both give two lines.
  while (start < text.size()) {
    std::size_t nl = text.find('\n', start);
    lines.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  for (std::size_t i = 0; i < lines.size(); ++i, ++line_) {
    std::string joined = lines[i];
    while (!joined.empty() && joined.back() == '\\' && i + 1 < lines.size()) {
      joined.pop_back();
      joined += lines[++i];
      ++line_;
    }
    // Tested after joining, so a comment that ends in a backslash takes the next line with it.
    if (joined.empty() || joined.compare(0, 2, "--") == 0) continue;
    text_ = joined;
    pos_ = 0;
    reading_ = true;
    StrRef kw = get_token();
    bool ok;
    if (kw == "REPAIR")
      ok = repair_line(repairs);
    else if (kw == "SCN_CHAIN")
      ok = chain_line(full_scan);
    else if (kw == "SCN_CHAIN_EL")
      ok = element_line(full_scan);
    else {
      Log::error_at(path_.c_str(), line_, "syntax error");
      ok = false;
    }
    reading_ = false;
    if (!ok) return 0;
  }
  if (chains.count() == 0) {
    Log::error_at(path_.c_str(), line_, "missing SCN_CHAIN definition(s)");
    return 0;
  }
  if (chains.count() > 2000) {
    Log::error_at(path_.c_str(), line_, "more than %d SCN_CHAIN definitions not supported", 2000);
    return 0;
  }
  for (int i = 0; i < chains.count(); ++i) {
    ScanChain* c = chains.item(i);
    if (!full_scan && c->elements.count() == 0) {
      Log::error_at(path_.c_str(), line_, "missing SCN_CHAIN_EL definition(s) for chain %s", c->name.c_str());
      return 0;
    }
    if (sort) c->sort_elements();
  }
  // The repair element stays in the list as well. A chain element accepts target repairs only; any
  // source bit fails the read.
  for (int i = 0; i < elements.count(); ++i) {
    Element* e = elements.item(i);
    if (!e->is_chain_element()) continue;
    void* found = nullptr;
    if (!repairs.find(e->name.c_str(), found)) continue;
    e->repair |= static_cast<RepairElement*>(found)->repair;
    if (e->repair & (EL | ESRCCK | ESRCSET | ESRCCLR | WSRCTSE)) {
      Log::error_at(path_.c_str(), static_cast<RepairElement*>(found)->line,
                    "Can't do source repair for scan chain element %s", e->name.c_str());
      return 0;
    }
  }
  return 1;
}

}  // namespace rv
