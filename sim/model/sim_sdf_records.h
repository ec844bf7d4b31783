// The records the delay-file grammar builds for one CELL and hands to the
// binding (sim_sdf_bind.h). Ownership is by value and smart pointer: the
// paths and instance lists that deferred PORT and INTERCONNECT entries keep
// are shared, and freed once when the last holder lets go.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/kernel/sim_sdf_cond.h"

// min, typ, max in simulation time units (already scaled).
struct sdf_rexpression {
  float min = 0, typ = 0, max = 0;
};

// A delay list: count of values given (12, 6, 6, 4, 5, 6 or 12 for 1, 2, 3,
// 4, 5, 6 or 12 values) and one entry per transition in the order 01 10 0z
// z1 1z z0 0x x1 1x x0 xz zx; unfilled entries are empty.
struct sdf_rexplist {
  uint8_t count = 0;
  std::array<std::optional<sdf_rexpression>, 12> v;
};

// A port: edge 0 none, 1 rising, 2 falling (the binding ignores it).
struct sdf_portspec {
  uint8_t edge = 0;
  std::string name;
};

// IOPATH (input, output), PORT (port, no output), INTERCONNECT (source,
// destination), with the delays.
struct sdf_iopath {
  sdf_portspec in;
  std::optional<std::string> out;
  sdf_rexplist delays;
};

struct sdf_cond_deleter {
  void operator()(pp_cond_node* c) const { free_cond(c); }
};
using sdf_cond_ptr = std::unique_ptr<pp_cond_node, sdf_cond_deleter>;

// absval kinds: 0 IOPATH, 1 COND IOPATH, 2 PORT, 3 INTERCONNECT, 4 NETDELAY,
// 5 DEVICE, 6 CONDELSE IOPATH.
struct sdf_absval {
  uint8_t kind = 0;
  sdf_cond_ptr cond;
  std::shared_ptr<sdf_iopath> path;
};

// deltype kinds: 0 PATHPULSE, 1 GLOBALPATHPULSE, 2 ABSOLUTE, 3 INCREMENT,
// 12 PATHPERCENT (only 2 and 3 hold values).
struct sdf_deltype {
  uint8_t kind = 0;
  std::vector<sdf_absval> vals;
};

// One timing check (SETUP, HOLD, SETUPHOLD, RECOVERY, REMOVAL, RECREM,
// SKEW, NOCHANGE, WIDTH, PERIOD: its keyword's token code), its one or two
// ports and its one or two limit values. Read and kept, never bound.
struct sdf_timingcheck {
  int kind = 0;
  std::vector<sdf_portspec> ports;
  std::vector<sdf_rexpression> values;
};

// timing-spec kinds: 0 DELAY, 1 TIMINGCHECK, 4 TIMINGENV (DELAY holds
// deltypes, TIMINGCHECK its checks; the binding applies neither checks nor
// constraints, and the parser reports each such block as unsupported).
struct sdf_timingspec {
  uint8_t kind = 0;
  std::vector<sdf_deltype> deltypes;
  std::vector<sdf_timingcheck> checks;
};

// One INSTANCE entry: its line and path (escapes removed, divider ".";
// "*" for the top, " " for an empty entry).
struct sdf_cellinst {
  int line = 0;
  std::string path;
};
using sdf_instances = std::shared_ptr<const std::vector<sdf_cellinst>>;
