// Runs the compilers' message layer in a process of its own, so that tests
// can check what reaches standard error and the log, and the exit status of
// aborts.
//   vcmsg_probe [-log FILE] abort CODE [ARG]     abort CODE with ARG
//   vcmsg_probe [-log FILE] source               source messages, then the counts
//   vcmsg_probe [-log FILE] all                  one message of every severity
//   vcmsg_probe oom TOTAL                        arena failure with TOTAL bytes counted
#include <cstdio>
#include <cstdlib>
#include <string>

#include "lib/vcmsg/vcmalloc.h"
#include "lib/vcmsg/vcmsg.h"

namespace {

const char* token() { return "foo"; }

}  // namespace

int main(int argc, char** argv) {
  int i = 1;
  if (i + 1 < argc && std::string(argv[i]) == "-log") {
    vc::log_file = std::fopen(argv[i + 1], "w");
    if (!vc::log_file) return 99;
    i += 2;
  }
  if (i >= argc) return 98;
  std::string mode = argv[i];
  if (mode == "abort" && i + 1 < argc) {
    vc::vcmsg(vc::SEV_ABORT, std::atoi(argv[i + 1]), i + 2 < argc ? argv[i + 2] : "");
    return 97;  // not reached
  }
  if (mode == "source") {
    vc::current_input_file = "a.v";
    vc::yylineno = 12;
    vc::set_token_text_source(token);
    vc::yyerror("syntax error");
    vc::vcmsg(vc::SEV_SOURCE_ERROR, 4, "n");
    vc::print_beahvior_warn("always");
    std::printf("messages=%d informations=%d warnings=%d errors=%d hard=%d\n",
                vc::number_of_messages, vc::number_of_informations, vc::number_of_warnings,
                vc::number_of_errors, vc::get_hard_error_count());
    return 0;
  }
  if (mode == "all") {
    vc::vcmsg(vc::SEV_INFORMATION, 0, "x.v");
    vc::vcmsg(vc::SEV_CONTINUED, 0);
    vc::vcmsg(vc::SEV_WARNING, 8, "w");
    vc::vcmsg(vc::SEV_ERROR, 13, "e");
    vc::vcmsg(vc::SEV_SOURCE_WARNING, 1, 1, "ps", 10, "ns");
    vc::vcmsg(vc::SEV_ABORT, 12);
    return 97;
  }
  if (mode == "oom" && i + 1 < argc) {
    vc::nbytes_vcmalloc = std::strtoull(argv[i + 1], nullptr, 10);
    vc::vcmalloc(static_cast<std::size_t>(1) << 62);
    return 97;
  }
  return 98;
}
