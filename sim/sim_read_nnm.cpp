// The net and element name file of a compiled circuit (see
// sim_read_circuit.h).
//
// The file is read whole and parsed in place with the rules of formatted
// input: "%d" skips white space and reads an optional sign and digits, "%s"
// reads a run of non-blank characters of any length. The net section is
// checked line by line before the net table is made, so that a net count
// the file cannot back never turns into a huge allocation.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_symtab.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_syscalls.h"
#include "sim/sim_model.h"
#include "sim/sim_read_circuit.h"

namespace {

// The name file's text and the parse position.
struct NnmText {
  std::FILE* fp = nullptr;
  std::string data;
  size_t pos = 0;
};
NnmText text;

NnmText& text_of(std::FILE* fp) {
  if (text.fp != fp) {
    text = NnmText{};
    text.fp = fp;
    char chunk[1 << 16];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, fp)) > 0;) text.data.append(chunk, n);
  }
  return text;
}

// The white space of formatted input: blank, tab, newline, vertical tab,
// form feed, carriage return.
bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// One field in the manner of formatted input. Results: 1 converted,
// 0 matching failure, -1 end of input.
int scan_int(NnmText& t, long long* out) {
  while (t.pos < t.data.size() && is_blank(t.data[t.pos])) ++t.pos;
  if (t.pos >= t.data.size()) return -1;
  size_t p = t.pos;
  bool negative = false;
  if (t.data[p] == '+' || t.data[p] == '-') negative = t.data[p++] == '-';
  if (p >= t.data.size() || !std::isdigit(static_cast<unsigned char>(t.data[p]))) return 0;
  long long v = 0;
  for (; p < t.data.size() && std::isdigit(static_cast<unsigned char>(t.data[p])); ++p)
    if (v < LLONG_MAX / 20) v = v * 10 + (t.data[p] - '0');
  t.pos = p;
  *out = negative ? -v : v;
  return 1;
}

int scan_word(NnmText& t, std::string_view* out) {
  while (t.pos < t.data.size() && is_blank(t.data[t.pos])) ++t.pos;
  if (t.pos >= t.data.size()) return -1;
  size_t start = t.pos;
  while (t.pos < t.data.size() && !is_blank(t.data[t.pos])) ++t.pos;
  *out = std::string_view(t.data).substr(start, t.pos - start);
  return 1;
}

// One parsed net line.
struct NetLine {
  int number, drivers, fanouts, type;
  size_t name_at, name_len;
};

bool names_wanted() { return xpt_getenv("NO_NNM_NAMES") == nullptr; }

// How many names ahead of the one being installed the loader fetches the
// symbol table's slots.
constexpr size_t kPrefetchAhead = 16;

}  // namespace

