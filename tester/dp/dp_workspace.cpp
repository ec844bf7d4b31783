// Keyed workspaces over a key tree and a record file of the B-tree layer.
#include "tester/dp/dp_workspace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tester/bt/lio_btree.h"
#include "tester/util/pb_error.h"
#include "tester/util/pb_memory.h"
#include "tester/util/sef.h"

// Stores fixed-width rows in numbered workspaces, each made of a key tree in the file stem + "k"
// and a record file in stem + "d". The tree maps a key to a slot number, and that slot of the
// record file holds the packed row. DPinit comes first; create or restore then activates a
// workspace, and save or dispose gives it back. Row calls resolve their address through find_row,
// which moves the workspace's current row along with the tree's cursor, so the two must stay in
// step. Workspaces and the record buffer are plain globals shared by these calls.
DProwAddress firstRow, lastRow, nextRow, prevRow, currRow;

namespace {

// State of one workspace. The field state serves two purposes: in an active workspace it is the
// data type, otherwise it says free or reserved. active() therefore depends on both of those
// constants being greater than DP_STATES.
struct Workspace {
  int keyType = 0, keyWidth = 0, state = DP_FREE, dataWidth = 0;
  // Tree layer handles; -1 means not open, which is what close_files tests.
  int tree = -1, data = -1;
  // Record number of the current row. Zero or less means there is none, and relative addresses
  // then find nothing.
  int32_t current = -1;
  TIME curTime{0, 0};
  std::vector<unsigned char> curKey;  // bit-string keys
  std::string stem;
  bool timeKey() const { return keyType == 2; }
  // Bit widths round up to whole bytes: a 13-bit key takes 2. A time key is two 32-bit integers.
  int keyBytes() const { return timeKey() ? 8 : (keyWidth + 7) / 8; }
  // Five columns take 1 byte as bits, 3 as states at two to a byte, and 5 otherwise. The result
  // depends on state, so it is meaningful just while state holds the data type.
  int recordBytes() const {
    return state == DP_BITS ? (dataWidth + 7) / 8 : state == DP_STATES ? (dataWidth + 1) / 2 : dataWidth;
  }
  bool active() const { return state <= DP_STATES; }
};

// Workspaces are numbered from 1; element 0 is never handed out.
Workspace g_ws[DP_MAX_WS + 1];
bool g_init = false;
std::string g_tempdir;
// Scratch buffer for one packed record, overwritten by the next pack or read of any workspace.
std::vector<unsigned char> g_rec;

// Pushes the error and returns -2, so a caller can report and return in one statement.
int fail(const char* name, int number, const char* detail) {
  PBpushError(name, number, detail);
  return -2;
}

Workspace* active_ws(int ws) {
  if (ws < 1 || ws > DP_MAX_WS || !g_ws[ws].active()) return nullptr;
  return &g_ws[ws];
}

void clear_surplus(const Workspace& w, unsigned char* key) {
  // Zeroes the unused high bits of the last byte. For 13 bits the mask is 0x1f on byte 1.
  // Otherwise two keys equal in their 13 bits could be stored as different ones.
  if (w.keyWidth % 8) key[w.keyWidth / 8] &= static_cast<unsigned char>((1u << (w.keyWidth % 8)) - 1);
}

// The row address's key in the tree's form (two host integers or bytes).
void tree_key(const Workspace& w, const DProwAddress& row, unsigned char* out) {
  // The workspace's key type picks the form, not row.kind. For bit-string keys row.key must point
  // to at least keyBytes() bytes.
  if (w.timeKey()) {
    int32_t k[2] = {row.value, row.value2};
    std::memcpy(out, k, 8);
  } else {
    std::memcpy(out, row.key, w.keyBytes());
    clear_surplus(w, out);
  }
}

// Records the row that the tree's cursor is on. The key is kept as well as the record number
// because resync needs both to find the row again.
void set_current(Workspace& w, int32_t rec, const unsigned char* key) {
  w.current = rec;
  if (w.timeKey()) {
    int32_t k[2];
    std::memcpy(k, key, 8);
    w.curTime = TIME{k[0], k[1]};
  } else {
    std::memcpy(w.curKey.data(), key, w.keyBytes());
  }
}

// Finds the addressed row and makes it current: its record number, 0 when
// there is none, -1 for an address of no row, -2 on failure.
int find_row(Workspace& w, const DProwAddress& row) {
  std::vector<unsigned char> k(w.keyBytes() + 8);
  int n = lioSize(w.tree);
  if (n < 0) return -2;
  switch (row.kind) {
    // Absolute row: 1 is the first and -1 the last.
    case 0: {
      if (row.value != -1 && row.value < 1) return -1;
      if (n == 0) return w.current = 0;
      int32_t r = row.value == -1 ? lioLast(w.tree, k.data()) : lioFirst(w.tree, k.data());
      // Walks from the first row, so the cost grows with the row number. A number past the end
      // stops at the last row: with 3 rows, row 10 takes two steps and gives row 3.
      for (int i = 1; r >= 0 && row.value != -1 && i < row.value && i < n; ++i) r = lioNext(w.tree, k.data());
      if (r < 0) return -2;
      set_current(w, r, k.data());
      return r;
    }
    // Relative row: steps from the current one, which the tree's cursor must be on. Zero steps
    // give the current row itself.
    case 1: {
      if (w.current <= 0) return w.current = 0;
      int32_t r = w.current;
      int steps = row.value < 0 ? -row.value : row.value;
      // Stepping beyond an end repeats the end row, so more than n steps could change nothing.
      for (int i = 0; i < steps && i < n; ++i) {
        r = row.value > 0 ? lioNext(w.tree, k.data()) : lioPrev(w.tree, k.data());
        if (r < 0) return -2;
        set_current(w, r, k.data());
      }
      return r;
    }
    case 2:
    case 3: {
      tree_key(w, row, k.data());
      // Stores the key with no record before searching. After a miss or a failure the workspace
      // thus has no current row but remembers the key asked for.
      set_current(w, 0, k.data());
      int32_t r = lioSearch(w.tree, k.data());
      if (r < 0) return -2;
      w.current = r;
      return r;
    }
    default:
      return -1;
  }
}

// Puts the tree's cursor back on the current row after an operation that
// moved it elsewhere.
void resync(Workspace& w) {
  if (w.current <= 0) return;
  std::vector<unsigned char> k(w.keyBytes() + 8);
  if (w.timeKey()) {
    int32_t t[2] = {w.curTime.hi, w.curTime.lo};
    std::memcpy(k.data(), t, 8);
  } else {
    std::memcpy(k.data(), w.curKey.data(), w.keyBytes());
  }
  // Searches by key and record number together, since with duplicates the key alone could lead to
  // another row. If the entry is gone there is no current row.
  if (lioSerNum(w.tree, k.data(), w.current) != w.current) w.current = 0;
}

// Packs a record into g_rec; false when a state character has no 4-bit code.
bool pack(const Workspace& w, const void* data) {
  // The zero fill is needed because the state codes are OR-ed into the bytes below.
  g_rec.assign(w.recordBytes(), 0);
  const auto* in = static_cast<const unsigned char*>(data);
  if (w.state != DP_STATES) {
    std::memcpy(g_rec.data(), in, g_rec.size());
    return true;
  }
  for (int i = 0; i < w.dataWidth; ++i) {
    unsigned code = SEFtoIndex[in[i]];
    if (code >= 16) return false;
    // Even columns go in the high half of a byte and odd ones in the low half: codes 3, 5, 7
    // become 0x35 0x70.
    g_rec[i / 2] |= static_cast<unsigned char>(i % 2 ? code : code << 4);
  }
  return true;
}

// Reverses pack. It copies the whole of g_rec, so the caller must have sized that to recordBytes()
// first. State codes are turned back through the table that DPinit fills.
void unpack(const Workspace& w, void* data) {
  auto* out = static_cast<unsigned char*>(data);
  if (w.state != DP_STATES) {
    std::memcpy(out, g_rec.data(), g_rec.size());
    return;
  }
  for (int i = 0; i < w.dataWidth; ++i) {
    unsigned code = i % 2 ? g_rec[i / 2] & 15 : g_rec[i / 2] >> 4;
    out[i] = EncodedToSEF[code];
  }
}

// The width is in the tree's own units: 2 integers for a time key, bytes for a bit string.
int tree_width(const Workspace& w) { return w.timeKey() ? 2 : (w.keyWidth + 7) / 8; }
int tree_type(const Workspace& w) { return w.timeKey() ? LIO_INTEGERS : LIO_BYTES; }

// Checks a description; on success fills the slot (not yet active).
bool describe(Workspace& w, const char* stem, int keyType, int keyWidth, int dataType, int dataWidth) {
  // The key width is not checked for time keys, whose size is fixed. The other limit is 10236
  // bytes; a duplicate serial adds 4 to the stored key.
  if (dataType < 0 || dataType > 2 || dataWidth < 1 || (keyType != 2 && (keyWidth < 1 || keyWidth > 8 * 10236)))
    return false;
  w = Workspace{};
  w.keyType = keyType;
  w.keyWidth = keyWidth;
  w.state = dataType;
  w.dataWidth = dataWidth;
  // Has to come after state and dataWidth are set, since recordBytes() uses both. A refusal here
  // leaves the slot already overwritten, so callers reset it.
  if (w.recordBytes() > (w.state == DP_STATES ? DP_MAX_PACKED : (1 << 24))) return false;
  w.stem = stem;
  // set_current copies into this buffer without resizing it, so it gets its full size here.
  w.curKey.assign(w.keyBytes(), 0);
  return true;
}

int create(const char* name, const char* stem, int ws, int keyType, int keyWidth, int dataType,
           int dataWidth, int dups, int compressedKeys) {
  if (ws < 1 || ws > DP_MAX_WS) return fail(name, 61, "invalid workspace number");
  Workspace& w = g_ws[ws];
  if (w.active()) return fail(name, 61, "active workspace");
  // Free or reserved; put back on failure, so that a reserved number stays reserved.
  int prior = w.state;
  if (!describe(w, stem, keyType, keyWidth, dataType, dataWidth)) {
    w = Workspace{};
    w.state = prior;
    return fail(name, 61, "invalid description");
  }
  int state = w.state;
  int recBytes = w.recordBytes();
  // describe has set state to the data type, which counts as active. It is withdrawn until both
  // files exist, and for that reason the record size is taken first.
  w.state = prior;
  std::string k = w.stem + "k", d = w.stem + "d";
  w.tree = lioCreat2(k.c_str(), tree_width(w), tree_type(w), dups, compressedKeys);
  if (w.tree < 0) {
    w.tree = -1;
    PBpushError("BTcreate", 66, nullptr);
    return -2;
  }
  // The record file has no duplicates setting of its own, since slots are addressed by number. It
  // is created compressed whatever was chosen for the keys.
  w.data = lioCreat2(d.c_str(), recBytes, LIO_RECORDS, 0, 1);
  if (w.data < 0) {
    // Undoes the first half, closing before removing, so that no key file is left without its data
    // file.
    lioClose(w.tree);
    std::remove(k.c_str());
    w.tree = w.data = -1;
    PBpushError("BTcreate", 65, nullptr);
    return -2;
  }
  w.state = state;
  return 0;
}

// Tries both files even when the first close fails and reports just the first error. Both handles
// end as -1, so a second call finds nothing to close.
int close_files(Workspace& w, const char* name, int number) {
  int r = 0;
  if (w.tree >= 0 && lioClose(w.tree) < 0) r = fail(name, number, "closing key file");
  w.tree = -1;
  if (w.data >= 0 && lioClose(w.data) < 0 && r == 0) r = fail(name, number, "closing data file");
  w.data = -1;
  return r;
}

}  // namespace

