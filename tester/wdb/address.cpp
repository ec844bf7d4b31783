// Pattern addresses in the tester part's keyed workspace.
#include "tester/wdb/address.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "lib/xpt/xpt_endian.h"
#include "tester/dp/dp_workspace.h"
#include "tester/wdb/ate.h"
#include "tester/wdb/register.h"
#include "tester/wdb/wdb.h"

namespace {

// Stores and reads address records through the DP workspace that ate.cpp opens for each database.
// Writers trim the register slots, encode the record to 76 bytes and store it under its TIME key.
// Readers go through read_row, which decodes into one buffer per database, so a returned record
// lasts until the next read on that database. WDBaddressBufLock must have allocated that buffer
// before an Inq call that returns a record. The First/Next walk has no cursor of its own and
// relies on the workspace's current row.
WDBaddressRec* g_buffer[WDB_MAX_OPEN];

// Clamps the field count to the ten slots of a record: -1, the value for an unset count or a bad
// db, becomes 0, and 12 becomes 10.
int used_slots(int db) {
  int n = WDBregFieldsInq(db);
  return n < 0 ? 0 : n > 10 ? 10 : n;
}

// Changes the caller's record as well as what is stored: with a field count of 3, slots 3 to 9
// become -1.
void clear_unused(int db, WDBaddressRec* rec) {
  for (int k = used_slots(db); k < 10; ++k) rec->regs[k] = -1;
}

// The high word goes in value and the low word in value2; read_row and the walks take them back in
// that order.
DProwAddress key_of(TIME t) { return DProwAddress{2, t.hi, t.lo, nullptr}; }

bool valid(int db) { return db >= 0 && db < WDB_MAX_OPEN; }

// Reads the current row into the buffer with its key; false on failure.
bool read_row(int db, DProwAddress row, TIME* key, int* rc) {
  // Decoding happens after a successful read, so a failure leaves the buffer as it was. rc is
  // handed out because WDBaddressInqNext tells the end of the rows (-1) from other failures.
  unsigned char bytes[WDB_ADDRESS_BYTES];
  DProwAddress k{};
  *rc = DPposition(WDBateAddressWs(db), row, bytes, &k);
  if (*rc != 0) return false;
  wdbAddressDecode(bytes, g_buffer[db]);
  *key = TIME{k.value, k.value2};
  return true;
}

}  // namespace

void wdbAddressEncode(const WDBaddressRec* r, unsigned char* o) {
  auto p32 = [&](int at, int32_t v) { xpt_put_be32(o + at, static_cast<uint32_t>(v)); };
  auto p16 = [&](int at, int16_t v) {
    // The cast to unsigned comes before the shift so that negative values split cleanly: -2
    // becomes FF FE.
    o[at] = static_cast<unsigned char>(static_cast<uint16_t>(v) >> 8);
    o[at + 1] = static_cast<unsigned char>(v);
  };
  p32(0, r->idHigh), p32(4, r->idLow), p32(8, r->word8), p32(12, r->word12), p32(16, r->word16);
  p16(20, r->half20), p16(22, r->keyHigh);
  p32(24, r->keyLow), p32(28, r->word28), p32(32, r->word32);
  // Slots start at byte 36 and the last one ends at 36 + 40 = 76, which is WDB_ADDRESS_BYTES.
  // Decoding uses the same offsets, so both must change together.
  for (int k = 0; k < 10; ++k) p32(36 + 4 * k, r->regs[k]);
}

void wdbAddressDecode(const unsigned char* in, WDBaddressRec* r) {
  auto g32 = [&](int at) { return static_cast<int32_t>(xpt_get_be32(in + at)); };
  auto g16 = [&](int at) { return static_cast<int16_t>((in[at] << 8) | in[at + 1]); };
  r->idHigh = g32(0), r->idLow = g32(4), r->word8 = g32(8), r->word12 = g32(12), r->word16 = g32(16);
  r->half20 = g16(20), r->keyHigh = g16(22);
  r->keyLow = g32(24), r->word28 = g32(28), r->word32 = g32(32);
  for (int k = 0; k < 10; ++k) r->regs[k] = g32(36 + 4 * k);
}

WDBaddressRec* WDBaddressNew() {
  auto* r = static_cast<WDBaddressRec*>(std::malloc(sizeof(WDBaddressRec)));
  if (!r) return nullptr;
  *r = WDBaddressRec{ADDR_ERROR_ID.hi, ADDR_ERROR_ID.lo, -1, -1, 2, -1, -1, -1, -1, 0, {}};
  // The braces above leave the slots 0, which would count as a register id; -1 marks them empty.
  for (int& s : r->regs) s = -1;
  return r;
}

// For records from WDBaddressNew. A pointer from an Inq call is the shared buffer, which g_buffer
// still refers to.
void WDBaddressFree(WDBaddressRec* rec) { std::free(rec); }

TIME WDBaddressInsert(int db, WDBaddressRec* rec) {
  int ws = WDBateAddressWs(db);
  if (!rec || ws == -1) return ADDR_ERROR_ID;
  // The key comes from keyHigh and keyLow, and the id words are overwritten with it before
  // encoding so that the stored bytes carry their own key. keyHigh has 16 bits, which limits the
  // high word.
  TIME id{rec->keyHigh, rec->keyLow};
  rec->idHigh = id.hi;
  rec->idLow = id.lo;
  if (DPkeyExists(ws, key_of(id)) && DPdelete(ws, key_of(id), 1) != 0) return ADDR_ERROR_ID;
  clear_unused(db, rec);
  unsigned char bytes[WDB_ADDRESS_BYTES];
  wdbAddressEncode(rec, bytes);
  if (DPinsert(ws, key_of(id), bytes) != 0) return ADDR_ERROR_ID;
  return id;
}

