// Scan objects of the handle interface.
#include "tester/pif/pi_scan.h"

#include <cstdlib>

#include "tester/pif/pi_pattern.h"
#include "tester/wdb/scan.h"
#include "tester/wdb/scanstate.h"

namespace {

int slot(PIFdbHandle db) { return WDBtoWDBid(db); }

// id has class cls (else status 6).
bool is(PIFdbHandle db, PIFobjId id, int cls) {
  if (PIFobjInqClass(db, id) == cls) return true;
  pifStatus(db, 6);
  return false;
}

// A signal argument: -1 or class 0 (else status 6); its store id.
bool signal_arg(PIFdbHandle db, PIFobjId sig, int* sid) {
  if (sig != -1 && PIFobjInqClass(db, sig) != PIF_SIGNAL) {
    pifStatus(db, 6);
    return false;
  }
  *sid = PIFidtoWDBid(db, sig);
  return true;
}

PIFobjId signal_id(PIFdbHandle db, int sid) { return WDBidtoPIFid(db, sid, PIF_SIGNAL); }

// State of class 8 and element of class 5, 6 or 7 (else status 6).
bool state_and_element(PIFdbHandle db, PIFobjId state, PIFobjId element) {
  int c = PIFobjInqClass(db, element);
  if (PIFobjInqClass(db, state) == PIF_SCANSTATE && c >= PIF_SCANCELL && c <= PIF_SCANGROUP) return true;
  pifStatus(db, 6);
  return false;
}

// A row buffer by id, written back (optional) and released on scope exit.
struct RowById {
  PIFdbHandle db;
  WDBpatternRow* row = nullptr;
  WDBkey* key = nullptr;
  int sub = -1;
  RowById(PIFdbHandle d, PIFobjId id) : db(d) {
    PIFobjId parent = PIFpatternRowInqParent(db, id);
    sub = parent == -1 ? -1 : PIFidtoWDBid(db, parent);
    row = _pif_getRowPtr(db, id, nullptr, -1, -1, &key);
  }
  ~RowById() {
    if (row) WDBpatternFree(WDBtoWDBid(db), row);
    std::free(key);
  }
  RowById(const RowById&) = delete;
  RowById& operator=(const RowById&) = delete;
};

}  // namespace

PIFobjId PIFscanCellCreate(PIFdbHandle db, const char* name) { return WDBscanCellCreate(slot(db), name); }

PIFobjId PIFscanRegisterCreate(PIFdbHandle db, const char* name, int first, int last, int value) {
  return WDBscanRegisterCreate(slot(db), name, first, last, value);
}

PIFobjId PIFscanGroupCreate(PIFdbHandle db, const char* name, int value) {
  return WDBscanGroupCreate(slot(db), name, value);
}

PIFobjId PIFscanChainCreate(PIFdbHandle db, const char* name, PIFobjId in, PIFobjId out) {
  int i = -1, o = -1;
  if (!signal_arg(db, in, &i) || !signal_arg(db, out, &o)) return -1;
  return WDBscanChainCreate(slot(db), name, i, o);
}

PIFobjId PIFscanCellInqParent(PIFdbHandle db, PIFobjId cell) {
  if (!is(db, cell, PIF_SCANCELL)) return -1;
  return WDBinqRegisterParent(slot(db), cell);
}

int PIFscanChainSetInSignal(PIFdbHandle db, PIFobjId chain, PIFobjId signal) {
  if (!is(db, chain, PIF_SCANCHAIN) || !is(db, signal, PIF_SIGNAL)) return 0;
  return WDBsetInSignal(slot(db), chain, PIFidtoWDBid(db, signal));
}

int PIFscanChainSetOutSignal(PIFdbHandle db, PIFobjId chain, PIFobjId signal) {
  if (!is(db, chain, PIF_SCANCHAIN) || !is(db, signal, PIF_SIGNAL)) return 0;
  return WDBsetOutSignal(slot(db), chain, PIFidtoWDBid(db, signal));
}

PIFobjId PIFscanChainInqInSignal(PIFdbHandle db, PIFobjId chain) {
  if (!is(db, chain, PIF_SCANCHAIN)) return -1;
  return signal_id(db, WDBinqInSignal(slot(db), chain));
}

PIFobjId PIFscanChainInqOutSignal(PIFdbHandle db, PIFobjId chain) {
  if (!is(db, chain, PIF_SCANCHAIN)) return -1;
  return signal_id(db, WDBinqOutSignal(slot(db), chain));
}

PIFobjId PIFscanStateCreate(PIFdbHandle db, const char* name) { return WDBscanStateCreate(slot(db), name); }

int PIFscanStateSetValue(PIFdbHandle db, PIFobjId state, PIFobjId element, const unsigned char* values) {
  if (!state_and_element(db, state, element)) return 0;
  return WDBsetStateValue(slot(db), state, element, values);
}