void DPinit(const char* directory) {
  // The first member is the address kind, 0 for absolute and 1 for relative; the second is the row
  // number or step. currRow is a relative step of 0.
  firstRow = {0, 1, 0, nullptr};
  lastRow = {0, -1, 0, nullptr};
  nextRow = {1, 1, 0, nullptr};
  prevRow = {1, -1, 0, nullptr};
  currRow = {1, 0, 0, nullptr};
  // Builds the reverse of SEFtoIndex for unpack. Where several characters share a code, the one
  // with the highest value is kept.
  for (int c = 0; c < 256; ++c)
    if (SEFtoIndex[c] < 16) EncodedToSEF[SEFtoIndex[c]] = static_cast<unsigned char>(c);
  for (Workspace& w : g_ws) w = Workspace{};
  lioInit();
  g_tempdir = directory ? directory : "";
  g_init = true;
}

int DPinitialized() { return g_init ? 1 : 0; }
const char* DPtempdir() { return g_tempdir.c_str(); }

// Reserves the lowest free number, so that a second call before the create gives another one.
// DPsave or DPdispose releases an unused reservation. Returns -1 when none is free.
int DPnextWs() {
  for (int i = 1; i <= DP_MAX_WS; ++i)
    if (g_ws[i].state == DP_FREE) {
      g_ws[i].state = DP_RESERVED;
      return i;
    }
  return -1;
}

