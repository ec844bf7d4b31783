// Implication and justification of the sequential search against brute
// force: seeded random combinational circuits (up to 8 inputs and 40
// gates of AND, NAND, OR, NOR, XOR, XNOR, BUF, INV) and c17, one fault
// each, requirement sets (gate, machine, value) read off a random input
// vector or drawn at random. Every input vector is simulated in the good
// and the faulty machine; after imply_check:
//   - a set some vector satisfies never fails;
//   - every known value holds in every satisfying vector;
// and after consis_drivec on the frame, a three-valued simulation of the
// frame's primary-input values (X left X) gives every required value in
// both machines.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "atg/tests/atg_seq_model.h"
#include "lib/xpt/xpt_syscalls.h"
#include "tests/support/kyp_test.h"

namespace {

using seq_test::pi;
constexpr int X = ATG_VX;

// A positive reference is a gate number; a negative one, made by pi(), stands for a primary input.
struct gate_desc {
  int type;
  std::vector<int> ins;  // seq_test input references
};
// Each gate must come after the gates it reads, because simulate makes one pass in list order.
// random_circuit ensures this by its choice of inputs; read_bench keeps the order of the file and
// depends on it.
struct circuit {
  int inputs = 0;
  std::vector<gate_desc> gates;  // element i+1
};
// The pin is a zero-based index into the gate's inputs.
struct fault_desc {
  int gate, pin, value;  // pin -1: output fault
};
// Machine 0 is the good one, 1 the faulty one.
struct requirement {
  int gate, machine, value;
};

// Takes 0 and 1 only, since the inverted types are formed as 1 minus the result. INV is the
// default case.
int eval(int type, const std::vector<int>& v) {
  int a = 1, o = 0, x = 0;
  for (int b : v) a &= b, o |= b, x ^= b;
  switch (type) {
    case AND_GATE: return a;
    case NAND_GATE: return 1 - a;
    case OR_GATE: return o;
    case NOR_GATE: return 1 - o;
    case XOR_GATE: return x;
    case XNOR_GATE: return 1 - x;
    case BUF: return v[0];
    default: return 1 - v[0];
  }
}

// Three-valued evaluation (0, 1, 2 = X).
int eval3(int type, const std::vector<int>& v) {
  // With all inputs known the two-valued result stands. Otherwise a controlling input can still
  // decide the output: NAND of 0 and X is 1, while AND of 1 and X stays X. XOR and XNOR have no
  // controlling value, so one X makes them X.
  bool any_x = false;
  for (int b : v) any_x |= b == X;
  if (!any_x) return eval(type, v);
  const bool inv = type == NAND_GATE || type == NOR_GATE;
  if (type == AND_GATE || type == NAND_GATE || type == OR_GATE || type == NOR_GATE) {
    const int c = type == AND_GATE || type == NAND_GATE ? 0 : 1;
    for (int b : v)
      if (b == c) return inv ? 1 - c : c;
  }
  return X;
}

// Values of every gate (model numbering) for the input vector, with or
// without the fault; `three` evaluates with X.
std::vector<int> simulate(const circuit& c, const std::vector<int>& in, const fault_desc* f, bool three) {
  const int n = static_cast<int>(c.gates.size());
  // Index 0 is unused, gates take 1 to n and primary inputs n+1 onward. This matches the model's
  // numbering, so values can be compared by index.
  std::vector<int> val(static_cast<size_t>(n + c.inputs + 1), X);
  for (int k = 1; k <= c.inputs; ++k) val[n + k] = in[k - 1];
  for (int g = 1; g <= n; ++g) {
    const gate_desc& d = c.gates[g - 1];
    std::vector<int> v;
    for (size_t i = 0; i < d.ins.size(); ++i) {
      // A negative reference r is found at n - r: with 6 gates, -2 reads element 8, the second
      // input.
      int b = val[d.ins[i] < 0 ? n - d.ins[i] : d.ins[i]];
      // A pin fault changes what this gate reads and nothing else; the driver and its other
      // readers keep the real value.
      if (f && f->gate == g && f->pin == static_cast<int>(i)) b = f->value;
      v.push_back(b);
    }
    val[g] = three ? eval3(d.type, v) : eval(d.type, v);
    // An output fault is applied after evaluation, so every later reader sees the stuck value.
    if (f && f->gate == g && f->pin < 0) val[g] = f->value;
  }
  return val;
}

circuit random_circuit(std::mt19937& rng) {
  static const int kTypes[] = {AND_GATE, NAND_GATE, OR_GATE, NOR_GATE, XOR_GATE, XNOR_GATE, BUF, INV};
  circuit c;
  // Gives 2 to 8 inputs, which keeps the exhaustive check at 256 vectors or fewer.
  c.inputs = 2 + static_cast<int>(rng() % 7);
  const int n = 3 + static_cast<int>(rng() % 38);
  for (int g = 1; g <= n; ++g) {
    gate_desc d;
    d.type = kTypes[rng() % 8];
    const int k = d.type == BUF || d.type == INV ? 1 : d.type == XOR_GATE || d.type == XNOR_GATE ? 2
                                                                                          : 2 + static_cast<int>(rng() % 2);
    for (int i = 0; i < k; ++i) {
      // The range covers the inputs and the gates before g, so no loop can form. With 3 inputs and
      // g = 4, pick runs from 0 to 5: 0 to 2 are the inputs, 3 to 5 become gates 1 to 3. The same
      // source may be picked for two pins.
      const int pick = static_cast<int>(rng() % static_cast<unsigned>(c.inputs + g - 1));
      d.ins.push_back(pick < c.inputs ? pi(pick + 1) : pick - c.inputs + 1);
    }
    c.gates.push_back(d);
  }
  return c;
}

circuit read_bench(const std::string& path) {
  std::ifstream in(path);
  std::map<std::string, int> pis, gates;
  std::vector<std::pair<std::string, std::vector<std::string>>> defs;
  std::vector<int> types;
  circuit c;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    // Turning the punctuation into blanks makes the line plain words: "a = NAND(b, c)" reads as a,
    // NAND, b, c, and "INPUT(b)" as INPUT, b.
    for (char& ch : line)
      if (ch == '(' || ch == ')' || ch == ',' || ch == '=') ch = ' ';
    std::istringstream ws(line);
    std::string a, b;
    ws >> a >> b;
    if (a == "INPUT") {
      pis[b] = ++c.inputs;
    } else if (a != "OUTPUT") {
      std::vector<std::string> ins;
      for (std::string w; ws >> w;) ins.push_back(w);
      gates[a] = static_cast<int>(defs.size()) + 1;
      defs.emplace_back(b, ins);
      types.push_back(b == "NAND" ? NAND_GATE : b == "AND" ? AND_GATE : b == "OR" ? OR_GATE : b == "NOR" ? NOR_GATE
                      : b == "NOT" ? INV : BUF);
    }
  }
  // Names are resolved in a second pass, when the number of every gate is known.
  for (size_t i = 0; i < defs.size(); ++i) {
    gate_desc d{types[i], {}};
    for (const std::string& w : defs[i].second) d.ins.push_back(pis.count(w) ? pi(pis[w]) : gates[w]);
    c.gates.push_back(d);
  }
  return c;
}

