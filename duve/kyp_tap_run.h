// The testability-number program's flow, in a library so that test probes
// can run it with a stage hook.
#pragma once

// Stages at which the hook is called.
enum kyp_tap_stage : int {
  KYP_TAP_LOADING = 1,  // before the circuit is loaded
  KYP_TAP_WRITING = 2,  // after the header line went to the temporary file
};

// Called, when set, at each stage (test probes raise signals there).
extern void (*kyp_tap_stage_hook)(int stage);

// Exit status after an interrupt.
inline constexpr int KYP_TAP_INTERRUPT_STATUS = 130;

// The whole program: options, start-up, numbers, the <model>.tap file.
// Returns 0 after the file is in place; fatal messages end the process
// with status 18, an interrupt with KYP_TAP_INTERRUPT_STATUS.
int kyp_tap_main(int argc, char** argv);
