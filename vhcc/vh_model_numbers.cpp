// Behaviour-model numbers and pin lists (see vh_model_numbers.h).
#include "vhcc/vh_model_numbers.h"

#include <cctype>
#include <cstdio>

#include "vhcc/vh_driver.h"
#include "vhcc/vh_pins.h"
#include "vhcc/vh_scope.h"
#include "vhcc/vh_slisp.h"

namespace vh {

// Numbers each process as a behaviour model and, under an option, writes one text line per process
// to a pin-list file. generate_plb_file opens the file on first use and keeps it open in `plb` for
// later processes, until close_plb_file publishes or removes it.
int curr_model_number = 128;

namespace {

// The open pin-list file of the architecture being compiled.
struct PlbFile {
  std::FILE* stream = nullptr;
  std::string path;  // final name
  std::string temp;  // written here until closed
  bool failed = false;
};
PlbFile plb;

int count(const pin_list& pins) { return length(pins.head); }

}  // namespace

std::string plb_line(const id_record* process) {
  const int outputs = count(output_pins);
  const int others = count(input_pins) + count(bidirectional_pins);
  // The number was raised before this line is built, so the first process has 129 and prints 128.
  const int code = curr_model_number - 1;
  char head[64];
  std::snprintf(head, sizeof head, "%d ", code);
  std::string line = head;
  std::string name = process && process->name ? process->name : "";
  // Shorter names are padded to 13 characters; longer ones are kept whole.
  if (name.size() < 13) name.resize(13, ' ');
  line += name;
  std::snprintf(head, sizeof head, " %d %d", outputs, others);
  line += head;
  std::string letters;
  int pins = 0;
  slisp_object* model = process ? get(const_cast<id_record*>(process), pkey_model_pin_nums) : nullptr;
  for (cons_cell* c = as_cons(model); c; c = as_cons(c->cdr)) {
    // The property list is read in pairs and the pin is the second item of each. A leftover single
    // item ends the loop.
    c = as_cons(c->cdr);
    if (!c) break;
    id_record* pin = as_id(c->car);
    ++pins;
    if (!pin || !pin->type) continue;
    letters += pin->port_mode == 2 ? 'B' : pin->port_mode == 1 ? 'O' : 'I';
  }
  if (pins) line += " " + letters + " " + std::string(static_cast<std::size_t>(pins), '?');
  line += " 4 DEFAULT TTL ECL CMOS 0\n";
  return line;
}

void generate_plb_file() {
  if (!currentscope) return;
  id_record* process = currentscope->owner;
  scope_record* outer = currentscope->outer;
  entity_name = outer && outer->owner && outer->owner->name ? outer->owner->name : "";
  ++curr_model_number;
  // The number is stored whether or not the file is wanted.
  if (process) putprop(process, new_cons(make_integer(curr_model_number), nullptr), pkey_model_num);
  if (!option[0]) return;
  if (!plb.stream) {
    std::string file = entity_name;
    for (char& ch : file) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    plb.path = file + ".plb";
    plb.temp = plb.path + ".tmp";
    plb.failed = false;
    plb.stream = std::fopen(plb.temp.c_str(), "w");
    if (!plb.stream) return;
  }
  const std::string line = plb_line(process);
  if (std::fputs(line.c_str(), plb.stream) < 0) plb.failed = true;
}

void close_plb_file() {
  if (!plb.stream) return;
  const bool ok = std::fflush(plb.stream) == 0 && !plb.failed;
  // fclose can still fail on buffered data, so its result also decides between rename and removal.
  const bool closed = std::fclose(plb.stream) == 0;
  plb.stream = nullptr;
  if (ok && closed) std::rename(plb.temp.c_str(), plb.path.c_str());
  else std::remove(plb.temp.c_str());
}

}  // namespace vh
