// Memory load text in process: two 16-address RAMs drive nets 1 and 2,
// loaded through a vector of both nets.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_prim.h"
#include "sim/kernel/sim_ram_access.h"
#include "sim/control/sim_print_file.h"
#include "sim/kernel/tests/kernel_model.h"
#include "sim/sim_control_links.h"
#include "sim/sim_logic.h"
#include "sim/sim_ram.h"
#include "sim/sim_vec.h"
#include "sim/stimulus/sim_memload.h"
#include "sim/stimulus/sim_vec_reader.h"

namespace {

std::vector<int> messages;
void record(int, int number, const char*, va_list) { messages.push_back(number); }

struct MemFixture {
  kernel_test::KernelModel m{8};
  sim_vec* vec = nullptr;

  MemFixture() {
    m.add(RAM, {1, 3, 4, 5, 6, 7, 8});
    m.add(RAM, {2, 3, 4, 5, 6, 7, 8});
    m.connect();
    uint32_t addresses = 0;
    EXPECT_EQ(sim_setup_ram(1, &addresses), 0);
    EXPECT_EQ(sim_setup_ram(2, &addresses), 0);
    EXPECT_EQ(addresses, 16u);
    vec = sim_new_vec("MEM");
    sim_add_net_to_vec(vec, 1);
    sim_add_net_to_vec(vec, 2);
    vec->width = 2;
    vec->values = new uint8_t[2];
  }
  ~MemFixture() {
    el_supp_array[1].storage = nullptr;
    el_supp_array[2].storage = nullptr;
    delete[] vec->values;
    vec->values = nullptr;
    sim_free_vec(vec);
  }

  void load(const std::string& text) {
    FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    ASSERT_NE(f, nullptr);
    messages.clear();
    auto saved = sim_links.vmessage;
    sim_links.vmessage = record;
    sim_load_ram_memory(vec, f, "m.mem");
    sim_links.vmessage = saved;
    std::fclose(f);
  }
  // Contents of address a as two letters ("X" for unknown, "?" invalid).
  std::string at(uint32_t a) {
    std::string s;
    for (int el : {1, 2}) {
      const int v = sim_get_ram_addr_data(el, a);
      s.push_back(v == 5 ? '?' : logic_state_chr[v]);
    }
    return s;
  }
};

TEST(MemLoad, ImpliedAndExplicitAddressesPrefillAndEnd) {
  MemFixture f;
  f.load("01\n11 ! comment\n\n00\n@9 1\n0X\nH1\n@4 X\nEnd of data\n@5 11\n");
  EXPECT_EQ(f.at(0), "01");
  EXPECT_EQ(f.at(1), "11");
  EXPECT_EQ(f.at(2), "00");
  EXPECT_EQ(f.at(9), "1X");   // the second column was never written: X
  EXPECT_EQ(f.at(10), "0X");
  EXPECT_EQ(f.at(11), "11");  // H reduced to 1
  EXPECT_EQ(f.at(4), "XX");
  EXPECT_EQ(f.at(5), "XX");   // after "end": not loaded
  EXPECT_EQ(messages, std::vector<int>({21848}));
  // A line overwriting one column keeps the other (pre-filled from the RAM).
  f.load("@1 0\n");
  EXPECT_EQ(f.at(1), "01");
  EXPECT_TRUE(messages.empty());
}

TEST(MemLoad, OutOfRangeAddressesWriteNothing) {
  MemFixture f;
  // 16 is beyond the 16 addresses; 4294967297 does not fit 32 bits and must
  // not wrap onto address 1; 60 digits are no address at all (21848, the
  // next address, still out of range; the "@" is an invalid state).
  f.load("@16 11\n@4294967297 11\n@" + std::string(60, '1') + " 11\n@3x 10\n");
  EXPECT_EQ(messages, std::vector<int>({21846, 21846, 21846, 21846, 21848, 21846, 21846, 21805, 21838, 21803}));
  EXPECT_EQ(f.at(1), "XX");
  EXPECT_EQ(f.at(0), "XX");
  EXPECT_EQ(f.at(3), "X1");  // "x" after the digits is read as a state
}

// The memory dump: one line per address any of the memories knows, in
// ascending order, each memory's character per column; none for all X.
TEST(MemLoad, UnloadListsKnownAddresses) {
  MemFixture f;
  auto dump = [&]() {
    char* buf = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&buf, &size);
    // The dump's table lines are the print file's, which the control
    // provides to the kernel (as a core program's start-up does).
    const sim_control_links_table saved = sim_control_links;
    sim_control_links.pr_names_to_file = sim_pr_names_to_file;
    sim_control_links.pr_node_table_to_file = sim_pr_node_table_to_file;
    sim_unload_ram_memory(f.vec, out);
    sim_control_links = saved;
    std::fclose(out);
    std::string text(buf, size);
    std::free(buf);
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) {
      const std::string line = text.substr(start, nl - start);
      if (!line.empty() && line[0] == ' ' && line.find_first_not_of(' ') != std::string::npos &&
          std::isdigit(static_cast<unsigned char>(line[line.find_first_not_of(' ')])))
        lines.push_back(line.substr(line.find_first_not_of(' ')));
    }
    return lines;
  };
  EXPECT_TRUE(dump().empty());
  f.load("01\n@9 1X\n@3 X0\n");
  EXPECT_EQ(dump(), (std::vector<std::string>{"0 01", "3 X0", "9 1X"}));
}

}  // namespace
