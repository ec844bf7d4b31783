// The pin file reader and pin cross-linking (see pinfile.h).
#include "tester/wdb/pinfile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "tester/util/pb_error.h"
#include "tester/util/pb_string.h"
#include "tester/util/srf.h"
#include "tester/wdb/pin.h"
#include "tester/wdb/wdbsignal.h"

// A message's position is its number in the err and WarnLogInsert calls, so entries must not be
// reordered. Entries 14 and 15 go to the warning log; the others are logged as errors.
const char* const WDBpinFileMessages[16] = {
    "Error: Duplicate ATE pin %s on signals %s and %s.",
    "Error: Duplicate DUT pin %s on signals %s and %s.",
    "Error: Unknown signal (signal %s atepin %s).",
    "Error: Unknown signal (signal %s atename %s).",
    "Error: Unknown signal (signal %s dutpin %s).",
    "Error: Unknown signal (signal %s mode %s).",
    "Error: Empty relation (%s).",
    "Error: Illegal pin class (atepin %s class %s).",
    "Error: Group is already used as signal (signal %s group %s).",
    "Error: Unknown signal in group (signal %s group %s).",
    "Error: Illegal radix for group (group %s radix %s).",
    "Error: Illegal mode, must be NORMAL or MONITOR (signal %s mode %s).",
    "Error: Out of memory allocating %s.",
    "Error: Unknown signal (signal %s dutname %s).",
    "**** Warning: Database ATE pin %s is being redefined to signal %s.****.",
    "**** Warning: Database DUT pin %s is being redefined to signal %s.****.",
};

