// Pattern addresses: the tester address records of the tester part, kept
// in its keyed workspace (wdbate.ak/wdbate.ad, ate.h) under an 8-byte TIME
// key. A record holds a few words for the tester-link tool and up to ten
// register ids (offsets in wdbate.r, register.h); only the first
// `regFields` slots are used. Pattern rows name their record by id;
// ADDR_ERROR_ID marks a row without one.
#pragma once

#include <cstdint>

#include "tester/util/qrb_time.h"

inline constexpr TIME ADDR_ERROR_ID{999999999, 999999999};
inline constexpr int WDB_ADDRESS_BYTES = 76;

// One address record; stored as 76 big-endian bytes in field order.
struct WDBaddressRec {
  int32_t idHigh, idLow;  // the key, written by insert
  int32_t word8, word12, word16;
  int16_t half20;
  int16_t keyHigh;  // key high source
  int32_t keyLow;   // key low source
  int32_t word28, word32;
  int32_t regs[10];  // register ids, -1 = empty slot
};

// A new record: ADDR_ERROR_ID, words -1, -1, 2, -1, key sources -1, -1, 0,
// every slot empty. Free with WDBaddressFree.
WDBaddressRec* WDBaddressNew();
void WDBaddressFree(WDBaddressRec* rec);
// Stores rec under (keyHigh, keyLow), replacing a record of that id; the
// id, ADDR_ERROR_ID on failure.
TIME WDBaddressInsert(int db, WDBaddressRec* rec);
// Writes rec over the record whose key is rec's id; 0 or -2.
int WDBaddressReplace(int db, WDBaddressRec* rec);
int WDBaddressDelete(int db, const TIME* id);
// Allocates the slot's shared read buffer once (kept for the process).
int WDBaddressBufLock(int db);
int WDBaddressBufUnlock(int db);
// The shared buffer holding the record with id; null for maxTIME, an
// absent id or a read failure.
WDBaddressRec* WDBaddressInqByID(int db, const TIME* id);
// Records whose id high word is high, in key order; *end 1 when there are
// no more (it stays 0 after a failed read).
WDBaddressRec* WDBaddressInqFirst(int db, int high, int* end);
WDBaddressRec* WDBaddressInqNext(int db, int high, int* end);
int WDBaddressInqLength(int db, int high);
// Puts regId into rec's first empty slot and stores rec; 0, or -2 when all
// ten are used or the store fails. Raises regFields as slots fill.
int WDBaddressRegAdd(int db, WDBaddressRec* rec, int regId);
struct WDBtesterReg;
// The first register of the record's used slots named name (any case),
// from the register cache (release with WDBregFree); null when none.
WDBtesterReg* WDBaddressRegInqByName(int db, const TIME* id, const char* name);
int WDBaddressErrorID(const TIME* id);
// Byte form of a record (76 bytes) and back.
void wdbAddressEncode(const WDBaddressRec* rec, unsigned char* out);
void wdbAddressDecode(const unsigned char* in, WDBaddressRec* rec);
