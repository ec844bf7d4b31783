// Signal operations of the handle interface.
#include "tester/pif/pi_signal.h"

#include <cstdlib>

#include "tester/util/pb_string.h"
#include "tester/wdb/wdbsignal.h"

namespace {

// The record of id when its class is one of classes (bit set); null with
// status 6 (class) or 5 (not in use).
WDBsignalRec* record(PIFdbHandle db, PIFobjId id, unsigned classes) {
  int cls = PIFobjInqClass(db, id);
  if (id == -1) {
    pifStatus(db, 5);
    return nullptr;
  }
  if (cls < 0 || cls > 31 || !(classes & (1u << cls))) {
    pifStatus(db, 6);
    return nullptr;
  }
  WDBsignalRec* r = WDBsignalInqByID(WDBtoWDBid(db), PIFidtoWDBid(db, id));
  if (!r) pifStatus(db, 5);
  return r;
}

char* inq_text(PIFdbHandle db, PIFobjId id, bool input) {
  WDBsignalRec* r = record(db, id, 0x7);
  if (!r) return nullptr;
  const char* t = input ? r->text1 : r->text2;
  if (!t) {
    pifStatus(db, 0);
    return nullptr;
  }
  char* copy = PBcopyStr(t);
  if (!copy) pifStatus(db, 2);
  return copy;
}

int set_text(PIFdbHandle db, PIFobjId id, const char* text, bool input) {
  WDBsignalRec* r = record(db, id, 0x7);
  if (!r) return 0;
  char* copy = nullptr;
  if (text && !(copy = PBcopyStr(text))) {
    pifStatus(db, 2);
    return 0;
  }
  char*& slot = input ? r->text1 : r->text2;
  std::free(slot);
  slot = copy;
  WDBsetModified(WDBtoWDBid(db));
  return 1;
}

}  // namespace

PIFobjId PIFsignalCreate(PIFdbHandle db, const char* name, int direction) {
  if (!name) {
    pifStatus(db, 10);
    return -1;
  }
  WDBsignalRec* r = WDBsignalNew();
  if (!r) {
    pifStatus(db, 2);
    return -1;
  }
  r->name = PBcopyStr(name);
  r->type = 0;
  r->direction = static_cast<char>(direction);
  int id = WDBsignalAdd(WDBtoWDBid(db), r);
  if (id < 0) {
    // The store did not take the record: it and its name copy are ours.
    if (r->id < 0) WDBsignalMemFree(r);
    return -1;
  }
  return WDBidtoPIFid(db, id, PIF_SIGNAL);
}

char* PIFsignalInqIStrobe(PIFdbHandle db, PIFobjId id) { return inq_text(db, id, true); }
char* PIFsignalInqOStrobe(PIFdbHandle db, PIFobjId id) { return inq_text(db, id, false); }
int PIFsignalSetIStrobe(PIFdbHandle db, PIFobjId id, const char* text) { return set_text(db, id, text, true); }
int PIFsignalSetOStrobe(PIFdbHandle db, PIFobjId id, const char* text) { return set_text(db, id, text, false); }

int PIFsignalSetInitialP(PIFdbHandle db, PIFobjId id, int value) {
  WDBsignalRec* r = record(db, id, 0x3);
  if (!r) return 0;
  r->initialState = static_cast<char>(value & 0xff);
  WDBsetModified(WDBtoWDBid(db));
  return 1;
}

int PIFsignalInqInitialP(PIFdbHandle db, PIFobjId id) {
  WDBsignalRec* r = record(db, id, 0x3);
  return r ? static_cast<unsigned char>(r->initialState) : -1;
}
