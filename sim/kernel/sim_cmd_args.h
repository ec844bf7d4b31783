// How command handlers read their argument text: `get_token` cuts the next
// word or punctuation character, `sim_get_token_int` / `sim_get_token_double`
// turn a word into a number, and `parse_exp` turns the next object
// expression (an optional cast such as "(net)", then a plain, escaped,
// hierarchical or wildcard name) into a symbol of the shared symbol table.
// A wildcard yields its matches one per `parse_exp` call (see
// sim_wild_iter.h); the command executor resets the iteration after each
// command.
//
//     const char* p = args;
//     while (sim_symbol* s = parse_exp(&p, SIM_SYM_NET)) { ... }
#pragma once

#include <string>

struct sim_symbol;

// Cuts the next token at `*cursor` into `token` and leaves the cursor on the
// token after it (blanks skipped). A token is a run of name characters
// (letters, digits, "." "_" "$" "~" "*" "#", and after a backslash any
// printable non-blank character), or else one single character. With
// `bracket_flag`, "[" and "]" ("(" and ")" for a circuit compiled from VHDL)
// continue a name, so that a bus member a[3] is one token. Returns the
// token's length; 0 at the end of the text (the cursor then stays).
int get_token(const char** cursor, std::string& token, int bracket_flag);

// True for a word that switches an option on: one beginning with "1", "T"
// or "t", or the word "on" in any case. The flag commands read their
// argument with it.
bool sim_on_word(const std::string& word);

// The unsigned number that `text` begins with (after blanks), converted in
// `base` (0: C rules); it must end at a blank or at the end of the text.
// `*error` is 0 on success, else 1 with the result 0 ("12abc", "-3", "+3").
int sim_get_token_int(const char* text, int* error, int base);

// The same for a floating-point number (".5" and "-1" are errors).
double sim_get_token_double(const char* text, int* error);

// While set, names that are not found are looked up again with their
// backslashes removed (commands that accept escaped names set it around
// their parse_exp calls).
extern int eliminate_back_slash_in_arg_flag;

// The next object of the expression at `*cursor` for the wanted symbol kind
// (0 any): a symbol; a placeholder of kind 0 carrying the text when nothing
// resolves it (valid until the next call); or null when no token is left.
sim_symbol* parse_exp(const char** cursor, int wanted_kind);
