// Test driver (not installed): builds a tester database through the handle
// interface from a JSON description, so that the converter can be run on
// databases whose contents a Python oracle knows.
//
//   wdbbuild DESCRIPTION.json DATABASE-DIR
//
// Description (every list in creation order):
//   "signals":  [{"name", "dir"}]                 scalar signals
//   "buses":    [{"name", "dir", "first", "last"}] buses (bits made by the store)
//   "muxes":    [{"name", "dir"}]
//   "groups":   [{"name", "dir", "members": [names]}]  (members may be groups)
//   "plates":   [{"name", "period", "channels": [{"dir", "strobe", "signals": [names],
//                 "events": [[ps, "c"], ...]}]}]
//   "cells":    [names]                            scan cells
//   "chains":   [{"name", "in", "out", "cells": [names]}]
//   "rows":     [{"type", "repeat", "plate", "states": {name: [in, out]},
//                 "runs": [{"type", "chain", "values": {cell: code}}]}]
// Exit 0 when every call succeeded, 1 with the failing step on stderr.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tester/pif/pi_channel.h"
#include "tester/pif/pi_database.h"
#include "tester/pif/pi_generic.h"
#include "tester/pif/pi_member.h"
#include "tester/pif/pi_names.h"
#include "tester/pif/pi_pattern.h"
#include "tester/pif/pi_scan.h"
#include "tester/pif/pi_signal.h"
#include "tester/pif/pi_timeplate.h"
#include "tester/util/pb_string.h"
#include "tester/wdb/wdbsignal.h"

namespace {

// ---- a small JSON reader (objects, arrays, strings, integers) ----
struct Json {
  // A value starts as Null, so a missing key and an explicit null look the same to the code that
  // reads the description.
  enum Kind { Null, Num, Str, Arr, Obj } kind = Null;
  long long num = 0;
  std::string str;
  std::vector<Json> arr;
  // Pairs stay in file order instead of being sorted, so states and scan values are set in the
  // order the description lists them.
  std::vector<std::pair<std::string, Json>> obj;
  // Gives a shared Null value for an absent key or a non-object. Its arr and obj are empty, so
  // main can loop over an optional list such as d["muxes"].arr without testing for it. With
  // duplicate keys the first one wins.
  const Json& operator[](const std::string& k) const {
    static const Json none;
    for (const auto& [key, v] : obj)
      if (key == k) return v;
    return none;
  }
  // Falls back to d unless the key holds a number; a string or null counts as absent too.
  long long get(const std::string& k, long long d) const {
    const Json& v = (*this)[k];
    return v.kind == Num ? v.num : d;
  }
};

// Recursive descent over the text: each value() call starts at i and leaves i just past what it
// consumed, which is what the enclosing array or object relies on.
struct Parser {
  // Held by reference, so the text must outlive the parser; main keeps it in a local variable.
  const std::string& s;
  size_t i = 0;
  void ws() {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  }
  // Exits with 2, as wrong usage does, which keeps a malformed description apart from a failed
  // database call (1).
  [[noreturn]] void bad() {
    std::fprintf(stderr, "bad JSON at %zu\n", i);
    std::exit(2);
  }
  Json value() {
    ws();
    Json j;
    if (i >= s.size()) bad();
    char c = s[i];
    if (c == '{') {
      j.kind = Json::Obj;
      ++i;
      ws();
      // The comma expression steps over the closing brace before j is returned.
      if (s[i] == '}') return ++i, j;
      for (;;) {
        ws();
        // The key is read as an ordinary value and its str taken.
        std::string k = value().str;
        ws();
        // At the end of the text s[i] is the terminating null character, so a truncated object
        // fails this comparison and ends in bad().
        if (s[i++] != ':') bad();
        j.obj.emplace_back(k, value());
        ws();
        if (s[i] == ',') { ++i; continue; }
        if (s[i++] != '}') bad();
        return j;
      }
    }
    if (c == '[') {
      j.kind = Json::Arr;
      ++i;
      ws();
      if (s[i] == ']') return ++i, j;
      for (;;) {
        j.arr.push_back(value());
        ws();
        if (s[i] == ',') { ++i; continue; }
        if (s[i++] != ']') bad();
        return j;
      }
    }
    if (c == '"') {
      j.kind = Json::Str;
      ++i;
      while (i < s.size() && s[i] != '"') {
        // The backslash is dropped and the character after it taken as it stands, so an escaped
        // quote joins the string without ending it.
        if (s[i] == '\\') ++i;
        j.str += s[i++];
      }
      ++i;
      return j;
    }
    if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
      j.kind = Json::Num;
      size_t used = 0;
      // Integers only: stoll reports in used how many characters it took. For 2.5 it takes 1, and
      // the enclosing list or object then stops at the point with bad().
      j.num = std::stoll(s.substr(i), &used);
      i += used;
      return j;
    }
    if (s.compare(i, 4, "null") == 0) return i += 4, j;
    bad();
  }
};

