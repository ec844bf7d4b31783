// The primitive-library reader: the model numbers and names of the
// behaviour models that primitive-library files describe.
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "lib/xpt/xpt_env.h"
#include "tools/dump/prt_circuit.h"

namespace {

// The next blank-separated word of the stream; false at end of file.
bool word(FILE* fp, std::string& w) {
  w.clear();
  int c;
  while ((c = std::getc(fp)) != EOF && std::isspace(c)) {
  }
  while (c != EOF && !std::isspace(c)) {
    w.push_back(static_cast<char>(c));
    c = std::getc(fp);
  }
  return !w.empty();
}

bool number(FILE* fp, long& v) {
  std::string w;
  if (!word(fp, w)) return false;
  char* end = nullptr;
  errno = 0;
  v = std::strtol(w.c_str(), &end, 10);
  return end != w.c_str() && *end == '\0' && errno == 0;
}

void try_file(const std::string& path) {
  if (FILE* fp = std::fopen(path.c_str(), "r")) read_plib(fp);
}

}  // namespace

void read_plib(FILE* stream) {
  std::string name, skip;
  for (;;) {
    long model = 0, outs = 0, ins = 0, n = 0, m = 0;
    // A field that does not scan ends the file as its end does.
    if (!number(stream, model) || !word(stream, name) || !number(stream, outs) ||
        !number(stream, ins) || !word(stream, skip) || !word(stream, skip) || !number(stream, n) ||
        n < 0)
      break;
    prt.modelnames.push_back(plib_model{static_cast<int32_t>(model), name});
    bool ok = true;
    for (long i = 0; i < n && ok; ++i) ok = word(stream, skip);
    if (!ok || !number(stream, m) || m < 0) break;
    for (long i = 0; i < 2 * m && ok; ++i) ok = word(stream, skip);
    if (!ok) break;
  }
  std::fclose(stream);
}

void init_prim() {
  prt.modelnames.clear();
  try_file("BLIB");
  if (const char* blib = std::getenv("BLIB")) try_file(std::string(blib) + "BLIB");
  if (const char* home = std::getenv("HOME")) try_file(std::string(home) + "/bin/BLIB");
  try_file(prt.modelname + ".plb");
}
