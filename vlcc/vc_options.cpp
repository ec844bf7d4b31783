// The command line of vlcc (see vc_options.h).
#include "vlcc/vc_options.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lib/vcmsg/vcmalloc.h"
#include "lib/vcmsg/vcmsg.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_err.h"
#include "lib/xpt/xpt_syscalls.h"
#include "lib/xpt/xpt_util.h"
#include "vlcc/vc_globals.h"
#include "vlcc/vc_preproc.h"

namespace vc {

namespace {

// Reads the command line once from left to right and turns it into global settings and the ordered
// input list, and prints the release and help texts. Words starting with '-' are options and may
// take the next word as argument, words starting with '+' carry their values inside themselves,
// and the rest are source files. Inputs are appended as they are met, so their order on the
// command line is their order in the list. The default primitive library comes last, after the
// check that the user named some input.
constexpr int kMissingArgument = 500004;
constexpr int kUnknownOption = 500014;

// Option names are compared in full, ignoring the case of ASCII letters.
bool option_is(const char* word, const char* name) { return xpt_strcaseeq(word, name) == 1; }

bool starts_with(const char* word, const char* prefix) {
  // Case counts here, unlike in option_is, so "+DEFINE+x" does not match "+define+". A word that
  // is just the prefix matches too.
  return std::strncmp(word, prefix, std::strlen(prefix)) == 0;
}

// The standard decimal conversion: leading blanks, a sign and digits; no
// number gives 0. Values beyond an int saturate instead of overflowing.
int decimal(const char* text) {
  errno = 0;
  long v = std::strtol(text, nullptr, 10);
  // strtol itself stops at the limits of long. Where long is wider than int, 3000000000 still fits
  // it, and this test turns it into INT_MAX instead of letting the cast change the value.
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

// Splits the text after "+libext+" at every '+' and appends the pieces to
// libext; a '+' at the very end adds nothing.
void add_libexts(const char* rest) {
  std::string text(rest);
  if (text.empty()) return;
  // Only one final '+' is dropped: ".v+.h+" gives ".v" and ".h", and so does ".v+.h".
  if (text.back() == '+') text.pop_back();
  std::size_t start = 0;
  while (true) {
    std::size_t plus = text.find('+', start);
    std::string piece = text.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
    // An empty piece between two '+' is kept: ".v++.h" appends ".v", "" and ".h". The list gets a
    // copy of its own because piece ends with this pass of the loop.
    list_append(vcstrdup(piece), libext);
    if (plus == std::string::npos) break;
    start = plus + 1;
  }
}

void print_entry(const char* name, const char* description) {
  // fputs takes the text literally, so a percent sign in a help text needs no doubling.
  std::fputs(name, stdout);
  std::fputs(description, stdout);
}

}  // namespace

void vlcc_print_release() {
  // The id is padded to ten columns and two blanks follow, so a four-letter id has eight blanks
  // before the long name.
  std::printf("KYP/%-10s  %s %s\n", kyp_env.prog_id.c_str(), kyp_env.long_name, kyp_env.release);
}

void vlcc_print_long_help() {
  vlcc_print_release();
  std::printf("\n%s\n", kyp_env.description);
  std::fputs("\nCommand-line option names have to be specified in full,\n", stdout);
  std::fputs("and the case of characters in the option name is ignored.\n", stdout);
  std::fputs("\nCommand-line options:\n", stdout);
  print_entry("    [verilog file names]", "\n            -- Verilog source files to compile.\n");
  print_entry("    -top [module name]",
              "\n            -- Compile the specified module as the outer-level circuit.\n");
  print_entry(
      "    -kyplib [file name]",
      "\n            -- Use the specified KYP library file instead of the default file in\n"
      "               the release directory ($KYP_ROOT/lib/verilog/kyplib.ver). This file\n"
      "               defines the modules and primitives that are translated into the special\n"
      "               KYP primitives for flip-flops, latches, and RAMs. To simulate these\n"
      "               gates as UDPs rather than as the special KYP primitives, copy the \n"
      "               release 'kyplib.ver' file, and delete the special compiler directives.\n"
      "               Then use the '-kyplib' command-line argument to point to the new file.\n"
      "               No KYP library file will be read if '-kyplib null' is used.\n");
  print_entry("    -sdf_file [file name]",
              "\n            -- Specify SDF output file name. The default is <model>.sdf.\n"
              "               Use '-sdf_file null' if you do not wish to generate the .sdf file.\n");
  print_entry(
      "    -uname",
      "\n            -- Create <model>.kypunm file. This file is  needed if you would run reporter\n"
      "               with uname option. Without this file, you would get wrong unames if a gate\n"
      "               drives two or more input pins of a module. \n");
  print_entry(
      "    -no_port_gates",
      "\n            -- Disable automatically adding gates on input ports of modules where\n"
      "               the input port fans out to more than one gate internal to the module. This\n"
      "               is done only when the  `celldefine, `enable_portfaults, and `suppress_faults\n"
      "               compiler directives are in effect. These gates create a single source for\n"
      "               input faults at the port. Use this option to suppress adding these gates to\n"
      "               the compiled circuit. Without these gates, input faults will be injected at\n"
      "               all the fanout destination gates of the port within the cell.\n");
  print_entry("    -all_warnings",
              "\n            -- Print the maximum number of warning messages. By default, some\n"
              "               warning messages are not printed. For example, warning messages\n"
              "               about unconnected pins on module instances are not normally printed.\n"
              "               These are generally warnings about unused module output pins.\n");
  print_entry("    -release", "\n            -- Display program release number.\n");
  print_entry("    -help", "\n            -- Display long help message.\n");
  print_entry("    -h", "\n            -- Display short help message.\n");
  print_entry("    -v [file name]", "\n            -- Specify Verilog library file.\n");
  // This description has no newline at its end because the printf below continues the entry and
  // begins with one. The default is printed from the constant, so the help follows a change of its
  // value.
  print_entry("    -tranif_fanout_limit [maximum number of tranif fanouts]",
              "\n            -- Specify maximum number of tranif fanouts");
  std::printf("\n            -- default number is %d\n", VLCC_DEFAULT_TRANIF_FANOUT_LIMIT);
  print_entry("    -y [directory name]", "\n            -- Specify Verilog library directory.\n");
  print_entry("    +libext+[list of '+' separated file name extensions]",
              "\n            -- Specify Verilog library directory file name extension(s).\n");
  print_entry("    +define+",
              "\n            -- Define macro name as an empty or non-empty string.\n"
              "               Examples follow:\n\n"
              "               +define+delay=\"25\"\n"
              "               +define+vlcc\n");
  print_entry("    +incdir+[list of '+' separated directory names]",
              "\n            -- Specify directories which vlcc searches for included files.\n");
  print_entry("    +librescan", "\n            -- Select the library scan precedence.\n");
  print_entry("    +liborder", "\n            -- Select the library scan precedence.\n");
  print_entry("    +libverbose",
              "\n            -- Print information about opening libraries and compiling\n"
              "               library modules and UDP's for resolving unresolved instances.\n");
}

void vlcc_print_short_help() {
  vlcc_print_release();
  std::fputs("Command-line options:\n", stdout);
  // These names are kept apart from the long help and from the scanner. A new option needs an
  // entry here, one in vlcc_print_long_help and a branch in vlcc_scan_options.
  for (const char* line :
       {"    [verilog file names]", "    -top [module name]", "    -kyplib [file name]",
        "    -sdf_file [file name]", "    -uname", "    -no_port_gates", "    -all_warnings",
        "    -release", "    -help", "    -h", "    -v", "    -tranif_fanout_limit", "    -y",
        "    +libext+", "    +define+", "    +incdir+", "    +librescan", "    +liborder",
        "    +libverbose"}) {
    std::fputs(line, stdout);
    std::fputs("\n", stdout);
  }
  std::fputs("\nFor more information, try the '-help' command-line option.\n", stdout);
}

void vlcc_scan_options(int argc, char** argv) {
  bool kyplib_given = false;
  int i = 1;
  while (i < argc) {
    const char* word = argv[i];
    if (word[0] == '-') {
      // The argument of an option, or null when it is missing (the option is
      // the last word or the next word is an option). A missing argument is
      // reported and the word after the option is passed over all the same.
      const char* arg = (i + 1 < argc && argv[i + 1][0] != '-') ? argv[i + 1] : nullptr;
      auto missing = [&](const char* text) {
        // The text is itself the format, and its %s receives the option as the user typed it.
        // Scanning goes on afterwards, so several such errors can appear in one run.
        xpt_err(stdout, XPT_ERROR, kMissingArgument, text, word);
      };
      if (option_is(word, "-top")) {
        if (arg) {
          top_selected = 1;
          // A repeated -top replaces the earlier name, whereas repeated -v and -y options add up.
          top_name = vcstrdup(arg);
        } else {
          missing("Command-line: module name expected after '%s'.\n");
        }
        i += 2;
      } else if (option_is(word, "-kyplib")) {
        if (arg) {
          // Set for "null" as well, which is how "-kyplib null" suppresses the default library.
          // When the argument is missing the flag stays false and the default is still appended.
          kyplib_given = true;
          // The comparison is case-sensitive, so "NULL" is taken as a file name. The library is
          // entered with the same kind as a -v file, at its place among the other inputs.
          if (std::strcmp(arg, "null") != 0) append_source(MDO_LIBFILE, arg);
        } else {
          missing("Command-line: file name expected after '%s'.\n");
        }
        i += 2;
      } else if (option_is(word, "-sdf_file")) {
        if (arg) {
          // The word "null" gets no special treatment here; it is stored like any other name.
          sdf_file_name = vcstrdup(arg);
        } else {
          missing("Command-line: file name expected after '%s'.\n");
        }
        i += 2;
      } else if (option_is(word, "-no_port_gates")) {
        no_port_gates_selected = 1;
        ++i;
      } else if (option_is(word, "-all_warnings")) {
        all_warnings_selected = 1;
        ++i;
      } else if (option_is(word, "-v")) {
        if (arg) {
          append_source(MDO_LIBFILE, arg);
        } else {
          missing("Command-line: library file name expected after '%s'.\n");
        }
        i += 2;
      } else if (option_is(word, "-tranif_fanout_limit")) {
        if (arg) {
          // Text without a number, such as "abc", sets the limit to 0. A word like "-5" does not
          // get here, because its leading '-' makes it count as a missing argument.
          tranif_fanout_limit = decimal(arg);
        } else {
          missing("Command-line: tranif fanout limit number expected after '%s'.\n");
        }
        i += 2;
      } else if (option_is(word, "-y")) {
        if (arg) {
          append_source(MDO_LIBDIR, arg);
        } else {
          missing("Command-line: library directory name expected after '%s'.\n");
        }
        i += 2;
      } else if (option_is(word, "-release")) {
        vlcc_print_release();
        // The program ends here, so words further right are not looked at, while errors for words
        // further left have already been printed. This branch does not advance i and relies on the
        // call not returning.
        xpt_exit(0);
      } else if (option_is(word, "-h")) {
        vlcc_print_short_help();
        xpt_exit(0);
      } else if (option_is(word, "-help")) {
        vlcc_print_long_help();
        xpt_exit(0);
      } else if (option_is(word, "-uname")) {
        uname_flg = 1;
        ++i;
      } else {
        // A lone "-" also ends up here, since it starts like an option and matches no name.
        xpt_err(stdout, XPT_ERROR, kUnknownOption, "Command-line: argument '%s' not defined.\n",
                word);
        vlcc_print_short_help();
        xpt_exit(1);  // nothing was compiled: a failed run, as "no source file" is
      }
      continue;
    }
    if (word[0] == '+') {
      if (starts_with(word, "+define+")) {
        // The handler gets the whole word with its prefix, whereas add_libexts below gets only the
        // part after it.
        vc_plus_define(word);
      } else if (starts_with(word, "+incdir+")) {
        vc_plus_incdir(word);
      } else if (starts_with(word, "+libext+")) {
        // 8 is the length of "+libext+"; the two must change together.
        add_libexts(word + 8);
      } else if (std::strcmp(word, "+liborder") == 0) {
        // Both scan-order words write the same variable, so the last one on the command line wins.
        // They are compared exactly, including case.
        libscanorder = 1;
      } else if (std::strcmp(word, "+librescan") == 0) {
        libscanorder = 2;
      }
      // +libverbose and +nolibcell are accepted and change nothing; any other
      // plus word is ignored.
      ++i;
      continue;
    }
    // Every word that starts with neither '-' nor '+' and was not used up as an argument is a
    // source file, even between options: "-uname a.v -top m b.v" enters a.v and then b.v.
    append_source(MDO_SOURCE, word);
    ++i;
  }
  // This test has to come before the default library is appended, since that entry would make the
  // list non-empty. A library named with -v, -y or -kyplib is enough to pass it; "-kyplib null"
  // alone is not.
  if (!sourceList) vcabort(1);
  // Being appended last, the default library follows every input the user named, including
  // libraries given with -v and -y.
  if (!kyplib_given) append_source(MDO_LIBFILE, xpt_kyp_lib_dir() + "/verilog/kyplib.ver");
}

}  // namespace vc
