// The interrupt menu in process, where the fault-effect counts can be set
// directly: a fault-simulation run reaches the menu only through a signal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_pools.h"
#include "sim/kernel/sim_fault_counts.h"
#include "sim/stimulus/sim_interrupt.h"

namespace {

// Runs the menu with `answers` as standard input; returns what it printed.
std::string run_menu(const std::string& answers) {
  char path[] = "/tmp/kyp_menu_XXXXXX";
  const int fd = ::mkstemp(path);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(::write(fd, answers.data(), answers.size()), static_cast<ssize_t>(answers.size()));
  ::lseek(fd, 0, SEEK_SET);
  std::fflush(stdin);
  const int saved = ::dup(0);
  ::dup2(fd, 0);
  ::close(fd);
  ::unlink(path);
  std::clearerr(stdin);
  testing::internal::CaptureStdout();
  sim_interrupt_handler();
  const std::string out = testing::internal::GetCapturedStdout();
  ::dup2(saved, 0);
  ::close(saved);
  std::clearerr(stdin);
  return out;
}

// The memory choice of a fault simulation reports the fault effects made
// and, separately, those in use.
TEST(InterruptMenu, MemoryChoiceShowsActiveFaultEffects) {
  const int old_flag = fault_sim_flag;
  const long old_made = FE_count;
  const uint64_t old_active = active_FE_count;
  fault_sim_flag = 1;
  FE_count = 10;
  active_FE_count = 3;
  const std::string out = run_menu("m\nr\n");
  fault_sim_flag = old_flag;
  FE_count = old_made;
  active_FE_count = old_active;
  EXPECT_NE(out.find("    q - quit fault simulation\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Number of bytes allocated for FEs   = 400   (10)\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Number of bytes active for FEs      = 120   (3)\n"), std::string::npos) << out;
}

}  // namespace
