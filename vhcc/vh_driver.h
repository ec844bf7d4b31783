// The driver of the VHDL compiler `vhcc`: the command line, the log, the
// standard logic package and the sources compiled in order, the carry-over
// of each source's packages to the sources after it, and the exit status;
// also a few small routines other parts of the compiler call.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "vhcc/vh_tree.h"
#include "vhcc/xht/xht_file.h"  // file_exist, used by the driver and its callers

namespace vh {

// Option words: 0 C output (0), 2 behaviour models (0), 4 optimise output (1),
// 5 list tokens (0), 6 message listing (1), 7 expand (1; -x clears it).
extern std::array<std::int32_t, 8> option;
extern char* bmlc_name;                 // program name (argv[0])
extern const char version_number[];     // the release text
extern const char* log_file_name;       // "vhcc.log" unless -l names another
extern std::FILE* log_file;             // the open log, NULL when not open
extern int verbose_mode;                // -v
extern int print_Ombrel_logo;           // cleared by the hidden -T
extern int print_KESTREL_VHDL;          // cleared by -T: no banners, log removed at the end
extern int gen_fff_by_flatr;            // 0; nothing sets it
extern int map_file_expander;           // 0; nothing sets it
extern int idclass_key;                 // 0: identifier-class keyed lookups off
extern scope_record* package_scope;     // the packages of every source compiled so far
extern scope_record* no_name_scope;     // outermost scope of the source being compiled
extern int in_yyparse;                  // 1 while yyparse runs
extern char* file_name;                 // the source being read (message prefixes)

// Runs the compiler on the command line and ends the process: 1 for usage
// errors and a failed log deletion under -T, 2 when a hard error was
// reported or an input could not be opened, else 0.
[[noreturn]] void vhcc_main(int argc, char** argv);

// Handles one option argument without its leading "-"; 1 when it found an
// error, else 0.
int scanopts(const char* text);

// The files the run reads: the standard logic package and each source as
// named, with ".vhdl" and with ".vhd" appended (the names the reader
// tries). Set once the command line is read; no output of the run may be
// one of them.
const std::vector<std::string>& run_inputs();

// Compiles one source (NULL: standard input); tries the path, then
// path.vhdl, then path.vhd. Returns the program or module identifier whose
// scope lay directly in the source's program scope, or NULL when the source
// could not be opened or an error was reported while it was parsed.
id_record* read_VHDL_file(const char* path);

// Tree-walk callbacks of the package carry-over; each returns 0 (the walk
// goes on). carryover_pkg: a package of the finished source goes into
// package_scope and its subprograms onto the pkey_subprograms list of
// package_scope's owner; carryin_package: a copy of a carried package goes
// into no_name_scope (called by the parser's first action).
int carryover_pkg(id_record* id);
int carryover_subprograms(id_record* id);
int carryin_package(id_record* id);

// "n " when the word begins with a vowel (either case), else " ".
const char* vowel(const char* word);
// Moves <entity lower case>.o, .bif and .plb, where present, into the work
// library directory (work_libpath).
void mv_beh_outfiles(const char* entity_name);
// Removes <entity lower case>.plb when present.
void rm_plbfile(const char* entity_name);
// The print step after a model was written: returns its argument (every
// model is structural while option word 2 is 0).
id_record* eval_print(id_record* owner);

}  // namespace vh
