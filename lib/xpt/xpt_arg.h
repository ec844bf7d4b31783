// Command-line options with the suite's common behaviour and help layout.
//
// A program declares its options once with xpt_init_arg, in the order the
// help lists them, then calls xpt_get_args(argc, argv). Option words are
// recognised ignoring case and may be abbreviated to any unambiguous prefix;
// the model name is a positional word that defaults to the name of the
// working directory when a compiled circuit of that name is there; -release,
// -help, -h and -debug always exist. Every error of one command line is
// reported (numbered messages on standard output) before the program ends
// with status 92; declaration errors end it with status 91.
//
//     int vec_given, vec_set; char* vec = nullptr; char* model = nullptr;
//     xpt_init_arg("model", nullptr, nullptr, XPT_ARG_MODEL, nullptr, nullptr, &model, nullptr, nullptr);
//     xpt_init_arg("-vector_file", "Vector file name.", "file name", XPT_ARG_STRING,
//                  &vec_given, &vec_set, &vec, nullptr, nullptr);
//     xpt_get_args(argc, argv);
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The kinds of option.
enum xpt_arg_type : int {
  XPT_ARG_MODEL = 0,        // the model name: the first positional word
  XPT_ARG_FLAG = 1,         // a flag without value
  XPT_ARG_STRING = 2,       // a string value, required
  XPT_ARG_INT = 3,          // an integer value, required (base 0: 0x.. hex, 0.. octal)
  XPT_ARG_OPT_STRING = 4,   // a string value, optional
  XPT_ARG_OPT_INT = 5,      // an integer value, optional
  XPT_ARG_STRING_LIST = 6,  // the following words up to the next option word
  XPT_ARG_MODEL_LIST = 7,   // all positional words
};

// One cell of a list value (kinds 6 and 7), in command-line order. Cells and
// values come from sf_malloc and are never released by the parser.
struct xpt_arg_list {
  xpt_arg_list* next;
  char* value;  // own copy of the word
};

// One declared option. The destinations are the caller's; a write through
// a null destination is skipped.
struct xpt_arg {
  std::string name;                        // the option word with its "-" (kind 0: a label)
  std::optional<std::string> help;         // help text; none: left out of the help
  std::optional<std::string> value_help;   // short description of the value, shown in brackets
  int32_t kind = XPT_ARG_FLAG;             // xpt_arg_type
  int32_t seen = 0;                        // 1 once the option word appeared
  int* given = nullptr;                    // 0 at declaration, 1 when on the command line
  int* value_set = nullptr;                // 0 at declaration, 1 when a value was stored
  char** text_value = nullptr;             // receives a copy of a string value / the model name
  int* int_value = nullptr;                // receives an integer value
  xpt_arg_list** list_value = nullptr;     // receives a string list / the model list
};

// Appends an option to the process's option list (declaration order) and
// sets *given and *value_set to 0. Ends the program with status 91 after a
// message for a null name (500021), a model option without text destination
// (500022), an optional-string option without text destination (500023), a
// string-list or model-list option without list destination (500024,
// 500025).
void xpt_init_arg(const char* name, const char* help, const char* value_help, int kind, int* given,
                  int* value_set, char** text_value, int* int_value, xpt_arg_list** list_value);

// Adds -release, -help, -h and -debug behind the declared options and parses
// the command line (argv[0] is the program and is skipped). Returns only
// when the program is to run: errors end it with status 92 (after all of
// them are reported), declaration clashes with 91; -release, -help and -h
// print their text and end it with status 0. Sets kyp_env.debug_level and
// kyp_env.check_nnm_file (environment variable KYP_CHECK_NNM_FILE).
void xpt_get_args(int argc, char** argv);

// Empties the option list, so that options can be declared and parsed again.
void xpt_clear_args();

// The declared option a word names, as xpt_get_args recognises it (the
// name ignoring case, else the one option the word is a prefix of); null
// when none or several match. Programs that pass a command line on use it.
const xpt_arg* xpt_find_arg(const char* word);