namespace {

// The order must match the enum below: val uses the enum value as an index here, and bit turns the
// same value into a template mask. The null entry ends the table.
const char* const kKeywords[] = {"signal", "class",  "atepin", "iatepin", "oatepin", "atename", "atenode", "dutpin",
                                 "dutname", "group", "igroup", "ogroup",  "radix",   "pinclass", "mode",   nullptr};
enum {
  kSignal, kClass, kAtepin, kIatepin, kOatepin, kAtename, kAtenode, kDutpin,
  kDutname, kGroup, kIgroup, kOgroup, kRadix, kPinclass, kMode
};
constexpr uint32_t bit(int k) { return 1u << k; }

// Process-wide state of one parse.
int g_db = -1;
// Ids of the scalars, then the muxes, fixed when the parse starts. The two flag vectors below run
// parallel to it, index for index.
std::vector<int> g_sigs;
// Non-zero means the signal's earlier pins are still to be purged. Tester and device sides are
// tracked apart, so naming a device pin leaves the tester pins alone.
std::vector<unsigned char> g_ateFlags, g_dutFlags;
int g_column = 1;
// Signal names that pass 1 met with a pin class other than edge; filtered consults it for records
// that carry no class themselves.
std::set<std::string> g_nonEdge;
int g_templates = 0;
unsigned char g_firstSection = 1;
// The caller's string slot. add_group_text frees the old string and stores a new one, so the slot
// must hold null or a heap string.
char** g_groupText = nullptr;
// Non-zero lets tester_assign, device_assign and mode_record pass over unknown signals without an
// error, and lets a bad mode value through after logging it. naming and group_member still report
// unknown signals and stop.
int g_moduleMode = 0;
WDBidList g_dbSigList = NULL_LIST;

void err(int n, const char* a = nullptr, const char* b = nullptr, const char* c = nullptr) {
  ErrorLogInsert(WDBpinFileMessages, n, a, b, c);
}

// A null pointer gives an empty string, so an absent attribute can be compared like any other. The
// cast to unsigned char keeps tolower defined for characters above 127.
std::string lower(const char* s) {
  std::string r = s ? s : "";
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}
const char* val(SRFrecord* r, int k) { return SRF_valueOfAttr(r, kKeywords[k]); }
bool is(SRFrecord* r, int k, const char* word) {
  const char* v = val(r, k);
  return v && lower(v) == word;
}

// Null means either that the record has no signal attribute or that the database has no signal of
// that name; callers treat both alike.
WDBsignalRec* signal_of(SRFrecord* r) { return val(r, kSignal) ? WDBsignalInqByName(g_db, val(r, kSignal)) : nullptr; }

// Skips records of a pin class other than edge (pass 2 and 3).
bool filtered(SRFrecord* r) {
  // A class on the record itself decides alone; the set from pass 1 counts only when there is
  // none.
  if (const char* pc = val(r, kPinclass)) return lower(pc) != "edge";
  const char* s = val(r, kSignal);
  return s && g_nonEdge.count(s);
}

// Purges the pins a signal had before the file, at its first mention in pass 2. The flag drops
// first, so a second record for the same signal adds a pin instead of removing the one just made.
// Signals outside g_sigs, such as groups, are left alone.
void first_assignment(WDBsignalRec* s, bool ate) {
  auto it = std::find(g_sigs.begin(), g_sigs.end(), s->id);
  if (it == g_sigs.end()) return;
  auto& flags = ate ? g_ateFlags : g_dutFlags;
  size_t i = static_cast<size_t>(it - g_sigs.begin());
  if (i >= flags.size() || !flags[i]) return;
  flags[i] = 0;
  WDBidList& l = ate ? s->testerPins : s->devicePins;
  // The ids are copied because the purge also removes the pin from this signal's list, which would
  // shift the entries during the loop.
  std::vector<int> ids(l.ids, l.ids + l.len);
  for (int id : ids) ate ? WDBATEpinPurge(g_db, id) : WDBDUTpinPurge(g_db, id);
  l.len = 0;
}

// Overwrites the first entry and leaves later ones as they are; the list grows only when it was
// empty.
void set0(WDBidList* l, int id) {
  if (l->len == 0) WDBidInsert(l, id);
  else l->ids[0] = id;
}

// The insert gives the pin its id, and the rehash makes it findable by its text. The text is the
// lookup key; number is only what atoi makes of it, so "12A" gives 12 and "A7" gives 0.
WDBpinRec* new_pin(const char* numberText, bool ate) {
  WDBpinRec* p = WDBpinNew();
  if (!p) return nullptr;
  if (numberText) {
    p->numberText = PBcopyStr(numberText);
    p->number = std::atoi(numberText);
  }
  int id = ate ? WDBATEpinInsert(g_db, p) : WDBDUTpinInsert(g_db, p);
  if (id < 0) return nullptr;
  if ((ate ? WDBATEpinRehash(g_db, id) : WDBDUTpinRehash(g_db, id)) != 0) return nullptr;
  return p;
}

WDBpinRec* find_or_create_ate(const char* v) {
  if (WDBpinRec* p = WDBATEpinInqByNumberName(g_db, v)) return p;
  return new_pin(v, true);
}

// Steps d and e: link the new pin to the signal and to a column.
bool link_pin(WDBsignalRec* s, WDBpinRec* p, bool ate) {
  if (WDBidInsert(ate ? &s->testerPins : &s->devicePins, p->id) != 0) return false;
  set0(&p->signals, s->id);
  auto link = [&](WDBcolumnRec* c) {
    set0(&p->columns, c->id);
    set0(&c->signals, s->id);
    set0(ate ? &c->atePins : &c->dutPins, p->id);
  };
  // This pairs the two kinds of pin. A tester pin on a signal without a column creates one, say at
  // position 1; a later device pin for that signal finds it through pinColumns and joins it, and
  // no second position is used up.
  if (s->pinColumns.len > 0) {
    if (WDBcolumnRec* c = WDBcolumnInqByID(g_db, s->pinColumns.ids[0])) link(c);
  } else if (p->columns.len == 0) {
    WDBcolumnRec* c = WDBcolumnNew();
    if (!c) return false;
    c->position = g_column++;
    if (WDBcolumnInsert(g_db, c) < 0) return false;
    set0(&s->pinColumns, c->id);
    set0(&p->columns, c->id);
    WDBidInsert(&c->signals, s->id);
    WDBidInsert(ate ? &c->atePins : &c->dutPins, p->id);
  } else if (WDBcolumnRec* c = WDBcolumnInqByID(g_db, p->columns.ids[0])) {
    link(c);
  }
  return true;
}

std::string num(const WDBpinRec* p) { return std::to_string(p->number); }

// ---- pass 1 ----
int pass1(SRFrecord* r) {
  std::string pc = lower(val(r, kPinclass));
  if (pc == "edge") return 1;
  WDBsignalRec* s = signal_of(r);
  if (pc == "reference" && s) s->variety = 2;
  g_nonEdge.insert(val(r, kSignal));
  return 1;
}

// ---- pass 2 ----
int tester_assign(SRFrecord* r) {
  if (filtered(r)) return 1;
  const int pins[3] = {kAtepin, kIatepin, kOatepin};
  // -1 takes the direction from the signal; the input and output keywords force 0 and 1 whatever
  // the signal says.
  const int dirs[3] = {-1, 0, 1};
  for (int k = 0; k < 3; ++k) {
    const char* v = val(r, pins[k]);
    if (!v) continue;
    WDBsignalRec* s = signal_of(r);
    std::string lv = lower(v);
    // These two words stand in place of a pin number: they mark the signal and create no pin. For
    // an unknown signal, "timing" ends the parse while "reference" is passed over.
    if (lv == "reference" || lv == "timing") {
      if (!s) {
        if (lv == "timing") return 0;
        continue;
      }
      s->variety = lv == "reference" ? 2 : 3;
      if (s->members.len) WDBsetVariety(g_db, s->id, s->variety);
      continue;
    }
    // A reserved pin is created or found without being linked to the signal. If a signal still
    // lists it later, link_signal fails.
    if (is(r, kClass, "reserved")) {
      WDBpinRec* p = find_or_create_ate(v);
      if (!p) return 0;
      p->variety = 1;
      continue;
    }
    if (!s) {
      if (!g_moduleMode) err(2, val(r, kSignal), v);
      continue;
    }
    if (s->type == WDB_BUS || s->type == WDB_GROUP) continue;
    // Must come before the lookup below. With replacePins set, a signal that already held pin 12
    // and is given 12 again has lost the old pin by then, so no redefinition warning appears.
    first_assignment(s, true);
    if (WDBpinRec* old = WDBATEpinInqByNumberName(g_db, v)) {
      WarnLogInsert(WDBpinFileMessages, 14, num(old).c_str(), s->name, nullptr);
      WDBATEpinPurge(g_db, old->id);
    }
    WDBpinRec* p = new_pin(v, true);
    if (!p) return 0;
    p->direction = static_cast<int8_t>(dirs[k] == -1 ? s->direction : dirs[k]);
    if (!link_pin(s, p, true)) return 0;
  }
  return 1;
}

// Handles the class of a tester pin, with or without a signal. Only "reserved" changes anything;
// "normal" and "none" are accepted as they are, and an unknown class ends the parse.
int class_record(SRFrecord* r) {
  const char* v = val(r, kAtepin);
  std::string lv = lower(v), cl = lower(val(r, kClass));
  if (lv == "reference" || lv == "timing" || cl == "normal" || cl == "none") return 1;
  if (cl == "reserved") {
    WDBpinRec* p = find_or_create_ate(v);
    if (!p) return 0;
    p->variety = 1;
    return 1;
  }
  err(7, v, val(r, kClass));
  return 0;
}

int naming(SRFrecord* r, bool ate) {
  if (filtered(r)) return 1;
  const char* name = ate ? (val(r, kAtename) ? val(r, kAtename) : val(r, kAtenode)) : val(r, kDutname);
  WDBsignalRec* s = signal_of(r);
  if (!s) {
    if (is(r, ate ? kAtepin : kDutpin, "reference")) return 1;
    err(ate ? 3 : 13, val(r, kSignal), name);
    return 0;
  }
  first_assignment(s, ate);
  WDBidList& l = ate ? s->testerPins : s->devicePins;
  // With no pin yet, one is made that has a name but no number. Only the signal's list is filled
  // here; the pin's own signal list follows when link_signal runs at the end of the parse.
  if (l.len == 0) {
    WDBpinRec* p = WDBpinNew();
    if (!p) return 0;
    p->name = PBcopyStr(name);
    int id = ate ? WDBATEpinInsert(g_db, p) : WDBDUTpinInsert(g_db, p);
    if (id < 0 || (ate ? WDBATEpinRehash(g_db, id) : WDBDUTpinRehash(g_db, id)) != 0) return 0;
    return WDBidInsert(&l, id) == 0;
  }
  // The name goes to the last pin in the list, the one assigned most recently, so the order of pin
  // and name records in the file matters.
  int id = l.ids[l.len - 1];
  WDBpinRec* p = ate ? WDBATEpinInqByID(g_db, id) : WDBDUTpinInqByID(g_db, id);
  if (!p) return 1;
  std::free(p->name);
  p->name = PBcopyStr(name);
  return (ate ? WDBATEpinRehash(g_db, id) : WDBDUTpinRehash(g_db, id)) == 0;
}
int ate_naming(SRFrecord* r) { return naming(r, true); }
int dut_naming(SRFrecord* r) { return naming(r, false); }

int device_assign(SRFrecord* r) {
  if (filtered(r)) return 1;
  const char* v = val(r, kDutpin);
  WDBsignalRec* s = signal_of(r);
  if (!s) {
    if (!g_moduleMode && !is(r, kAtepin, "reference")) {
      err(4, val(r, kSignal), v);
      return 0;
    }
    return 1;
  }
  if (s->type == WDB_BUS || s->type == WDB_GROUP) return 1;
  first_assignment(s, false);
  if (WDBpinRec* old = WDBDUTpinInqByNumberName(g_db, v)) {
    WarnLogInsert(WDBpinFileMessages, 15, num(old).c_str(), s->name, nullptr);
    WDBDUTpinPurge(g_db, old->id);
  }
  // Pins still answering to v lose their number; each is cleared once.
  std::set<int> cleared;
  // A pin found by its name is still found after its number is cleared, so the set of ids is what
  // ends the loop in that case.
  for (;;) {
    WDBpinRec* p = WDBDUTpinInqByNumberName(g_db, v);
    if (!p) p = WDBDUTpinInqByName(g_db, v);
    if (!p || !cleared.insert(p->id).second) break;
    p->number = -1;
    std::free(p->numberText);
    p->numberText = nullptr;
    WDBDUTpinRehash(g_db, p->id);
  }
  WDBpinRec* p = new_pin(v, false);
  return p && link_pin(s, p, false);
}

int mode_record(SRFrecord* r) {
  WDBsignalRec* s = signal_of(r);
  if (!s) {
    if (!g_moduleMode) err(5, val(r, kSignal), val(r, kMode));
    return 1;
  }
  std::string m = lower(val(r, kMode));
  if (m == "normal" || m == "monitor") {
    // Outputs and signals of variety 1, 2 or 3 keep their variety, and the record still counts as
    // handled.
    if (s->direction != 1 && (s->variety == 0 || s->variety == 4)) s->variety = m == "normal" ? 0 : 4;
    return 1;
  }
  err(11, val(r, kSignal), val(r, kMode));
  return g_moduleMode ? 1 : 0;
}

// Names a device pin without any signal, creating it if neither number nor name finds it. A pin
// that no signal has taken by the end of the parse is deleted again by WDBcrossLinkPins, unless it
// is reserved.
int dut_define(SRFrecord* r) {
  const char* v = val(r, kDutpin);
  WDBpinRec* p = WDBDUTpinInqByNumberName(g_db, v);
  if (!p) p = WDBDUTpinInqByName(g_db, v);
  if (!p) p = new_pin(v, false);
  if (!p) return 0;
  std::free(p->name);
  p->name = PBcopyStr(val(r, kDutname));
  return WDBDUTpinRehash(g_db, p->id) == 0;
}

// An existing signal is returned whatever its type, and dir is then ignored. A caller that needs a
// group has to check the type itself.
WDBsignalRec* find_or_create_group(const char* g, int dir) {
  if (WDBsignalRec* s = WDBsignalInqByName(g_db, g)) return s;
  WDBsignalRec* s = WDBsignalNew();
  if (!s) return nullptr;
  s->name = PBcopyStr(g);
  s->type = WDB_GROUP;
  s->direction = static_cast<char>(dir);
  return WDBsignalInsert(g_db, s) >= 0 ? s : nullptr;
}

// Appends the name and a space: "A " becomes "A B ". WDBparsePinFile strips the final space. It
// runs once per membership record, so a group with three members is listed three times. If the
// copy fails, the old text stays.
void add_group_text(const char* g) {
  if (!g_groupText) return;
  std::string t = *g_groupText ? *g_groupText : "";
  t += g;
  t += ' ';
  char* n = PBcopyStr(t.c_str());
  if (!n) return;
  std::free(*g_groupText);
  *g_groupText = n;
}

int group_member(SRFrecord* r) {
  if (is(r, kAtepin, "reference")) return 1;
  WDBsignalRec* s = signal_of(r);
  if (!s) {
    const char* g = val(r, kGroup);
    err(9, val(r, kSignal) ? val(r, kSignal) : "<none>", g ? g : "<none>");
    return 0;
  }
  const int keys[3] = {kGroup, kIgroup, kOgroup};
  // Used only when the group does not exist yet, so for the plain group keyword the first member's
  // direction becomes the group's.
  const int dirs[3] = {s->direction, 0, 1};
  for (int k = 0; k < 3; ++k) {
    const char* g = val(r, keys[k]);
    if (!g) continue;
    WDBsignalRec* grp = find_or_create_group(g, dirs[k]);
    if (!grp) return 0;
    add_group_text(g);
    if (grp->type != WDB_BUS && grp->type != WDB_GROUP) {
      err(8, s->name, g);
      continue;
    }
    if (!WDBidListContains(&grp->members, s->id)) WDBidInsert(&grp->members, s->id);
  }
  return 1;
}

int group_radix(SRFrecord* r) {
  int code = 0;
  if (WDBparseRadix(val(r, kRadix), &code) != 0) {
    err(10, val(r, kGroup) ? val(r, kGroup) : val(r, kIgroup), val(r, kRadix));
    return 0;
  }
  const int keys[3] = {kGroup, kIgroup, kOgroup};
  for (int k : keys)
    if (const char* g = val(r, k)) {
      // A radix record may precede the members. It then creates an empty group, with direction 2
      // for the plain keyword, and later members do not change that direction.
      WDBsignalRec* grp = find_or_create_group(g, k == kIgroup ? 0 : k == kOgroup ? 1 : 2);
      if (!grp) return 0;
      grp->radix = code;
    }
  return 1;
}

// Rejects a record that has a single attribute, since one keyword relates nothing. Records with
// more attributes pass. Class and mode keywords after radix in the table are outside the loop.
int single(SRFrecord* r) {
  if (r->count != 1) return 1;
  for (int k = 0; k <= kRadix; ++k)
    if (r->mask == bit(k)) {
      err(6, kKeywords[k]);
      return 0;
    }
  return 1;
}

// ---- pass 3 ----
int order(SRFrecord* r) {
  if (!g_firstSection || filtered(r)) return 1;
  WDBsignalRec* s = signal_of(r);
  if (!s || is(r, kAtepin, "reference") || is(r, kAtepin, "timing")) return 1;
  WDBsignalRec* flat = WDBsignalInqByName(g_db, "TLK_PinFileOrderFlat");
  WDBsignalRec* top = WDBsignalInqByName(g_db, "TLK_PinFileOrder");
  if (!flat || !top) return 0;
  WDBidUniqueInsert(&flat->members, s->id);
  if (WDBidListContains(&top->members, s->id)) return 1;
  bool any = false;
  for (int k : {kGroup, kIgroup, kOgroup})
    if (const char* g = val(r, k)) {
      any = true;
      if (WDBsignalRec* grp = WDBsignalInqByName(g_db, g)) WDBidUniqueInsert(&top->members, grp->id);
    }
  if (!any) WDBidUniqueInsert(&top->members, s->id);
  return 1;
}

int notify(const char* const*) { return WDBpafNotifyRd(); }

// Deleting the old signal first makes the order lists start empty, so nothing is carried over from
// an earlier parse.
bool remake_group(const char* name) {
  if (WDBsignalRec* old = WDBsignalInqByName(g_db, name))
    if (WDBsignalDelete(g_db, old->id) != 0) return false;
  WDBsignalRec* s = WDBsignalNew();
  if (!s) return false;
  s->name = PBcopyStr(name);
  s->type = WDB_GROUP;
  return WDBsignalInsert(g_db, s) >= 0;
}

std::vector<int> scalars_of_all(int db) {
  std::vector<int> v;
  if (WDBsignalRec* all = WDBsignalInqByID(db, WDB_ALL))
    for (int i = 0; i < all->members.len; ++i) {
      WDBsignalRec* s = WDBsignalInqByID(db, all->members.ids[i]);
      if (s && s->type == WDB_SCALAR) v.push_back(s->id);
    }
  return v;
}

}  // namespace

