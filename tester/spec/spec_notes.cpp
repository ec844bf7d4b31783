// Client notes: posting, merging, notifying, reading, dumping.
#include "tester/spec/spec_notes.h"

#include <cstdio>
#include <new>
#include <string>

#include "tester/spec/spec_evaluate.h"

namespace {

// Records changes to an instance as notes in Spec.notes and tells the registered clients about
// them. ss_noteAdd either refreshes an equal note or stores a new one, and then runs
// ss_notifyClients, whose callbacks can fetch the note with ss_noteInfo. A note's flags run
// parallel to Spec.instances, so flag i belongs to registry entry i. Reading clears the reader's
// flag but leaves the note stored until ss_noteCut or ss_noteClear deletes it.
int g_posting = 1;
int g_second = 0;  // stored with the switch; the engine does not read it
SpecEdInfo g_edInfo;

// Flags for every registry entry: 1 where the entry is this instance's.
void set_flags(SpecNote* n, SpecInstance* in) {
  // Entries may have been registered since the note was posted, so the flags grow to match before
  // they are set again.
  if (static_cast<int>(n->clientFlags.size()) < Spec.instanceCount)
    n->clientFlags.resize(static_cast<size_t>(Spec.instanceCount), 0);
  for (size_t i = 0; i < n->clientFlags.size(); ++i)
    n->clientFlags[i] = i < Spec.instances.size() && Spec.instances[i].instance == in ? 1 : 0;
  n->clientCount = static_cast<int>(n->clientFlags.size());
}

int position_of(SpecSymbol* s) {
  int p = -1;
  sym_getSheetPosition(s, &p);
  return p;
}

bool same_change(const SpecNote* n, int type, int a, SpecSymbol* symbol, int b) {
  switch (type) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 12: case 13:
      return n->sheet == a;
    // A row change matches on row and position and needs a symbol; without one it is stored as a
    // new note each time.
    case 10: case 11: {
      if (!symbol) return false;
      int pos = position_of(symbol);
      return n->from == pos && n->to == pos && n->row == a;
    }
    case 15: case 16: return true;
    case 17: return n->from == b;
    // Types 0, 9, 14 and 18 end here and are never merged.
    default: return false;
  }
}

}  // namespace

int ss_notification(int on, int second) {
  g_posting = on;
  g_second = second;
  return on;
}

SpecStatus ss_noteAdd(SpecInstance* in, int type, int a, SpecSymbol* symbol, int b, SpecEdInfo* info) {
  if (!g_posting || Spec.instanceCount == 0) return SpecStatusMask;
  for (SpecNote* n : Spec.notes)
    if (n->type == type && n->instance == in && n->symbol == symbol && same_change(n, type, a, symbol, b)) {
      // The note becomes unread again even for clients that had read it. Returning right after the
      // calls matters, because a callback may cut notes and so change the vector being walked.
      set_flags(n, in);
      ss_notifyClients(in);
      return SpecStatusMask;
    }
  SpecNote* n = new (std::nothrow) SpecNote;
  try {
    // A failed allocation joins the handler below, which also covers growth of the flags or of
    // Spec.notes. The note is not in the list at that point, so deleting it leaves no stray
    // pointer.
    if (!n) throw std::bad_alloc();
    set_flags(n, in);
    n->type = type;
    n->instance = in;
    if (info) n->editorInfo = *info;
    n->symbol = symbol;
    if ((type >= 5 && type <= 8) || type == 12 || type == 13) n->sheet = a;
    if (type == 10 || type == 11) {
      n->sheet = b;
      n->row = a;
    }
    // A symbol overrides what b supplied: type 10 with a = 4, b = 2 and a symbol at position 7
    // gives row 4 and from = to = 7, and the 2 is the sheet only until the symbol gives its own.
    if (symbol) {
      sym_getSheetID(symbol, &n->sheet);
      b = position_of(symbol);
    }
    n->from = n->to = b;
    Spec.notes.push_back(n);
  } catch (const std::bad_alloc&) {
    delete n;
    SpecError1(10, "(creating note)", nullptr);
    return SpecStatusMask;
  }
  ss_notifyClients(in);
  return SpecStatusMask;
}

SpecInstance* ss_notifyClients(SpecInstance* in) {
  for (int i = 0; i < Spec.instanceCount; ++i) {
    // Copied, because the callback may withdraw clients and so erase or move the entry.
    SpecInstanceEntry e = Spec.instances[static_cast<size_t>(i)];
    if (e.instance != in) continue;
    ss_trackThisInstance(i);
    if (e.client3) e.client3(e.key);
    // Takes back the index adjusted for removals: if the client at 2 withdraws itself, this gives
    // 1 and the loop goes on at 2, where the next entry now lies.
    i = ss_trackGetResults();
    ss_trackStop(0);
  }
  return in;
}