int DPcreate(const char* stem, int ws, int keyType, int keyWidth, int dataType, int dataWidth) {
  return create("DPcreate", stem, ws, keyType, keyWidth, dataType, dataWidth, 0, 1);
}
// As DPcreate, but equal keys may be stored more than once.
int DPdupCreate(const char* stem, int ws, int keyType, int keyWidth, int dataType, int dataWidth) {
  return create("DPdupCreate", stem, ws, keyType, keyWidth, dataType, dataWidth, 1, 1);
}
int DPcreate2(const char* stem, int ws, int keyType, int keyWidth, int dataType, int dataWidth,
              int compressedKeys) {
  return create("DPcreate2", stem, ws, keyType, keyWidth, dataType, dataWidth, 0, compressedKeys);
}

// Reopens the files of a saved workspace. The caller must give the description used to create
// them; the key and record sizes are compared with what the files say before the slot becomes
// active.
int DPrestore(const char* stem, int ws, int keyType, int keyWidth, int dataType, int dataWidth) {
  if (ws < 1 || ws > DP_MAX_WS) return fail("DPrestore", 73, "invalid workspace number");
  Workspace& w = g_ws[ws];
  if (w.active()) return fail("DPrestore", 73, "active workspace");
  int prior = w.state;
  if (!describe(w, stem, keyType, keyWidth, dataType, dataWidth)) {
    w = Workspace{};
    w.state = prior;
    return fail("DPrestore", 73, "invalid description");
  }
  int state = w.state;
  int recBytes = w.recordBytes();
  w.state = prior;
  std::string k = w.stem + "k", d = w.stem + "d";
  // The files must hold keys and records of the slot's widths: the
  // buffers of this layer are sized from them.
  int kw = w.timeKey() ? 8 : w.keyBytes();
  w.tree = lioOpen(k.c_str());
  // Compares node sizes: 100 items of key, optional 4-byte serial and 8 bytes of links, plus 5. A
  // time key with duplicates gives 100 * (8 + 4 + 8) + 5 = 2005. The handle test comes first so
  // that no size is asked of a tree that did not open.
  if (w.tree < 0 || lioPSize(w.tree) != 100 * (kw + 4 * lioDup(w.tree) + 8) + 5) {
    close_files(w, "DPrestore", 73);
    PBclearError();
    w.state = prior;
    return fail("DPrestore", 73, "opening key file");
  }
  w.data = lioOpen(d.c_str());
  if (w.data < 0 || lioPSize(w.data) != recBytes) {
    // Closes the key file too, which is already open by now.
    close_files(w, "DPrestore", 73);
    w.state = prior;
    return fail("DPrestore", 73, "opening data file");
  }
  w.state = state;
  return 0;
}