int WDBpafNotifyRd() {
  // The count reaches 1 at the first call, which keeps g_firstSection set; from the second call on
  // it is 0 and order ignores the records.
  ++g_templates;
  g_firstSection = g_templates == 1 ? 1 : 0;
  return 1;
}

int WDBparsePinSetModules(int value) {
  g_moduleMode = value;
  return value;
}

int WDBidUniqueInsert(WDBidList* list, int id) {
  if (WDBidListContains(list, id)) return 0;
  return WDBidInsert(list, id);
}

// Drops white space and case, then accepts any leading part of a name, the first match winning: "
// Hex " gives 3 and "d" gives 2. Text that matches nothing still returns 0 with code 0. Null,
// blank or over 511 characters gives -2 and leaves code untouched.
int WDBparseRadix(const char* text, int* code) {
  if (!text || std::strlen(text) > 511) return -2;
  std::string t;
  for (const char* p = text; *p; ++p)
    if (!std::isspace(static_cast<unsigned char>(*p))) t.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(*p))));
  if (t.empty()) return -2;
  const char* names[] = {"binary", "octal", "decimal", "hexadecimal", "symbolic"};
  *code = 0;
  for (int i = 0; i < 5; ++i)
    if (std::strncmp(names[i], t.c_str(), t.size()) == 0) {
      *code = i;
      break;
    }
  return 0;
}