int ss_noteInfo(int key, SpecInstance* in, int start, SpecNote* out) {
  int entry = -1;
  for (int i = 0; i < Spec.instanceCount; ++i)
    if (Spec.instances[static_cast<size_t>(i)].key == key && Spec.instances[static_cast<size_t>(i)].instance == in) {
      entry = i;
      break;
    }
  if (entry < 0) return 0;
  for (size_t k = start < 0 ? 0 : static_cast<size_t>(start); k < Spec.notes.size(); ++k) {
    SpecNote* n = Spec.notes[k];
    if (n->instance != in) continue;
    *out = *n;
    if (entry < static_cast<int>(n->clientFlags.size()) && n->clientFlags[static_cast<size_t>(entry)]) {
      // out was copied before the flag was cleared, so both copies are reset. With a result of 0,
      // out may still have been overwritten by a note already read.
      n->clientFlags[static_cast<size_t>(entry)] = 0;
      out->clientFlags[static_cast<size_t>(entry)] = 0;
      return 1;
    }
  }
  return 0;
}

SpecStatus ss_noteCut(SpecNote* note) {
  for (size_t k = 0; k < Spec.notes.size(); ++k)
    if (Spec.notes[k] == note) {
      delete note;
      Spec.notes.erase(Spec.notes.begin() + static_cast<long>(k));
      break;
    }
  return SpecStatusMask;
}

SpecStatus ss_noteClear() {
  for (SpecNote* n : Spec.notes) delete n;
  Spec.notes.clear();
  Spec.notes.shrink_to_fit();
  return SpecStatusMask;
}

std::string ss_noteLine(const SpecNote* n) {
  const char* name = nullptr;
  if (!ss_invalid(n->instance)) {
    // The name lookup may set the status, and describing a note should not disturb it.
    SpecStatus saved = SpecStatusMask;
    ss_getSDBname(n->instance, &name);
    SpecStatusMask = saved;
  }
  if (!name || !*name) name = "NewSpec";
  const char* sym = n->symbol ? n->symbol->name.c_str() : "";
  char buf[512];
  std::string line;
  auto put = [&](const char* fmt, auto... args) {
    // snprintf returns the length needed: up to 511 characters fit buf, while 600 take a 601-byte
    // string whose final NUL is then removed.
    int k = std::snprintf(buf, sizeof buf, fmt, args...);
    if (k >= static_cast<int>(sizeof buf)) {
      std::string big(static_cast<size_t>(k) + 1, '\0');
      std::snprintf(big.data(), big.size(), fmt, args...);
      big.pop_back();
      line += big;
    } else if (k > 0) {
      line += buf;
    }
  };
  switch (n->type) {
    case 0: line = "Note_NewSDB"; break;
    case 1: case 2: case 3: case 4: line = "Note_SheetChange"; break;
    case 5: case 6: case 7: case 8: line = "Note_SetChange"; break;
    case 9: line = "Note_NewSite"; break;
    case 10: case 11: put("%s Note_RowChange %s [%d]{%d\t}[%d..%d]", name, sym, n->sheet, n->row, n->from, n->to); break;
    case 12: put("%s Note_RowAdd [%d][%d..%d]", name, n->sheet, n->from, n->to); break;
    case 13: put("%s Note_RowCut [%d][%d..%d]", name, n->sheet, n->from, n->to); break;
    case 14: line = "Note_ClearResult"; break;
    case 15: put("%s Note_Evaluation", name); break;
    case 16: put("%s Note_Save", name); break;
    case 17:
      put("%s Note_Exit", name);
      if (n->from == 1) line += " Set";
      else if (n->from == 0) line += " Editor";
      else if (n->from == 3) line += " All";
      break;
    case 18: line = "Note_Clipboard"; break;
    default: put("Error: unknown note type %d", n->type); break;
  }
  line += " clientMap[";
  for (int f : n->clientFlags) line += std::to_string(f) + " ";
  line += "]";
  return line;
}

int ss_noteDump(int value) {
  std::fputs("--------- notes ----------\n", stderr);
  for (SpecNote* n : Spec.notes) std::fprintf(stderr, "%s\n", ss_noteLine(n).c_str());
  return value;
}

// The shared record reaches a note only when a caller passes this address to ss_noteAdd as info.
SpecEdInfo* ss_noteEdInfoId() { return &g_edInfo; }
int ss_noteEdInfoClear(int value) {
  g_edInfo = SpecEdInfo{};
  return value;
}
intptr_t ss_noteEdInfoSetWidget(intptr_t value) { return g_edInfo.widget = value; }
int ss_noteEdInfoSetSheetIndex(int value) { return g_edInfo.sheetIndex = value; }
// Only the pointer is kept, and a note made from this record copies that pointer, so the text must
// outlive both.
const char* ss_noteEdInfoSetSheetName(const char* value) { return g_edInfo.sheetName = value; }
int ss_noteEdInfoSetSetIndex(int value) { return g_edInfo.setIndex = value; }
const char* ss_noteEdInfoSetSetName(const char* value) { return g_edInfo.setName = value; }
int ss_noteEdInfoSetRowIndex(int value) { return g_edInfo.rowIndex = value; }
int ss_noteEdInfoSetColumn(int value) { return g_edInfo.column = value; }
