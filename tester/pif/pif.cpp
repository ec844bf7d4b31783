// Id layout, handle conversion and status reporting of the handle interface.
#include "tester/pif/pif.h"

// Packs a store id and a class into one 32-bit id and unpacks it, and maps handles to slots of
// openDBs and their status codes. In both id forms -1 means no object.
int PIFobjInqClass(PIFdbHandle, PIFobjId id) {
  if (id == -1) return -1;
  // -1 also has bit 31 set, so it must be ruled out before this test.
  if (id < 0) return PIF_ROW;
  return (id >> 24) & 0x7f;
}

PIFobjId WDBidtoPIFid(PIFdbHandle, int32_t storeId, int cls) {
  if (storeId == -1) return -1;
  if (cls == PIF_ROW) return static_cast<PIFobjId>(static_cast<uint32_t>(storeId) | 0x80000000u);
  // Store id 5 of class 3 becomes 0x03000005.
  return static_cast<PIFobjId>((static_cast<uint32_t>(storeId) & 0xFFFFFFu) | (static_cast<uint32_t>(cls) << 24));
}

int32_t PIFidtoWDBid(PIFdbHandle db, PIFobjId id) {
  if (id == -1) return -1;
  int cls = PIFobjInqClass(db, id);
  if (cls == PIF_ROW) return static_cast<int32_t>(static_cast<uint32_t>(id) & 0x7FFFFFFFu);
  // Store ids of these classes include the class bits, so nothing is stripped.
  if (cls >= 5 && cls <= 10) return id;
  return id & 0xFFFFFF;
}

int WDBtoWDBid(PIFdbHandle db) { return db ? static_cast<int>(db - openDBs) : -1; }

PIFdbHandle WDBidtoWDB(int slot) { return slot < 0 || slot >= WDB_MAX_OPEN ? nullptr : &openDBs[slot]; }

int PIFerrorStatus(PIFdbHandle db, const char** text) {
  int slot = WDBtoWDBid(db);
  if (slot < 0) return 1;
  return WDBerrorStatus(static_cast<unsigned>(slot), text);
}

int PIFsetFsync(int flag) {
  WDBsetFsync(flag);
  return 1;
}

int pifStatus(PIFdbHandle db, int code) {
  int slot = WDBtoWDBid(db);
  // A null handle has no slot, so its code is dropped.
  if (slot >= 0) wdbSetStatus(static_cast<unsigned>(slot), code);
  return slot;
}
