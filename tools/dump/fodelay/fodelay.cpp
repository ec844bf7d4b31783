// fodelay: the program.
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lib/xpt/xpt_arg.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_err.h"
#include "lib/xpt/xpt_syscalls.h"
#include "tools/dump/fodelay/fodelay.h"
#include "tools/dump/prt_messages.h"

namespace fodelay {

namespace {

struct errmsg_rec {
  int code;
  const char* text;
};
constexpr errmsg_rec errmsg[] = {{701, " cannot open file %s.\n"}};

std::string program_name;
time_t start_time = 0;

}  // namespace

const char* geterr(int code) {
  for (const errmsg_rec& e : errmsg)
    if (e.code == code) return e.text;
  return "(null)";
}

void init_error(const char* prog) {
  program_name = prog;
  start_time = xpt_time();
  std::fprintf(stderr, "KYP/%s    Compiler %s %s", "FODELAY", KYP_RELEASE_STRING, xpt_ctime(start_time));
}

int fo_error(int code, const char* /*routine*/, const char* format, ...) {
  if (code > 0 && code <= 1099) ++prt_msg.msg_counts[code / 100];
  if (code < 400) return 0;
  std::fprintf(stderr, code >= 700 ? "fatal error %3d: " : "error %3d: ", code);
  va_list ap;
  va_start(ap, format);
  std::vfprintf(stderr, format, ap);
  va_end(ap);
  if (code >= 700) {
    std::fputs("\n***** FATAL ERROR DURING NETWORK COMPILE --- CANNOT CONTINUE *****\n\n", stderr);
    std::fflush(stdout);
    std::exit(code & 0xff);
  }
  return code;
}

}  // namespace fodelay

int main(int argc, char** argv) {
  using namespace fodelay;
  xpt_init_xpt_env("FODELAY", "Load Delay Calculator", KYP_RELEASE_STRING,
                   "FODELAY - updates a compiled ckt file by adding fanout load delays\n"
                   "       to the base rise/fall delays of gates.");
  char* model = nullptr;
  int given = 0, set = 0;
  xpt_init_arg("model", "Model name for the circuit.", "model name", XPT_ARG_MODEL, &given, &set, &model, nullptr,
               nullptr);
  xpt_get_args(argc, argv);
  if (!model || !*model) {
    xpt_err(stderr, XPT_ERROR, 9999, "Model name required.\n");
    return FO_EXIT_NO_MODEL;
  }
  if (!std::isalnum(static_cast<unsigned char>(model[0]))) {
    std::fprintf(stderr, "fodelay: Illegal modelname\n");
    return FO_EXIT_BAD_NAME;
  }
  fo.model = model;
  init_error(argv[0]);
  input();
  xpt_set_xpt_env_ckt(model, 1, 1);
  read_nnm();
  del_cal();
  output();
  final_error();
  return 0;
}
