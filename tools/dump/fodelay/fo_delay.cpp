// fodelay: net attributes and the load delays.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "lib/xpt/xpt_prim.h"
#include "lib/xpt/xpt_util.h"
#include "tools/dump/fodelay/fodelay.h"
#include "tools/dump/prt_circuit.h"

namespace fodelay {

namespace {

constexpr size_t kMaxLine = 1023;

bool wired_type(int32_t t) { return t >= WIRED_AND && t <= WIRED_TRI1 && t != DEL; }

// The first net (in number order) of each name.
std::unordered_map<std::string_view, int32_t>& name_index() {
  static std::unordered_map<std::string_view, int32_t> index;
  if (index.empty()) {
    index.reserve(static_cast<size_t>(fo.nbr_nets));
    for (int32_t n = 1; n <= fo.nbr_nets; ++n) index.emplace(fo.nets[static_cast<size_t>(n)].name, n);
  }
  return index;
}

int32_t lookup(const std::string& name) {
  auto& index = name_index();
  const auto it = index.find(name);
  return it == index.end() ? 0 : it->second;
}

// sscanf(line, "%s%s (%s)") with its item count (-1 for a blank line).
int scan_line(const std::string& line, std::string& type, std::string& net, std::string& attr) {
  size_t i = 0;
  auto skip = [&] {
    while (i < line.size() && std::strchr(" \t\r\n\f\v", line[i])) ++i;
  };
  auto word = [&](std::string& out) {
    skip();
    const size_t b = i;
    while (i < line.size() && !std::strchr(" \t\r\n\f\v", line[i])) ++i;
    out.assign(line, b, i - b);
    return i > b;
  };
  if (!word(type)) return -1;
  if (!word(net)) return 1;
  skip();
  if (i >= line.size() || line[i] != '(') return 2;
  ++i;
  return word(attr) ? 3 : 2;
}

}  // namespace

void read_net_attributes() {
  for (fo_net& n : fo.nets) {
    n.attr_load = 0;
    n.load = -1;
  }
  const std::string name = sysfile(fo.model, "na");
  FILE* fp = std::fopen(name.c_str(), "r");
  if (!fp) return;
  std::printf("Reading net attribute file %s ...\n", name.c_str());
  int line_no = 0, count = 0;
  std::string line, type, net, attr;
  int c = 0;
  while (c != EOF) {
    line.clear();
    while ((c = std::getc(fp)) != EOF && c != '\n') line.push_back(static_cast<char>(c));
    if (c == EOF && line.empty()) break;
    ++line_no;
    if (line.size() > kMaxLine) {
      std::fprintf(stderr, "File %s: Line %d: longer than %zu characters. Aborting \n", name.c_str(), line_no, kMaxLine);
      std::exit(FO_EXIT_ATTRIBUTE);
    }
    const int items = scan_line(line, type, net, attr);
    if (items != 3) {
      std::fprintf(stderr, "File %s: Line %d: Read %d items, expected 3. Aborting \n", name.c_str(), line_no, items);
      std::exit(FO_EXIT_ATTRIBUTE);
    }
    if (type != "NA") {
      std::fprintf(stderr, "Unrecognized record type (%s) in attribute file, %s, line number:  %d.", type.c_str(),
                   name.c_str(), line_no);
      continue;
    }
    const size_t eq = attr.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = attr.substr(0, eq);
    errno = 0;
    const long long value = std::strtoll(attr.c_str() + eq + 1, nullptr, 10);
    const bool range_error = errno == ERANGE;
    xpt_str_toupper(net.data());
    const int32_t n = lookup(net);
    if (n == 0) {
      std::fprintf(stderr, "%s :Illegal net name specified in .na file.\n", net.c_str());
      std::fprintf(stderr, "Unrecognized net:  %s.", net.c_str());
      continue;
    }
    if (key == "LOAD") {
      // A net's load is a 32-bit word of the circuit: a value, or a sum of
      // the net's values, beyond it would wrap the delays computed from it.
      int64_t& load = fo.nets[static_cast<size_t>(n)].attr_load;
      const int64_t sum = range_error ? INT64_MAX : load + value;
      if (range_error || value < INT32_MIN || value > INT32_MAX || sum < INT32_MIN || sum > INT32_MAX) {
        std::fprintf(stderr, "File %s: Line %d: load of net %s does not fit in 32 bits. Aborting \n", name.c_str(),
                     line_no, net.c_str());
        std::exit(FO_EXIT_ATTRIBUTE);
      }
      load = sum;
      ++count;
    }
  }
  std::fclose(fp);
  std::printf("Read %d net attributes.\n", count);
}

int64_t calc_wired_delay(int32_t w) {
  const fo_comp& c = fo.comps[static_cast<size_t>(w)];
  int64_t sum = 0;
  for (int32_t k = 0; k < c.pins; ++k) {
    const kyp_ckt_pin& p = fo.pins[c.pin_at + static_cast<size_t>(k)];
    if (p.dir != 1 && p.dir != 3) continue;
    if (p.net < 0 || p.net >= fo.MAX_NET_COUNT) continue;
    fo_net& n = fo.nets[static_cast<size_t>(p.net)];
    if (n.load >= 0) {
      sum += n.load;
    } else if (!n.fanouts.empty()) {
      int64_t load = n.attr_load;
      for (const fo_link& f : n.fanouts) {
        const fo_comp& e = fo.comps[static_cast<size_t>(f.comp)];
        if ((e.type >= 1 && e.type <= 127 && !wired_type(e.type)) || e.type > 1024) load += e.generic(FO_LOAD);
      }
      n.load = load;
      sum += load;
    }
  }
  return sum;
}

void calc_delay() {
  for (int32_t i = 1; i <= fo.nbr_comps; ++i) {
    fo_comp& c = fo.comps[static_cast<size_t>(i)];
    if (c.type < 1 || c.type > 127 || c.type == PULLUP || c.type == PULLDOWN) continue;
    for (int32_t k = 0; k < c.pins; ++k) {
      const kyp_ckt_pin p = fo.pins[c.pin_at + static_cast<size_t>(k)];
      if (p.dir != 1 && p.dir != 3) continue;
      if (p.net < 0 || p.net >= fo.MAX_NET_COUNT) continue;
      fo_net& n = fo.nets[static_cast<size_t>(p.net)];
      if (n.load >= 0) continue;
      int64_t load = n.attr_load;
      for (const fo_link& f : n.fanouts) {
        const fo_comp& e = fo.comps[static_cast<size_t>(f.comp)];
        if (e.type == PULLUP || e.type == PULLDOWN || (e.type >= KYP_BML_FIRST && e.type <= KYP_BML_LAST)) continue;
        load += wired_type(e.type) ? calc_wired_delay(f.comp) : e.generic(FO_LOAD);
      }
      n.load = load;
      // The product of a large load and factor exceeds 64 bits; a delay
      // beyond the 32-bit word is refused rather than wrapped.
      const __int128 rise = (static_cast<__int128>(load) * c.generic(FO_TPLHF) + 50) / 100;
      const __int128 fall = (static_cast<__int128>(load) * c.generic(FO_TPHLF) + 50) / 100;
      auto add = [&](int w, __int128 v) {
        if (w >= static_cast<int>(c.generics.size())) return;
        const __int128 delay = c.generics[static_cast<size_t>(w)] + v;
        if (delay < INT32_MIN || delay > INT32_MAX) {
          std::fprintf(stderr, "fodelay: delay of element %s (net %s) does not fit in 32 bits.\n", c.name.c_str(),
                       n.name.c_str());
          std::exit(FO_EXIT_VERSION);
        }
        c.generics[static_cast<size_t>(w)] = static_cast<int32_t>(delay);
      };
      add(FO_TPLH, rise);
      add(FO_TPHL, fall);
      if (c.type == TSB || c.type == TSI) {
        add(FO_TPZH, rise);
        add(FO_TPZL, fall);
      }
    }
  }
}

void del_cal() {
  read_net_attributes();
  calc_delay();
  for (int32_t i = 1; i <= fo.nbr_comps; ++i) {
    fo_comp& c = fo.comps[static_cast<size_t>(i)];
    for (int w : {FO_TPLHF, FO_TPHLF, FO_LOAD})
      if (w < static_cast<int>(c.generics.size())) c.generics[static_cast<size_t>(w)] = 0;
  }
}

}  // namespace fodelay
