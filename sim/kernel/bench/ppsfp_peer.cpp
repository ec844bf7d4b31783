// The grading benchmark's parallel-pattern single-fault propagation peer
// (see ppsfp_peer.h).
#include "sim/kernel/bench/ppsfp_peer.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <regex>
#include <sstream>

namespace ppsfp {

namespace {

// The words of a comma-separated list.
std::vector<std::string> names_of(const std::string& list) {
  std::vector<std::string> out;
  std::string cur;
  for (char ch : list) {
    // Commas and whitespace both end a name and empty pieces are dropped, so "a, b" and "a,,b"
    // both give a and b.
    if (ch == ',' || std::isspace(static_cast<unsigned char>(ch))) {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += ch;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// Only the eight lower-case primitive names match; for any other word k is left untouched and the
// caller gets false.
bool kind_of(const std::string& word, gate_kind& k) {
  static const std::map<std::string, gate_kind> kinds = {
      {"and", gate_kind::and_gate}, {"nand", gate_kind::nand_gate}, {"or", gate_kind::or_gate},
      {"nor", gate_kind::nor_gate}, {"xor", gate_kind::xor_gate},   {"xnor", gate_kind::xnor_gate},
      {"not", gate_kind::inv},      {"buf", gate_kind::buf}};
  const auto it = kinds.find(word);
  if (it == kinds.end()) return false;
  k = it->second;
  return true;
}

// The gate's output word from its input words.
inline uint64_t eval(gate_kind k, const uint64_t* in, size_t n) {
  // Reads in[0] before looking at the kind, so n must be at least 1; read_verilog ensures this by
  // refusing a gate with fewer than two nets. Each bit position is a separate pattern, and
  // inverting kinds also flip the bits of unused positions, which is why grade masks its
  // comparisons.
  uint64_t v = in[0];
  switch (k) {
    case gate_kind::input:
    case gate_kind::buf: return v;
    case gate_kind::inv: return ~v;
    case gate_kind::and_gate:
    case gate_kind::nand_gate:
      for (size_t i = 1; i < n; ++i) v &= in[i];
      return k == gate_kind::nand_gate ? ~v : v;
    case gate_kind::or_gate:
    case gate_kind::nor_gate:
      for (size_t i = 1; i < n; ++i) v |= in[i];
      return k == gate_kind::nor_gate ? ~v : v;
    case gate_kind::xor_gate:
    case gate_kind::xnor_gate:
      // Folding gives odd parity over all inputs: 1, 1, 1 yields 1 for xor and 0 for xnor.
      for (size_t i = 1; i < n; ++i) v ^= in[i];
      return k == gate_kind::xnor_gate ? ~v : v;
  }
  return v;
}

}  // namespace

// Parses first and builds second: c is untouched when parsing fails, but a later error (double
// driver, missing driver, loop) leaves it partly filled. Use c only after a true return.
bool read_verilog(const std::string& text, circuit& c, std::string& error) {
  // Line comments go first, since a semicolon or the word module inside one would upset the header
  // search and the splitting below.
  const std::string src = std::regex_replace(text, std::regex("//[^\n]*"), "");
  std::smatch m;
  if (!std::regex_search(src, m, std::regex(R"(module\s+\w+\s*\(([^)]*)\)\s*;)"))) {
    error = "no module header";
    return false;
  }
  const std::vector<std::string> ports = names_of(m[1]);
  std::map<std::string, std::string> port_kind;
  const std::string body = m.suffix();
  std::map<std::string, int> driver;  // net name -> gate driving it
  struct instance {
    gate_kind kind;
    std::vector<std::string> nets;
  };
  std::vector<instance> instances;
  std::istringstream statements(body);
  // Splitting at semicolons lets a statement span several lines; the blank rest after the last one
  // yields no word and is skipped.
  for (std::string st; std::getline(statements, st, ';');) {
    std::istringstream words(st);
    std::string first;
    if (!(words >> first) || first == "endmodule") continue;
    if (first == "input" || first == "output" || first == "wire") {
      for (const std::string& n : names_of(st.substr(st.find(first) + first.size())))
        if (first != "wire") port_kind[n] = first;
      continue;
    }
    gate_kind k;
    if (!kind_of(first, k)) {
      error = "unknown statement '" + first + "'";
      return false;
    }
    // The text between the keyword and the first parenthesis, such as an instance name, is
    // ignored. The first net is the gate's output and the others are its inputs.
    const size_t open = st.find('('), close = st.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) {
      error = "no connections in '" + st + "'";
      return false;
    }
    instances.push_back({k, names_of(st.substr(open + 1, close - open - 1))});
    if (instances.back().nets.size() < 2) {
      error = "a gate without inputs";
      return false;
    }
  }
  c = circuit{};
  // Inputs take the first gate numbers in header order, not in declaration order. That order also
  // fixes which column of a vector row feeds which input, and pin_faults relies on the inputs
  // coming first.
  for (const std::string& p : ports)
    if (port_kind[p] == "input") {
      driver[p] = static_cast<int>(c.gates.size());
      c.inputs.push_back(static_cast<int>(c.gates.size()));
      c.gates.emplace_back();
    }
  // All drivers are registered before any connection is made, so a gate may use a net whose driver
  // appears later in the text.
  for (const instance& in : instances) {
    if (driver.count(in.nets[0])) {
      error = "net " + in.nets[0] + " driven twice";
      return false;
    }
    driver[in.nets[0]] = static_cast<int>(c.gates.size());
    gate g;
    g.kind = in.kind;
    c.gates.push_back(g);
  }
  for (size_t i = 0; i < instances.size(); ++i) {
    // Instance i became gate inputs + i in the loop above: with 5 inputs, instance 2 is gate 7.
    const int g = static_cast<int>(c.inputs.size() + i);
    for (size_t k = 1; k < instances[i].nets.size(); ++k) {
      const auto d = driver.find(instances[i].nets[k]);
      if (d == driver.end()) {
        error = "net " + instances[i].nets[k] + " has no driver";
        return false;
      }
      // A net wired to two pins of one gate is entered twice on both sides, which keeps the
      // waiting count below in step with the fanout visits.
      c.gates[static_cast<size_t>(g)].ins.push_back(d->second);
      c.gates[static_cast<size_t>(d->second)].fanouts.push_back(g);
    }
  }
  for (const std::string& p : ports)
    if (port_kind[p] == "output") {
      const auto d = driver.find(p);
      if (d == driver.end()) {
        error = "output " + p + " has no driver";
        return false;
      }
      c.outputs.push_back(d->second);
      c.gates[static_cast<size_t>(d->second)].output = true;
    }
  // Levels by a topological walk (Kahn's), which also finds loops.
  std::vector<int> waiting(c.gates.size());
  std::vector<int> ready;
  for (size_t g = 0; g < c.gates.size(); ++g) {
    waiting[g] = static_cast<int>(c.gates[g].ins.size());
    if (waiting[g] == 0) ready.push_back(static_cast<int>(g));
  }
  size_t seen = 0;
  while (!ready.empty()) {
    const int g = ready.back();
    ready.pop_back();
    ++seen;
    gate& x = c.gates[static_cast<size_t>(g)];
    if (x.kind != gate_kind::input) c.order.push_back(g);
    c.levels = std::max(c.levels, x.level + 1);
    for (int f : x.fanouts) {
      gate& y = c.gates[static_cast<size_t>(f)];
      // The level is final once the last driver has been popped: a gate fed by an input (level 0)
      // and a level 2 gate ends at level 3.
      y.level = std::max(y.level, x.level + 1);
      if (--waiting[static_cast<size_t>(f)] == 0) ready.push_back(f);
    }
  }
  // Gates on a loop, and those fed by it, never reach a waiting count of zero and so are not seen.
  if (seen != c.gates.size()) {
    error = "a combinational loop";
    return false;
  }
  // The stack gives a valid topological order but mixes levels. Sorting by level keeps it valid,
  // because a driver's level is strictly below that of its readers.
  std::stable_sort(c.order.begin(), c.order.end(), [&](int a, int b) {
    return c.gates[static_cast<size_t>(a)].level < c.gates[static_cast<size_t>(b)].level;
  });
  return true;
}

// Pin 0 is the gate's output and pin k its input ins[k - 1], so a two-input gate gives 3 pins
// times 2 values, 6 faults. Primary inputs get none of their own.
std::vector<fault> pin_faults(const circuit& c) {
  std::vector<fault> out;
  for (size_t g = c.inputs.size(); g < c.gates.size(); ++g)
    for (size_t pin = 0; pin <= c.gates[g].ins.size(); ++pin)
      for (bool v : {false, true}) out.push_back({static_cast<int>(g), static_cast<int>(pin), v});
  return out;
}

// Counts the faults seen at some output, taking 64 vectors at a time as the bits of one word. A
// fault is dropped after the block that detects it, so later blocks simulate only the survivors.
size_t grade(const circuit& c, const std::vector<fault>& faults, const std::vector<std::string>& vectors) {
  const size_t n = c.gates.size();
  std::vector<uint64_t> good(n), bad(n);
  std::vector<uint32_t> stamp(n, 0), queued(n, 0);  // bad[g] holds for this fault while stamp[g] == round
  std::vector<std::vector<int>> bucket(static_cast<size_t>(c.levels));
  std::vector<size_t> live(faults.size());
  for (size_t i = 0; i < live.size(); ++i) live[i] = i;
  std::vector<uint64_t> in;
  uint32_t round = 0;
  size_t found = 0;
  for (size_t base = 0; base < vectors.size() && !live.empty(); base += 64) {
    const size_t count = std::min<size_t>(64, vectors.size() - base);
    // A shift by 64 is undefined, hence the separate case for a full block. With 1,000 vectors the
    // last block starts at 960 and keeps the low 40 bits.
    const uint64_t mask = count == 64 ? ~uint64_t{0} : (uint64_t{1} << count) - 1;
    for (size_t i = 0; i < c.inputs.size(); ++i) {
      uint64_t w = 0;
      for (size_t v = 0; v < count; ++v)
        if (i < vectors[base + v].size() && vectors[base + v][i] == '1') w |= uint64_t{1} << v;
      good[static_cast<size_t>(c.inputs[i])] = w;
    }
    for (int g : c.order) {
      const gate& x = c.gates[static_cast<size_t>(g)];
      in.resize(x.ins.size());
      for (size_t k = 0; k < x.ins.size(); ++k) in[k] = good[static_cast<size_t>(x.ins[k])];
      good[static_cast<size_t>(g)] = eval(x.kind, in.data(), in.size());
    }
    // Each live fault: injected at its gate, then propagated level by level.
    size_t kept = 0;
    for (size_t li = 0; li < live.size(); ++li) {
      const size_t fi = live[li];
      const fault& f = faults[fi];
      const gate& site = c.gates[static_cast<size_t>(f.gate)];
      const uint64_t stuck = f.value ? ~uint64_t{0} : 0;
      uint64_t v;
      if (f.pin == 0) {
        v = stuck;
      } else {
        in.resize(site.ins.size());
        for (size_t k = 0; k < site.ins.size(); ++k) in[k] = good[static_cast<size_t>(site.ins[k])];
        // Only this gate's copy of the input is forced; the driving net keeps its good value for
        // its other readers.
        in[static_cast<size_t>(f.pin - 1)] = stuck;
        v = eval(site.kind, in.data(), in.size());
      }
      bool hit = false;
      // If the stuck value changes nothing at the gate in this block, there is nothing to
      // propagate and the fault stays live.
      if (((v ^ good[static_cast<size_t>(f.gate)]) & mask) != 0) {
        // A new round number invalidates all bad values and queue marks of the previous fault
        // without clearing the arrays. It is raised before use because the marks start at 0.
        ++round;
        bad[static_cast<size_t>(f.gate)] = v;
        stamp[static_cast<size_t>(f.gate)] = round;
        hit = site.output;
        // An empty range, so both loops over levels do nothing when no gate is scheduled.
        int lowest = c.levels, highest = -1;
        auto schedule = [&](const gate& from) {
          for (int t : from.fanouts)
            if (queued[static_cast<size_t>(t)] != round) {
              queued[static_cast<size_t>(t)] = round;
              const int l = c.gates[static_cast<size_t>(t)].level;
              bucket[static_cast<size_t>(l)].push_back(t);
              lowest = std::min(lowest, l);
              highest = std::max(highest, l);
            }
        };
        if (!hit) schedule(site);
        // schedule may raise highest while this loop runs. Fanouts lie on higher levels, so the
        // current bucket does not grow and every input of its gates is already settled.
        for (int l = lowest; l <= highest && !hit; ++l) {
          std::vector<int>& b = bucket[static_cast<size_t>(l)];
          for (size_t j = 0; j < b.size() && !hit; ++j) {
            const int g = b[j];
            const gate& x = c.gates[static_cast<size_t>(g)];
            in.resize(x.ins.size());
            for (size_t k = 0; k < x.ins.size(); ++k) {
              const size_t s = static_cast<size_t>(x.ins[k]);
              in[k] = stamp[s] == round ? bad[s] : good[s];
            }
            const uint64_t w = eval(x.kind, in.data(), in.size());
            // The effect is masked here, for instance by a 0 on the other input of an and gate;
            // without a stamp, readers fall back to the good value.
            if (((w ^ good[static_cast<size_t>(g)]) & mask) == 0) continue;
            bad[static_cast<size_t>(g)] = w;
            stamp[static_cast<size_t>(g)] = round;
            if (x.output) hit = true;
            else schedule(x);
          }
        }
        // An early hit leaves gates waiting on higher levels; they must go, or the next fault
        // would evaluate them as its own.
        for (int l = lowest; l <= highest; ++l) bucket[static_cast<size_t>(l)].clear();
      }
      if (hit) {
        ++found;
      } else {
        // kept never exceeds li, so survivors can be packed to the front of the list being read.
        live[kept++] = fi;
      }
    }
    live.resize(kept);
  }
  return found;
}

}  // namespace ppsfp
