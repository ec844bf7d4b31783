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
// Objects (ids as printed by the interface):
//   grp NAME                                    -> group id (store)
//   ren ID NAME | del ID | dir ID D | radix ID R  -> 1/0
//   madd GROUP POS MEMBER | mdel GROUP POS | mmove GROUP FROM TO -> 1/0
// Labels and bursts of the main pattern (rows by row number):
//   lab ROW NAME | bur ROW NAME | lren ROW NAME | bren ROW NAME -> 1/0
//   lrm ROW | brm ROW                           -> 1/0
//   ldump ROWS -> "row N LABEL BURST" per row ("-" for none), then
//                 "end NAME ROW" per burst-end entry in table order
//   dump -> "obj ID CLASS NAME DIR RADIX : MEMBERS" per signal and named
//           group (iterator order), "imp NAME : MEMBERS" per implicit group,
//           "it CLASS COUNT : IDS" for the signal and group iterators
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tester/pif/pi_database.h"
#include "tester/pif/pi_generic.h"
#include "tester/pif/pi_iterate.h"
#include "tester/pif/pi_label.h"
#include "tester/pif/pi_member.h"
#include "tester/pif/pi_names.h"
#include "tester/pif/pi_pattern.h"
#include "tester/pif/pi_signal.h"
#include "tester/util/pb_string.h"
#include "tester/wdb/label.h"
#include "tester/wdb/timeplate.h"
#include "tester/wdb/wdbsignal.h"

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

std::vector<PIFobjId> walk(PIFdbHandle db, int cls, int* count) {
  std::vector<PIFobjId> out;
  PIFiterator* it = PIFiteratorCreate(db, cls, 0);
  for (PIFobjId id = PIFiteratorFirst(db, it); id != -1; id = PIFiteratorNext(db, it)) out.push_back(id);
  *count = PIFiteratorCount(db, it);
  PIFiteratorDelete(db, it);
  return out;
}

void print_members(PIFdbHandle db, PIFobjId o) {
  std::cout << " :";
  int n = PIFmemberInqCount(db, o, 0);
  for (int i = 0; i < n; ++i) std::cout << ' ' << PIFmemberInqByPos(db, o, i, 0);
  std::cout << '\n';
}

void dump(PIFdbHandle db) {
  for (int cls : {0, 2}) {
    int count = 0;
    std::vector<PIFobjId> ids = walk(db, cls, &count);
    std::cout << "it " << cls << ' ' << count << " :";
    for (PIFobjId id : ids) std::cout << ' ' << id;
    std::cout << '\n';
    for (PIFobjId id : ids) {
      char* name = PIFobjName(db, id);
      std::cout << "obj " << id << ' ' << PIFobjInqClass(db, id) << ' ' << (name ? name : "?") << ' '
                << (cls == 0 ? PIFobjInqDirection(db, id) : -1) << ' ' << PIFobjInqRadix(db, id);
      std::free(name);
      if (cls == 2)
        print_members(db, id);
      else
        std::cout << '\n';
    }
  }
  const std::pair<const char*, PIFobjId> imp[] = {
      {"ALL", PIF_ALL}, {"ALLINPUT", PIF_ALLINPUT}, {"ALLOUTPUT", PIF_ALLOUTPUT}, {"ALLBIDIR", PIF_ALLBIDIR}};
  for (const auto& [name, id] : imp) {
    std::cout << "imp " << name;
    print_members(db, id);
  }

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
    } else if (op == "grp") {
      std::string name;
      in >> name;
      WDBsignalRec* r = WDBsignalNew();
      r->name = PBcopyStr(name.c_str());
      r->type = WDB_GROUP;
      int id = WDBsignalCreate(WDBtoWDBid(db), r);
      if (id < 0 && r->id < 0) WDBsignalMemFree(r);
      result = id < 0 ? -1 : WDBidtoPIFid(db, id, PIF_GROUP);
    } else if (op == "ren") {
      PIFobjId id;
      std::string name;
      in >> id >> name;
      result = PIFobjRename(db, id, name.c_str());
    } else if (op == "del") {
      PIFobjId id;
      in >> id;
      result = PIFobjDelete(db, id);
    } else if (op == "dir" || op == "radix") {
      PIFobjId id;
      int v;
      in >> id >> v;
      result = op == "dir" ? PIFobjSetDirection(db, id, v) : PIFobjSetRadix(db, id, v);
    } else if (op == "madd") {
      PIFobjId g, m;
      int pos;
      in >> g >> pos >> m;
      result = PIFmemberInsert(db, g, pos, m, 0);
    } else if (op == "mdel") {
      PIFobjId g;
      int pos;
      in >> g >> pos;
      result = PIFmemberDelete(db, g, pos, 0);
    } else if (op == "mmove") {
      PIFobjId g;
      int from, to;
      in >> g >> from >> to;
      result = PIFmemberMove(db, g, from, to, 0);
    } else if (op == "lab" || op == "bur" || op == "lren" || op == "bren") {
      int row = 0;
      std::string name;
      in >> row >> name;
      WDBkey k = key_for(WDB_BY_ROW, row);
      if (op == "lab") result = PIFlabelInsert(db, name.c_str(), -1, &k, 0, -1);
      if (op == "bur") result = PIFburstInsert(db, name.c_str(), -1, &k, 0);
      if (op == "lren") result = PIFlabelSetName(db, name.c_str(), -1, &k, 0, -1);
      if (op == "bren") result = PIFburstSetName(db, name.c_str(), -1, &k, 0);
    } else if (op == "lrm" || op == "brm") {
      int row = 0;
      in >> row;
      WDBkey k = key_for(WDB_BY_ROW, row);
      result = op == "lrm" ? PIFlabelRemove(db, -1, &k, 0, -1) : PIFburstRemove(db, -1, &k, 0);
    } else if (op == "ldump") {
      int rows = 0;
      in >> rows;
      for (int r = 0; r < rows; ++r) {
        WDBkey k = key_for(WDB_BY_ROW, r);
        char* l = PIFlabelInqName(db, -1, &k, 0, -1);
        k = key_for(WDB_BY_ROW, r);
        char* b = PIFburstInqName(db, -1, &k, 0);
        std::cout << "row " << r << ' ' << (l ? l : "-") << ' ' << (b ? b : "-") << '\n';
        std::free(l);
        std::free(b);
      }
      int slot = WDBtoWDBid(db);
      for (int more = WDBlabelFirst(slot); more; more = WDBlabelNext(slot)) {
        const WDBlabelInfo* e = WDBlabelInq(slot);
        if (e->type == 2) std::cout << "end " << e->name << ' ' << e->rowNumber << '\n';
      }
    } else if (op == "dump") {
      dump(db);
    } else {
      std::cout << "unknown " << op << '\n';
      result = -3;
    }
    std::cout << "= " << result << ' ' << (db ? PIFerrorStatus(db, nullptr) : -1) << std::endl;
  }
  if (db) PIFdataBaseClose(db);
  return 0;
}
