// The command table of the interactive programs built on the simulation
// core: the top-level list `cmdlist` and the list of the prefix command
// "info" (`infoList`), their registration, the resolution of possibly
// abbreviated command words, and the "help" and "info" listings.
//
// Lists are singly linked, newest entry first, so help lists entries in the
// reverse order of their registration; registering a name removes every
// entry of that name first. Entries without a handler are class headings
// (help topics). Resolution: an exact name (ignoring case) wins; otherwise a
// unique prefix; prefix commands ("info") resolve the following word in
// their own list.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// A command handler: called with the argument text after the command word
// (its own modifiable copy), or with null when there is none.
using sim_cmd_func = void (*)(char* args);

// One line of a stored command body (user-defined commands, "document"
// input, "when" breakpoints). The head pointer is the only handle.
struct cmd_line {
  cmd_line* next = nullptr;
  char* text = nullptr;  // own copy
};

// Help classes (`sim_help_class`).
enum sim_help_class : int {
  SIM_HELP_CONTROL = 0, SIM_HELP_ATG = 1, SIM_HELP_ATG_BREAKPOINTS = 2, SIM_HELP_MODEL = 3,
  SIM_HELP_FAULTS = 4, SIM_HELP_IDDQ = 5, SIM_HELP_SELECT = 6, SIM_HELP_FILES = 7,
  SIM_HELP_SUPPORT = 8, SIM_HELP_STATUS = 9, SIM_HELP_BREAKPOINTS = 10, SIM_HELP_USER = 13,
  SIM_HELP_TOPOLOGY = 14, SIM_HELP_TESTABILITY = 15, SIM_HELP_DFT = 16, SIM_HELP_DISPLAY = 18,
  SIM_HELP_ALL = 19,      // display mode: every command
  SIM_HELP_CLASSES = 20,  // display mode: the class headings
};

// One command list entry.
struct cmd_entry {
  cmd_entry* next = nullptr;
  std::string name;              // compared ignoring the case of ASCII letters
  int32_t cmd_class = 0;         // sim_help_class
  sim_cmd_func handler = nullptr;  // null for a heading and for a user-defined command
  cmd_line* body = nullptr;      // class 13: the user-defined command's body
  const char* help = nullptr;    // full help text (constant, or `own_help`)
  std::string own_help;          // the help text an entry owns (user-defined commands)
  cmd_entry** sublist = nullptr; // prefix command: the head of its own list
  const char* prefix = nullptr;  // prefix command: "info " (not owned)
  uint8_t sub_lookup_mode = 0;   // lookup mode inside the sub-list
  uint8_t hidden_alias = 0;      // 1: an alias that help never lists
};

extern cmd_entry* cmdlist;
extern cmd_entry* infoList;

// Registers a command (or, with a null handler, a class heading) at the
// head of `*list`, replacing every entry of that name; `help` is not copied.
cmd_entry* add_cmd(const char* name, int cmd_class, sim_cmd_func handler, const char* help, cmd_entry** list);

// add_cmd on `cmdlist`; add_info: class 0 on `infoList`.
cmd_entry* add_com(const char* name, int cmd_class, sim_cmd_func handler, const char* help);
cmd_entry* add_info(const char* name, sim_cmd_func handler, const char* help);

// Registers a user-defined command (class 13) with its body and an own copy
// of the help text, replacing every entry of that name.
cmd_entry* add_user_cmd(const char* name, cmd_line* body, const char* help, cmd_entry** list);

// Registers a prefix command whose following word is resolved in `*sublist`
// with `sub_lookup_mode`; `prefix_text` ("info ") is used in messages.
cmd_entry* add_prefix_cmd(const char* name, int cmd_class, sim_cmd_func handler, const char* help,
                          cmd_entry** sublist, const char* prefix_text, int sub_lookup_mode, cmd_entry** list);

// Registers `alias` for what `target` resolves to (mode 1: an ambiguous
// target is reported); returns null, making nothing, when the target does
// not resolve. An entry named like the alias is removed in either case.
cmd_entry* add_alias_cmd(const char* alias, const char* target, int cmd_class, int hidden_alias, cmd_entry** list);
cmd_entry* add_com_alias(const char* alias, const char* target, int cmd_class, int hidden_alias);

// Removes every entry of that name from `*list`.
void remove_cmd(const char* name, cmd_entry** list);

// Resolves the command word at `*cursor` in `list` and advances the cursor
// past the word(s) and the blanks after them. Mode 0 reports unknown (20601)
// and ambiguous (20600) words, 1 only ambiguous ones, a negative mode
// nothing. Null for no command (also for a line beginning with ">").
cmd_entry* lookup_cmd(const char** cursor, cmd_entry* list, const char* prefix_text, int mode);

// Prints help on `stream`: with a command text, that entry's full help (and
// for a prefix command or a heading the list below it); without, the list
// of `list` in display class `cmd_class` (19 all commands, 20 headings).
void display_help(const char* text, cmd_entry* list, const char* prefix_text, int cmd_class, FILE* stream);

// Frees every line of the body `*holder` and sets it to null. A body that
// is being run is kept until its run ends.
void free_command_lines(cmd_line** holder);

// Marks a body as running (user-defined commands, "when" bodies) so that a
// redefinition during its run frees it only when the run ends.
void sim_cmd_body_run_begin(cmd_line* body);
void sim_cmd_body_run_end(cmd_line* body);

// The handlers of "help" (alias "h") and of "info" without a known
// subcommand.
void help_cmd(char* args);
void info_cmd(char* args);
