// Builds hierarchy name files byte by byte for the tests, independently of
// the library's record writers: big-endian integers, counted names padded to
// an even length.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/kyp_test.h"

namespace nam_test {

struct Model {
  std::string name;
  int32_t flags = 0;
  std::vector<std::string> ports, slots, nodes;
};

struct Comp {
  int32_t model;
  std::vector<std::pair<int32_t, int32_t>> pins;  // pin word, flat net
  std::vector<int32_t> slots;
  std::vector<int32_t> nodes;
};

inline void put32(std::string& out, int32_t v) {
  auto u = static_cast<uint32_t>(v);
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((u >> shift) & 0xff);
}

inline void put_name(std::string& out, const std::string& s) {
  size_t stored = (s.size() + 1) & ~size_t{1};
  out += static_cast<char>((stored >> 8) & 0xff);
  out += static_cast<char>(stored & 0xff);
  out += s;
  if (stored > s.size()) out += '\0';
}

inline std::string nam_file(const std::vector<Model>& models, const std::vector<Comp>& comps,
                            int32_t version = 3400) {
  std::string out;
  put32(out, version);
  put32(out, static_cast<int32_t>(models.size()));
  put32(out, static_cast<int32_t>(comps.size()));
  for (const Model& m : models) {
    put_name(out, m.name);
    put32(out, m.flags);
    put32(out, static_cast<int32_t>(m.ports.size()));
    put32(out, static_cast<int32_t>(m.slots.size()));
    put32(out, static_cast<int32_t>(m.nodes.size()));
    for (const auto& n : m.ports) put_name(out, n);
    for (const auto& n : m.slots) put_name(out, n);
    for (const auto& n : m.nodes) put_name(out, n);
  }
  for (const Comp& c : comps) {
    put32(out, c.model);
    for (auto [pin, net] : c.pins) {
      put32(out, pin);
      put32(out, net);
    }
    for (int32_t v : c.slots) put32(out, v);
    for (int32_t v : c.nodes) put32(out, v);
  }
  return out;
}

// A design of 4 models and 7 components, flat nets 1..14, elements 1..7:
//   top (root, comp 7): ports a y, slots u1 g0 u2, node w
//   u1, u2: alu (ports x z, slots add0 g1, nodes n1 x)
//   u1.add0, u2.add0: adder (port p, slots carry g2)
//   u1.add0.carry, u2.add0.carry: cell (flag 8, port i)
inline const int kDesignNets = 14;
inline const int kDesignElements = 7;
inline std::string design_file() {
  std::vector<Model> models = {
      {"top", 0, {"a", "y"}, {"u1", "g0", "u2"}, {"w"}},
      {"alu", 0, {"x", "z"}, {"add0", "g1"}, {"n1", "x"}},
      {"adder", 0, {"p"}, {"carry", "g2"}, {}},
      {"cell", 8, {"i"}, {}, {}},
  };
  std::vector<Comp> comps = {
      {4, {{1, 9}}, {}, {}},
      {3, {{1, 7}}, {-1, 6}, {}},
      {2, {{1, 1}, {2, 3}}, {-2, 4}, {10, 11}},
      {4, {{1, 12}}, {}, {}},
      {3, {{1, 8}}, {-4, 7}, {}},
      {2, {{0x12345, 2}, {2, 5}}, {-5, 5}, {13, 14}},
      {1, {{1, 1}, {2, 2}}, {-3, 1, -6}, {3}},
  };
  return nam_file(models, comps);
}

// Runs the probe program beside the test executable.
inline kyp::test::RunResult nam_probe(std::vector<std::string> args) {
  auto dir = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  args.insert(args.begin(), (dir / "nam_probe").string());
  return kyp::test::run(args);
}

}  // namespace nam_test
