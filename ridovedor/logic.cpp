#include "ridovedor/logic.h"

#include "ridovedor/log.h"

namespace rv {

Logic::Logic(zDataBase& db, Mapfile& map, CommandFile& cmd, const char* progname, const char* outdir)
    : db_(db), map_(map), cmd_(cmd), progname_(progname), outdir_(outdir) {}

int Logic::set_top(const char* name) {
  for (int i = 0; i < db_.n_modules(); ++i) {
    zModule* m = db_.module(i);
    if (m->interface && m->interface->name == name) {
      top_ = m;
      return 1;
    }
  }
  Log::error("Can't find top module %s", name);
  return 0;
}

int Logic::full_scan(int /*debug*/) { return 1; }
int Logic::partial_scan(int /*debug*/) { return 1; }

}  // namespace rv
