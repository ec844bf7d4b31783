// Helpers of the simulation core's tests: a small compiled-circuit builder
// that writes the big-endian file bytes itself (independent of the suite's
// record writers), and the load probe run as a process.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/kyp_test.h"

namespace sim_test {

struct Net {
  std::string name;
  int drivers = 0, fanouts = 0, type = 0;
};

struct Element {
  std::string name;
  int type = 16;
  std::vector<std::pair<int, int>> pins;  // (direction word, net)
  std::vector<int32_t> params;
};

// A circuit as the compiled files describe it. Ports: (port number, net),
// outputs first.
struct Circuit {
  int16_t flags = 0x100;  // Verilog
  int32_t version = 4;
  std::vector<Net> nets;  // net i + 1
  std::vector<Element> elements;
  std::vector<std::pair<int, int>> out_ports, in_ports;
  // Set when the header should claim other counts than the vectors hold.
  std::optional<int32_t> element_count, net_count;

  std::string ckt_bytes() const;
  std::string nnm_text() const;
  // Writes <dir>/<model>.ckt and .nnm.
  void write(const std::filesystem::path& dir, const std::string& model) const;
};

// Net and fanout counts filled in from the elements' pins.
void count_connections(Circuit& c);

// Runs the load probe (tests/probes/sim_load_probe.cpp) in `dir`.
kyp::test::RunResult load(const std::filesystem::path& dir, const std::string& model,
                          std::vector<std::string> args = {}, kyp::test::RunOptions opt = {});

// A small valid circuit: inputs a, b; output y = NAND(a, b) through an inverter:
// n1 = AND(a, b) (element "g1"), y = INV(n1) (element "g2").
Circuit small_circuit();

}  // namespace sim_test