// A signal's number is its position among the scalars of WDB_ALL. The map is a snapshot, so it
// must be built again after scalars are added or removed.
int WDBsignalNumberMapInit(int db) {
  g_dbSigList.len = 0;
  for (int id : scalars_of_all(db))
    if (WDBidInsert(&g_dbSigList, id) != 0) {
      err(12, "dbSigList");
      return 0;
    }
  return 1;
}

int WDBsignalNumber(int id) {
  if (g_dbSigList.len == 0) return -1;
  return idIndex(&g_dbSigList, id);
}

int WDBparsePinFile(int db, const char* path, int* status, char** groupText) {
  g_templates = 0;
  g_db = db;
  // Both groups must exist before pass 3, because order looks them up by name and fails without
  // them.
  if (!remake_group("TLK_PinFileOrder") || !remake_group("TLK_PinFileOrderFlat")) {
    g_db = -1;
    return -2;
  }
  g_sigs = scalars_of_all(db);
  int n = 0;
  int* muxes = WDBmuxesInqAll(db, &n);
  for (int i = 0; i < n; ++i) g_sigs.push_back(muxes[i]);
  WDBcrossLinkPins(db);
  g_db = db;
  g_groupText = groupText;
  g_column = 1;
  // Runs before the file is read, so a mode record in the file can still set a signal back to
  // normal.
  if (monitorMode)
    for (int id : scalars_of_all(db)) {
      WDBsignalRec* s = WDBsignalInqByID(db, id);
      if (!s) return g_db = -1, -2;
      if (s->direction != 1 && (s->variety == 0 || s->variety == 4)) s->variety = 4;
    }
  if (path) {
    SRF_setKwd(kKeywords);
    g_ateFlags.assign(g_sigs.size(), replacePins);
    g_dutFlags.assign(g_sigs.size(), replacePins);
    // Thirteen masks of one keyword each, signal to radix, and a closing 0. A keyword added before
    // radix needs a larger array.
    uint32_t tpl[14];
    for (int k = 0; k <= kRadix; ++k) tpl[k] = bit(k);
    tpl[13] = 0;
    const SRFhandler p1[] = {{bit(kSignal) | bit(kPinclass), pass1}, {0, nullptr}};
    const SRFhandler p2[] = {
        {bit(kSignal) | bit(kAtepin), tester_assign},  {bit(kSignal) | bit(kIatepin), tester_assign},
        {bit(kSignal) | bit(kOatepin), tester_assign}, {bit(kClass) | bit(kAtepin), class_record},
        {bit(kSignal) | bit(kAtename), ate_naming},    {bit(kSignal) | bit(kAtenode), ate_naming},
        {bit(kSignal) | bit(kDutpin), device_assign},  {bit(kSignal) | bit(kMode), mode_record},
        {bit(kSignal) | bit(kDutname), dut_naming},    {bit(kDutpin) | bit(kDutname), dut_define},
        {bit(kSignal) | bit(kGroup), group_member},    {bit(kSignal) | bit(kIgroup), group_member},
        {bit(kSignal) | bit(kOgroup), group_member},   {bit(kGroup) | bit(kRadix), group_radix},
        {bit(kIgroup) | bit(kRadix), group_radix},     {bit(kOgroup) | bit(kRadix), group_radix},
        {bit(kSignal), single}, {bit(kClass), single}, {bit(kAtepin), single}, {bit(kIatepin), single},
        {bit(kOatepin), single}, {bit(kAtename), single}, {bit(kAtenode), single}, {bit(kDutpin), single},
        {bit(kDutname), single}, {bit(kGroup), single}, {bit(kIgroup), single}, {bit(kOgroup), single},
        {bit(kRadix), single}, {0, nullptr}};
    const SRFhandler p3[] = {{bit(kSignal) | bit(kAtepin), order},  {bit(kSignal) | bit(kIatepin), order},
                             {bit(kSignal) | bit(kOatepin), order}, {bit(kSignal) | bit(kGroup), order},
                             {bit(kSignal) | bit(kIgroup), order},  {bit(kSignal) | bit(kOgroup), order},
                             {0, nullptr}};
    bool ok = SRF_parseFile(path, p1, tpl) && SRF_parseFile(path, p2, tpl);
    if (ok) {
      // The callback is set for pass 3 alone, so the section count starts from zero there, and it
      // is removed even when the pass fails.
      SRF_setNotifyRd(notify);
      ok = SRF_parseFile(path, p3, tpl);
      SRF_setNotifyRd(nullptr);
    }
    g_ateFlags.clear();
    g_dutFlags.clear();
    if (!ok) {
      g_db = -1;
      if (status) *status = -2;
      return -2;
    }
  }
  if (groupText && *groupText && **groupText) (*groupText)[std::strlen(*groupText) - 1] = '\0';
  g_db = -1;
  // The check relies on the pins' signal lists, which this call completes, so the two must stay in
  // this order.
  int r = WDBcrossLinkPins(db);
  return r != 0 ? r : WDBcheckPinFile(db);
}