// Counts what was really exercised, so that the tests can reject a run in which the checks had
// almost nothing to check.
struct tally {
  int sets = 0, satisfiable = 0, implied_values = 0, justified = 0;
};

// Builds the model of c with the fault, imposes the requirements, runs
// implication and (when it succeeds) justification, and checks both
// against every input vector.
void check_set(const circuit& c, const fault_desc& f, const std::vector<requirement>& reqs, tally& t) {
  seq_test::model m;
  for (const gate_desc& d : c.gates) m.add(d.type, d.ins);
  m.build(c.inputs);
  m.reach_from(f.gate);
  // The search reads its time limit from globals. The clock starts here under a very large limit,
  // so that running out of time does not pass for a failed justification.
  cpu_limit = 1000000;
  begin_cpu_time = xpt_cpu_time();
  if (f.pin < 0) {
    seq_test::output_fault(f.gate, f.value);
  } else {
    // For a fault on an input the globals name the gate and its pin.
    faulty_gate = f.gate;
    gate_input_test = 1;
    fan_no = f.pin;
    stuck_val = f.value;
  }
  for (const requirement& r : reqs) seq_test::require(r.gate, r.machine, r.value);
  imply_check();

  const int n = static_cast<int>(c.gates.size());
  const int total = n + c.inputs + 1;
  std::vector<std::vector<int>> sat_good, sat_faulty;
  // Bit k of v is the value of input k+1, so the loop covers every input vector.
  for (int v = 0; v < (1 << c.inputs); ++v) {
    std::vector<int> in;
    for (int k = 0; k < c.inputs; ++k) in.push_back((v >> k) & 1);
    const auto good = simulate(c, in, nullptr, false), faulty = simulate(c, in, &f, false);
    bool ok = true;
    for (const requirement& r : reqs) ok &= (r.machine == 0 ? good : faulty)[r.gate] == r.value;
    // Both lists grow together: index s means the same vector in each.
    if (ok) sat_good.push_back(good), sat_faulty.push_back(faulty);
  }
  ++t.sets;
  std::ostringstream what;
  what << "fault " << f.gate << "/" << f.pin << " s-a-" << f.value << ", requirements";
  for (const requirement& r : reqs) what << " (" << r.gate << "," << r.machine << "," << r.value << ")";
  what << "; circuit (" << c.inputs << " inputs after element " << n << "):";
  for (int g = 1; g <= n; ++g) {
    what << " " << g << "=" << c.gates[g - 1].type << "(";
    for (int r : c.gates[g - 1].ins) what << (r < 0 ? n - r : r) << " ";
    what << ")";
  }
  if (!sat_good.empty()) {
    ++t.satisfiable;
    ASSERT_EQ(FAIL, 0) << "a satisfiable set failed: " << what.str();
  }
  // Failing is correct here, as no vector satisfies the set. The reverse is not demanded:
  // implication may miss that a set is impossible and go on.
  if (FAIL) return;
  for (int g = 1; g < total; ++g) {
    for (int mach = 0; mach < 2; ++mach) {
      const int v = seq_value(g, mach);
      if (v != 0 && v != 1) continue;
      ++t.implied_values;
      // With no satisfying vector this loop checks nothing, though the value has been counted.
      for (size_t s = 0; s < sat_good.size(); ++s)
        ASSERT_EQ((mach == 0 ? sat_good : sat_faulty)[s][g], v)
            << "gate " << g << " machine " << mach << " implied wrongly: " << what.str();
    }
  }

  update_ConDecInc();
  // An empty frontier means implication alone has met every requirement, and no choices remain to
  // be made.
  if (jfront != nullptr) consis_drivec(0);
  if (FAIL) {
    // Giving up on a satisfiable set is accepted if DOUBTFUL is raised, since the failure then
    // does not claim to be a proof.
    EXPECT_TRUE(sat_good.empty() || DOUBTFUL) << "justification failed on a satisfiable set: " << what.str();
    return;
  }
  std::vector<int> in;
  // The good value is enough, because a primary input has the same value in both machines.
  for (int k = 1; k <= c.inputs; ++k) in.push_back(gate_buf[n + k]->values[0]);
  // Inputs left X stay X here. If a required value depended on one of them, the simulation would
  // give X and the comparison below would fail.
  const auto good = simulate(c, in, nullptr, true), faulty = simulate(c, in, &f, true);
  for (const requirement& r : reqs) {
    // An input nothing reads is skipped by the implication: no value to
    // justify.
    if (gate_buf[r.gate]->no_fanout == 0 && gate_buf[r.gate]->po_mark != ATG_PO_MARK) continue;
    ASSERT_EQ((r.machine == 0 ? good : faulty)[r.gate], r.value) << "requirement on " << r.gate << " not justified, inputs " << testing::PrintToString(in) << ": " << what.str();
  }
  ++t.justified;
}

