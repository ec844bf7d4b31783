// The driver of vhcc (see vh_driver.h).
#include "vhcc/vh_driver.h"


#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/vcmsg/vcmsg.h"
#include "lib/xpt/xpt_fileguard.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_syscalls.h"
#include "vhcc/bmg/bg_generator.h"
#include "vhcc/vh_gram_actions.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_expand.h"
#include "vhcc/vh_exprutil.h"
#include "vhcc/vh_msg.h"
#include "vhcc/vh_scanner.h"
#include "vhcc/vh_scope.h"
#include "vhcc/vh_slisp.h"

namespace vh {

namespace {
// A writable array rather than a literal, because bmlc_name is a plain char* that vhcc_main later
// points at argv[0].
char default_program_name[] = "vhcc";
constexpr const char* kDefaultLog = "vhcc.log";

// The list lives in a function-local static, so it is built on first use whatever the
// initialisation order. vhcc_main fills it through this reference, while other callers get the
// const view from run_inputs.
std::vector<std::string>& run_input_list() {
  static std::vector<std::string> inputs;
  return inputs;
}
}  // namespace

const std::vector<std::string>& run_inputs() { return run_input_list(); }

// vhcc_main assigns the same eight values again before it scans the command line, so a change to a
// default has to be made in both places.
std::array<std::int32_t, 8> option = {0, 0, 0, 0, 1, 0, 1, 1};
char* bmlc_name = default_program_name;
const char version_number[] = "KYP Release 7.0 06/29/07 - sun4 SunOS5 (b)";
const char* log_file_name = kDefaultLog;
std::FILE* log_file = nullptr;
int verbose_mode = 0;
int print_Ombrel_logo = 1;
int print_KESTREL_VHDL = 1;
int gen_fff_by_flatr = 0;
int map_file_expander = 0;
int idclass_key = 0;
scope_record* package_scope = nullptr;
scope_record* no_name_scope = nullptr;
int in_yyparse = 0;
char* file_name = nullptr;

namespace {

void usage() {
  std::fprintf(stderr, "Usage: %s [-h|-x|-v] [-llog_file] [-ttemp] [vhdl source file(s)]\n\n",
               bmlc_name);
  static const char* const lines[] = {
      "       h = Display the command line interface.\n",
      "       x = Do not expand top level module, and keep all intermediate files.\n",
      "       v = Set to verbose mode. Warning messages will be sent to\n",
      "           stderr device as well as error messages.\n",
      "       l = Use the file name following this switch as the log file name.\n",
      "       t = Set directory for temporary files. The directory\n",
      "           name must follow the character 't' immediately.\n",
      "           For example, if -ttemp is used, then the subdirectory\n",
      "           'temp' will be used to dump temporary files.\n",
      "           Note that both absolute paths and relative paths\n",
      "           can be used to specify the temporary directory.\n\n",
      "\n",
  };
  for (const char* line : lines) std::fputs(line, stderr);
}

// The lower-case entity name followed by the extension.
std::string lower_file(const char* entity_name, const char* extension) {
  // A NULL name counts as empty text, which leaves just the extension as the file name.
  char* lower = lower_string(entity_name ? entity_name : "");
  return std::string(lower) + extension;
}

// "%s" of ctime(now), which ends in a newline.
const char* now_text() { return xpt_ctime(xpt_time()); }

}  // namespace

// One argument may bundle several letters, and scanning stops at a blank. The letters l and t take
// the rest of the argument as their value and therefore end the scan: "xvlout.log" clears
// option[7], sets verbose_mode and names the log "out.log". An unknown letter is reported and
// counted, and the scan goes on to the next one.
int scanopts(const char* text) {
  int errors = 0;
  for (const char* p = text; *p && *p != ' ' && *p != '\t'; ++p) {
    switch (*p) {
      case 'h':
        usage();
        // The case has no break and relies on xpt_exit ending the process.
        xpt_exit(1);
      case 'x':
        option[7] = 0;
        break;
      case 'v':
        verbose_mode = 1;
        break;
      case 'l':
        // The test compares the text with the default name, so a second -l is refused once the
        // first has chosen a different name.
        if (std::strcmp(log_file_name, kDefaultLog) != 0) {
          std::fprintf(stderr, "%s: redundant option \"%c\"\n", bmlc_name, *p);
          ++errors;
        } else {
          // The name is not copied: it points into the argument text, which must stay alive as
          // long as the log name is used.
          log_file_name = p + 1;
        }
        return errors ? 1 : 0;
      case 't':
        set_temp_directory(p + 1);
        return errors ? 1 : 0;
      case 'T':
        print_Ombrel_logo = 0;
        print_KESTREL_VHDL = 0;
        no_line_number();
        break;
      default:
        std::fprintf(stderr, "%s: unknown option \"%c\"\n", bmlc_name, *p);
        ++errors;
        break;
    }
  }
  return errors ? 1 : 0;
}

// Appends the identifier itself, not a copy, to the property list of package_scope's owner.
// Identifiers that are neither functions nor procedures are passed over. The owner must already
// exist, which vhcc_main ensures before the first source is read.
int carryover_subprograms(id_record* id) {
  if (id->id_class == IC_FUNCTION || id->id_class == IC_PROCEDURE) {
    id_record* owner = package_scope->owner;
    slisp_object* list = get(owner, pkey_subprograms);
    slisp_object* cell = new_cons(id, nullptr);
    if (list)
      nconc(list, cell);
    else
      putprop(owner, cell, pkey_subprograms);
  }
  return 0;
}

int carryover_pkg(id_record* id) {
  if (id->id_class == IC_PACKAGE) {
    // A copy is inserted, so the original stays in the tree that avl_operate is walking.
    insert_id(package_scope, copy_id(id));
    if (id->own_scope) avl_operate(id->own_scope->ids, carryover_subprograms);
  }
  return 0;
}

int carryin_package(id_record* id) {
  if (no_name_scope) insert_id(no_name_scope, copy_id(id));
  return 0;
}

id_record* read_VHDL_file(const char* path) {
  std::FILE* in = stdin;
  if (path) {
    file_name = save_string(path);
    // Only a regular file is a source: a directory opens for reading but
    // holds none, a device (/dev/zero) would be read without end and a FIFO
    // could block the open itself; so a name that is none of them is not
    // opened, as for the other compilers.
    auto open_source = [](const char* name) -> std::FILE* {
      return xpt_not_regular(name) ? nullptr : std::fopen(name, "r");
    };
    in = open_source(path);
    // The loop tests first, so a later name is tried only while nothing has opened: "adder" leads
    // to adder, then adder.vhdl, then adder.vhd. file_name follows the name that did open, and
    // messages then show the real file.
    for (const char* ext : {".vhdl", ".vhd"}) {
      if (in) break;
      std::string alt = std::string(path) + ext;
      in = open_source(alt.c_str());
      if (in) file_name = save_string(alt.c_str());
    }
    if (!in) {
      open_file_error(bmlc_name, "input", path);
      return nullptr;
    }
  } else {
    file_name = save_string("\"standard input\"");
  }
  yyin = in;

  // The per-file counts and the line number restart here, since one run reads several sources. The
  // summary printed after the parse uses these counts.
  total_file_error_count = {};
  yylineno = 1;
  lexinit();

  // The caller's scopes are put aside and currentscope is cleared, so the new program scope starts
  // outside any scope left over from earlier. Its outer link is then set by hand to the predefined
  // scope. Both saved values are restored once the scope has been emptied.
  scope_record* saved_scope = currentscope;
  scope_record* saved_pof = pofscope;
  currentscope = nullptr;
  scope_record* program_scope = enter_new_scope();
  program_scope->owner->name = save_string("Program-Scope");
  program_scope->outer = predefined_VHDL_scope;

  in_yyparse = 1;
  if (yyparse() != 0)
    xptMsgManager(package_name, module_name, SEV_ERROR, 7);
  in_yyparse = 0;

  program_terminate();
  id_record* result = nullptr;
  // Empties the tree by taking its root until none is left, so remove_id must take out the node it
  // is given or the loop would not end. A program or module lying directly in this scope is cut
  // loose from it by clearing its outer link. When several qualify, the last one removed is
  // returned.
  while (id_record* id = program_scope->ids) {
    remove_id(program_scope, id);
    if ((id->id_class == IC_PROGRAM || id->id_class == IC_MODULE) && id->own_scope &&
        id->own_scope->outer == program_scope) {
      id->own_scope->outer = nullptr;
      result = id;
    }
  }
  currentscope = saved_scope;
  pofscope = saved_pof;

  // The packages are carried over before the function returns, because the next source is parsed
  // against package_scope. This step does not depend on the error count.
  if (no_name_scope) avl_operate(no_name_scope->ids, carryover_pkg);

  print_error_summary(total_file_error_count, "file", file_name);

  // Standard input was not opened here, so it is left open.
  if (in != stdin) std::fclose(in);
  yyin = nullptr;
  return report_current_hard_error_count() ? nullptr : result;
}

// The result is meant to follow an "a" in a message: "a" + "n " + "entity" gives "an entity",
// while "a" + " " + "port" gives "a port". NULL and the empty word take the consonant form.
const char* vowel(const char* word) {
  if (!word) return " ";
  switch (*word) {
    case 'a': case 'e': case 'i': case 'o': case 'u':
    case 'A': case 'E': case 'I': case 'O': case 'U':
      return "n ";
    default:
      return " ";
  }
}

// The files are looked for in the current directory under the lower-case name, so for ADDER the
// file adder.o becomes work_libpath/adder.o. An absent file is skipped.
void mv_beh_outfiles(const char* entity_name) {
  for (const char* ext : {".o", ".bif", ".plb"}) {
    const std::string name = lower_file(entity_name, ext);
    if (file_exist(name.c_str())) {
      const std::string to = std::string(work_libpath) + "/" + name;
      xpt_rename_file(name.c_str(), to.c_str());
    }
  }
}

void rm_plbfile(const char* entity_name) {
  const std::string name = lower_file(entity_name, ".plb");
  if (file_exist(name.c_str())) xpt_remove_file(name.c_str());
}

id_record* eval_print(id_record* owner) { return owner; }

void vhcc_main(int argc, char** argv) {
  xpt_init_xpt_env("VHCC", "VHDL Compiler", version_number, "VHCC - compiles a KYP VHDL circuit.");
  // The settings go back to their defaults before the options are scanned, because scanopts
  // changes them.
  option = {0, 0, 0, 0, 1, 0, 1, 1};
  gen_fff_by_flatr = map_file_expander = 0;
  idclass_key = 0;
  set_bif_optimization_level_option(1000);
  reset_smart_inc_or_dec_option();
  reset_temp_dir();
  log_file_name = kDefaultLog;
  if (argc > 0 && argv[0]) bmlc_name = argv[0];

  // Options: up to the first argument that does not begin with "-".
  int first_source = 1;
  int errors = 0;
  for (; first_source < argc; ++first_source) {
    const char* arg = argv[first_source];
    if (arg[0] != '-') break;
    // A lone "-" is skipped and does not stand for standard input. After the first source name the
    // rest are sources too: in "-x a.vhd -v" the last word is read as a file name.
    if (arg[1] == '\0' || arg[1] == ' ' || arg[1] == '\t') continue;
    // Errors are summed rather than ending the loop, so the user sees every bad option before the
    // usage text and exit status 1.
    errors += scanopts(arg + 1);
  }
  if (errors) {
    usage();
    xpt_exit(1);
  }

  // The log is created before any source is read: it must not be one of
  // them (or the standard logic package), which opening it would empty.
  {
    std::vector<std::string>& inputs = run_input_list();
    inputs = {xpt_kyp_lib_dir() + "/vhdl/std_1164.vhd"};
    // Each source adds three candidate names, matching those read_VHDL_file tries, so two sources
    // give seven entries with the standard package.
    for (int i = first_source; i < argc; ++i)
      for (const char* ext : {"", ".vhdl", ".vhd"}) inputs.push_back(std::string(argv[i]) + ext);
    std::string which;
    if (xpt_output_is_input(log_file_name, inputs, &which)) {
      std::fprintf(stderr, "%s: the log file `%s' is the input `%s': nothing was written\n", bmlc_name,
                   log_file_name, which.c_str());
      xpt_exit(2);
    }
  }
  install_run_signal_cleanup();
  {
    struct stat st{};
    // Only a log that does not exist yet is registered for removal on a signal, so an older file
    // of that name is not deleted. The test must come before fopen, which creates the file. lstat
    // also counts a dangling symbolic link as existing.
    if (::lstat(log_file_name, &st) != 0 && errno == ENOENT) remove_log_on_signal(log_file_name);
  }
  log_file = std::fopen(log_file_name, "w");
  if (!log_file) {
    // errno is saved at once, since the message call below may change it before strerror needs it.
    // The run goes on without a log, so later uses of log_file must test for NULL.
    const int saved = errno;
    xptMsgManager(package_name, module_name, SEV_ERROR, 0, log_file_name);
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::absolute(log_file_name, ec).parent_path();
    std::fprintf(stderr, "%s: the log `%s' cannot be created in the folder `%s': %s\n", bmlc_name, log_file_name,
                 folder.c_str(), std::strerror(saved));
  }

  in_yyparse = 0;
  environment_init();
  // Both the scope and its owner must exist before the first read_VHDL_file, whose carry-over
  // inserts packages into the one and hangs the subprogram list on the other.
  package_scope = new_scope();
  package_scope->owner = new_id(IC_PROGRAM);

  const std::string std_package = xpt_kyp_lib_dir() + "/vhdl/std_1164.vhd";
  // The standard package is compiled like a source but first, so its packages are carried to the
  // sources that follow. If it cannot be read, the run continues with a warning.
  if (xpt_read_access(std_package.c_str())) {
    SLispErr = 0;
    read_VHDL_file(std_package.c_str());
  } else {
    std::printf("w***vhd: Cannot read KYP standard logic type package `%s'\n\n",
                std_package.c_str());
    std::fflush(stdout);
    if (log_file)
      std::fprintf(log_file, "w***vhd: Cannot read KYP standard logic type package `%s'\n\n",
                   std_package.c_str());
    xptMsgManager(package_name, module_name, SEV_WARNING, 30, std_package.c_str());
  }

  int expansion = 1;
  if (first_source >= argc) {
    SLispErr = 0;
    read_VHDL_file(nullptr);
    if (print_KESTREL_VHDL) {
      std::printf("KYP/VHCC   Compiler %s stdin %s", version_number, now_text());
      std::fflush(stdout);
    }
  } else {
    for (int i = first_source; i < argc; ++i) {
      if (print_KESTREL_VHDL) {
        std::printf("KYP/VHCC     Compiler %s %s %s", version_number, argv[i], now_text());
        std::fflush(stdout);
      }
      SLispErr = 0;
      read_VHDL_file(argv[i]);
      // A failed source rules out the expansion, but the remaining sources are still compiled so
      // their errors are reported too.
      if (report_current_hard_error_count() != 0) expansion = 0;
    }
  }
  const bool expand = vc::get_hard_error_count() == 0 && expansion && no_open_file_error() && option[7];
  // Without an expansion the result is set to flattened, which matches none of the special exits
  // below.
  const expansion_result expansion_done = expand ? expand_and_link() : expansion_result::flattened;

  bool log_failed = false;
  const bool log_opened = log_file != nullptr;
  if (log_file) {
    // Buffered text may reach the disk only at fclose, so a full disk can show up here. The
    // failure is kept for the exit status, and the pointer is cleared so nothing writes to the
    // closed stream.
    log_failed = std::fclose(log_file) != 0;
    log_file = nullptr;
  }
  // Under -T the log is removed; a log that never opened is not ours to
  // remove (the name may be another file or an empty directory).
  if (!print_KESTREL_VHDL && log_opened && !xpt_remove_file(log_file_name)) {
    std::fprintf(stderr, "\n***** Error: Cannot delete log file \"%s\".\n", log_file_name);
    std::perror("");
    xpt_exit(1);
  }
  if (log_failed) std::fprintf(stderr, "%s: could not write log file \"%s\"\n", bmlc_name, log_file_name);
  std::fflush(stdout);
  // A failed flattener keeps the intermediate files for inspection; so does
  // a run that found no single top-level entity, which built no circuit.
  if (expansion_done == expansion_result::flattener_failed) xpt_exit(3);
  if (expansion_done == expansion_result::no_single_top || expansion_done == expansion_result::output_is_input)
    xpt_exit(2);
  // wrap_up runs only after an expansion that did not exit above, so the intermediate files of a
  // -x run stay.
  if (expand) wrap_up();
  xpt_exit(vc::get_hard_error_count() != 0 || !no_open_file_error() || log_failed ? 2 : 0);
}

}  // namespace vh