// Closes the files, leaves them on disk for DPrestore and frees the number, even when a close
// fails. For a reserved number it just drops the reservation.
int DPsave(int ws) {
  if (ws < 1 || ws > DP_MAX_WS) return -2;
  Workspace& w = g_ws[ws];
  if (w.state == DP_RESERVED) {
    w = Workspace{};
    return 0;
  }
  if (!w.active()) return fail("DPsave", 74, "inactive workspace");
  int r = close_files(w, "DPsave", 74);
  w = Workspace{};
  return r;
}

// Closes the files but keeps the slot and its description, so the number stays taken until DPsave
// or DPdispose. DPlength gives 0 meanwhile.
int DPsaveNoClear(int ws) {
  Workspace* w = active_ws(ws);
  if (!w) return fail("DPsave", 74, "inactive workspace");
  return close_files(*w, "DPsave", 74);
}

// Closes and deletes both files, then frees the number whatever happened. Just the first error is
// reported. An inactive workspace is not an error.
int DPdispose(int ws) {
  if (ws < 1 || ws > DP_MAX_WS) return -2;
  Workspace& w = g_ws[ws];
  if (!w.active()) {
    if (w.state == DP_RESERVED) w = Workspace{};
    return 0;
  }
  int r = close_files(w, "DPdispose", 64);
  std::string k = w.stem + "k", d = w.stem + "d";
  if (std::remove(k.c_str()) != 0 && r == 0) r = fail("DPdispose", 64, "error deleting key file");
  if (std::remove(d.c_str()) != 0 && r == 0) r = fail("DPdispose", 64, "error deleting data file");
  w = Workspace{};
  return r;
}

