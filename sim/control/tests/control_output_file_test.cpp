// Output file commands in process: inside a vector file's command block only
// plain file names are taken (21851) and the setting stays.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_env.h"
#include "sim/control/sim_messages.h"
#include "sim/control/sim_output_file_cmds.h"
#include "sim/stimulus/sim_vec_reader.h"
#include "tests/support/kyp_test.h"

namespace {

// Calls three output file commands directly in the test process with the message link replaced by
// a recorder, so that each refusal shows up as a number in this shared list; the globals and links
// it changes are put back by hand at the end.
std::vector<int> numbers;

void record(int, int number, const char*, va_list) { numbers.push_back(number); }

TEST(OutputFileCommands, VectorFileBlocksTakeOnlyPlainNames) {
  xpt_init_xpt_env("LSIM", "Logic Simulator", KYP_RELEASE_STRING, "test");
  sim_links.vmessage = record;
  FILE* saved = sim_stdout;
  sim_stdout = std::tmpfile();
  ASSERT_NE(sim_stdout, nullptr);
  sim_reading_vector_cmd_block = 1;
  const char* before = tvc_file_name;
  for (const char* path : {"/tmp/evil.vec", "../up.vec", ".hidden"}) {
    numbers.clear();
    // The commands take a writable char*, so the literal is copied first. Each name must give
    // 21851 once per command and leave the tvc_file_name pointer unchanged.
    std::string text = path;
    tvc_cmd(text.data());
    dct_cmd(text.data());
    spt_cmd(text.data());
    EXPECT_EQ(numbers, (std::vector<int>{21851, 21851, 21851})) << path;
    EXPECT_EQ(tvc_file_name, before);
  }
  sim_reading_vector_cmd_block = 0;
  std::fclose(sim_stdout);
  sim_stdout = saved;
  sim_links_reset();
}

}  // namespace