int PIFscanStateClearValue(PIFdbHandle db, PIFobjId state, PIFobjId element) {
  if (!state_and_element(db, state, element)) return 0;
  return WDBclearStateValue(slot(db), state, element);
}

int PIFscanStateInqValue(PIFdbHandle db, PIFobjId state, PIFobjId element, unsigned char* values) {
  if (!state_and_element(db, state, element)) return 0;
  return WDBinqStateValue(slot(db), state, element, values);
}

int PIFsetStateFmt(PIFdbHandle db, PIFobjId state, PIFobjId element, int radix, const char* text) {
  if (!state_and_element(db, state, element)) return 0;
  if (radix < 0 || radix > 4) {
    pifStatus(db, 12);
    return 0;
  }
  return WDBsetStateFmt(slot(db), state, element, radix, text);
}

char* PIFinqStateFmt(PIFdbHandle db, PIFobjId state, PIFobjId element, int radix) {
  if (!state_and_element(db, state, element)) return nullptr;
  if (radix < 0 || radix > 4) {
    pifStatus(db, 12);
    return nullptr;
  }
  return WDBinqStateFmt(slot(db), state, element, radix);
}

PIFobjId PIFscanRunCreate(PIFdbHandle db, PIFobjId row, int type, PIFobjId chain, PIFobjId state) {
  if (!is(db, row, PIF_ROW) || !is(db, chain, PIF_SCANCHAIN) || !is(db, state, PIF_SCANSTATE)) return -1;
  RowById r(db, row);
  if (!r.row) return -1;
  int s = slot(db);
  int run = WDBcreateScanRun(s, r.row, type, chain, state);
  if (run < 0) return -1;
  if (WDBpatternWrite(s, r.sub, r.key, WDB_BY_ROW, r.row) != 0) {
    pifStatus(db, 21);
    return -1;
  }
  invalidateCache(db);
  return run;
}

int PIFscanRunSetType(PIFdbHandle db, PIFobjId run, int type) {
  if (!is(db, run, PIF_SCANRUN)) return 0;
  return WDBsetType(slot(db), run, type);
}

int PIFscanRunInqType(PIFdbHandle db, PIFobjId run) {
  if (!is(db, run, PIF_SCANRUN)) return -1;
  return WDBinqType(slot(db), run);
}

int PIFscanRunSetScanState(PIFdbHandle db, PIFobjId run, PIFobjId state) {
  if (!is(db, run, PIF_SCANRUN) || !is(db, state, PIF_SCANSTATE)) return 0;
  return WDBsetStateVector(slot(db), run, state);
}

PIFobjId PIFscanRunInqScanState(PIFdbHandle db, PIFobjId run) {
  if (!is(db, run, PIF_SCANRUN)) return -1;
  return WDBinqStateVector(slot(db), run);
}

int PIFscanRunSetScanChain(PIFdbHandle db, PIFobjId run, PIFobjId chain) {
  if (!is(db, run, PIF_SCANRUN) || !is(db, chain, PIF_SCANCHAIN)) return 0;
  return WDBsetChain(slot(db), run, chain);
}

PIFobjId PIFscanRunInqScanChain(PIFdbHandle db, PIFobjId run) {
  if (!is(db, run, PIF_SCANRUN)) return -1;
  return WDBinqChain(slot(db), run);
}

int PIFpatternRowInqScanCycles(PIFdbHandle db, PIFobjId row) {
  if (!is(db, row, PIF_ROW)) return -1;
  RowById r(db, row);
  if (!r.row) return -1;
  return WDBinqNumScanCycles(slot(db), r.row);
}

int PIFpatternRowStateToWaveform(PIFdbHandle db, PIFobjId row, int cycle, PIFobjId dest) {
  if (!is(db, row, PIF_ROW) || !is(db, dest, PIF_ROW)) return -1;
  RowById r(db, row);
  if (!r.row) return 0;
  RowById d(db, dest);
  if (!d.row) return 0;
  return WDBrowStateToWaveform(slot(db), r.row, cycle, d.row);
}

int PIFpatternRowConvertToWaveform(PIFdbHandle db, PIFobjId sub, PIFobjId row, WDBkey* key, int* count) {
  if ((sub != -1 && !is(db, sub, PIF_SUBROUTINE)) || (row != -1 && !is(db, row, PIF_ROW))) return -1;
  if (!key) {
    pifStatus(db, 28);
    return 0;
  }
  if (!count) {
    pifStatus(db, 10);
    return 0;
  }
  int s = slot(db);
  int si = sub == -1 ? -1 : PIFidtoWDBid(db, sub);
  WDBpatternRow* r = WDBpatternInqRow(s, si, key, WDB_BY_ROW);
  if (!r) {
    pifStatus(db, 5);
    return 0;
  }
  int ok = WDBrowConvertToWaveform(s, si, r, key, count);
  if (!ok) WDBpatternFree(s, r);  // released by the store only when it deleted the row
  invalidateCache(db);
  return ok;
}