void read_net_names(std::FILE* nnm) {
  NnmText& t = text_of(nnm);
  // Most fanouts a net can have: one per pin record the circuit file being
  // loaded can hold.
  long long max_slots = INT_MAX / 2;
  struct stat st {};
  if (ckt_file > 0 && ::fstat(ckt_file, &st) == 0) max_slots = std::min<long long>(max_slots, st.st_size / 8);
  std::vector<NetLine> lines;
  lines.reserve(static_cast<size_t>(std::min<long long>(net_count, static_cast<long long>(t.data.size() / 9 + 1))));
  int complete = 0;
  // Each net number once: a repeated number would leave another net
  // without its record.
  std::vector<bool> seen(static_cast<size_t>(net_count) + 1, false);
  for (int i = 1; i <= net_count; ++i) {
    long long f[4] = {0, 0, 0, 0};
    std::string_view name;
    int got = 0, r = 0;
    for (int k = 0; k < 4 && (r = scan_int(t, &f[k])) == 1; ++k) ++got;
    if (got == 4 && (r = scan_word(t, &name)) == 1) ++got;
    if (got == 0 && r == -1)
      sim_xpt_err(4, 21602, "EOF encountered reading nnm file at line number %d. Please recompile.", complete);
    if (got < 5)
      sim_xpt_err(4, 21603, "Net not properly defined in nnm file at line number %d. Please recompile.", complete);
    std::string name_text(name);
    // A count beyond the pin records the circuit file holds could never be
    // filled; it would only make a huge slot table.
    if (f[2] > max_slots)
      sim_xpt_err(4, 21605, "Too many fanouts (%lld) for net %s. Only %lld allowed.", f[2], name_text.c_str(),
                  max_slots);
    if (f[0] < 1 || f[0] > net_count || (f[1] != 0 && f[1] != 1) || f[2] < 0 || f[3] < 0 ||
        f[3] > 9)
      sim_xpt_err(4, 21604, "Net not properly defined in nnm file at line number %d. Line '%s'. Please recompile.",
                  complete, name_text.c_str());
    if (seen[static_cast<size_t>(f[0])])
      sim_xpt_err(4, 21604, "Net not properly defined in nnm file at line number %d. Line '%s'. Please recompile.",
                  complete, name_text.c_str());
    seen[static_cast<size_t>(f[0])] = true;
    lines.push_back(NetLine{static_cast<int>(f[0]), static_cast<int>(f[1]), static_cast<int>(f[2]),
                            static_cast<int>(f[3]), static_cast<size_t>(name.data() - t.data.data()), name.size()});
    ++complete;
  }
  // A net record is 64 bytes: on line boundaries each net is one cache line.
  net_array = static_cast<sim_net*>(m_alloc_lines(sizeof(sim_net) * (static_cast<size_t>(net_count) + 1)));
  net_supp_array = static_cast<sim_net_supp*>(m_alloc(sizeof(sim_net_supp) * (static_cast<size_t>(net_count) + 1)));
  // One symbol per net and per element follows: size the symbol index once.
  const bool install = names_wanted();
  if (install) sim_symtab_reserve(static_cast<size_t>(net_count) + static_cast<size_t>(element_count) + 1);
  std::string name;
  for (size_t i = 0; i < lines.size(); ++i) {
    const NetLine& l = lines[i];
    if (install && i + kPrefetchAhead < lines.size())
      sim_symtab_prefetch(std::string_view(t.data).substr(lines[i + kPrefetchAhead].name_at,
                                                          lines[i + kPrefetchAhead].name_len));
    name.assign(t.data, l.name_at, l.name_len);
    sim_init_net(l.number, l.drivers, l.fanouts, l.type, name.c_str());
  }
  sim_init_net(0, 1, 1, 0, "$");
  if (complete != net_count)
    sim_xpt_err(2, 21606, "Nnm file contained %d nets, but ckt file contained %d nets.", complete, net_count);
}

void read_component_names(std::FILE* nnm) {
  NnmText& t = text_of(nnm);
  const bool install = names_wanted();
  // The lines are parsed first, so that each name's place in the symbol
  // table can be fetched a few names ahead of its install.
  struct ElementLine {
    long long number;
    std::string_view name;
  };
  std::vector<ElementLine> lines;
  lines.reserve(static_cast<size_t>(std::max(element_count, 0)));
  for (;;) {
    long long number = 0;
    std::string_view word;
    if (scan_int(t, &number) != 1 || scan_word(t, &word) != 1) break;
    lines.push_back(ElementLine{number, word});
  }
  std::string name;
  for (size_t i = 0; install && i < lines.size(); ++i) {
    const ElementLine& l = lines[i];
    if (i + kPrefetchAhead < lines.size()) sim_symtab_prefetch(lines[i + kPrefetchAhead].name);
    if (l.number < 1 || l.number > element_count) continue;
    name.assign(l.name);
    sim_symbol_value value(static_cast<int64_t>(l.number));
    el_supp_array[l.number].symbol = kyp_env.check_nnm_file == 1 ? sim_install(name.c_str(), SIM_SYM_ELEMENT, value)
                                                                 : sim_blind_install(name.c_str(), SIM_SYM_ELEMENT, value);
  }
  if (static_cast<long long>(lines.size()) != element_count)
    sim_xpt_err(2, 21607, "Nnm file contained %d elements, but ckt file contained %d elements.",
                static_cast<int>(lines.size()), element_count);
  text = NnmText{};
}
