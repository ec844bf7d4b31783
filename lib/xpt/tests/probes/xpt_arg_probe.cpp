// A small program that declares a set of options and parses its own command
// line with xpt_get_args, for the tests of the option layer. The set is
// chosen by the environment variable XPT_ARG_PROBE_SET (the command line
// itself is what is being parsed):
//   basic (default)  model name, -vector_file (string), -verbose (flag),
//                    -x (optional string), -count (optional integer),
//                    -limit (integer), -nets (string list), -hidden (flag
//                    without help)
//   models           a model list, -verbose, -nets
//   flags            -verbose alone (no model name)
//   dup              -abc and -ABC                  (declaration error 500026)
//   both             a model name and a model list  (500027)
//   nullname         an option without name         (500021)
//   nomodeldest      a model name without destination (500022)
//   nooptdest        -x without text destination     (500023)
//   nolistdest       -nets without list destination  (500024)
//   nomodellistdest  a model list without destination (500025)
//   twice            the basic set, parsed, cleared, declared and parsed again
// After a parse that returns, every declared option is printed as
//   <name> given=<0|1> set=<0|1> text=<text|(null)> int=<n> list=<a,b,...>
// followed by "debug=<level> check_nnm=<flag>".
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "lib/xpt/xpt_arg.h"
#include "lib/xpt/xpt_env.h"

namespace {

struct Slot {
  const char* name;
  int given = -1;
  int set = -1;
  char* text = nullptr;
  int value = 0;
  xpt_arg_list* list = nullptr;
};

std::vector<Slot>& slots() {
  static std::vector<Slot> s;
  return s;
}

Slot* slot(const char* name) {
  slots().push_back(Slot{name});
  return &slots().back();
}

void declare(const char* name, const char* help, const char* value_help, int kind) {
  Slot* s = slot(name);
  xpt_init_arg(name, help, value_help, kind, &s->given, &s->set, &s->text, &s->value, &s->list);
}

void declare_basic() {
  declare("model", "Model name for the circuit.", "model name", XPT_ARG_MODEL);
  declare("-vector_file", "Vector file name.", "file name", XPT_ARG_STRING);
  declare("-verbose", "Print more.", nullptr, XPT_ARG_FLAG);
  declare("-x", "Optional text.", "text", XPT_ARG_OPT_STRING);
  declare("-count", "Optional count.", "integer value", XPT_ARG_OPT_INT);
  declare("-limit", "Required limit.", "integer value", XPT_ARG_INT);
  declare("-nets", "Net names.", "names", XPT_ARG_STRING_LIST);
  declare("-hidden", nullptr, nullptr, XPT_ARG_FLAG);
}

void print_results() {
  for (const Slot& s : slots()) {
    std::printf("%s given=%d set=%d text=%s int=%d list=", s.name, s.given, s.set, s.text ? s.text : "(null)",
                s.value);
    for (const xpt_arg_list* c = s.list; c; c = c->next) std::printf("%s%s", c->value, c->next ? "," : "");
    std::printf("\n");
  }
  std::printf("debug=%d check_nnm=%d\n", kyp_env.debug_level, kyp_env.check_nnm_file);
}

}  // namespace

int main(int argc, char** argv) {
  slots().reserve(64);  // the destinations must not move
  xpt_init_xpt_env("probe", "Option Probe", KYP_RELEASE_STRING, "PROBE - declares a few options for the tests.");
  const char* env = std::getenv("XPT_ARG_PROBE_SET");
  const std::string set = env ? env : "basic";
  int dummy_given = 0, dummy_set = 0;
  if (set == "basic" || set == "twice") {
    declare_basic();
  } else if (set == "models") {
    declare("models", "Model names.", "model names", XPT_ARG_MODEL_LIST);
    declare("-verbose", "Print more.", nullptr, XPT_ARG_FLAG);
    declare("-nets", "Net names.", "names", XPT_ARG_STRING_LIST);
  } else if (set == "flags") {
    declare("-verbose", "Print more.", nullptr, XPT_ARG_FLAG);
  } else if (set == "dup") {
    declare("-abc", "First.", nullptr, XPT_ARG_FLAG);
    declare("-ABC", "Second.", nullptr, XPT_ARG_FLAG);
  } else if (set == "both") {
    declare("model", "Model.", nullptr, XPT_ARG_MODEL);
    declare("models", "Models.", nullptr, XPT_ARG_MODEL_LIST);
  } else if (set == "nullname") {
    xpt_init_arg(nullptr, "Help.", nullptr, XPT_ARG_FLAG, &dummy_given, &dummy_set, nullptr, nullptr, nullptr);
  } else if (set == "nomodeldest") {
    xpt_init_arg("model", nullptr, nullptr, XPT_ARG_MODEL, &dummy_given, &dummy_set, nullptr, nullptr, nullptr);
  } else if (set == "nooptdest") {
    xpt_init_arg("-x", "X.", nullptr, XPT_ARG_OPT_STRING, &dummy_given, &dummy_set, nullptr, nullptr, nullptr);
  } else if (set == "nolistdest") {
    xpt_init_arg("-nets", "Nets.", nullptr, XPT_ARG_STRING_LIST, &dummy_given, &dummy_set, nullptr, nullptr,
                 nullptr);
  } else if (set == "nomodellistdest") {
    xpt_init_arg("models", "Models.", nullptr, XPT_ARG_MODEL_LIST, &dummy_given, &dummy_set, nullptr, nullptr,
                 nullptr);
  } else {
    return 2;
  }
  xpt_get_args(argc, argv);
  if (set == "twice") {
    // A distributed worker forgets its options and parses a received line.
    xpt_clear_args();
    slots().clear();
    declare_basic();
    xpt_get_args(argc, argv);
  }
  print_results();
  return 0;
}