// Global so that fail() can ask the interface for its status text from any helper.
PIFdbHandle db = nullptr;
// One name space for signals, buses, bus bits, muxes, groups, plates, cells and chains; a repeated
// name replaces the earlier id.
std::map<std::string, PIFobjId> ids;

[[noreturn]] void fail(const std::string& what) {
  const char* text = nullptr;
  PIFerrorStatus(db, &text);
  std::fprintf(stderr, "wdbbuild: %s failed: %s\n", what.c_str(), text ? text : "?");
  std::exit(1);
}

// For calls that return an object id, where -1 means failure; passes a good id through so creation
// and check fit in one expression.
PIFobjId need(PIFobjId id, const std::string& what) {
  if (id == -1) fail(what);
  return id;
}

// Finds only objects already created, so a group must be listed after the groups it contains.
PIFobjId id_of(const std::string& name) {
  auto it = ids.find(name);
  if (it == ids.end()) {
    std::fprintf(stderr, "wdbbuild: unknown name %s\n", name.c_str());
    std::exit(1);
  }
  return it->second;
}

// Splits picoseconds into units of 10^9 and a remainder: 2500000000 becomes {2, 500000000}, and
// 100000 becomes {0, 100000}.
TIME ps(long long v) { return TIME{static_cast<int32_t>(v / 1000000000LL), static_cast<int32_t>(v % 1000000000LL)}; }

