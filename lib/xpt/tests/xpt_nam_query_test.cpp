// Hierarchy queries over the reference design of nam_test_util.h, loaded
// lazily from the working directory as a program would.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lib/xpt/tests/nam_test_util.h"
#include "lib/xpt/tests/xpt_test_util.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_hash.h"
#include "lib/xpt/xpt_nam.h"
#include "lib/xpt/xpt_nam_query.h"

using namespace nam_test;

namespace {

// Puts the reference design into a temporary directory and makes that the working directory, but
// loads nothing itself. The first query of a test finds the file through the circuit name and
// reads it.
class NamQuery : public ::testing::Test {
 protected:
  void SetUp() override {
    // The hierarchy data is global, so anything an earlier test loaded has to go before this
    // design can be read lazily.
    xpt_free_nam_data();
    kyp::test::write_file(dir_ / "design.nam", design_file());
    cwd_ = std::make_unique<xpt_test::ScopedCwd>(dir_.path());
    kyp_env.ckt_name = "design";
    // The net and element counts are the upper limits that the loader accepts for numbers in the
    // file.
    kyp_env.ckt_nets = kDesignNets;
    kyp_env.ckt_elements = kDesignElements;
  }
  void TearDown() override {
    xpt_free_nam_data();
    kyp_env.ckt_name.clear();
    // Dropped here, while dir_ still exists; the directory itself goes only when the fixture is
    // destroyed.
    cwd_.reset();
  }
  kyp::test::TempDir dir_;
  std::unique_ptr<xpt_test::ScopedCwd> cwd_;
};

// Keeps the order of the chain, which the tests compare as well. The root's path is null and
// cannot be made into a string, so it is shown as "(root)".
std::vector<std::string> paths_of(xpt_nam_inst* chain) {
  std::vector<std::string> out;
  for (xpt_nam_inst* i = chain; i; i = i->next) out.push_back(i->path ? i->path : "(root)");
  return out;
}

// The result is a component number, with 0 for a path that is not found. The top model's name is
// stripped as plain text together with a point after it, if there is one: topu1 becomes u1 and is
// found, topx.u1 becomes x.u1 and is not.
TEST_F(NamQuery, PathLookupRule) {
  EXPECT_EQ(xpt_get_one_inst_comp_num("u1.add0", 0), 2);
  EXPECT_EQ(xpt_get_one_inst_comp_num("u2.add0.carry", 0), 4);
  EXPECT_EQ(xpt_get_one_inst_comp_num("top.u1", 0), 3) << "the top model's name in front";
  EXPECT_EQ(xpt_get_one_inst_comp_num("topu1", 0), 3) << "tried as u1";
  EXPECT_EQ(xpt_get_one_inst_comp_num("topx.u1", 0), 0) << "tried as x.u1";
  // The top model's name alone does not stand for the root; an empty or null path does.
  EXPECT_EQ(xpt_get_one_inst_comp_num("top", 0), 0);
  EXPECT_EQ(xpt_get_one_inst_comp_num("", 0), 7) << "the root";
  EXPECT_EQ(xpt_get_one_inst_comp_num(nullptr, 0), 7);
  EXPECT_EQ(xpt_get_one_inst_comp_num("\\u1.\\add0", 0), 2) << "backslashes are ignored";
  EXPECT_EQ(xpt_get_one_inst_comp_num("U1.ADD0", 0), 0);
  EXPECT_EQ(xpt_get_one_inst_comp_num("U1.ADD0", 1), 2);
  EXPECT_EQ(xpt_get_one_inst_comp_num("TOP.u1", 1), 0) << "the top name compares exactly";
}

TEST_F(NamQuery, InstanceDescriptionWithPortsNodesAndGates) {
  xpt_nam_inst* u2 = get_one_inst_struct("u2", 1, 0);
  ASSERT_NE(u2, nullptr);
  EXPECT_STREQ(u2->model_name, "alu");
  EXPECT_STREQ(u2->path, "u2");
  EXPECT_EQ(u2->model, 2);
  EXPECT_EQ(u2->next, nullptr);
  ASSERT_NE(u2->ports, nullptr);
  EXPECT_EQ(u2->ports->pin, 0x2345) << "the low 16 bits of the pin word";
  EXPECT_STREQ(u2->ports->name, "x");
  EXPECT_EQ(u2->ports->net, 2);
  ASSERT_NE(u2->ports->next, nullptr);
  EXPECT_STREQ(u2->ports->next->name, "z");
  EXPECT_EQ(u2->ports->next->net, 5);
  EXPECT_EQ(u2->ports->next->next, nullptr);
  ASSERT_NE(u2->nodes, nullptr);
  EXPECT_STREQ(u2->nodes->name, "n1");
  EXPECT_EQ(u2->nodes->net, 13);
  EXPECT_EQ(u2->nodes->next->net, 14);
  std::vector<int> gates;
  for (xpt_nam_gate* g = u2->gates; g; g = g->next) gates.push_back(g->element);
  // These two also close the root's list below, because the root collects the gates of everything
  // beneath it.
  EXPECT_EQ(gates, (std::vector<int>{7, 5}));
  // Each description returned by a query belongs to the caller and is released with this call.
  xpt_free_nam_inst(u2);

  xpt_nam_inst* root = get_one_inst_struct(nullptr, 1, 0);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->path, nullptr);
  EXPECT_STREQ(root->model_name, "top");
  gates.clear();
  for (xpt_nam_gate* g = root->gates; g; g = g->next) gates.push_back(g->element);
  EXPECT_EQ(gates, (std::vector<int>{6, 4, 1, 7, 5})) << "depth first in slot order";
  xpt_nam_gate* detached = root->gates;
  // Cleared before the detached list is freed, so that releasing the root does not free the same
  // gates a second time.
  root->gates = nullptr;
  EXPECT_EQ(free_nam_comp(detached), nullptr);
  xpt_free_nam_inst(root);