int DPinsert(int ws, DProwAddress row, const void* data) {
  if (ws < 1 || ws > DP_MAX_WS) return -2;
  Workspace* w = active_ws(ws);
  if (!w) return fail("DPinsert", 68, "inactive workspace");
  if (row.kind == 0) return fail("DPinsert", 69, "Absolute row #");
  if (row.kind == 1) return fail("DPinsert", 69, "Relative row #");
  if (row.kind != 2 && row.kind != 3) return fail("DPinsert", 69, "Invalid key type");
  // Packing comes first, so a state character without a code is refused before either file is
  // touched.
  if (!pack(*w, data)) return fail("DPinsert", 68, "writing data");
  int32_t slot = lioAvl(w->data);
  if (slot < 0) return fail("DPinsert", 68, "failed to get record number");
  std::vector<unsigned char> k(w->keyBytes());
  tree_key(*w, row, k.data());
  // Without duplicates, inserting a present key returns its old record number. If the key has
  // record 7 and the new slot is 12, the result 7 shows the clash; slot 12 is freed and the cursor
  // goes back to the current row.
  if (lioInsert(w->tree, k.data(), slot) != slot) {
    lioFree(w->data, slot);
    resync(*w);
    return fail("DPinsert", 68, "writing key");
  }
  set_current(*w, slot, k.data());
  if (lioWrite(w->data, slot, g_rec.data()) < 0) return fail("DPinsert", 68, "writing data");
  return 0;
}

