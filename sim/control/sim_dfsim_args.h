// The command line of a distributed fault simulation: which words of the
// master's command line the workers receive, and the check a worker makes
// of the argument line it receives. Words are recognised as the option
// layer recognises them (lib/xpt/xpt_arg.h: any case, unambiguous prefix),
// against the options declared at the time of the call.
#pragma once

#include <string>
#include <vector>

// The worker options from the master's command line (argv[0] skipped): every
// declared option with its values, under its full name, except the master's
// own (-noresim, -distconfig, -networkpath, -verbose, -status), -model,
// -fault_file, -outmodel and -i, and the positional model name; one word
// per element of `out`. Returns false with a message in `error` for a word
// that is none of these; `out` then is incomplete. Sets *saw_i when -i was
// given.
bool dfsim_worker_options(const std::vector<std::string>& words, std::vector<std::string>& out,
                          std::string& error, bool* saw_i);

// Checks a received argument line: the model name first, then only options
// a worker may receive with their values, -fault_file and -outmodel once
// each. Returns false with a message in `error` otherwise.
bool dfsim_check_worker_line(const std::vector<std::string>& words, std::string& error);

// Splits a line at spaces and tabs.
std::vector<std::string> dfsim_split_words(const std::string& line);

// The argument line the master sends: the words separated by single
// spaces; a word that is empty or holds a blank, a control character, a
// double quote or a backslash is written in double quotes with '"' and '\'
// escaped by a backslash. Other words go as they are, so a plain line reads
// the same as before.
std::string dfsim_join_argument_line(const std::vector<std::string>& words);

// Reads a line written by dfsim_join_argument_line back into its words
// (words are separated by spaces and tabs). False with a message in `error`
// for a quoted word that does not end or is not followed by a blank.
bool dfsim_split_argument_line(const std::string& line, std::vector<std::string>& words, std::string& error);
