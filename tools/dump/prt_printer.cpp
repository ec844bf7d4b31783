// The printers' shared frame (see prt_printer.h).
#include "tools/dump/prt_printer.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_fileguard.h"
#include "lib/xpt/xpt_prim.h"
#include "tools/dump/prt_circuit.h"
#include "tools/dump/prt_output.h"

// Holds the steps both circuit printers share: reading the command line, loading the model and
// printing the parts of an element instance. The command line gives the model name for
// prt_load_circuit(), which fills prt, and the print functions then read from there. They share
// prt.len_str, the running length of the current line, which prt_bump() and prt_print_pins()
// compare with prt.dump_len_str to decide on a line break.
const char* prt_printer_args(int argc, char** argv, void (*usage)(const char* prog),
                             const std::function<bool(char)>& option) {
  const char* prog = argv[0];
  if (argc < 2) {
    std::fprintf(stderr, "%s: No modelname specified\n", prog);
    return nullptr;
  }
  // The model sits at argc - 1, so the options start one before it. For "-a -b m" the letter b is
  // handled first, so a callback that overwrites a setting keeps the value from the leftmost
  // option. Only the second character counts: "-debug" is read as d.
  for (int i = argc - 2; i >= 1; --i) {
    const char letter = prt_option_letter(prog, argv[i]);
    if (letter == 'h' || letter == 0) {
      usage(prog);
      return nullptr;
    }
    if (!option(letter)) {
      std::fprintf(stderr, "%s: %c Illegal Option\n", prog, argv[i][1]);
      usage(prog);
      return nullptr;
    }
  }
  const char* model = argv[argc - 1];
  // With "prog -h" the only argument is in the model's place, where the loop above does not look.
  if (std::strcmp(model, "-h") == 0 || std::strcmp(model, "-help") == 0) {
    usage(prog);
    return nullptr;
  }
  return model;
}

void prt_load_circuit(const char* prog, const char* model, int32_t vhdl_names) {
  // Standard output sent to one of the files read (`vlogdump m >> m.nnm`)
  // would change the input as it is printed: nothing is read or written.
  // Checked before the inputs are opened, one of which could otherwise take
  // a closed standard output's number.
  std::string over;
  if (xpt_stdout_is_input({sysfile(model, "ckt"), sysfile(model, "nnm"), sysfile(model, "prm")}, &over)) {
    std::fprintf(stderr, "%s: standard output is the input file %s; nothing is written.\n", prog, over.c_str());
    std::exit(PRT_EXIT_USAGE);
  }
  init(prog, model);
  // The naming style has to be set before read_nnm(), which converts each name as it stores it.
  xpt_set_xpt_env_ckt(model, vhdl_names, vhdl_names);
  input(prt.ckt);
  ::close(prt.ckt);
  read_nnm();
}

void prt_bump(int n) {
  prt.len_str += n;
  if (prt.len_str >= prt.dump_len_str) {
    out("\n");
    prt.len_str = 0;
  }
}

int prt_print_label(const std::string& label, int32_t el) {
  out("%s", label.c_str());
  int len = static_cast<int>(label.size());
  if (prt.do_debug_names) {
    out("(e:%d)", el);
    // Only the digits are added: "u1" with element 42 prints "u1(e:42)" but returns 2 + 2 = 4.
    len += static_cast<int>(std::to_string(el).size());
  }
  return len;
}

void prt_print_pins(const comp_rec& c, int indent, const std::function<std::string(int32_t net)>& net_name,
                    int32_t group_from) {
  const int32_t type = c.type();
  const int32_t shown = (type == PULLUP || type == PULLDOWN) ? std::min<int32_t>(1, c.pins()) : c.pins();
  // Without pins the loop below does not run, so the list is closed here.
  if (shown == 0) out(");\n");
  // Braces need at least one pin from group_from on: with group_from 1, three pins print "a, {b,
  // c});" and a single pin prints "a);".
  const bool group = group_from > 0 && shown > group_from;
  const std::string wrap = "\n" + std::string(static_cast<size_t>(indent), ' ');
  for (int32_t k = 0; k < shown; ++k) {
    const int32_t* pin = c.pin(k);
    if (group && k == group_from) out("{");
    if (prt.print_pin_mode) out("# %x # ", static_cast<unsigned>(pin[0]));
    const std::string name = net_name(pin[1]);
    outs(name);
    if (prt.do_debug_names) out("(n:%d)", pin[1]);
    if (k + 1 == shown) {
      out(group ? "});\n" : ");\n");
    } else {
      out(", ");
      // The 2 is for the comma and blank; mode words and net numbers are not counted. The break
      // comes after the separator, so a name is never split.
      prt.len_str += static_cast<int32_t>(name.size()) + 2;
      if (prt.len_str >= prt.dump_len_str) {
        outs(wrap);
        // The new line already holds `indent` blanks, so the count starts from there and not from
        // 0.
        prt.len_str = indent;
      }
    }
  }
}