void run_circuit(const circuit& c, std::mt19937& rng, int sets, tally& t) {
  const int n = static_cast<int>(c.gates.size());
  for (int s = 0; s < sets; ++s) {
    fault_desc f;
    f.gate = 1 + static_cast<int>(rng() % static_cast<unsigned>(n));
    const int fanin = static_cast<int>(c.gates[f.gate - 1].ins.size());
    f.pin = rng() % 2 ? -1 : static_cast<int>(rng() % static_cast<unsigned>(fanin));
    f.value = static_cast<int>(rng() % 2);
    const int k = 1 + static_cast<int>(rng() % 4);
    std::vector<requirement> reqs;
    // Two sets in three take their values from one simulated vector and are satisfiable by
    // construction. The others are random and may contradict themselves.
    const bool from_vector = rng() % 3 != 0;
    std::vector<int> in;
    for (int i = 0; i < c.inputs; ++i) in.push_back(static_cast<int>(rng() % 2));
    const auto good = simulate(c, in, nullptr, false), faulty = simulate(c, in, &f, false);
    for (int i = 0; i < k; ++i) {
      const int g = 1 + static_cast<int>(rng() % static_cast<unsigned>(n + c.inputs));
      const int mach = static_cast<int>(rng() % 2);
      const int v = from_vector ? (mach == 0 ? good : faulty)[g] : static_cast<int>(rng() % 2);
      // A gate and machine already in the set are skipped, so random values cannot demand both 0
      // and 1 there. The set may end up smaller than k but holds at least one requirement.
      bool dup = false;
      for (const requirement& r : reqs) dup |= r.gate == g && r.machine == mach;
      if (!dup) reqs.push_back({g, mach, v});
    }
    check_set(c, f, reqs, t);
    // A fatal assertion returns from check_set alone, so the loop has to stop by itself.
    if (testing::Test::HasFatalFailure()) return;
  }
}

