// Circuits compiled by the Verilog compiler and loaded by read_circuit, end
// to end: vlcc (the installed program) compiles an ISCAS netlist's Verilog
// version, the load probe loads the files it wrote in a process of its own,
// and the model it prints is checked against the same circuit's .bench
// netlist, which this file reads as the independent reference.
//
// What must match. vlcc adds elements of its own only for wire gates (nets
// with several drivers, floating tri0/tri1/trireg nets), delay elements
// (inout ports, inputs driven from inside) and port-fault gates
// (`enable_portfaults`); the ISCAS netlists need none of them, so every
// loaded element is either a gate of the netlist or an element of the
// flip-flop module, and every net is a signal of the netlist, an extra port
// of the Verilog version, or a net inside a flip-flop instance. The tests
// account for every element and net that way:
//   - ISCAS-85 Verilog names a signal "N" followed by its .bench name;
//     ISCAS-89 keeps the .bench names, except that those of the form I<digits>
//     take a second I (I155 is II155). Element names differ (NAND2_1 for the
//     gate that drives 10), so elements are identified by the signal they
//     drive, and their pins by the nets that list them as fanouts.
//   - A .bench DFF becomes an instance of the Verilog version's `dff`
//     module: either its own switch-level module (two nmos, three not, four
//     internal nets), or, where that module is behavioural (which vlcc does
//     not compile), a library module holding one DFF1 with set and clear on
//     the module's supply1 net (the clock too when the netlist's flip-flops
//     have no clock terminal, as in s1196).
//   - The Verilog versions of the sequential circuits have a clock input
//     CK, and some the unused inputs GND and VDD, which the .bench lacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "sim/tests/sim_test_util.h"
#include "tests/support/kyp_test.h"

namespace {

namespace fs = std::filesystem;
using kyp::test::RunResult;
using kyp::test::TempDir;

// ---------------------------------------------------------------------------
// The reference: an ISCAS .bench netlist.

struct BenchGate {
  std::string out, type;
  std::vector<std::string> in;
};

struct Bench {
  std::vector<std::string> inputs, outputs;
  std::vector<BenchGate> gates;  // flip-flops included (type DFF)
};

std::string trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// The Verilog version's name of a .bench signal.
std::string verilog_name(bool iscas85, const std::string& name) {
  if (iscas85) return "N" + name;
  if (name.size() > 1 && name[0] == 'I' && std::isdigit(static_cast<unsigned char>(name[1]))) return "I" + name;
  return name;
}

Bench read_bench(const fs::path& path, bool iscas85) {
  Bench b;
  std::istringstream text(kyp::test::read_file(path));
  std::string line;
  while (std::getline(text, line)) {
    line = trim(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    const size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) {
      ADD_FAILURE() << "unreadable .bench line: " << line;
      continue;
    }
    std::vector<std::string> args;
    std::istringstream list(line.substr(open + 1, close - open - 1));
    for (std::string a; std::getline(list, a, ',');) args.push_back(verilog_name(iscas85, trim(a)));
    const size_t eq = line.find('=');
    if (eq == std::string::npos) {
      (line.starts_with("INPUT") ? b.inputs : b.outputs).push_back(args.at(0));
      continue;
    }
    b.gates.push_back({verilog_name(iscas85, trim(line.substr(0, eq))), trim(line.substr(eq + 1, open - eq - 1)), args});
  }
  return b;
}

// The primitive type the loaded element of a .bench gate has: the loader
// turns a gate with one input into a buffer or an inverter.
int expected_type(const BenchGate& g) {
  static const std::map<std::string, int> types = {{"AND", 16}, {"NAND", 17}, {"OR", 18},  {"NOR", 19},
                                                   {"BUFF", 22}, {"BUF", 22},  {"NOT", 23}, {"XOR", 24},
                                                   {"XNOR", 25}};
  const int t = types.at(g.type);
  if (g.in.size() == 1 && (t == 16 || t == 18 || t == 24)) return 22;
  if (g.in.size() == 1 && (t == 17 || t == 19 || t == 25)) return 23;
  return t;
}

// The gate's size in equivalent gates, as the model check counts it.
long equivalent_gates(int type, size_t inputs) {
  switch (type) {
    case 22: return 2;
    case 23: return 1;
    case 24:
    case 25: return 2 * static_cast<long>(inputs) + 1;
    default: return static_cast<long>(inputs) - 1;
  }
}

// ---------------------------------------------------------------------------
// The loaded model, as the probe prints it (--dump --details).

struct LoadedNet {
  std::string driver;                               // "-" without one
  std::vector<std::pair<std::string, int>> fanouts;  // (element, pin)
  int type = -1;                                     // net type of the name file
};

struct LoadedElement {
  int type = 0, strength = -1;
  std::vector<std::string> pins;  // net of pin 1, 2, ...
};

struct Loaded {
  int elements = 0, nets = 0, inputs = 0, outputs = 0;
  long equivalent = -1;
  std::set<std::string> input_ports, output_ports;
  std::map<std::string, LoadedNet> net;
  std::map<std::string, LoadedElement> el;