int WDBaddressReplace(int db, WDBaddressRec* rec) {
  int ws = WDBateAddressWs(db);
  if (!rec || ws == -1) return -2;
  clear_unused(db, rec);
  unsigned char bytes[WDB_ADDRESS_BYTES];
  wdbAddressEncode(rec, bytes);
  // The key here is the id words, not keyHigh and keyLow, so changing those two does not move a
  // stored record.
  return DPreplace(ws, key_of(TIME{rec->idHigh, rec->idLow}), bytes) == 0 ? 0 : -2;
}

int WDBaddressDelete(int db, const TIME* id) {
  int ws = WDBateAddressWs(db);
  if (!id || ws == -1) return -2;
  return DPdelete(ws, key_of(*id), 1) == 0 ? 0 : -2;
}

int WDBaddressBufLock(int db) {
  if (!valid(db)) return -2;
  // Later calls find the buffer and allocate nothing. WDBaddressBufUnlock releases nothing, so the
  // calls need no pairing.
  if (!g_buffer[db]) g_buffer[db] = static_cast<WDBaddressRec*>(std::calloc(1, sizeof(WDBaddressRec)));
  return g_buffer[db] ? 0 : -2;
}

int WDBaddressBufUnlock(int db) { return db; }

WDBaddressRec* WDBaddressInqByID(int db, const TIME* id) {
  if (!id || WDBaddressErrorID(id) || !valid(db) || !g_buffer[db] || WDBateAddressWs(db) == -1) return nullptr;
  int ws = WDBateAddressWs(db);
  if (!DPkeyExists(ws, key_of(*id))) return nullptr;
  TIME k{};
  int rc = 0;
  return read_row(db, key_of(*id), &k, &rc) ? g_buffer[db] : nullptr;
}

WDBaddressRec* WDBaddressInqFirst(int db, int high, int* end) {
  if (end) *end = 0;
  int ws = WDBateAddressWs(db);
  if (!valid(db) || !g_buffer[db] || ws == -1) return nullptr;
  if (DPlength(ws) <= 0) {
    if (end) *end = 1;
    return nullptr;
  }
  // Looks up the key closest to (high, 0). If that key has another high word, the group is empty
  // and *end is set. Otherwise the lookup has left the workspace on the row that currRow reads
  // next.
  DProwAddress k = DPcloseKey(ws, key_of(TIME{high, 0}));
  if (k.value != high) {
    if (end) *end = 1;
    return nullptr;
  }
  TIME key{};
  int rc = 0;
  return read_row(db, currRow, &key, &rc) ? g_buffer[db] : nullptr;
}

WDBaddressRec* WDBaddressInqNext(int db, int high, int* end) {
  if (end) *end = 0;
  int ws = WDBateAddressWs(db);
  if (!valid(db) || !g_buffer[db] || ws == -1) return nullptr;
  TIME key{};
  int rc = 0;
  // Continues from the workspace's current row, so WDBaddressInqFirst must come first and nothing
  // may move that row in between.
  if (!read_row(db, nextRow, &key, &rc)) {
    if (rc == -1 && end) *end = 1;
    return nullptr;
  }
  // The first row of the next group ends the walk, but it has already been decoded into the shared
  // buffer.
  if (key.hi != high) {
    if (end) *end = 1;
    return nullptr;
  }
  return g_buffer[db];
}

int WDBaddressInqLength(int db, int high) {
  int ws = WDBateAddressWs(db);
  if (ws == -1 || DPlength(ws) <= 0) return 0;
  DProwAddress k = DPcloseKey(ws, key_of(TIME{high, 0}));
  int n = 0;
  while (k.value == high) {
    ++n;
    // This steps the workspace's row, so calling WDBaddressInqLength inside a First/Next walk
    // loses the walk's place.
    DProwAddress next = DPgetKey(ws, nextRow);
    if (next.value == k.value && next.value2 == k.value2) break;  // last key: no step
    k = next;
  }
  return n;
}

int WDBaddressRegAdd(int db, WDBaddressRec* rec, int regId) {
  if (!rec) return -2;
  int slot = 0;
  while (slot < 10 && rec->regs[slot] != -1) ++slot;
  if (slot == 10) return -2;
  // The count must grow before the store, or clear_unused would wipe the new slot: with 2 fields
  // in use and slot 2 free, it becomes 3.
  if (slot == used_slots(db)) WDBregFieldsSet(db, slot + 1);
  rec->regs[slot] = regId;
  return WDBaddressReplace(db, rec);
}

WDBtesterReg* WDBaddressRegInqByName(int db, const TIME* id, const char* name) {
  if (!name || WDBaddressBufLock(db) != 0) return nullptr;
  WDBaddressRec* rec = WDBaddressInqByID(db, id);
  if (!rec) return nullptr;
  int regs[10];
  // Copies the ids out, so the loop no longer depends on the shared buffer.
  std::memcpy(regs, rec->regs, sizeof regs);
  for (int k = 0; k < used_slots(db); ++k) {
    if (regs[k] == -1) continue;
    WDBtesterReg* r = WDBregInqByID(db, regs[k]);
    if (!r) continue;
    if (r->name && ::strcasecmp(r->name, name) == 0) return r;
    // Records that do not match go back to the cache; the matching one is returned still held, for
    // the caller to free.
    WDBregFree(db, r);
  }
  return nullptr;
}

int WDBaddressErrorID(const TIME* id) {
  return id && id->hi == ADDR_ERROR_ID.hi && id->lo == ADDR_ERROR_ID.lo ? 1 : 0;
}