TEST(SeqOracle, RandomCircuitsAgainstEveryInputVector) {
  // The seed is fixed and the generator's sequence is standardised, so a failing circuit comes
  // back on the next run.
  std::mt19937 rng(20261218);
  tally t;
  for (int circuit_no = 0; circuit_no < 150; ++circuit_no) {
    const circuit c = random_circuit(rng);
    run_circuit(c, rng, 20, t);
    if (HasFatalFailure()) return;
  }
  // These floors keep the test from passing emptily, for instance if nearly every set were
  // unsatisfiable or abandoned before the final check.
  EXPECT_GT(t.satisfiable, t.sets / 3);
  EXPECT_GT(t.justified, t.satisfiable / 2);
  EXPECT_GT(t.implied_values, t.sets);
  std::printf("sets %d, satisfiable %d, justified %d, implied values checked %d\n", t.sets, t.satisfiable,
              t.justified, t.implied_values);
}

TEST(SeqOracle, C17) {
  auto dir = kyp::test::circuits_dir();
  if (!dir) GTEST_SKIP() << "benchmark circuits folder not found (set the CMake cache variable KYP_CIRCUITS_DIR)";
  const circuit c = read_bench((*dir / "iscas85" / "c17.bench").string());
  // Confirms that the netlist was read in full before the search is judged on it.
  ASSERT_EQ(c.gates.size(), 6u);
  std::mt19937 rng(17);
  tally t;
  run_circuit(c, rng, 400, t);
  EXPECT_GT(t.justified, 0);
}

}  // namespace
