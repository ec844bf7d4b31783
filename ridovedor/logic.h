// Logic: the stitching engine.
//
// STAND-IN: set_top is real; full_scan and partial_scan do nothing yet and
// report success.
#pragma once

#include "ridovedor/cmdfile.h"
#include "ridovedor/database.h"
#include "ridovedor/mapfile.h"

namespace rv {

class Logic {
 public:
  Logic(zDataBase& db, Mapfile& map, CommandFile& cmd, const char* progname, const char* outdir);
  // 1 and `top` set to the first module whose cell has the name; else
  // "Can't find top module %s" and 0.
  int set_top(const char* name);
  int full_scan(int debug);
  int partial_scan(int debug);
  zModule* top() const { return top_; }

 private:
  zDataBase& db_;
  Mapfile& map_;
  CommandFile& cmd_;
  const char* progname_;
  const char* outdir_;
  zModule* top_ = nullptr;
};

}  // namespace rv