int DPreplace(int ws, DProwAddress row, const void* data) {
  Workspace* w = active_ws(ws);
  if (!w) return fail("DPreplace", 72, "inactive workspace");
  // The row found becomes the current one. With duplicates, a key address means the first entry of
  // that key.
  int r = find_row(*w, row);
  if (r == -2) return fail("DPreplace", 72, "searching for key");
  if (r <= 0) return fail("DPreplace", 72, "key not found");
  if (!pack(*w, data) || lioWrite(w->data, r, g_rec.data()) < 0) return fail("DPreplace", 72, "writing data");
  return 0;
}

int DPdelete(int ws, DProwAddress row, int count) {
  Workspace* w = active_ws(ws);
  if (!w) return fail("DPdelete", 63, "inactive workspace");
  int n = lioSize(w->tree);
  // The upper bound is the size of the whole tree, so a valid count may still reach past the end
  // from the given row.
  if (count < 1 || count > n) {
    char detail[64];
    std::snprintf(detail, sizeof detail, "invalid row count (%d)", count);
    return fail("DPdelete", 63, detail);
  }
  int r = find_row(*w, row);
  if (r == -2) return fail("DPdelete", 63, "searching for first key");
  if (r <= 0) return fail("DPdelete", 63, "first key not found");
  std::vector<unsigned char> k(w->keyBytes() + 8), nk(w->keyBytes() + 8);
  for (int done = 0; done < count; ++done) {
    int32_t del = w->current;
    // Looks ahead for the row to continue with, because the delete takes away the cursor's entry.
    int32_t next = lioNext(w->tree, nk.data());
    if (next < 0) return fail("DPdelete", 63, "resetting current key");
    // At the last row lioNext returns the same record, which is how the end is recognised.
    // Otherwise the cursor has to step back before the delete, since a null key removes whatever
    // it stands on.
    bool last = next == del;
    if (!last && lioPrev(w->tree, k.data()) != del) return fail("DPdelete", 63, "resetting current key");
    if (lioDelete(w->tree, nullptr) != del) return fail("DPdelete", 63, "deleting key");
    if (lioFree(w->data, del) < 0) return fail("DPdelete", 63, "deleting data");
    // Returns to the saved successor by key and record number. After the last row, the loop ends
    // early with success: deleting 3 rows from row 4 of 5 removes two and makes row 3 current.
    if (last || lioSerNum(w->tree, nk.data(), next) != next) {
      if (lioSize(w->tree) == 0) {
        w->current = 0;
        return 0;
      }
      int32_t l = lioLast(w->tree, k.data());
      if (l < 0) return fail("DPdelete", 63, "resetting current key");
      set_current(*w, l, k.data());
      return 0;
    }
    set_current(*w, next, nk.data());
  }
  return 0;
}

int DPposition(int ws, DProwAddress row, void* data, DProwAddress* keyOut) {
  Workspace* w = active_ws(ws);
  if (!w) return fail("DPposition", 71, "inactive workspace");
  // Saved because find_row moves the current row before it is known whether there was a next one.
  int32_t before = w->current;
  TIME beforeTime = w->curTime;
  std::vector<unsigned char> beforeKey = w->curKey;
  int r = find_row(*w, row);
  if (r == -2) return fail("DPposition", 71, "searching for key");
  if (r <= 0) return fail("DPposition", 71, "key not found");
  // A step forward that ends on the same record was made from the last row. It returns -1, apart
  // from the -2 of failures, so a scan with nextRow can tell its end from an error. A step back
  // from the first row just gives that row again.
  if (row.kind == 1 && row.value == 1 && r == before) {
    w->current = before;
    w->curTime = beforeTime;
    w->curKey = beforeKey;
    return -1;
  }
  g_rec.resize(w->recordBytes());
  if (lioRead(w->data, r, g_rec.data()) < 0) return fail("DPposition", 71, "reading data");
  // With null data the call just moves the current row.
  if (data) unpack(*w, data);
  // For bit-string keys the caller supplies the buffer in keyOut->key; when that is null no key is
  // copied.
  if (keyOut) {
    keyOut->kind = w->keyType;
    if (w->timeKey()) {
      keyOut->value = w->curTime.hi;
      keyOut->value2 = w->curTime.lo;
    } else if (keyOut->key) {
      std::memcpy(keyOut->key, w->curKey.data(), w->keyBytes());
    }
  }
  return 0;
}