  xpt_nam_inst* leaf = get_one_inst_struct("u1.add0.carry", 0, 0);
  EXPECT_EQ(leaf->gates, nullptr);
  EXPECT_EQ(leaf->nodes, nullptr);
  xpt_free_nam_inst(leaf);
  // An unknown path gives null, whereas a component number out of range gives an empty description
  // that still has to be released.
  EXPECT_EQ(get_one_inst_struct("nowhere", 1, 0), nullptr);
  xpt_free_nam_inst(get_nam_data_for_comp(99, 1));  // out of range: an empty description
}

TEST_F(NamQuery, InstancesOfAModelAndTheWholeHierarchy) {
  xpt_nam_inst* alus = get_all_inst_struct("alu", 0, 0);
  // The chain runs from the higher component number to the lower: u2 is component 6, u1 is
  // component 3.
  EXPECT_EQ(paths_of(alus), (std::vector<std::string>{"u2", "u1"}));
  xpt_free_nam_inst(alus);
  EXPECT_EQ(get_all_inst_struct("ALU", 0, 0), nullptr);
  alus = get_all_inst_struct("ALU", 0, 1);
  EXPECT_EQ(paths_of(alus).size(), 2u);
  xpt_free_nam_inst(alus);
  xpt_nam_inst* tops = get_all_inst_struct("top", 1, 0);
  EXPECT_EQ(paths_of(tops), (std::vector<std::string>{"(root)"}));
  xpt_free_nam_inst(tops);

  // An empty path starts at the root and a named one at that instance, so u2 gives three entries
  // out of the seven. A parent comes before its children, and siblings follow in slot order.
  xpt_nam_inst* all = xpt_get_all_hier_struct("");
  EXPECT_EQ(paths_of(all), (std::vector<std::string>{"(root)", "u1", "u1.add0", "u1.add0.carry", "u2",
                                                     "u2.add0", "u2.add0.carry"}));
  for (xpt_nam_inst* i = all; i; i = i->next) EXPECT_EQ(i->gates, nullptr);
  xpt_free_nam_inst(all);
  all = xpt_get_all_hier_struct("u2");
  EXPECT_EQ(paths_of(all), (std::vector<std::string>{"u2", "u2.add0", "u2.add0.carry"}));
  xpt_free_nam_inst(all);
  EXPECT_EQ(xpt_get_all_hier_struct("U2"), nullptr) << "case kept";
}