namespace {

// Makes the references mutual: whatever a signal, pin or column points to gets the id back,
// without duplicates. Reference and timing signals lose their lists here; clean_pin later removes
// them from the pins' side.
int link_signal(int db, WDBsignalRec* s) {
  if (s->variety == 2 || s->variety == 3) {
    s->testerPins.len = s->devicePins.len = s->pinColumns.len = 0;
    return 0;
  }
  // The index moves only when the entry stays, since a deletion brings the next entry to the same
  // place. The loops below follow the same rule.
  for (int i = 0; i < s->testerPins.len;) {
    WDBpinRec* p = WDBATEpinInqByID(db, s->testerPins.ids[i]);
    if (!p) {
      WDBidDelete(&s->testerPins, i);
      continue;
    }
    if (p->variety == 1) {
      std::fprintf(stderr, "Error, a database pin has been redefined in the pin file as reserved\n");
      std::fprintf(stderr, "Pin %s, Number %d\n", p->name ? p->name : "", p->number);
      std::fflush(stderr);
      return -2;
    }
    if (WDBidUniqueInsert(&p->signals, s->id) != 0) return -2;
    for (int k = 0; k < p->pins.len; ++k)
      if (WDBpinRec* d = WDBDUTpinInqByID(db, p->pins.ids[k]))
        if (WDBidUniqueInsert(&d->pins, p->id) != 0) return -2;
    for (int k = 0; k < p->columns.len; ++k)
      if (WDBcolumnRec* c = WDBcolumnInqByID(db, p->columns.ids[k]))
        if (WDBidUniqueInsert(&c->atePins, p->id) != 0) return -2;
    ++i;
  }
  // A reserved device pin is just taken off the signal, whereas a reserved tester pin above fails
  // the whole run.
  for (int i = 0; i < s->devicePins.len;) {
    WDBpinRec* p = WDBDUTpinInqByID(db, s->devicePins.ids[i]);
    if (!p || p->variety == 1) {
      WDBidDelete(&s->devicePins, i);
      if (!p) continue;
    } else {
      if (WDBidUniqueInsert(&p->signals, s->id) != 0) return -2;
      ++i;
    }
    for (int k = 0; k < p->pins.len; ++k)
      if (WDBpinRec* a = WDBATEpinInqByID(db, p->pins.ids[k]))
        if (WDBidUniqueInsert(&a->pins, p->id) != 0) return -2;
    for (int k = 0; k < p->columns.len; ++k)
      if (WDBcolumnRec* c = WDBcolumnInqByID(db, p->columns.ids[k]))
        if (WDBidUniqueInsert(&c->dutPins, p->id) != 0) return -2;
  }
  for (int i = 0; i < s->pinColumns.len;) {
    WDBcolumnRec* c = WDBcolumnInqByID(db, s->pinColumns.ids[i]);
    if (!c) {
      WDBidDelete(&s->pinColumns, i);
      continue;
    }
    if (WDBidUniqueInsert(&c->signals, s->id) != 0) return -2;
    for (int k = 0; k < c->atePins.len; ++k)
      if (WDBpinRec* a = WDBATEpinInqByID(db, c->atePins.ids[k]))
        if (WDBidUniqueInsert(&a->columns, c->id) != 0) return -2;
    for (int k = 0; k < c->dutPins.len; ++k)
      if (WDBpinRec* d = WDBDUTpinInqByID(db, c->dutPins.ids[k]))
        if (WDBidUniqueInsert(&d->columns, c->id) != 0) return -2;
    ++i;
  }
  return 0;
}

// Cleans a pin's lists; false when it serves no signal any more.
bool clean_pin(int db, WDBpinRec* p, bool ate) {
  for (int i = 0; i < p->signals.len;) {
    WDBsignalRec* s = WDBsignalInqByID(db, p->signals.ids[i]);
    if (!s || s->variety == 2 || s->variety == 3) {
      WDBidDelete(&p->signals, i);
      continue;
    }
    // Repairs the opposite direction: a pin that names a live signal is put back into that
    // signal's list if it was missing.
    WDBidUniqueInsert(ate ? &s->testerPins : &s->devicePins, p->id);
    ++i;
  }
  for (int i = 0; i < p->pins.len;) {
    WDBpinRec* q = ate ? WDBDUTpinInqByID(db, p->pins.ids[i]) : WDBATEpinInqByID(db, p->pins.ids[i]);
    if (!q || q->variety == 1) WDBidDelete(&p->pins, i);
    else ++i;
  }
  for (int i = 0; i < p->columns.len;) {
    if (!WDBcolumnInqByID(db, p->columns.ids[i])) WDBidDelete(&p->columns, i);
    else ++i;
  }
  return p->signals.len > 0;
}

}  // namespace

