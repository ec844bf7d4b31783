// Subroutines of the handle interface.
#include "tester/pif/pi_subroutine.h"

#include "tester/wdb/pattern.h"

namespace {

// The store index of sub (-1 main), or -2 with status 6.
int index_of(PIFdbHandle db, PIFobjId sub) {
  if (sub == -1) return -1;
  if (PIFobjInqClass(db, sub) != PIF_SUBROUTINE) {
    pifStatus(db, 6);
    return -2;
  }
  return PIFidtoWDBid(db, sub);
}

bool length(PIFdbHandle db, PIFobjId sub, WDBkey* out) {
  int s = index_of(db, sub);
  if (s == -2) return false;
  WDBpatternLength(WDBtoWDBid(db), s, out);
  return true;
}

}  // namespace

PIFobjId PIFsubroutineCreate(PIFdbHandle db, const char* name) {
  if (!name) return pifStatus(db, 10), -1;
  int s = WDBsubrNew(WDBtoWDBid(db), name);
  if (s < 0) return pifStatus(db, 21), -1;
  return WDBidtoPIFid(db, s, PIF_SUBROUTINE);
}

int PIFsubroutineInqRowCount(PIFdbHandle db, PIFobjId sub) {
  WDBkey k;
  return length(db, sub, &k) ? k.rows : -1;
}

int PIFsubroutineInqCycleCount(PIFdbHandle db, PIFobjId sub) {
  WDBkey k;
  return length(db, sub, &k) ? k.cycles : -1;
}

TIME PIFsubroutineInqDuration(PIFdbHandle db, PIFobjId sub) {
  WDBkey k;
  return length(db, sub, &k) ? k.duration : maxTIME;
}

int PIFsubroutineSetAddr(PIFdbHandle db, PIFobjId sub, int address) {
  if (address < 0) return pifStatus(db, 14), 0;
  int s = sub == -1 ? -1 : PIFidtoWDBid(db, sub);
  return WDBsubrAddrSet(WDBtoWDBid(db), s, address) == 0 ? 1 : 0;
}

int PIFsubroutineInqAddr(PIFdbHandle db, PIFobjId sub) {
  int s = sub == -1 ? -1 : PIFidtoWDBid(db, sub);
  return WDBsubrAddrInq(WDBtoWDBid(db), s);
}

int PIFsubroutineInqNesting(PIFdbHandle db, int** calls, int** loops) {
  int n = WDBpatternInqNesting(WDBtoWDBid(db), calls, loops);
  if (n < 0) return pifStatus(db, 21), -1;
  return n;
}
