// The main control of the simulator program and the command loop shared
// with the testability advisor.
//
// simcontrol: options; a distributed master hands over to `dfsim_main`; a
// worker fetches its argument line from its master; start-up
// (`sim_init_circuit`); then a batch run of all vectors, or (with -i, or
// when the break-key menu asked for it during the batch run) the command
// loop, which prompts only before lines read from standard input and ends
// the run with status 0 at the end of standard input.
#pragma once

// The whole life of the simulator program after its entry set the identity
// flags and saved the arguments in `simmain_argc` / `simmain_argv`.
[[noreturn]] void simcontrol();

// The command loop of the testability advisor, after its start-up: notes
// "Commands executed from standard input." in a separate log first.
[[noreturn]] void sim_dft_command_loop();

// The command loop: reads and runs lines from `sim_stdin`, falling back to
// standard input when a command file ends; ends the run with
// exit_simulation(0) at the end of standard input.
[[noreturn]] void sim_command_loop();