// Moves the current row as well: to the row found, or to none after a miss. A failed search also
// counts as absent.
int DPkeyExists(int ws, DProwAddress row) {
  Workspace* w = active_ws(ws);
  if (!w || (row.kind != 2 && row.kind != 3)) return 0;
  return find_row(*w, row) > 0 ? 1 : 0;
}

DProwAddress DPgetKey(int ws, DProwAddress row) {
  Workspace* w = active_ws(ws);
  if (!w) {
    fail("DPgetKey", 67, "inactive workspace");
    return row;
  }
  // An address that already is a key comes back unchanged, without checking that such a row
  // exists.
  if (row.kind == 2 || row.kind == 3) return row;
  find_row(*w, row);
  if (w->timeKey()) return DProwAddress{w->keyType, w->curTime.hi, w->curTime.lo, nullptr};
  // Points into the workspace's own buffer, so the contents change when the current row moves and
  // the pointer ends with the workspace.
  return DProwAddress{w->keyType, 0, 0, w->curKey.data()};
}

DProwAddress DPcloseKey(int ws, DProwAddress row) {
  Workspace* w = active_ws(ws);
  if (!w) {
    fail("DPcloseKey", 67, "inactive workspace");
    return row;
  }
  std::vector<unsigned char> k(w->keyBytes() + 8), out(w->keyBytes() + 8);
  tree_key(*w, row, k.data());
  // Finds the first key at or above the one given, or the last key when there is none above. An
  // empty tree is a failure and leaves no current row.
  int32_t r = lioSrPrtl(w->tree, k.data(), out.data());
  if (r < 0) {
    w->current = 0;
    fail("DPcloseKey", 67, "searching for key");
    return row;
  }
  set_current(*w, r, out.data());
  if (w->timeKey()) return DProwAddress{2, w->curTime.hi, w->curTime.lo, nullptr};
  // Writes the key found over the caller's key bytes, so row.key must point to writable memory.
  if (row.key) std::memcpy(row.key, w->curKey.data(), w->keyBytes());
  return row;
}

// Gives -1 for a number out of range, and 0 for a workspace that is inactive or has its files
// closed.
int DPlength(int ws) {
  if (ws < 1 || ws > DP_MAX_WS) return -1;
  return g_ws[ws].active() && g_ws[ws].tree >= 0 ? lioSize(g_ws[ws].tree) : 0;
}
// For an active workspace this is the data type; otherwise it is the free or reserved state.
int DPwsType(int ws) { return ws < 1 || ws > DP_MAX_WS ? -1 : g_ws[ws].state; }
int DPdataWidth(int ws) {
  return ws < 1 || ws > DP_MAX_WS ? -1 : g_ws[ws].active() ? g_ws[ws].dataWidth : 0;
}
int DPkeyWidth(int ws) {
  return ws < 1 || ws > DP_MAX_WS ? -1 : g_ws[ws].active() ? g_ws[ws].keyWidth : 0;
}
// The pointer is to the stored stem and holds until the slot is reset or described again.
const char* DPwsName(int ws) {
  return ws < 1 || ws > DP_MAX_WS ? nullptr : g_ws[ws].stem.c_str();
}
int DPwsDups(int ws) {
  if (ws < 1 || ws > DP_MAX_WS) PBassertFail("dpinfo", 65);
  return g_ws[ws].tree >= 0 ? lioDup(g_ws[ws].tree) : 0;
}
// Asks for at least 1 byte, so sizes of zero or less still make a valid request.
void* DPalloc(int size) { return XMalloc(size > 0 ? static_cast<size_t>(size) : 1); }
void DPfree(void* p, int /*size*/) { std::free(p); }