// The text after the last point is the net name and the text before it the instance path, so
// top.u2.n1 looks for n1 in u2. The result is 0 when either part is not found. The same node name
// stands for a different net in each instance: n1 is net 10 in u1 and net 13 in u2.
TEST_F(NamQuery, NetNames) {
  EXPECT_EQ(get_netnum_from_netname("u1.n1", 0), 10);
  EXPECT_EQ(get_netnum_from_netname("u1.z", 0), 3);
  EXPECT_EQ(get_netnum_from_netname("u1.x", 0), 1) << "a port wins over a node of the same name";
  EXPECT_EQ(get_netnum_from_netname("y", 0), 2) << "no point: the root";
  EXPECT_EQ(get_netnum_from_netname("w", 0), 3);
  EXPECT_EQ(get_netnum_from_netname("top.u2.n1", 0), 13);
  EXPECT_EQ(get_netnum_from_netname("u1.N1", 0), 0);
  EXPECT_EQ(get_netnum_from_netname("U1.N1", 1), 10);
  EXPECT_EQ(get_netnum_from_netname("\\u1.n1", 0), 10) << "backslashes ignored in the path";
  EXPECT_EQ(get_netnum_from_netname("u1.\\n1", 0), 0) << "but not in the net name";
  EXPECT_EQ(get_netnum_from_netname("nowhere.n1", 0), 0);
  // A path far longer than those in the design must simply not be found.
  std::string long_name = std::string(5000, 'p') + ".n1";
  EXPECT_EQ(get_netnum_from_netname(long_name.c_str(), 0), 0);
  EXPECT_EQ(get_netnum_from_netname(nullptr, 0), 0);
}

// Ports are numbered from 0 here, so net 3 in u1 gives port 1, the z that follows x. A null path
// means the root.
TEST_F(NamQuery, PortOfANet) {
  int model = -1, port = -1;
  EXPECT_EQ(bGetModelPortFromNet(nullptr, 2, &model, &port), 1);
  EXPECT_EQ(model, 1);
  EXPECT_EQ(port, 1);
  EXPECT_EQ(bGetModelPortFromNet("u1", 3, &model, &port), 1);
  EXPECT_EQ(model, 2);
  EXPECT_EQ(port, 1);
  // Reset so that the 0 expected next must come from the call.
  port = -1;
  EXPECT_EQ(bGetModelPortFromNet("top.u1", 1, &model, &port), 1) << "the top model's name in front";
  EXPECT_EQ(port, 0);
  model = -1;
  EXPECT_EQ(bGetModelPortFromNet("u1", 99, &model, &port), 0);
  EXPECT_EQ(model, 2) << "the model is stored even without a port on the net";
  // Null and the empty string differ in this query, although the path lookup treats both as the
  // root.
  EXPECT_EQ(bGetModelPortFromNet("", 2, &model, &port), 0) << "an empty path finds nothing here";
  EXPECT_EQ(bGetModelPortFromNet("\\u1", 3, &model, &port), 0) << "the path must match exactly";
}