// Goes below the handle interface to write a signal record directly, then converts the store's id
// into a handle id of class cls. Buses take the WDBsignalAdd path and groups the WDBsignalCreate
// path.
PIFobjId add_record(const std::string& name, int type, int dir, int first, int last, int cls, bool create) {
  WDBsignalRec* r = WDBsignalNew();
  r->name = PBcopyStr(name.c_str());
  r->type = static_cast<decltype(r->type)>(type);
  r->direction = static_cast<decltype(r->direction)>(dir);
  r->first = static_cast<short>(first);
  r->last = static_cast<short>(last);
  int id = create ? WDBsignalCreate(WDBtoWDBid(db), r) : WDBsignalAdd(WDBtoWDBid(db), r);
  if (id < 0) fail("record " + name);
  return WDBidtoPIFid(db, id, cls);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: wdbbuild DESCRIPTION.json DATABASE-DIR\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  Parser p{text};
  Json d = p.value();
  // An existing QRBDIR is respected; the placeholder is set only when there is none.
  if (!std::getenv("QRBDIR")) setenv("QRBDIR", "dummy", 1);
  db = PIFdataBaseOpen(argv[2], 1, 64, 16);
  if (!db) {
    std::fprintf(stderr, "wdbbuild: cannot open %s\n", argv[2]);
    return 1;
  }
  for (const Json& s : d["signals"].arr)
    ids[s["name"].str] = need(PIFsignalCreate(db, s["name"].str.c_str(), static_cast<int>(s.get("dir", 0))),
                              "signal " + s["name"].str);
  for (const Json& b : d["buses"].arr) {
    PIFobjId bus = add_record(b["name"].str, WDB_BUS, static_cast<int>(b.get("dir", 0)),
                              static_cast<int>(b.get("first", 0)), static_cast<int>(b.get("last", 0)), PIF_BUS, false);
    ids[b["name"].str] = bus;
    // The bits get their names from the store, so they are read back and registered here; groups,
    // channels and rows can then refer to single bits.
    int n = PIFmemberInqCount(db, bus, 0);
    for (int k = 0; k < n; ++k) {
      PIFobjId m = PIFmemberInqByPos(db, bus, k, 0);
      char* nm = PIFobjName(db, m);
      if (!nm) fail("bus member name");
      ids[nm] = m;
      // PIFobjName hands over an allocated string, which the caller frees.
      std::free(nm);
    }
  }
  for (const Json& m : d["muxes"].arr)
    ids[m["name"].str] = need(PIFmuxCreate(db, m["name"].str.c_str(), static_cast<int>(m.get("dir", 0)), 0), "mux");
  for (const Json& g : d["groups"].arr) {
    PIFobjId grp = add_record(g["name"].str, WDB_GROUP, static_cast<int>(g.get("dir", 0)), 0, 0, PIF_GROUP, true);
    ids[g["name"].str] = grp;
    for (const Json& m : g["members"].arr)
      if (PIFmemberInsert(db, grp, -1, id_of(m.str), 0) != 1) fail("group member " + m.str);
    // The default of -1 skips groups without a "dir". For the others the direction is set once the
    // members are in, then read back, so a value that did not take effect stops the build.
    if (g.get("dir", -1) >= 0 && (!PIFobjSetDirection(db, grp, static_cast<int>(g.get("dir", 0))) ||
                                  PIFobjInqDirection(db, grp) != g.get("dir", 0)))
      fail("group direction " + g["name"].str + " (reads " + std::to_string(PIFobjInqDirection(db, grp)) + ")");
  }
  for (const Json& t : d["plates"].arr) {
    PIFobjId tp = need(PIFtimePlateCreate(db, t["name"].str.c_str(), ps(t.get("period", 0))), "plate");
    ids[t["name"].str] = tp;
    int pos = 0;
    for (const Json& c : t["channels"].arr) {
      // The channel object belongs to this iteration and is deleted at its end, after the insert
      // below.
      std::unique_ptr<PIFchannel, int (*)(PIFchannel*)> ch(ChannelNew(), ChannelDelete);
      for (const Json& s : c["signals"].arr)
        if (!ChannelAddSig(db, ch.get(), id_of(s.str), -1)) fail("channel signal " + s.str);
      if (!ChannelSetDirection(db, ch.get(), static_cast<int>(c.get("dir", 0)))) fail("channel direction");
      if (!ChannelSetStrobe(db, ch.get(), static_cast<int>(c.get("strobe", 1)))) fail("strobe");
      // Each event is a pair such as [25000, "Q"]; only the first character of the string is used.
      for (const Json& e : c["events"].arr)
        if (!ChannelAddEvent(db, ch.get(), ps(e.arr[0].num), e.arr[1].str[0])) fail("event");
      if (!PIFtimePlateInsertChannel(db, tp, ch.get(), pos++)) fail("insert channel");
    }
  }
  for (const Json& c : d["cells"].arr) ids[c.str] = need(PIFscanCellCreate(db, c.str.c_str()), "cell " + c.str);
  for (const Json& c : d["chains"].arr) {
    // A missing or null "in" or "out" is passed as -1, meaning no signal.
    PIFobjId ch = need(PIFscanChainCreate(db, c["name"].str.c_str(), c["in"].kind == Json::Str ? id_of(c["in"].str) : -1,
                                          c["out"].kind == Json::Str ? id_of(c["out"].str) : -1),
                       "chain");
    ids[c["name"].str] = ch;
    for (const Json& m : c["cells"].arr)
      if (PIFmemberInsert(db, ch, -1, id_of(m.str), 0) != 1) fail("chain member " + m.str);
  }
  int pos = 0;
  for (const Json& r : d["rows"].arr) {
    WDBkey k = zeroKey;
    // Rows are numbered 0, 1, 2 and so on in list order.
    k.rows = pos++;
    k.type = static_cast<uint8_t>(r.get("type", 5));
    PIFobjId row = need(PIFpatternRowCreate(db, -1, &k, 0, -1), "row");
    // A repeat of 1 is the default and makes no call.
    if (r.get("repeat", 1) != 1 && !PIFpatternRowSetRepeat(db, row, nullptr, -1, -1, static_cast<int>(r.get("repeat", 1))))
      fail("repeat");
    if (r["plate"].kind == Json::Str && !PIFpatternRowSetTimePlate(db, row, nullptr, -1, -1, id_of(r["plate"].str)))
      fail("row plate");
    // Each entry is [in, out], side 0 then side 1, and a 0 is left unset: [2, 0] makes one call,
    // for side 0 with code 2.
    for (const auto& [name, sides] : r["states"].obj)
      for (int side = 0; side < 2; ++side)
        if (sides.arr[side].num != 0 &&
            !PIFpatternRowSetState(db, row, nullptr, -1, -1, id_of(name), side, static_cast<int>(sides.arr[side].num)))
          fail("state " + name);
    for (const Json& run : r["runs"].arr) {
      // The scan state is created and filled first, because the run that ties it to the row and
      // chain takes its id.
      PIFobjId st = need(PIFscanStateCreate(db, nullptr), "scan state");
      for (const auto& [cell, code] : run["values"].obj) {
        // The interface takes the value by address, one byte for a cell.
        unsigned char v = static_cast<unsigned char>(code.num);
        if (!PIFscanStateSetValue(db, st, id_of(cell), &v)) fail("scan value " + cell);
      }
      need(PIFscanRunCreate(db, row, static_cast<int>(run.get("type", 0)), id_of(run["chain"].str), st), "scan run");
    }
  }
  // Closing is checked like the other calls, since exit status 0 promises that every step
  // succeeded.
  if (!PIFdataBaseClose(db)) fail("close");
  return 0;
}
