// Running command lines: the line reader shared by every command input
// (terminal, command files, vector-file command blocks), the executor with
// its echo, user-defined commands and output redirection, and the reading of
// command bodies.
//
// Lines: a tab counts as a blank, a backslash before the newline joins the
// next line, and the line ends at the first "--" or "//" outside an escaped
// name. A character outside ASCII drops the line (20713) and closes a
// command file. Redirection: "> file" or ">> file" after a command's
// arguments sends that one command's output (`sim_stdout`) into the file,
// placed in the output model's directory when the name is plain.
#pragma once

#include <cstdio>

// sim_stdin, continue_cmd_executed (stimulus), echo_command_echo_file
// (kernel) and sim_reading_init_file are the lower floors' settings.
#include "sim/kernel/sim_kernel_settings.h"
#include "sim/sim_control_settings.h"
#include "sim/stimulus/sim_stimulus_settings.h"

struct cmd_line;

// Command files being read (20 is fatal) and body lines of user-defined
// commands run since a body last finished (20 is fatal).
extern int include_level;
extern int user_cmd_line_count;

// 1 while a start-up file runs: every command is echoed into the log.
extern int echo_log_command_flag;

// The prompt for a line read from standard input (full-scan test generator,
// logic-simulation mode, debug mode, else `sim_prompt`).
const char* sim_current_prompt();

// Reads one command line from `sim_stdin` (printing the prompt first when it
// is standard input). Returns the line, valid until the next line is read,
// or null at end of input or after a non-ASCII character.
char* read_line();

// Runs one command line; null does nothing.
void execute_command(const char* line);

// Reads lines up to a line "end" (any case) from `sim_stdin`, without
// prompt, and returns the non-empty ones, trimmed, as a body (null for none).
cmd_line* read_command_lines();

// Cuts a redirection off the argument text (in place) and redirects
// `sim_stdout` to the file; returns 1 when redirected, else 0.
int sim_redirect_output(char* args);

// Makes standard output the base of the command-output stack and
// `sim_stdout` (start of a core program).
void sim_reset_command_output();
