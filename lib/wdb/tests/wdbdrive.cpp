// Test driver of the store (not installed): runs a script of store
// operations from standard input, one per line, and prints one result line
// per operation, so that Python tests can drive the store.
//
//   open PATH WRITABLE MASK          -> slot
//   close SLOT | save SLOT | saveas SLOT DIR   -> 0 / -2
//   add SLOT NAME TYPE DIRECTION [FIRST LAST]  -> id (WDBsignalAdd)
//   delete SLOT ID | rename SLOT ID NAME
//   minsert SLOT CONTAINER POS MEMBER | mdelete SLOT CONTAINER POS
//   mmove SLOT CONTAINER FROM TO
//   dump SLOT        -> "rec ID NAME TYPE DIR IN OUT : MEMBERS" per record, then "end"
//   pnew SLOT | pinsert SLOT LIST TYPE [VALUE] | pdelete SLOT LIST TYPE [VALUE]
//   plist SLOT LIST TYPE -> "prop TYPE VALUE" lines, then "end"
// Every result line is "= RESULT STATUS" with the slot's status code.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "lib/util/pb_error.h"
#include "lib/wdb/prop.h"
#include "lib/wdb/wdbsignal.h"

namespace {

void result(int slot, long value) {
  std::cout << "= " << value << " " << (slot >= 0 ? WDBerrorStatus(static_cast<unsigned>(slot), nullptr) : 1) << "\n";
}

}  // namespace

int main() {
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream in(line);
    std::string op;
    if (!(in >> op)) continue;
    int slot = -1;
    if (op == "open") {
      std::string path;
      int w = 0, mask = 0;
      in >> path >> w >> mask;
      int s = WDBopen(path.c_str(), w, 8, 4, mask);
      result(s, s);
      continue;
    }
    in >> slot;
    if (op == "close") {
      result(-1, WDBclose(slot));
    } else if (op == "save") {
      result(slot, WDBsave(slot));
    } else if (op == "saveas") {
      std::string dir;
      in >> dir;
      result(slot, WDBsaveAs(slot, dir.c_str()));
    } else if (op == "add") {
      std::string name;
      int type = 0, dir = -1, first = -1, last = -1;
      in >> name >> type >> dir >> first >> last;
      WDBsignalRec* r = WDBsignalNew();
      r->name = strdup(name.c_str());
      r->type = type;
      r->direction = static_cast<char>(dir);
      r->first = static_cast<short>(first);
      r->last = static_cast<short>(last);
      int id = WDBsignalAdd(slot, r);
      if (id < 0 && r->id < 0) WDBsignalMemFree(r);
      result(slot, id);
    } else if (op == "delete") {
      int id = -1;
      in >> id;
      result(slot, WDBsignalDelete(slot, id));
    } else if (op == "rename") {
      int id = -1;
      std::string name;
      in >> id >> name;
      result(slot, WDBobjectRename(slot, id, name.c_str()));
    } else if (op == "minsert") {
      int c = -1, pos = -1, m = -1;
      in >> c >> pos >> m;
      result(slot, WDBmemberInsert(slot, c, pos, m));
    } else if (op == "mdelete") {
      int c = -1, pos = -1;
      in >> c >> pos;
      result(slot, WDBmemberDelete(slot, c, pos));
    } else if (op == "mmove") {
      int c = -1, from = -1, to = -1;
      in >> c >> from >> to;
      result(slot, WDBmemberMove(slot, c, from, to));
    } else if (op == "dump") {
      int n = 0;
      WDBsignalRec** all = WDBsignalInqAll(slot, &n);
      std::vector<WDBsignalRec*> recs(all, all + (all ? n : 0));
      if (WDBsignalRec* scan = wdbSignalLookupId(slot, WDB_ALLSCAN)) recs.push_back(scan);
      std::sort(recs.begin(), recs.end(), [](auto* a, auto* b) { return a->id < b->id; });
      for (WDBsignalRec* r : recs) {
        std::cout << "rec " << r->id << " " << (r->name ? r->name : "-") << " " << r->type << " "
                  << static_cast<int>(r->direction) << " " << r->inputColumn << " " << r->outputColumn << " :";
        for (int i = 0; i < r->members.len; ++i) std::cout << " " << r->members.ids[i];
        std::cout << "\n";
      }
      std::cout << "end\n";
    } else if (op == "pnew") {
      result(slot, WDBpropListNew(slot));
    } else if (op == "pinsert" || op == "pdelete") {
      int list = -1, type = 0;
      std::string value;
      in >> list >> type;
      bool has = static_cast<bool>(in >> value);
      WDBproperty p{type, has ? value.data() : nullptr};
      result(slot, op == "pinsert" ? WDBpropInsert(slot, list, &p) : WDBpropDelete(slot, list, &p));
    } else if (op == "plist") {
      int list = -1, type = -1;
      in >> list >> type;
      for (WDBproperty* p = WDBpropInqFirst(slot, list, type); p; p = WDBpropInqNext(slot, list, type))
        std::cout << "prop " << p->type << " " << (p->value ? p->value : "-") << "\n";
      std::cout << "end\n";
    } else {
      std::cout << "? " << op << "\n";
    }
    std::cout.flush();
  }
  WDBcloseAll(0);
  return 0;
}