int WDBcrossLinkPins(int db) {
  for (int id : scalars_of_all(db)) {
    WDBsignalRec* s = WDBsignalInqByID(db, id);
    if (!s || link_signal(db, s) != 0) return -2;
    int pos = -1;
    WDBsignalRec* mux = WDBsignalInqMuxParent(db, id, &pos);
    // A mux is linked only when its member at position 0 comes up, so it is not processed again
    // for each further member.
    if (mux && pos == 0 && link_signal(db, mux) != 0) return -2;
  }
  for (bool ate : {true, false}) {
    // The walk is finished before anything is removed, because the deletions below change the
    // tables being walked. The device round collects its pins after the tester round, so it no
    // longer sees pins deleted there.
    std::vector<WDBpinRec*> pins;
    for (WDBpinRec* p = ate ? WDBATEpinInqFirst(db) : WDBDUTpinInqFirst(db); p;
         p = ate ? WDBATEpinInqNext(db) : WDBDUTpinInqNext(db))
      pins.push_back(p);
    std::vector<int> gone;
    for (WDBpinRec* p : pins) {
      if (p->variety == 1) {
        p->signals.len = p->pins.len = p->columns.len = 0;
        continue;
      }
      if (p->signals.len > 0 && clean_pin(db, p, ate)) continue;
      if (p->signals.len == 0) gone.push_back(p->id);
    }
    for (int id : gone) {
      WDBpinRec* p = ate ? WDBATEpinInqByID(db, id) : WDBDUTpinInqByID(db, id);
      if (!p) continue;
      if (ate) {
        // Both lists are copied first, because the record that holds them is gone after the
        // delete. A tester pin without signals takes its connected device pins and columns with
        // it.
        std::vector<int> duts(p->pins.ids, p->pins.ids + p->pins.len);
        std::vector<int> cols(p->columns.ids, p->columns.ids + p->columns.len);
        WDBATEpinDelete(db, id);
        for (int d : duts) WDBDUTpinDelete(db, d);
        for (int c : cols) WDBcolumnDelete(db, c);
      } else {
        WDBDUTpinDelete(db, id);
      }
    }
  }
  return 0;
}

// Logs every pin that serves more than one signal instead of stopping at the first, then returns
// -2. Only the first two signals are named: a pin on A, B and C is reported for A and B.
int WDBcheckPinFile(int db) {
  int r = 0;
  for (bool ate : {true, false})
    for (WDBpinRec* p = ate ? WDBATEpinInqFirst(db) : WDBDUTpinInqFirst(db); p;
         p = ate ? WDBATEpinInqNext(db) : WDBDUTpinInqNext(db))
      if (p->signals.len > 1) {
        WDBsignalRec* a = WDBsignalInqByID(db, p->signals.ids[0]);
        WDBsignalRec* b = WDBsignalInqByID(db, p->signals.ids[1]);
        err(ate ? 0 : 1, p->numberText ? p->numberText : p->name, a ? a->name : "", b ? b->name : "");
        r = -2;
      }
  return r;
}
