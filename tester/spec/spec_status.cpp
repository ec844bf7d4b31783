// The spec engine's status word and error table.
#include "tester/spec/spec_status.h"

SpecStatus SpecStatusMask = 0;
SpecRecord Spec;
void (*SpecMarkCellError)(const SpecCellRef* cell) = nullptr;

// Rows are found by position, so row n must carry code n and new rows go at the end, together with
// SPEC_ERROR_ROWS. Several codes share a status bit, for example 0x2 for rows 0 to 7 and 38: the
// mask tells the kind of error, the log entry tells which one.
const SpecMessageRow SpecErrorTable[SPEC_ERROR_ROWS] = {
    {0, 2, 0x2, "Invalid SDB filemode %s."},
    {1, 2, 0x2, "Invalid SDB filename %s."},
    {2, 2, 0x2, "Cannot access SDB database %s."},
    {3, 2, 0x2, "Invalid SDB database %s."},
    {4, 2, 0x2, "Cannot open SDB %s for %s."},
    {5, 2, 0x2, "Cannot write SDB %s (opened for read only)."},
    {6, 2, 0x2, "Cannot write SDB %s to disk (write permission denied)."},
    {7, 2, 0x2, "Cannot close SDB %s."},
    {8, 2, 0x800, "Invalid SpecSystem handle %s."},
    {9, 2, 0x800, "Invalid Symbol handle %s."},
    {10, 2, 0x4, "Specification system out of memory (%s)."},
    {11, 2, 0x1, "Cannot register client of ZiviDavado Server."},
    {12, 2, 0x40, "Expression syntax error in '%s'"},
    {13, 2, 0x40, "Expression contains undefined variable '%s'"},
    {14, 2, 0x40, "Expression contains recursion reference to '%s'"},
    {15, 2, 0x800, "Invalid expression tree %s."},
    {16, 2, 0x100, "SDB version number error."},
    {17, 2, 0x100, "SDB syntax error in line %s: '%s'"},
    {18, 2, 0x8, "Unknown set '%s'"},
    {19, 2, 0x20000, "Duplicate sheet '%s'"},
    {20, 2, 0x40000, "Duplicate set '%s'"},
    {21, 2, 0x20, "Duplicate symbol '%s'"},
    {22, 2, 0x800, "No specification set context %s."},
    {23, 2, 0x10, "Unknown sheet '%s'"},
    {24, 2, 0x800, "No sheet context %s."},
    {25, 2, 0x800, "Sheet item on row %s has bad type %s."},
    {26, 2, 0x10, "Unknown site '%s'"},
    {27, 2, 0x800, "No specification site context %s."},
    {28, 2, 0x10, "Unknown selection overlay '%s'"},
    {29, 2, 0x800, "No selection overlay context %s."},
    {30, 2, 0x400, "%s %s found. Database contains sets which are not fully specified."},
    {31, 2, 0x400, "No value or expression defined for variable '%s' in set '%s'."},
    {32, 2, 0x400, "'%s' has value that is too small (< 1.0e-30) in set '%s'."},
    {33, 2, 0x400, "'%s' has value that is too large (> 1.0e+30) in set '%s'."},
    {34, 2, 0x80, "Pinlist '%s' references unknown variable '%s'."},
    {35, 2, 0x80, "Undefined variable '%s' discovered."},
    {36, 2, 0x80, "Uninitialized variable '%s' discovered."},
    {37, 2, 0x80, "Resource '%s' not yet programmable by ZiviDavado."},
    {38, 2, 0x2, "Variable %s is being used, but no SDB opened."},
    {39, 2, 0x2000, "Send failed. '%s'."},
    {40, 2, 0x4000, "Bailing out of engine."},
    {41, 2, 0x8000, "Send failed."},
    {42, 2, 0x10000, "%s %s."},
};

namespace {
// Common path of the SpecError functions: log the text, raise the status bit, then mark the cell
// if one was given and a hook is set. Bits are ORed in, so earlier errors stay visible until
// SpecErrorClear. The caller picks args to match the number of texts it has.
const SpecMessageRow* report(int code, int args, const char* a, const char* b, const SpecCellRef* cell) {
  if (code < 0 || code >= SPEC_ERROR_ROWS) code = 15;  // an unknown code is an internal fault
  if (args == 2) InfoLogPut2(SpecErrorTable, code, a, b);
  else InfoLogPut1(SpecErrorTable, code, a);
  SpecStatusMask |= SpecErrorTable[code].statusBit;
  if (cell && SpecMarkCellError) SpecMarkCellError(cell);
  return &SpecErrorTable[code];
}
// The single record behind SpecSheetMsg. Each successful call overwrites it, so a caller that
// needs two messages must copy the first.
SpecSheetMsgRecord g_sheetMsg;
}  // namespace

const SpecMessageRow* SpecError1(int code, const char* text, const SpecCellRef* cell) {
  return report(code, 1, text, nullptr, cell);
}
const SpecMessageRow* SpecError2(int code, const char* text, const char* second, const SpecCellRef* cell) {
  return report(code, 2, text, second, cell);
}
const SpecMessageRow* SpecError3(int code, const char* text, const char* second, int, const SpecCellRef* cell) {
  return report(code, 2, text, second, cell);
}
const SpecMessageRow* SpecSheetError(int code, const char* text, int a, int b, int c, int d,
                                     const SpecCellRef* cell) {
  const SpecMessageRow* r = SpecError1(code, text, cell);
  // The second argument is stored first: a=1, b=2, c=3, d=4 gives {2, 1, 3, 4}. The report has to
  // come before this, because the coordinates are attached to the entry it has just logged.
  int coords[4] = {b, a, c, d};
  InfoLogAddCoord(coords);
  return r;
}

// Log entries and mask are cleared together, so no bit stays set without its message. The argument
// is handed through and has no effect on the clearing.
int SpecErrorClear(int x) {
  InfoLogEmpty(0);
  SpecStatusMask = 0;
  return x;
}

const char* SpecErrorMsg() { return InfoLogGetLastMsg(); }

const SpecSheetMsgRecord* SpecSheetMsg(int statusBit, int n) {
  int c[4];
  // The array is filled by the call and read after the null check alone; when nothing matches, the
  // record keeps its former contents.
  const char* t = InfoLogGetMsg(statusBit, n, c);
  if (!t) return nullptr;
  // Filled by position, and the struct declares its fields in the order a, c, d, b, so the fourth
  // coordinate lands in b.
  g_sheetMsg = {c[0], c[1], c[2], c[3], t};
  return &g_sheetMsg;
}

const char* ss_statusMsg() { return SpecErrorMsg(); }
int ss_statusClear(int x) { return SpecErrorClear(x); }
SpecStatus ss_status() { return SpecStatusMask; }
char* ss_infoLogGet() { return InfoLogGet(); }
// Acts on the log file, whereas ss_statusClear empties the entries held in memory and the status.
int ss_infoLogClear(int x) { return InfoLogClear(x); }
int ss_infoLogUpdate(int x) { return InfoLogUpdate(x); }
