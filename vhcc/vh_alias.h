// The start-up alias file "kyp_vhdl.init": further names for predefined
// types, functions and procedures, read once while the predefined
// environment is built.
#pragma once

namespace vh {

// Reads "kyp_vhdl.init" of the current directory when it can be opened,
// between the "Reading" and "Finish reading" banners on standard error, and
// declares each valid entry's external name in the current scope as an alias
// of the predefined name. Called once by environment_init with the
// predefined VHDL scope current; no file: silence.
void init_aliased_names();

// Reports the syntax error of the alias file (the line and the token read
// last) on standard error.
void alias_error(const char* msg);

// The alias file's parser (generated): 0 when the file was accepted, 1
// after a syntax error (reported on standard error; no recovery).
int alias_parse();

// The alias file's scanner: 257 "$", 258 "#", 259 ";", 260..262 the section
// keywords, 263 a name, 0 at the end of the file.
int alias_lex();

// Grammar actions: the section kind (0 type, 1 function, 2 procedure); keep
// the last name read as the external or internal name; enter the entry
// (at its ";", whose line the warnings name).
void alias_set_section(int kind);
void alias_keep_external();
void alias_keep_internal();
void alias_enter();

// The scanner's line (1 at the start of the file).
extern int alias_lineno;

}  // namespace vh
