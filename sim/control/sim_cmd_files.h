// Command files and user-defined commands: "include" (alias "source"), the
// start-up command files, "define" and "document".
//
// Start-up order: <home>/.kypinit when readable; then the file named by
// -init_file / -so ("null": none; unreadable: warning 20700 and none), or
// else the first readable of the model's own chain (<model>.atginit,
// .dizoruzo, .iddqinit, .fsiminit or .lsiminit by program; then
// <model>.siminit in the simulators; then <model>.kypinit), of which only
// one runs. Commands of start-up files are echoed into the log.
#pragma once

// ins_file_name and sim_reading_ins_file are the kernel's settings.
#include "sim/kernel/sim_kernel_settings.h"

// The handler of "include" and "source": runs the commands of the file
// named by the whole argument text. Nesting is limited: the twentieth open
// command file is fatal (20721).
void sim_source_cmd(char* args);

// Runs the start-up command files (see above).
void sim_source_startup_file();

// The handler of "define": reads a body up to "end" and makes it the user
// command of that name; an empty body removes the user command.
void define_cmd(char* args);

// The handler of "document": reads text up to "end" as a user command's help.
void document_cmd(char* args);
