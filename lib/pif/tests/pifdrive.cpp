// Test driver of the handle interface (not installed): runs operations from
// standard input, one per line, and prints one result line per operation
// ("= RESULT STATUS", the status read through PIFerrorStatus), so that
// Python models can drive the interface.
//
//   open PATH MODE | close                      -> 1/0
//   tp NAME PS                                  -> time-plate id (store)
//   sig NAME DIR                                -> signal id
//   rins SUB POS TYPE REPEAT PLATE              -> row id (plate -1: none)
//   rdel SUB POS                                -> 0/-2 (store delete by row number)
//   rrep SUB POS COUNT | rplate SUB POS PLATE   -> 1/0 (by key, method 0)
//   rq SUB METHOD VALUE  -> "key ROWS CYCLES PS TYPE", then the row id
//   rkey ROW             -> "key ROWS CYCLES PS TYPE" (PIFpatternRowInqKey), then the parent
//   sset ROW SIG SIDE STATE                     -> 1/0 (by row id)
//   sget SUB METHOD VALUE SIG SIDE              -> state
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "lib/pif/pi_database.h"
#include "lib/pif/pi_pattern.h"
#include "lib/pif/pi_signal.h"
#include "lib/util/pb_string.h"
#include "lib/wdb/timeplate.h"

namespace {

int64_t ps_of(TIME t) { return static_cast<int64_t>(t.hi) * 1000000000LL + t.lo; }
TIME ps(int64_t v) { return TIME{static_cast<int32_t>(v / 1000000000LL), static_cast<int32_t>(v % 1000000000LL)}; }

WDBkey key_for(int method, int64_t value) {
  WDBkey k = zeroKey;
  if (method == WDB_BY_ROW) k.rows = static_cast<int32_t>(value);
  if (method == WDB_BY_CYCLE) k.cycles = static_cast<int32_t>(value);
  if (method == WDB_BY_TIME) k.duration = ps(value);
  return k;
}

void print_key(const WDBkey& k) {
  std::cout << "key " << k.rows << ' ' << k.cycles << ' ' << ps_of(k.duration) << ' ' << int{k.type} << '\n';
}

}  // namespace

int main() {
  PIFdbHandle db = nullptr;
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream in(line);
    std::string op;
    in >> op;
    long long result = 0;
    if (op == "open") {
      std::string path;
      int mode = 1;
      in >> path >> mode;
      db = PIFdataBaseOpen(path.c_str(), mode, 64, 16);
      result = db ? 1 : 0;
    } else if (op == "close") {
      result = PIFdataBaseClose(db);
      db = nullptr;
    } else if (op == "tp") {
      std::string name;
      long long period = 0;
      in >> name >> period;
      WDBtimePlate* p = WDBtimePlateNew();
      p->name = PBcopyStr(name.c_str());
      p->period = ps(period);
      int id = WDBtimePlateInsert(WDBtoWDBid(db), p);
      result = WDBidtoPIFid(db, id, PIF_TIMEPLATE);
    } else if (op == "sig") {
      std::string name;
      int dir = 0;
      in >> name >> dir;
      result = PIFsignalCreate(db, name.c_str(), dir);
    } else if (op == "rins") {
      int sub, pos, type, repeat, plate;
      in >> sub >> pos >> type >> repeat >> plate;
      WDBkey k = zeroKey;
      k.rows = pos;
      k.type = static_cast<uint8_t>(type);
      PIFobjId row = PIFpatternRowCreate(db, sub, &k, 0, -1);
      result = row;
      if (row != -1 && repeat != 1 && !PIFpatternRowSetRepeat(db, row, nullptr, -1, sub, repeat)) result = -2;
      if (row != -1 && plate != -1 && !PIFpatternRowSetTimePlate(db, row, nullptr, -1, sub, plate)) result = -2;
    } else if (op == "rdel") {
      int sub, pos;
      in >> sub >> pos;
      WDBkey k = key_for(WDB_BY_ROW, pos);
      result = WDBpatternDelete(WDBtoWDBid(db), sub == -1 ? -1 : PIFidtoWDBid(db, sub), &k, WDB_BY_ROW);
      invalidateCache(db);  // rows moved under cached keys
    } else if (op == "rrep" || op == "rplate") {
      int sub, pos, value;
      in >> sub >> pos >> value;
      WDBkey k = key_for(WDB_BY_ROW, pos);
      result = op == "rrep" ? PIFpatternRowSetRepeat(db, -1, &k, 0, sub, value)
                            : PIFpatternRowSetTimePlate(db, -1, &k, 0, sub, value);
    } else if (op == "rq") {
      int sub, method;
      long long value;
      in >> sub >> method >> value;
      WDBkey k = key_for(method, value);
      result = PIFpatternRowInq(db, &k, method, sub);
      if (result != -1) print_key(k);
    } else if (op == "rkey") {
      PIFobjId row;
      in >> row;
      WDBkey* k = PIFpatternRowInqKey(db, row);
      if (k) print_key(*k);
      std::free(k);
      result = k ? PIFpatternRowInqParent(db, row) : -2;
    } else if (op == "sset") {
      PIFobjId row, sig;
      int side, state;
      in >> row >> sig >> side >> state;
      result = PIFpatternRowSetState(db, row, nullptr, -1, -1, sig, side, state);
    } else if (op == "sget") {
      int sub, method, side;
      long long value;
      PIFobjId sig;
      in >> sub >> method >> value >> sig >> side;
      WDBkey k = key_for(method, value);
      result = PIFpatternRowInqState(db, -1, &k, method, sub, sig, side);
    } else {
      std::cout << "unknown " << op << '\n';
      result = -3;
    }
    std::cout << "= " << result << ' ' << (db ? PIFerrorStatus(db, nullptr) : -1) << std::endl;
  }
  if (db) PIFdataBaseClose(db);
  return 0;
}