// Models and components are numbered from 1 and ports from 0. Numbers outside the range give null,
// or -1 where the result is a number.
TEST_F(NamQuery, ModelAndComponentRecords) {
  EXPECT_EQ(xpt_get_nam_smodel_count(), 4);
  EXPECT_EQ(xpt_get_nam_scomp_count(), 7);
  EXPECT_EQ(get_nam_file_version_number(), 3400);
  // A model number out of range also prints a message, and the test checks the text for both ends
  // of the range.
  testing::internal::CaptureStdout();
  EXPECT_EQ(xpt_get_nam_smodel(0), nullptr);
  EXPECT_EQ(xpt_get_nam_smodel_name(5), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "request for smodel 0 denied:  range 1..4\nrequest for smodel 5 denied:  range 1..4\n");
  EXPECT_STREQ(xpt_get_nam_smodel(3)->name, "adder");
  EXPECT_STREQ(xpt_get_nam_smodel_name(2), "alu");
  EXPECT_EQ(xpt_get_nam_smodel_num("ALU", 1), 2);
  EXPECT_EQ(xpt_get_nam_smodel_num("ALU", 0), -1);
  EXPECT_EQ(xpt_get_nam_smodel_num("cell", 0), 4);
  EXPECT_EQ(xpt_get_nam_smodel_num("", 0), -1);
  EXPECT_EQ(xpt_get_nam_smodel_num(nullptr, 0), -1);
  EXPECT_EQ(xpt_get_nam_model_flag(4), 8);
  EXPECT_EQ(xpt_get_nam_model_flag(1), 0);
  EXPECT_EQ(xpt_get_nam_model_flag(5), -1);
  EXPECT_EQ(xpt_get_nam_scomp(7)->model, 1);
  EXPECT_EQ(xpt_get_nam_scomp(0), nullptr);
  EXPECT_EQ(xpt_get_nam_scomp(8), nullptr);
  EXPECT_EQ(xpt_get_nam_scomp_name(7), nullptr) << "the root";
  EXPECT_STREQ(xpt_get_nam_scomp_name(3), "u1");
  EXPECT_EQ(xpt_get_nam_outer_scomp(), xpt_get_nam_scomp(7));
  EXPECT_STREQ(xpt_get_nam_port_name(2, 1), "z");
  EXPECT_EQ(xpt_get_nam_port_name(2, 2), nullptr);
  EXPECT_EQ(xpt_get_nam_port_name(2, -1), nullptr);
  EXPECT_EQ(xpt_get_nam_port_name(9, 0), nullptr);
  EXPECT_EQ(xpt_get_nam_port_num(2, "Z", 1), 1);
  EXPECT_EQ(xpt_get_nam_port_num(2, "Z", 0), -1);
  EXPECT_EQ(xpt_get_nam_port_num(0, "x", 0), -1);
}

// Component 1 is of model 1 and so is the root, while component 2 is of model 2 and no slot leads
// to it. Component 2 therefore has no path either, and being the higher one it answers the query
// without a path.
TEST_F(NamQuery, OuterComponentIsTheLastEvenWhenTheRootIsAnother) {
  kyp::test::write_file(dir_ / "other.nam",
                        nam_file({{"top", 0, {}, {}, {}}, {"sub", 0, {}, {}, {}}},
                                 {{1, {}, {}, {}}, {2, {}, {}, {}}}));
  // Changed before the first query, so this file is loaded and the one from SetUp is never read.
  kyp_env.ckt_name = "other";
  EXPECT_EQ(xpt_get_one_inst_comp_num(nullptr, 0), 2) << "the highest component without a path";
  EXPECT_EQ(xpt_get_nam_outer_scomp(), xpt_get_nam_scomp(2));
  EXPECT_EQ(xpt_nam_data.comp_model_names[1], std::string("top")) << "the root is component 1";
}

TEST(XptHash, HomeSlotAndProbeStep) {
  unsigned step = 0;
  // The mask 7 stands for the remainder by 8: 100 leaves 4, and 100 / 8 = 12 leaves 4 as well.
  EXPECT_EQ(xpt_hash("d", &step, 8), 4u);  // h = 100: 100 & 7, (100 / 8) & 7
  EXPECT_EQ(step, 4u);
  EXPECT_EQ(xpt_hash("d", &step, 10), 0u);
  // 100 / 10 = 10 leaves 0 for a table of 10. A step of 0 would probe the same slot for ever.
  EXPECT_EQ(step, 1u) << "a step of 0 becomes 1";
  EXPECT_EQ(xpt_hash("D", &step, 10), 0u) << "case folded";
  unsigned h = 0;
  // The expected hash is built here by hand: 97, then 97 * 31 + 92 = 3099, then 3099 * 31 + 98 =
  // 96167. With 557 slots that gives slot 363 and step 172.
  for (char c : std::string("a\\b")) h = 31 * h + static_cast<unsigned char>(c);
  EXPECT_EQ(xpt_hash("a\\b", &step, 557), h % 557) << "backslashes count";
  EXPECT_EQ(step, (h / 557) % 557);
}

TEST(XptHash, PrimeList) {
  EXPECT_EQ(xpt_prime_of_at_least(0), 557);
  EXPECT_EQ(xpt_prime_of_at_least(556), 557);
  // An argument equal to an entry gets the next entry, so the result is strictly above the
  // argument. Past the last entry the result is 0.
  EXPECT_EQ(xpt_prime_of_at_least(557), 1231);
  EXPECT_EQ(xpt_prime_of_at_least(33552520), 33552521);
  EXPECT_EQ(xpt_prime_of_at_least(33552521), 0);
}

}  // namespace