  const LoadedElement* driver_of(const std::string& n) const {
    auto it = net.find(n);
    if (it == net.end()) return nullptr;
    auto e = el.find(it->second.driver);
    return e == el.end() ? nullptr : &e->second;
  }
};

Loaded parse_probe(const std::string& out) {
  Loaded m;
  std::istringstream text(out);
  std::string line;
  while (std::getline(text, line)) {
    std::istringstream w(line);
    std::string word, name, key;
    w >> word;
    if (word == "counts") {
      w >> key >> m.elements >> key >> m.nets >> key >> m.inputs >> key >> m.outputs;
    } else if (word == "input" || word == "output") {
      w >> name;
      (word == "input" ? m.input_ports : m.output_ports).insert(name);
    } else if (word == "element") {
      int pins = 0;
      w >> name >> key >> m.el[name].type >> key >> pins;
      m.el[name].pins.assign(static_cast<size_t>(pins), "");
    } else if (word == "net") {
      w >> name;
      LoadedNet& n = m.net[name];
      int count = 0;
      w >> key >> n.driver >> key >> count;
      for (std::string fo; w >> fo;) {
        const size_t colon = fo.rfind(':');
        n.fanouts.emplace_back(fo.substr(0, colon), std::atoi(fo.c_str() + colon + 1));
      }
      EXPECT_EQ(count, static_cast<int>(n.fanouts.size())) << line;
    } else if (word == "el") {
      w >> name >> key >> key >> key >> m.el[name].strength;
    } else if (word == "netinfo") {
      w >> name >> key >> key >> key >> key >> key;
      if (m.net.count(name)) w >> m.net[name].type;
    } else if (word == "equivalent") {
      w >> m.equivalent;
    }
  }
  // Each pin of each element on exactly one net: the driver on pin 1, the
  // fanouts on the pins they name.
  auto place = [&](const std::string& el, int pin, const std::string& n) {
    auto it = m.el.find(el);
    if (it == m.el.end() || pin < 1 || pin > static_cast<int>(it->second.pins.size())) {
      ADD_FAILURE() << "net " << n << " lists " << el << ":" << pin << ", which does not exist";
      return;
    }
    std::string& slot = it->second.pins[static_cast<size_t>(pin - 1)];
    EXPECT_EQ(slot, "") << el << ":" << pin << " is on " << slot << " and " << n;
    slot = n;
  };
  for (const auto& [name, n] : m.net) {
    if (n.driver != "-") place(n.driver, 1, name);
    for (const auto& [el, pin] : n.fanouts) place(el, pin, name);
  }
  for (const auto& [name, e] : m.el)
    for (size_t p = 0; p < e.pins.size(); ++p) EXPECT_NE(e.pins[p], "") << name << " pin " << p + 1 << " is on no net";
  return m;
}

// ---------------------------------------------------------------------------
// Compiling with vlcc and loading.

// How the .bench flip-flops come out of the Verilog version.
enum class Flop {
  none,         // combinational
  switch_level, // the file's own switch-level dff module
  dff1_clocked, // library dff (CK, Q, D): one DFF1, set and clear on supply1
  dff1_no_clock // library dff (Q, D): one DFF1, clock, set and clear on supply1
};

struct Case {
  const char* set;
  const char* name;
  Flop flop;
  std::vector<std::string> extra_inputs;  // ports of the Verilog version only
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

constexpr const char* kDffClocked =
    "module dff (CK, Q, D);\n  input CK, D;\n  output Q;\n  kyp_dff1 ff (Q, D, CK, 1'b1, 1'b1);\nendmodule\n";
constexpr const char* kDffNoClock =
    "module dff (Q, D);\n  input D;\n  output Q;\n  kyp_dff1 ff (Q, D, 1'b1, 1'b1, 1'b1);\nendmodule\n";

// Compiles the case's Verilog netlist into `dir` (the top module's name is
// the circuit's name). A behavioural dff module is cut out and replaced by
// a library module.
void compile(const Case& c, const fs::path& circuits, const TempDir& dir) {
  std::string text = kyp::test::read_file(circuits / c.set / (std::string(c.name) + ".v"));
  std::vector<std::string> argv = {kyp::test::bin("vlcc"), std::string(c.name) + ".v"};
  if (c.flop == Flop::dff1_clocked || c.flop == Flop::dff1_no_clock) {
    const size_t begin = text.find("module dff ");
    if (begin != std::string::npos) text.erase(begin, text.find("endmodule", begin) + 9 - begin);
    kyp::test::write_file(dir / "dff_lib.v", c.flop == Flop::dff1_clocked ? kDffClocked : kDffNoClock);
    argv.insert(argv.end(), {"-v", "dff_lib.v"});
  }
  kyp::test::write_file(dir / (std::string(c.name) + ".v"), text);
  kyp::test::RunOptions opt;
  opt.cwd = dir.path();
  RunResult r = kyp::test::run(argv, opt);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
}

class VlccCircuit : public testing::TestWithParam<Case> {};

TEST_P(VlccCircuit, LoadsAsTheNetlistReads) {
  KYP_REQUIRE_CIRCUITS(circuits);
  const Case& c = GetParam();
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(compile(c, circuits, dir));
  const Bench bench = read_bench(circuits / c.set / (std::string(c.name) + ".bench"), std::string(c.set) == "iscas85");

  RunResult r = sim_test::load(dir.path(), c.name, {"--dump", "--details"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // The files load without a single message.
  ASSERT_TRUE(r.out.starts_with("loaded\n")) << r.out.substr(0, 2000);
  const Loaded m = parse_probe(r.out);

  // Ports.
  std::set<std::string> inputs(bench.inputs.begin(), bench.inputs.end());
  inputs.insert(c.extra_inputs.begin(), c.extra_inputs.end());
  const std::set<std::string> outputs(bench.outputs.begin(), bench.outputs.end());
  EXPECT_EQ(m.input_ports, inputs);
  EXPECT_EQ(m.output_ports, outputs);
  EXPECT_EQ(m.inputs, static_cast<int>(inputs.size()));
  EXPECT_EQ(m.outputs, static_cast<int>(outputs.size()));
  for (const std::string& p : inputs) EXPECT_EQ(m.net.at(p).driver, "-") << "input " << p;

  // Elements by identity: the bench signal a gate drives; a flip-flop's
  // element that takes D on pin 2 also stands for the flip-flop's Q.
  std::map<std::string, std::string> identity;  // element -> bench signal
  std::set<std::string> signals(inputs.begin(), inputs.end()), flop_nets;
  std::set<std::string> elements_seen;
  long equivalent = 0;
  auto account_element = [&](const std::string& el) {
    EXPECT_TRUE(elements_seen.insert(el).second) << el << " accounted twice";
  };
  auto account_net = [&](const std::string& n) {
    EXPECT_TRUE(m.net.count(n)) << "net " << n << " missing";
    EXPECT_TRUE(flop_nets.insert(n).second) << "net " << n << " accounted twice";
  };
  std::vector<std::pair<std::string, int>> clock_fanouts;  // expected on CK

  for (const BenchGate& g : bench.gates) {
    signals.insert(g.out);
    signals.insert(g.in.begin(), g.in.end());
    const auto it = m.net.find(g.out);
    ASSERT_NE(it, m.net.end()) << "net " << g.out << " missing";
    const std::string& el = it->second.driver;
    const LoadedElement* e = m.driver_of(g.out);
    ASSERT_NE(e, nullptr) << g.out << " has no driver";
    if (g.type != "DFF") {
      identity[el] = g.out;
      account_element(el);
      EXPECT_EQ(e->type, expected_type(g)) << g.out;
      std::vector<std::string> pins = {g.out};
      pins.insert(pins.end(), g.in.begin(), g.in.end());
      EXPECT_EQ(e->pins, pins) << "gate driving " << g.out;
      EXPECT_EQ(e->strength, 0) << el;  // strong 0 and 1
      equivalent += equivalent_gates(e->type, g.in.size());
      continue;
    }
    ASSERT_EQ(g.in.size(), 1u);
    const std::string& q = g.out;
    const std::string& d = g.in[0];
    if (c.flop == Flop::switch_level) {
      // Q = not(NQ); NQ = nmos(NM, CK); NM = not(M); M = nmos(D, NCK);
      // NCK = not(CK). NQ and M are trireg nets (medium charge, net type 4),
      // which makes the nmos driving them of strength code 1.
      const std::string nq = e->pins.at(1);
      const LoadedElement* n9 = m.driver_of(nq);
      ASSERT_NE(n9, nullptr) << q;
      const std::string nm = n9->pins.at(1);
      const LoadedElement* p3 = m.driver_of(nm);
      ASSERT_NE(p3, nullptr) << q;
      const std::string mnet = p3->pins.at(1);
      const LoadedElement* n7 = m.driver_of(mnet);
      ASSERT_NE(n7, nullptr) << q;
      const std::string nck = n7->pins.at(2);
      const LoadedElement* p1 = m.driver_of(nck);
      ASSERT_NE(p1, nullptr) << q;
      EXPECT_EQ(e->type, 23) << q;
      EXPECT_EQ(n9->pins, (std::vector<std::string>{nq, nm, "CK"})) << q;
      EXPECT_EQ(n9->type, 90) << q;
      EXPECT_EQ(p3->type, 23) << q;
      EXPECT_EQ(n7->pins, (std::vector<std::string>{mnet, d, nck})) << q;
      EXPECT_EQ(n7->type, 90) << q;
      EXPECT_EQ(p1->pins, (std::vector<std::string>{nck, "CK"})) << q;
      EXPECT_EQ(p1->type, 23) << q;
      EXPECT_EQ(m.net.at(nq).type, 4) << nq;
      EXPECT_EQ(m.net.at(mnet).type, 4) << mnet;
      EXPECT_EQ(n9->strength, 1) << q;
      EXPECT_EQ(n7->strength, 1) << q;
      for (const std::string& n : {nq, nm, mnet, nck}) {
        account_net(n);
        EXPECT_EQ(m.net.at(n).fanouts.size(), 1u) << n;
      }
      for (const std::string& el_name :
           {el, m.net.at(nq).driver, m.net.at(nm).driver, m.net.at(mnet).driver, m.net.at(nck).driver})
        account_element(el_name);
      identity[el] = q;
      identity[m.net.at(mnet).driver] = q;  // D on pin 2
      clock_fanouts.emplace_back(m.net.at(nq).driver, 3);
      clock_fanouts.emplace_back(m.net.at(nck).driver, 2);
      equivalent += 5;  // two nmos and three inverters, 1 each
    } else {
      // One DFF1: Q, D, clock, set, clear; set and clear (and the clock when
      // the flip-flop has none) on the instance's undriven supply1 net.
      ASSERT_EQ(e->pins.size(), 5u) << q;
      const std::string s = e->pins[3];
      const std::string clock = c.flop == Flop::dff1_clocked ? "CK" : s;
      EXPECT_EQ(e->type, 49) << q;
      EXPECT_EQ(e->pins, (std::vector<std::string>{q, d, clock, s, s})) << q;
      EXPECT_EQ(m.net.at(s).type, 9) << s;
      EXPECT_EQ(m.net.at(s).driver, "-") << s;
      EXPECT_EQ(m.net.at(s).fanouts.size(), c.flop == Flop::dff1_clocked ? 2u : 3u) << s;
      account_net(s);
      account_element(el);
      identity[el] = q;
      if (c.flop == Flop::dff1_clocked) clock_fanouts.emplace_back(el, 3);
      equivalent += 7;
    }
  }

  // Every net of the netlist: its driver and its fanouts, each fanout as
  // (the bench signal its element stands for, pin).
  std::map<std::string, std::vector<std::pair<std::string, int>>> want;
  for (const std::string& s : signals) want[s];
  for (const BenchGate& g : bench.gates)
    for (size_t i = 0; i < g.in.size(); ++i) want[g.in[i]].emplace_back(g.out, static_cast<int>(i) + 2);
  for (const auto& [s, fanouts] : want) {
    if (s == "CK" && c.flop != Flop::none) continue;
    const auto it = m.net.find(s);
    ASSERT_NE(it, m.net.end()) << "net " << s << " missing";
    std::vector<std::pair<std::string, int>> got;
    for (const auto& [el, pin] : it->second.fanouts)
      got.emplace_back(identity.count(el) ? identity.at(el) : "?" + el, pin);
    std::vector<std::pair<std::string, int>> expected = fanouts;
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected) << "fanouts of " << s;
    if (inputs.count(s)) continue;
    EXPECT_TRUE(identity.count(it->second.driver) && identity.at(it->second.driver) == s) << "driver of " << s;
  }
  if (!clock_fanouts.empty()) {
    std::vector<std::pair<std::string, int>> got = m.net.at("CK").fanouts;
    std::sort(got.begin(), got.end());
    std::sort(clock_fanouts.begin(), clock_fanouts.end());
    EXPECT_EQ(got, clock_fanouts) << "fanouts of CK";
  }

  // Counts: nothing loaded that the netlist does not account for.
  EXPECT_EQ(m.elements, static_cast<int>(elements_seen.size()));
  EXPECT_EQ(m.el.size(), elements_seen.size());
  EXPECT_EQ(m.nets, static_cast<int>(signals.size() + flop_nets.size()));
  EXPECT_EQ(m.net.size(), signals.size() + flop_nets.size());
  EXPECT_EQ(m.equivalent, equivalent);
}

// The hierarchy name file vlcc writes beside the circuit, loaded through
// the hierarchy queries after read_circuit (which names the circuit that the
// queries load lazily): the root with every port, internal signal and
// element, and one instance of the dff module per .bench flip-flop with its
// Q and D on the flip-flop's signals and its own elements and nets.
TEST_P(VlccCircuit, HierarchyFileMatchesTheNetlist) {
  KYP_REQUIRE_CIRCUITS(circuits);
  const Case& c = GetParam();
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(compile(c, circuits, dir));
  ASSERT_TRUE(fs::exists(dir / (std::string(c.name) + ".nam")));
  const Bench bench = read_bench(circuits / c.set / (std::string(c.name) + ".bench"), std::string(c.set) == "iscas85");
  RunResult r = sim_test::load(dir.path(), c.name, {"--dump", "--nam"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const Loaded m = parse_probe(r.out);

  struct Inst {
    std::string path, model;
    int comp = 0, found = 0;
    std::map<std::string, std::string> ports, nodes;  // name -> flat net
    std::vector<std::string> gates;
  };
  std::vector<Inst> insts;
  std::map<int, std::string> models;
  int version = -1, model_count = -1, comp_count = -1;
  std::istringstream text(r.out);
  for (std::string line; std::getline(text, line);) {
    std::istringstream w(line);
    std::string word, key, name, net;
    w >> word;
    if (word == "nam") {
      w >> key >> version >> key >> model_count >> key >> comp_count;
    } else if (word == "model") {
      int n = 0;
      w >> n >> name;
      models[n] = name;
    } else if (word == "inst") {
      Inst i;
      w >> i.path >> key >> i.comp >> key >> i.found >> key >> i.model;
      insts.push_back(i);
    } else if (word == "port" || word == "node") {
      ASSERT_FALSE(insts.empty());
      w >> name >> net;
      (word == "port" ? insts.back().ports : insts.back().nodes)[name] = net;
    } else if (word == "gates") {
      ASSERT_FALSE(insts.empty());
      for (std::string g; w >> g;) insts.back().gates.push_back(g);
    }
  }
  std::vector<const BenchGate*> flops;
  std::set<std::string> internal;  // signals that are no ports
  for (const BenchGate& g : bench.gates) {
    if (g.type == "DFF") flops.push_back(&g);
    for (const std::string& s : g.in) internal.insert(s);
    internal.insert(g.out);
  }
  std::set<std::string> ports(bench.inputs.begin(), bench.inputs.end());
  ports.insert(bench.outputs.begin(), bench.outputs.end());
  ports.insert(c.extra_inputs.begin(), c.extra_inputs.end());
  for (const std::string& p : ports) internal.erase(p);

  EXPECT_EQ(version, 3400);
  std::map<int, std::string> want_models = {{1, c.name}};
  if (!flops.empty()) want_models[2] = "dff";
  EXPECT_EQ(models, want_models);
  EXPECT_EQ(model_count, static_cast<int>(want_models.size()));
  ASSERT_EQ(comp_count, static_cast<int>(flops.size()) + 1);
  ASSERT_EQ(insts.size(), flops.size() + 1);

  // The root comes last, without a path.
  const Inst& root = insts.back();
  EXPECT_EQ(root.path, "-");
  EXPECT_EQ(root.model, c.name);
  EXPECT_EQ(root.found, comp_count);
  std::set<std::string> root_ports, root_nodes;
  for (const auto& [name, net] : root.ports) {
    EXPECT_EQ(name, net);
    root_ports.insert(name);
  }
  for (const auto& [name, net] : root.nodes) {
    EXPECT_EQ(name, net);
    root_nodes.insert(name);
  }
  EXPECT_EQ(root_ports, ports);
  EXPECT_EQ(root_nodes, internal);
  std::set<std::string> all_elements;
  for (const auto& [name, e] : m.el) all_elements.insert(name);
  EXPECT_EQ(std::set<std::string>(root.gates.begin(), root.gates.end()), all_elements);
  EXPECT_EQ(root.gates.size(), all_elements.size());

  // One dff instance per flip-flop, found again by its path.
  std::set<std::string> flops_seen;
  for (size_t k = 0; k + 1 < insts.size(); ++k) {
    const Inst& i = insts[k];
    EXPECT_EQ(i.comp, static_cast<int>(k) + 1);
    EXPECT_EQ(i.found, i.comp) << i.path;
    EXPECT_EQ(i.model, "dff") << i.path;
    ASSERT_TRUE(i.ports.count("Q") && i.ports.count("D")) << i.path;
    const std::string q = i.ports.at("Q");
    auto f = std::find_if(flops.begin(), flops.end(), [&](const BenchGate* g) { return g->out == q; });
    ASSERT_NE(f, flops.end()) << i.path << " Q on " << q;
    EXPECT_TRUE(flops_seen.insert(q).second) << q;
    EXPECT_EQ(i.ports.at("D"), (*f)->in.at(0)) << i.path;
    if (c.flop != Flop::dff1_no_clock) {
      EXPECT_EQ(i.ports.at("CK"), "CK") << i.path;
    }
    EXPECT_EQ(i.ports.size(), c.flop == Flop::dff1_no_clock ? 2u : 3u) << i.path;
    // Its elements and nets are its own: named below its path.
    EXPECT_EQ(i.gates.size(), c.flop == Flop::switch_level ? 5u : 1u) << i.path;
    EXPECT_EQ(i.nodes.size(), c.flop == Flop::switch_level ? 4u : 1u) << i.path;
    EXPECT_NE(std::find(i.gates.begin(), i.gates.end(), m.net.at(q).driver), i.gates.end()) << i.path;
    for (const std::string& g : i.gates) EXPECT_TRUE(g.starts_with(i.path + ".")) << g;
    for (const auto& [name, net] : i.nodes) EXPECT_EQ(net, i.path + "." + name);
  }

  // Hierarchical net names: a port of a flip-flop instance, the same with
  // the top module's name in front, a net of the root, an unknown instance.
  const std::string sample = *internal.begin();
  std::vector<std::string> args = {"--netname", sample, "--netname", "nosuch." + sample};
  std::string want = "netname " + sample + " " + sample + "\nnetname nosuch." + sample + " 0 -\n";
  if (!flops.empty()) {
    const Inst& i = insts.front();
    args.insert(args.end(), {"--netname", i.path + ".Q", "--netname", std::string(c.name) + "." + i.path + ".D"});
    want += "netname " + i.path + ".Q " + i.ports.at("Q") + "\n";
    want += "netname " + std::string(c.name) + "." + i.path + ".D " + i.ports.at("D") + "\n";
  }
  r = sim_test::load(dir.path(), c.name, args);
  ASSERT_EQ(r.status, 0) << r.out;
  // The probe prints the net number too; it is left out of the comparison.
  std::string got;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("netname ")) continue;
    std::istringstream w(line);
    std::string word, name, number, net;
    w >> word >> name >> number >> net;
    got += word + " " + name + " " + (number == "0" ? "0 " : "") + net + "\n";
  }
  EXPECT_EQ(got, want);
}

INSTANTIATE_TEST_SUITE_P(
    Iscas, VlccCircuit,
    testing::Values(Case{"iscas85", "c17", Flop::none, {}}, Case{"iscas85", "c432", Flop::none, {}},
                    Case{"iscas85", "c880", Flop::none, {}}, Case{"iscas89", "s27", Flop::dff1_clocked, {"CK"}},
                    Case{"iscas89", "s298", Flop::switch_level, {"GND", "VDD", "CK"}},
                    Case{"iscas89", "s1196", Flop::dff1_no_clock, {}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A design beyond the ISCAS netlists: an inout port (two nets paired by the
// "___I" suffix), a tri net with two drivers (vlcc adds a wire gate), a
// user-defined primitive (type 4097 from the .prm library), a cell under
// `suppress_faults` (fault-ignore bit on its pin directions, which the
// loader masks) and delays and strengths:
// the default time unit is 100 ps, so #(100, 200) is 10000 and 20000 ps.
TEST(VlccDesign, InoutPortWiredNetPrimitiveAndDelays) {
  TempDir dir;
  kyp::test::write_file(dir / "top.v",
                        "primitive ud (o, a, b);\n"
                        "  output o; input a, b;\n"
                        "  table 0 0 : 0; 1 1 : 1; endtable\n"
                        "endprimitive\n"
                        "`suppress_faults\n"
                        "module cell (a, b, y);\n"
                        "  input a, b; output y;\n"
                        "  nand #(100, 200) g (y, a, b);\n"
                        "endmodule\n"
                        "`nosuppress_faults\n"
                        "module top (a, b, en, io, y, z);\n"
                        "  input a, b, en; inout io; output y, z;\n"
                        "  wire w; tri t;\n"
                        "  cell u1 (a, b, w);\n"
                        "  bufif1 (strong0, weak1) #(1:2:3, 4:5:6, 7:8:9) d1 (io, w, en);\n"
                        "  not n1 (y, io);\n"
                        "  bufif1 d2 (t, a, en);\n"
                        "  bufif0 d3 (t, b, en);\n"
                        "  ud u (z, t, w);\n"
                        "endmodule\n");
  kyp::test::RunOptions opt;
  opt.cwd = dir.path();
  RunResult r = kyp::test::run({kyp::test::bin("vlcc"), "top.v"}, opt);
  ASSERT_EQ(r.status, 0) << r.err;
  r = sim_test::load(dir.path(), "top", {"--dump", "--details", "--vectors"});
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_TRUE(r.out.starts_with("loaded\n")) << r.out;
  auto has = [&](const std::string& text) { return r.out.find(text) != std::string::npos; };
  // The inout port: output side io, input side io___I, both flagged.
  EXPECT_TRUE(has("counts elements 9 nets 13 inputs 4 outputs 3\n")) << r.out;
  EXPECT_TRUE(has("netinfo io port 2 flags 4 ")) << r.out;
  EXPECT_TRUE(has("netinfo io___I port 1 flags 4 ")) << r.out;
  EXPECT_TRUE(has("vector ALLINPUTVEC a b en io\n"));
  EXPECT_TRUE(has("vector ALLOUTPUTVEC io y z\n"));
  EXPECT_TRUE(has("vector ALLBIDIRVEC io\n"));
  EXPECT_TRUE(has("vector ALLVEC a b en io y z\n"));
  EXPECT_TRUE(has("vector IN a b en io___I\n"));
  EXPECT_TRUE(has("bus ALLBIDIRIN io___I\n"));
  // Typical delays by default: 200, 500 and 800 ps; strong 0 (class 0) and
  // weak 1 (class 1) make strength code 3. The cell's gate: rise 100 units,
  // fall 200.
  EXPECT_TRUE(has("el d1 type 43 strength 3 fall 5 rise 2 turn 8 min 2 ")) << r.out;
  EXPECT_TRUE(has("el u1.g type 17 strength 0 fall 200 rise 100 turn 0 min 100 ")) << r.out;
  EXPECT_TRUE(has("el u type 4097 ")) << r.out;
  const Loaded m = parse_probe(r.out);
  // t has two drivers, joined by a wired-bus gate whose inputs d2 and d3 drive.
  const LoadedElement* wired = m.driver_of("t");
  ASSERT_NE(wired, nullptr);
  EXPECT_EQ(wired->type, 35);
  ASSERT_EQ(wired->pins.size(), 3u);
  EXPECT_EQ(m.net.at(wired->pins[1]).driver, "d2");
  EXPECT_EQ(m.net.at(wired->pins[2]).driver, "d3");
  EXPECT_EQ(m.el.at("u").pins, (std::vector<std::string>{"z", "t", "w"}));
  EXPECT_EQ(m.el.at("u1.g").pins, (std::vector<std::string>{"w", "a", "b"}));
  // The maximum column on request.
  r = sim_test::load(dir.path(), "top", {"--details", "--delay", "max"});
  EXPECT_TRUE(has("el d1 type 43 strength 3 fall 6 rise 3 turn 9 min 3 ")) << r.out;
}

}  // namespace
