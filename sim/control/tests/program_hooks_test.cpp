// The core's program-hook table: the core calls through the table the
// program installed, an entry left null stays neutral, and a process that
// installs nothing runs with the neutral table. Each case runs in a fresh
// child process, since installing a table is process-wide.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "lib/xpt/sim_core_links.h"
#include "sim/control/sim_messages.h"
#include "sim/control/sim_startup.h"
#include "sim/kernel/sim_program_hooks.h"
#include "sim/stimulus/sim_interrupt.h"

namespace {

[[noreturn]] void end_run_at_once(int status) {
  std::fflush(nullptr);
  std::_Exit(status);
}

// A fatal core message in a test-generator run past its set-up; the end of
// run is cut short (there is no circuit to report on).
void fatal_message_after_generator_setup() {
  sim_control_install_links();
  sim_links.exit_simulation = end_run_at_once;
  atpg_flag = 1;
  sim_init_env_setup = 1;
  sim_xpt_err(4, 99999, "a fatal message");
}

// Stands for the test generator's end of run, which does not return.
int terminate_and_report(int status) {
  std::fprintf(stderr, "installed call_atg_terminate(%d)\n", status);
  end_run_at_once(41);
}

int interrupt_and_report(int choice, char* rest) {
  std::fprintf(stderr, "installed atg_interrupt_option('%c', \"%s\")\n", choice, rest != nullptr ? rest : "(null)");
  return 0;
}

// Feeds `text` to standard input.
void stdin_from(const char* text) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::write(fds[1], text, std::strlen(text)), static_cast<ssize_t>(std::strlen(text)));
  ::close(fds[1]);
  ASSERT_EQ(::dup2(fds[0], STDIN_FILENO), STDIN_FILENO);
  ::close(fds[0]);
}

class ProgramHooksDeathTest : public testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(ProgramHooksDeathTest, FatalMessageEndsTheGeneratorThroughTheInstalledTable) {
  EXPECT_EXIT(
      {
        core_program_hooks hooks{};
        hooks.call_atg_terminate = terminate_and_report;
        sim_install_program_hooks(hooks);
        fatal_message_after_generator_setup();
      },
      testing::ExitedWithCode(41), "installed call_atg_terminate\\(18\\)");
}

TEST_F(ProgramHooksDeathTest, WithoutAnInstalledTableTheFatalPathEndsWithStatus18) {
  // The neutral terminate returns; the run ends through exit_simulation.
  EXPECT_EXIT(fatal_message_after_generator_setup(), testing::ExitedWithCode(18), "");
}

TEST_F(ProgramHooksDeathTest, DefaultTableIsTheNeutralOne) {
  EXPECT_EXIT(
      {
        const core_program_hooks& h = sim_program_hooks();
        const core_program_hooks& n = sim_neutral_program_hooks;
        const bool same = h.call_atg_terminate == n.call_atg_terminate &&
                          h.atg_interrupt_option == n.atg_interrupt_option &&
                          h.dft_collect_data == n.dft_collect_data &&
                          h.atg_lookup_global_pin_freeze == n.atg_lookup_global_pin_freeze &&
                          h.print_bml_var_value == n.print_bml_var_value && h.alloc_num_descr == n.alloc_num_descr &&
                          h.spool_num_list == n.spool_num_list;
        const bool neutral = n.call_atg_terminate(18) == 0 && n.dft_collect_data(7) == 7 &&
                             n.atg_lookup_global_pin_freeze(1) == nullptr && n.print_bml_var_value(nullptr) == 0 &&
                             n.alloc_num_descr(5) == nullptr && n.spool_num_list(nullptr) == 0;
        end_run_at_once(same && neutral ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(ProgramHooksDeathTest, InterruptMenuHandsItsChoiceToTheInstalledTable) {
  // Only the interrupt entry is given: the others stay neutral.
  EXPECT_EXIT(
      {
        stdin_from("a some words\nr\n");
        core_program_hooks hooks{};
        hooks.atg_interrupt_option = interrupt_and_report;
        sim_install_program_hooks(hooks);
        sim_interrupt_handler();
        const core_program_hooks& h = sim_program_hooks();
        end_run_at_once(h.dft_collect_data == sim_neutral_program_hooks.dft_collect_data ? 0 : 1);
      },
      testing::ExitedWithCode(0), "installed atg_interrupt_option\\('a', \" ?some words\"\\)");
}

}  // namespace
