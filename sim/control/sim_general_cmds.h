// The run command and the general commands of every core program (prompt,
// echocmd, echostring, mem_limit, mem_reserve, quit, info version) with
// their registration: the class headings, aliases, info subcommands and the
// keywords of "show".
#pragma once

// Registers prompts, headings and general commands (simulators and test
// generator); called once by the start-up.
void sim_init_sim_commands();
// The same for the testability advisor.
void sim_init_dft_commands();

// "sim" / "run" / "r": runs until the optional time count (relative to the
// current time, one leading "+") or to the end of the vectors, then prints
// the stop message and clears the reasons that let the next run continue.
void sim_cmd(char* args);

// "info version": the banner line on the command output.
void version_info(char* args);
