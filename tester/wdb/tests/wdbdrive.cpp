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
// Time plates and cycles:
//   tpnew SLOT NAME PERIOD -> id | tpdel SLOT ID | tpperiod SLOT ID PERIOD
//   tpedge SLOT ID LEVEL TRACK TIME STATE [VAR] | tplen SLOT ID LEVEL LENGTH
//   tplist SLOT ID CHANNEL DIR SIGNAL | tpdump SLOT -> plate/cycle lines, "end"
//   cycnew SLOT NAME TIME -> index | cycdel SLOT I | cycset SLOT I TIME
// Channels: chins SLOT ID C | chdel SLOT ID C | chpack SLOT ID | chmove SLOT ID FROM TO
// Rows (SUB -1 = main pattern; positions by row number unless METHOD given):
//   subnew SLOT NAME -> index | subdel SLOT I
//   rins SLOT SUB POS TYPE REPEAT PLATE CYCLE REF DURATION ADDRINC -> row id
//   rdel SLOT SUB POS | rwrite SLOT SUB POS TYPE REPEAT PLATE CYCLE REF DURATION ADDRINC
//   rq SLOT SUB METHOD VALUE -> "key ROWS CYCLES ADDRESSES DURATION TYPE", "= ID STATUS"
//   rlen SLOT SUB -> "key ..." | rall SLOT SUB -> "row N ID TYPE REPEAT" lines, "end"
//   defer SLOT | resume SLOT | nesting SLOT | recursive SLOT A B
//   match SLOT SUB ROW TYPE | next SLOT SUB START TYPE VALUE
// Scan elements, states and labels:
//   scell SLOT NAME | sreg SLOT NAME FROM TO RADIX | sgroup SLOT NAME RADIX
//   schain SLOT NAME IN OUT -> id | sstate SLOT NAME|- -> id
//   sstdel SLOT STATE | sstren SLOT STATE NAME
//   sset SLOT STATE ELEMENT RADIX TEXT -> 1/0
//   sget SLOT STATE ELEMENT RADIX -> "text T" (or "text -" for none)
//   label SLOT SUB NAME TYPE ROW [MICRO] | lremove SLOT NAME
//   slist SLOT -> "state ID NAME" per named state, "end"
//   srow SLOT SUB POS CYCLES TYPE CHAIN STATE [TYPE CHAIN STATE ...] -> row id
//     (a scan row with those runs and CYCLES scan cycles at row POS)
//   sconv SLOT SUB POS -> 1/0 (scan row to plain rows), count printed first
//   rstates SLOT SUB POS N -> "states CODES" of columns 0..N-1
//   llist SLOT -> "label NAME SUB TYPE ROW MICRO|-" per label, "end"
// Tester part (open with mask bit 32):
//   tgnew SLOT NAME KIND EDGES -> index | tgedge SLOT SET TG EDGE PS -> 0/-2
//   wsnew SLOT V0 V1 V2 V3 V4 -> position | wsdel SLOT POS
//   regcol SLOT PIN COL -> 0/-2 | atedump SLOT -> "tg NAME KIND EDGES SETS : PS..."
//     per TG, "ws POS ID V0..V4" per wave set, "col PIN COL" per mapped pin below 100000, "end"
// Tester registers and addresses (VALUES: comma list, "-" for none):
//   regput SLOT NAME TYPE VALUES -> id (search first; "appended A" printed)
//   regputs SLOT NAME TYPE VALUES -> id (no search) | regdel SLOT ID
//   regrep SLOT ID NAME TYPE VALUES -> 0/-2 | reginit SLOT -> 0/-2
//   regdump SLOT -> "reg ID NAME AUX TYPE VALUES" in file order, "end"
//   reglen SLOT NAME -> count
//   addr SLOT KEYHIGH KEYLOW REGS -> "id HI LO" | addradd SLOT HI LO REG -> 0/-2
//   addrlist SLOT HIGH -> "addr HI LO REGS" lines, "end", then "= LENGTH"
// Messages (TEXT: "_" for a blank, "-" none):
//   mparam SLOT KIND VALUE [VALUE2] (kinds 6, 9: VALUE is a TEXT) -> 0/-2
//   minsert2 SLOT KIND CODE -> 0/-2 | mtext SLOT KIND CODE KINDS T0 T1 T2 T3 T4
//   mclear SLOT KIND CODE | mlist SLOT KIND -> "msg ..." lines, "end"
//   mformat SLOT -> "fmt TEXT" per message with a text record (text 1), "end"
//   mindex SLOT FIRSTONLY TYPE A B KIND -> "msg ..." under the key, "end"
//   mrows SLOT SUB KIND -> "row N" lines, "end"
//   objkey SLOT N HIGHONLY HIGHEST -> "key KIND A B C [R0..R13]" of message n, "end"
// Checker and directories:
//   check SLOT TIMING PATTERNS LIMIT -> report on stdout, "status PE TE PW TW"
//   dbcopy SLOT DST SRC | dbcopynp SLOT DST -> new slot | dbrename SLOT SRC DST
//   dbdelete SLOT DIR | dbdispose SLOT
// Checker fixtures (STATES: "SIGNAL:SIDE:CODE,..." with side 0 input, 1 output; "-" none):
//   vrow SLOT SUB POS TYPE PLATE STATES -> row id (one repetition, no scan runs)
//   scanrow SLOT SUB POS PLATE STATES [TYPE CHAIN STATE ...] -> row id
//   gdrop SLOT GROUP ID | gput SLOT GROUP ID: raw edits of a member list (no upkeep)
//   atepin SLOT NAME NUMBER SIGNALS -> pin id (SIGNALS comma list gain the pin)
//   tpvar SLOT PLATE NAME | tevar SLOT PLATE TRACK EDGE NAME (slot 0 edge binding)
//   tsnew SLOT TGSET -> position
//   tgvar SLOT SET TG EDGE NAME | tgrep SLOT SET TG NAME -> 0/-2
// Formats without a database (slot -1; codes as digits "0".."8"):
//   fmtput -1 NCOLS RADIX TEXT -> "states CODES", result 0/-2
//   fmtget -1 RADIX CODES -> "text [T]"
// Every result line is "= RESULT STATUS" with the slot's status code.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tester/util/pb_error.h"
#include "tester/wdb/address.h"
#include "tester/wdb/ate.h"
#include "tester/wdb/check.h"
#include "tester/wdb/dirops.h"
#include "tester/wdb/equation.h"
#include "tester/wdb/pin.h"
#include "tester/wdb/message.h"
#include "tester/wdb/msgindex.h"
#include "tester/wdb/register.h"
#include "tester/wdb/fmt.h"
#include "tester/wdb/tester.h"
#include "tester/wdb/label.h"
#include "tester/wdb/pattern.h"
#include "tester/wdb/scan.h"
#include "tester/wdb/scanstate.h"
#include "tester/wdb/prop.h"
#include "tester/wdb/timeplate.h"
#include "tester/wdb/wdbsignal.h"

namespace {

void print_key(const WDBkey& k) {
  std::cout << "key " << k.rows << " " << k.cycles << " " << k.addresses << " " << TIMEtoa(k.duration) << " "
            << static_cast<int>(k.type) << "\n";
}

void result(int slot, long value) {
  std::cout << "= " << value << " " << (slot >= 0 ? WDBerrorStatus(static_cast<unsigned>(slot), nullptr) : 1) << "\n";
}

std::vector<int> parse_values(const std::string& text) {
  std::vector<int> v;
  if (text == "-" || text.empty()) return v;
  std::istringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) v.push_back(std::stoi(item));
  return v;
}

// Text of a script token: "_" stands for a blank, "-" for none.
std::string script_text(const std::string& t) {
  std::string s = t;
  std::replace(s.begin(), s.end(), '_', ' ');
  return s;
}

WDBtesterReg* make_reg(int slot, const std::string& name, int type, const std::string& values) {
  std::vector<int> v = parse_values(values);
  WDBtesterReg* r = WDBtesterRegNew(slot, type, static_cast<int>(v.size()));
  if (!r) return nullptr;
  r->name = strdup(name.c_str());
  for (size_t i = 0; i < v.size(); ++i) {
    if (type == 0) r->byteCols[i] = static_cast<unsigned char>(v[i]);
    else if (type == 1) r->intCols[i] = v[i];
    else r->intCols2[i] = v[i];
  }
  return r;
}

void print_message(const WDBmessage* m) {
  std::cout << "msg " << m->kind << " " << m->code << " " << m->paramCount;
  for (int i = 0; i < m->paramCount; ++i) {
    const WDBmsgParam& p = m->params[i];
    std::cout << " " << p.kind << ":";
    if (p.kind == 6 || p.kind == 9) std::cout << (p.text ? p.text : "");
    else if (p.kind == 11) std::cout << TIMEtoa(TIME{p.value, p.value2});
    else std::cout << p.value;
  }
  std::cout << "\n";
}

int tester_command(const std::string& op, int slot, std::istringstream& in) {
  if (op == "regput" || op == "regputs") {
    std::string name, values;
    int type = 1;
    in >> name >> type >> values;
    WDBtesterReg* r = make_reg(slot, name, type, values);
    int appended = -1;
    int id = !r ? -1 : op == "regput" ? WDBtesterRegInsert(slot, r, &appended) : WDBtesterRegPut(slot, r);
    if (op == "regput") std::cout << "appended " << appended << "\n";
    WDBtesterRegFreeCopy(r);
    result(slot, id);
  } else if (op == "regdel") {
    int id = -1;
    in >> id;
    result(slot, WDBtesterRegDelete(slot, id));
  } else if (op == "regrep") {
    int id = -1, type = 1;
    std::string name, values;
    in >> id >> name >> type >> values;
    WDBtesterReg* r = make_reg(slot, name, type, values);
    result(slot, r ? WDBtesterRegReplace(slot, id, r) : -2);
    WDBtesterRegFreeCopy(r);
  } else if (op == "reginit") {
    result(slot, WDBtesterRegInit(slot));
  } else if (op == "regdump") {
    int end = 0;
    for (WDBtesterReg* r = WDBtesterRegInqFirst(slot, &end); r; r = WDBtesterRegInqNext(slot, &end)) {
      std::cout << "reg " << r->id << " " << r->name << " " << r->auxWord << " " << r->colType << " ";
      for (int k = 0; k < r->colCount; ++k)
        std::cout << (k ? "," : "")
                  << (r->colType == 0 ? r->byteCols[k] : r->colType == 1 ? r->intCols[k] : r->intCols2[k]);
      if (r->colCount == 0) std::cout << "-";
      std::cout << "\n";
    }
    std::cout << "end\n";
  } else if (op == "reglen") {
    std::string name;
    in >> name;
    result(slot, WDBtesterRegInqLength(slot, name.c_str()));
  } else if (op == "addr") {
    int kh = 0, kl = 0;
    std::string regs;
    in >> kh >> kl >> regs;
    WDBaddressRec* a = WDBaddressNew();
    a->keyHigh = static_cast<int16_t>(kh);
    a->keyLow = kl;
    std::vector<int> v = parse_values(regs);
    for (size_t i = 0; i < v.size() && i < 10; ++i) a->regs[i] = v[i];
    TIME id = WDBaddressInsert(slot, a);
    WDBaddressFree(a);
    std::cout << "id " << id.hi << " " << id.lo << "\n";
    result(slot, WDBaddressErrorID(&id) ? -2 : 0);
  } else if (op == "addradd") {
    int hi = 0, lo = 0, reg = -1;
    in >> hi >> lo >> reg;
    WDBaddressBufLock(slot);
    TIME id{hi, lo};
    WDBaddressRec* a = WDBaddressInqByID(slot, &id);
    WDBaddressRec copy{};
    if (a) copy = *a;
    result(slot, a ? WDBaddressRegAdd(slot, &copy, reg) : -2);
  } else if (op == "addrlist") {
    int high = 0, end = 0;
    in >> high;
    WDBaddressBufLock(slot);
    for (WDBaddressRec* a = WDBaddressInqFirst(slot, high, &end); a; a = WDBaddressInqNext(slot, high, &end)) {
      std::cout << "addr " << a->idHigh << " " << a->idLow;
      for (int r : a->regs) std::cout << " " << r;
      std::cout << "\n";
    }
    std::cout << "end\n";
    result(slot, WDBaddressInqLength(slot, high));
  } else {
    return 0;
  }
  return 1;
}

int message_command(const std::string& op, int slot, std::istringstream& in) {
  if (op == "mparam") {
    WDBmsgParam p{0, 0, 0, nullptr};
    std::string value;
    in >> p.kind >> value;
    if (p.kind == 6 || p.kind == 9) {
      std::string t = value == "-" ? "" : script_text(value);
      p.text = strdup(t.c_str());
      int rc = WDBmessageParam(slot, &p);
      if (rc != 0 || p.kind == 9) {
        // kind 9 stays the caller's: kept alive until the process ends
        if (rc != 0) std::free(p.text);
      }
      result(slot, rc);
    } else {
      long long v = std::stoll(value);
      if (p.kind == 11) {
        TIME t = atoTIME(value.c_str());
        p.value = t.hi, p.value2 = t.lo;
      } else {
        p.value = static_cast<int32_t>(v);
        in >> p.value2;
      }
      result(slot, WDBmessageParam(slot, &p));
    }
  } else if (op == "minsert2") {
    int kind = 0, code = 0;
    in >> kind >> code;
    result(slot, WDBmessageInsert(slot, kind, code));
  } else if (op == "mtext") {
    WDBmessageText t{};
    std::string kinds;
    in >> t.kind >> t.code >> kinds;
    for (int k : parse_values(kinds))
      if (t.paramKindCount < WDB_MSG_MAX_PARAMS) t.paramKinds[t.paramKindCount++] = k;
    t.low = 0;
    t.high = 2147483647;
    std::vector<std::string> texts(5);
    for (int i = 0; i < 5; ++i) {
      std::string w;
      in >> w;
      if (w != "-" && !w.empty()) texts[static_cast<size_t>(i)] = script_text(w);
      t.texts[i] = texts[static_cast<size_t>(i)].empty() ? nullptr : texts[static_cast<size_t>(i)].data();
    }
    result(slot, WDBmessageTextInsert(slot, &t));
  } else if (op == "mclear") {
    int kind = 0, code = 0;
    in >> kind >> code;
    result(slot, WDBmessageClear(slot, kind, code));
  } else if (op == "mlist") {
    int kind = -1;
    in >> kind;
    for (WDBmessage* m = WDBmessageFirst(slot, kind); m; m = WDBmessageNext(slot)) print_message(m);
    std::cout << "end\n";
    result(slot, wdbMessageError ? -2 : 0);
  } else if (op == "mformat") {
    for (WDBmessage* m = WDBmessageFirst(slot, -1); m; m = WDBmessageNext(slot)) {
      WDBmessage copy = *m;
      WDBmessageText t;
      if (WDBmessageTextFind(slot, copy.kind, copy.code, &t) != 0) continue;
      const char* f = WDBmessageFormat(slot, &copy, &t, 1);
      std::cout << "fmt " << (f ? f : "(null)") << "\n";
      WDBmessageFreeText(&t);
    }
    std::cout << "end\n";
  } else if (op == "mindex") {
    int first = 0, kind = -1;
    WDBmsgKey key{};
    in >> first >> key.type >> key.a >> key.b >> kind;
    WDBmsgIndex* x = WDBmsgIndexCreate(slot, static_cast<char>(first));
    for (WDBmessage* m = x ? WDBmsgIndexFirst(x, &key, kind) : nullptr; m; m = WDBmsgIndexNext(x)) print_message(m);
    std::cout << "end\n";
    WDBmsgIndexDelete(x);
  } else if (op == "mrows") {
    int sub = -1, kind = -1;
    in >> sub >> kind;
    WDBmsgIndex* x = WDBmsgIndexCreate(slot, 0);
    for (int r = x ? WDBmsgIndexFirstRow(x, sub, kind) : -1; r != -1; r = WDBmsgIndexNextRow(x))
      std::cout << "row " << r << "\n";
    std::cout << "end\n";
    WDBmsgIndexDelete(x);
  } else if (op == "objkey") {
    int n = 0, only = 0, highest = 9;
    in >> n >> only >> highest;
    WDBmessage* m = WDBmessageFirst(slot, -1);
    for (int i = 0; m && i < n; ++i) m = WDBmessageNext(slot);
    WDBobjKey* list = nullptr;
    int rc = m ? WDBmsgObjKeyDerive(m, static_cast<char>(only), highest, &list) : -2;
    for (WDBobjKey* k = list; k; k = k->next) {
      std::cout << "key " << k->kind;
      if (k->kind >= 7) {
        for (int32_t w : k->record->w) std::cout << " " << w;
      } else {
        std::cout << " " << k->a << " " << k->b << " " << k->c;
      }
      std::cout << "\n";
    }
    std::cout << "end\n";
    WDBobjKeyListFree(&list);
    result(slot, rc);
  } else {
    return 0;
  }
  return 1;
}

// A row of the given type and plate holding the listed signal states.
WDBpatternRow* states_row(int slot, int type, int plate, const std::string& states) {
  WDBpatternRow* r = WDBpatternNew(slot);
  if (!r) return nullptr;
  if (states != "-") {
    std::istringstream list(states);
    std::string item;
    while (std::getline(list, item, ',')) {
      int sig = -1, side = 0, code = 0;
      if (std::sscanf(item.c_str(), "%d:%d:%d", &sig, &side, &code) != 3) continue;
      WDBsignalRec* x = WDBsignalInqByID(slot, sig);
      if (x) WDBrowSetState(r, side ? x->outputColumn : x->inputColumn, code);
    }
  }
  r->setType(type);
  r->setRepeat(1);
  r->setTimePlate(static_cast<int16_t>(plate));
  return r;
}

int insert_row(int slot, int sub, int pos, WDBpatternRow* r) {
  if (!r) return -1;
  WDBkey key = zeroKey;
  key.rows = pos;
  int id = WDBpatternInsert(slot, sub, &key, WDB_BY_ROW, r);
  WDBpatternFree(slot, r);
  return id;
}

int fixture_command(const std::string& op, int slot, std::istringstream& in) {
  if (op == "vrow") {
    int sub = -1, pos = 0, type = 5, plate = -1;
    std::string states;
    in >> sub >> pos >> type >> plate >> states;
    result(slot, insert_row(slot, sub, pos, states_row(slot, type, plate, states)));
  } else if (op == "scanrow") {
    int sub = -1, pos = 0, plate = -1;
    std::string states;
    in >> sub >> pos >> plate >> states;
    WDBpatternRow* r = states_row(slot, WDB_ROW_SCAN, plate, states);
    int type = 0, chain = -1, st = -1;
    while (r && in >> type >> chain >> st) WDBcreateScanRun(slot, r, type, chain, st);
    result(slot, insert_row(slot, sub, pos, r));
  } else if (op == "gdrop" || op == "gput") {
    int group = -1, id = -1;
    in >> group >> id;
    WDBsignalRec* g = WDBsignalInqByID(slot, group);
    int rc = g ? 0 : -2;
    if (g && op == "gput") rc = WDBidInsert(&g->members, id);
    for (int i = 0; g && op == "gdrop" && i < g->members.len; ++i)
      if (g->members.ids[i] == id) {
        WDBidDelete(&g->members, i);
        break;
      }
    result(slot, rc);
  } else if (op == "atepin") {
    std::string name, sigs;
    long number = 0;
    in >> name >> number >> sigs;
    WDBpinRec* p = WDBpinNew();
    p->name = strdup(name.c_str());
    int id = WDBATEpinInsert(slot, p);
    if (id >= 0) {
      WDBpinSetNumber(slot, p, number);
      for (int s : parse_values(sigs))
        if (WDBsignalRec* x = WDBsignalInqByID(slot, s)) WDBidInsert(&x->testerPins, id);
    }
    result(slot, id);
  } else if (op == "tpvar") {
    int plate = -1;
    std::string name;
    in >> plate >> name;
    WDBtimePlate* p = WDBtimePlateInqByID(slot, plate);
    result(slot, p ? WDBtimePeriodVarInsert(slot, p, name.c_str()) : -2);
  } else if (op == "tevar") {
    int plate = -1, track = 0, edge = 0;
    std::string name;
    in >> plate >> track >> edge >> name;
    WDBtimePlate* p = WDBtimePlateInqByID(slot, plate);
    result(slot, p ? WDBtimeVarInsert(slot, p, 0, track, edge, name.c_str()) : -2);
  } else if (op == "tsnew") {
    WDBtimeSet* t = WDBtimeSetNew();
    in >> t->tgTimingSet;
    int isNew = 0;
    int pos = WDBtimeSetInsert(slot, t, &isNew);
    if (!isNew || pos < 0) WDBtimeSetFree(t);
    result(slot, pos);
  } else if (op == "tgvar") {
    int set = 0, tg = 0, edge = 0;
    std::string name;
    in >> set >> tg >> edge >> name;
    result(slot, WDBtgEdgeVarInsert(slot, set, tg, edge, name.c_str(), TIME{0, 0}));
  } else if (op == "tgrep") {
    int set = 0, tg = 0;
    std::string name;
    in >> set >> tg >> name;
    result(slot, WDBtgRepPeriodVarInsert(slot, set, tg, name.c_str()));
  } else {
    return 0;
  }
  return 1;
}

int dir_command(const std::string& op, int slot, std::istringstream& in) {
  if (op == "check") {
    int timing = 0, patterns = 0, limit = 0;
    in >> timing >> patterns >> limit;
    int rc = WDBcheck(slot, static_cast<char>(timing), static_cast<char>(patterns), stdout, limit);
    std::fflush(stdout);
    WDBcheckStatus* s = WDBinqStatus(slot);
    std::cout << "status " << s->patternErrors << " " << s->timingErrors << " " << s->patternWarnings << " "
              << s->timingWarnings << "\n";
    result(slot, rc);
  } else if (op == "dbcopy") {
    std::string dst, src;
    in >> dst >> src;
    result(slot, WDBcopy(dst.c_str(), src.c_str()));
  } else if (op == "dbcopynp") {
    std::string dst;
    in >> dst;
    result(slot, WDBcopyNoPattern(dst.c_str(), slot));
  } else if (op == "dbrename") {
    std::string src, dst;
    in >> src >> dst;
    result(slot, WDBrename(src.c_str(), dst.c_str()));
  } else if (op == "dbdelete") {
    std::string dir;
    in >> dir;
    result(slot, WDBdelete(dir.c_str()));
  } else if (op == "dbdispose") {
    result(-1, WDBdispose(slot));
  } else {
    return 0;
  }
  return 1;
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
    if (op == "errors") {
      PBdumpErrors();
      PBclearError();
      continue;
    }
    in >> slot;
    if (tester_command(op, slot, in) || message_command(op, slot, in) || dir_command(op, slot, in) ||
        fixture_command(op, slot, in)) {
      std::cout.flush();
      continue;
    }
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
    } else if (op == "errors") {
      PBdumpErrors();
      PBclearError();
      result(slot, 0);
    } else if (op == "tpnew") {
      std::string name;
      long period = 0;
      in >> name >> period;
      WDBtimePlate* p = WDBtimePlateNew();
      p->name = strdup(name.c_str());
      p->period = ltoTIME(static_cast<int32_t>(period));
      int id = WDBtimePlateInsert(slot, p);
      if (id < 0) WDBtimePlateFree(p);
      result(slot, id);
    } else if (op == "tpdel") {
      int id = -1;
      in >> id;
      int r = WDBtimePlateDelete(slot, id);
      if (r == 0) WDBpatternDeleteTimePlate(slot, id);
      result(slot, r);
    } else if (op == "tpperiod") {
      int id = -1;
      long period = 0;
      in >> id >> period;
      WDBtimePlate* p = WDBtimePlateInqByID(slot, id);
      if (p) {
        p->period = ltoTIME(static_cast<int32_t>(period));
        WDBpatternUpdatePeriods(slot, p);
      }
      result(slot, p ? 0 : -2);
    } else if (op == "tpedge") {
      int id = -1, level = 0, track = 0;
      long time = 0;
      std::string state, var;
      in >> id >> level >> track >> time >> state;
      bool hasVar = static_cast<bool>(in >> var);
      WDBtimePlate* p = WDBtimePlateInqByID(slot, id);
      result(slot, p ? WDBtimeStateInsertVar(p, level, track, -1, ltoTIME(static_cast<int32_t>(time)), state[0],
                                             hasVar ? var.c_str() : nullptr)
                     : -2);
    } else if (op == "tplen") {
      int id = -1, level = 0;
      long len = 0;
      in >> id >> level >> len;
      WDBtimePlate* p = WDBtimePlateInqByID(slot, id);
      bool ok = p && WDBallocAsNecessary(p, level, 0) == 0;
      if (ok) p->levels[level].length = ltoTIME(static_cast<int32_t>(len));
      result(slot, ok ? 0 : -2);
    } else if (op == "tplist") {
      int id = -1, c = 0, dir = 0, sig = 0;
      in >> id >> c >> dir >> sig;
      WDBtimePlate* p = WDBtimePlateInqByID(slot, id);
      int r = p ? WDBlistInsert(&p->signalLists, c, sig) : -2;
      if (r == 0) {
        p->signalLists.tags[c] = static_cast<char>(dir);
        WDBtimePlateComputeMap(slot, p);
      }
      result(slot, r);
    } else if (op == "chins" || op == "chdel" || op == "chpack" || op == "chmove") {
      int id = -1, a = 0, b = 0;
      in >> id >> a >> b;
      WDBtimePlate* p = WDBtimePlateInqByID(slot, id);
      int r = -2;
      if (p && op == "chins") r = WDBtimePlateInsertSlotTrack(p, a);
      if (p && op == "chdel") WDBtimePlateDeleteSlotTrack(p, a), r = 0;
      if (p && op == "chpack") r = WDBtimePlatePackSlotTrack(p);
      if (p && op == "chmove") r = WDBtimePlateMoveSlotTrack(p, a, b);
      result(slot, r);
    } else if (op == "tpdump") {
      int n = 0;
      int* ids = WDBtimePlateInqAll(slot, &n);
      std::vector<int> all(ids, ids + n);
      for (int id : all) {
        WDBtimePlate* p = WDBtimePlateInqByID(slot, id);
        std::cout << "plate " << id << " " << (p->name ? p->name : "-") << " " << TIMEtoa(p->period) << " "
                  << p->multiplier << " " << p->propertyList << " lists";
        for (int c = 0; c < p->signalLists.used; ++c) {
          std::cout << " " << static_cast<int>(p->signalLists.tags[c]) << ":";
          for (int k = 0; k < p->signalLists.lists[c].len; ++k)
            std::cout << (k ? "," : "") << p->signalLists.lists[c].ids[k];
        }
        std::cout << "\n";
        for (int l = 0; l < p->levelCount; ++l) {
          const WDBlevel& lv = p->levels[l];
          std::cout << "slot " << l << " " << TIMEtoa(lv.length) << " " << lv.trackCount << "\n";
          for (int t = 0; t < lv.trackCount; ++t) {
            const WDBtrack& tr = lv.tracks[t];
            std::cout << "track " << t << " " << tr.strobe << " " << tr.propertyList << " edges";
            for (int e = 0; e < tr.edgeCount; ++e)
              std::cout << " " << TIMEtoa(tr.edges[e]) << "/" << (e < tr.stateCount ? static_cast<char>(tr.states[e]) : '-')
                        << "/" << (tr.edgeVariables[e] ? tr.edgeVariables[e] : "*");
            std::cout << " members";
            for (int k = 0; k < tr.members.len; ++k) std::cout << " " << tr.members.ids[k];
            std::cout << "\n";
          }
        }
      }
      const char* name = nullptr;
      TIME t{};
      for (int i = WDBcycleInqFirst(slot, &name, &t); i >= 0; i = WDBcycleInqNext(slot, &name, &t))
        std::cout << "cycle " << i << " " << name << " " << TIMEtoa(t) << "\n";
      std::cout << "pmode " << WDBinqPmode(slot) << "\nend\n";
    } else if (op == "cycnew") {
      std::string name;
      long t = 0;
      in >> name >> t;
      result(slot, WDBcycleCreate(slot, name.c_str(), ltoTIME(static_cast<int32_t>(t))));
    } else if (op == "cycdel") {
      int i = 0;
      in >> i;
      result(slot, WDBcycleDelete(slot, i));
    } else if (op == "cycset") {
      int i = 0;
      long t = 0;
      in >> i >> t;
      result(slot, WDBcycleSetValue(slot, i, ltoTIME(static_cast<int32_t>(t))));
    } else if (op == "subnew") {
      std::string name;
      in >> name;
      result(slot, WDBsubrNew(slot, name.c_str()));
    } else if (op == "subdel") {
      int i = 0;
      in >> i;
      WDBsubrDelete(slot, i);
      result(slot, 0);
    } else if (op == "rins" || op == "rwrite") {
      int sub = -1, pos = 0, type = 5, repeat = 1, plate = -1, cycle = -1, ref = -1, inc = 0;
      long dur = 0;
      in >> sub >> pos >> type >> repeat >> plate >> cycle >> ref >> dur >> inc;
      WDBkey key = zeroKey;
      key.rows = pos;
      WDBpatternRow* row = nullptr;
      if (op == "rins") {
        row = WDBpatternNew(slot);
      } else {
        WDBkey q = key;
        row = WDBpatternInqRow(slot, sub, &q, WDB_BY_ROW);
      }
      if (!row) {
        result(slot, -2);
        continue;
      }
      row->setType(type);
      row->setRepeat(repeat);
      row->setTimePlate(static_cast<int16_t>(plate));
      row->setCycle(static_cast<int16_t>(cycle));
      if (type != WDB_ROW_LOOP_START || op == "rins") row->setRef(ref);
      row->setDuration(ltoTIME(static_cast<int32_t>(dur)));
      row->setAddressIncrement(inc);
      for (int c = 0; c < 8; ++c) WDBrowSetState(row, c, (pos + c) & 0xF);
      int r = op == "rins" ? WDBpatternInsert(slot, sub, &key, WDB_BY_ROW, row)
                           : WDBpatternWrite(slot, sub, &key, WDB_BY_ROW, row);
      WDBpatternFree(slot, row);
      result(slot, r);
    } else if (op == "rdel") {
      int sub = -1, pos = 0;
      in >> sub >> pos;
      WDBkey key = zeroKey;
      key.rows = pos;
      result(slot, WDBpatternDelete(slot, sub, &key, WDB_BY_ROW));
    } else if (op == "rq") {
      int sub = -1, method = 0;
      long value = 0;
      in >> sub >> method >> value;
      WDBkey key = zeroKey;
      if (method == WDB_BY_TIME) key.duration = ltoTIME(static_cast<int32_t>(value));
      else if (method == WDB_BY_CYCLE) key.cycles = static_cast<int32_t>(value);
      else if (method == WDB_BY_ADDRESS) key.addresses = static_cast<int32_t>(value);
      else if (method == WDB_BY_ID) key.page = static_cast<int32_t>(value);
      else key.rows = static_cast<int32_t>(value);
      WDBpatternRow* row = WDBpatternInqRow(slot, sub, &key, method);
      if (row) {
        print_key(key);
        bool states = true;
        for (int c = 0; c < 8 && row->type() == WDB_ROW_VECTOR; ++c) states = states && WDBrowState(row, c) >= 0;
        result(slot, states ? row->rowId() : -3);
        WDBpatternFree(slot, row);
      } else {
        result(slot, -1);
      }
    } else if (op == "rlen") {
      int sub = -1;
      in >> sub;
      WDBkey key;
      WDBpatternLength(slot, sub, &key);
      print_key(key);
      result(slot, 0);
    } else if (op == "rall") {
      int sub = -1;
      in >> sub;
      WDBkey len;
      WDBpatternLength(slot, sub, &len);
      for (int n = 0; n < len.rows; ++n) {
        WDBkey key = zeroKey;
        key.rows = n;
        WDBpatternRow* row = WDBpatternInqRow(slot, sub, &key, WDB_BY_ROW);
        if (!row) {
          std::cout << "row " << n << " missing\n";
          continue;
        }
        std::cout << "row " << n << " " << row->rowId() << " " << row->type() << " " << row->repeat() << " "
                  << row->timePlate() << " " << row->cycle() << " " << row->ref() << "\n";
        WDBpatternFree(slot, row);
      }
      std::cout << "end\n";
    } else if (op == "defer") {
      WDBpatternDeferUpdate(slot);
      result(slot, 0);
    } else if (op == "resume") {
      WDBpatternResumeUpdate(slot);
      result(slot, 0);
    } else if (op == "nesting") {
      int* calls = nullptr;
      int* loops = nullptr;
      int n = WDBpatternInqNesting(slot, &calls, &loops);
      for (int i = 0; i < n; ++i) std::cout << "nest " << i << " " << calls[i] << " " << loops[i] << "\n";
      delete[] calls;
      delete[] loops;
      result(slot, n);
    } else if (op == "recursive") {
      int a = 0, b = 0;
      in >> a >> b;
      result(slot, WDBpatternInqRecursive(slot, a, b));
    } else if (op == "match") {
      int sub = -1, rowNo = 0, type = 0;
      in >> sub >> rowNo >> type;
      WDBkey key = zeroKey, out = zeroKey;
      key.rows = rowNo;
      key.type = static_cast<uint8_t>(type);
      WDBpatternRow* row = WDBpatternInqMatch(slot, sub, &key, &out);
      if (row) {
        print_key(out);
        WDBpatternFree(slot, row);
      }
      result(slot, row ? 0 : -1);
    } else if (op == "next") {
      int sub = -1, start = 0, type = 0, value = -1;
      in >> sub >> start >> type >> value;
      result(slot, WDBpatternNext(slot, sub, start, type, value));
    } else if (op == "scell") {
      std::string name;
      in >> name;
      result(slot, WDBscanCellCreate(slot, name.c_str()));
    } else if (op == "sreg") {
      std::string name;
      int from = 0, to = 0, radix = 0;
      in >> name >> from >> to >> radix;
      result(slot, WDBscanRegisterCreate(slot, name.c_str(), from, to, radix));
    } else if (op == "sgroup") {
      std::string name;
      int radix = 0;
      in >> name >> radix;
      result(slot, WDBscanGroupCreate(slot, name.c_str(), radix));
    } else if (op == "schain") {
      std::string name;
      int a = -1, b = -1;
      in >> name >> a >> b;
      result(slot, WDBscanChainCreate(slot, name.c_str(), a, b));
    } else if (op == "sstate") {
      std::string name;
      in >> name;
      result(slot, WDBscanStateCreate(slot, name == "-" ? nullptr : name.c_str()));
    } else if (op == "sstdel") {
      int st = -1;
      in >> st;
      result(slot, wdbScanStateDelete(slot, st));
    } else if (op == "sstren") {
      int st = -1;
      std::string name;
      in >> st >> name;
      result(slot, wdbScanStateRename(slot, st, name.c_str()));
    } else if (op == "sset" || op == "sget") {
      int st = -1, el = -1, radix = 0;
      std::string text;
      in >> st >> el >> radix >> text;
      if (op == "sset") {
        result(slot, WDBsetStateFmt(slot, st, el, radix, text.c_str()));
      } else {
        char* t = WDBinqStateFmt(slot, st, el, radix);
        std::cout << "text " << (t ? t : "-") << "\n";
        result(slot, t ? 1 : 0);
        std::free(t);
      }
    } else if (op == "label") {
      int sub = -1, type = 0, row = 0;
      std::string name, micro;
      in >> sub >> name >> type >> row >> micro;
      int rc = WDBlabelInsert(slot, sub, name.c_str(), type, row);
      if (rc == 0 && !micro.empty()) WDBlabelSetMicroCode(slot, micro.c_str());
      result(slot, rc);
    } else if (op == "srow") {
      int sub = -1, pos = 0, cycles = 0;
      in >> sub >> pos >> cycles;
      WDBpatternRow* row = WDBpatternNew(slot);
      row->setType(WDB_ROW_SCAN);
      int type = 0, chain = -1, st = -1;
      while (in >> type >> chain >> st) WDBcreateScanRun(slot, row, type, chain, st);
      row->setRepeat(cycles);
      WDBkey key = zeroKey;
      key.rows = pos;
      int id = WDBpatternInsert(slot, sub, &key, WDB_BY_ROW, row);
      WDBpatternFree(slot, row);
      result(slot, id);
    } else if (op == "sconv") {
      int sub = -1, pos = 0, count = -1;
      in >> sub >> pos;
      WDBkey key = zeroKey;
      key.rows = pos;
      WDBpatternRow* row = WDBpatternInqRowNoScan(slot, sub, &key, WDB_BY_ROW);
      int rc = row ? WDBrowConvertToWaveform(slot, sub, row, &key, &count) : 0;
      if (row && rc != 1) WDBpatternFree(slot, row);
      std::cout << "count " << count << "\n";
      result(slot, rc);
    } else if (op == "rstates") {
      int sub = -1, pos = 0, n = 0;
      in >> sub >> pos >> n;
      WDBkey key = zeroKey;
      key.rows = pos;
      WDBpatternRow* row = WDBpatternInqRowNoScan(slot, sub, &key, WDB_BY_ROW);
      std::cout << "states ";
      for (int c = 0; row && c < n; ++c) std::cout << WDBrowState(row, c);
      std::cout << "\n";
      if (row) WDBpatternFree(slot, row);
      result(slot, row ? 1 : 0);
    } else if (op == "slist") {
      for (int st = wdbScanStateNext(slot, 0x08000000); st != -1; st = wdbScanStateNext(slot, st))
        std::cout << "state " << st << " " << wdbScanStateInqName(slot, st) << "\n";
      std::cout << "end\n";
    } else if (op == "llist") {
      for (int ok = WDBlabelFirst(slot); ok; ok = WDBlabelNext(slot)) {
        const WDBlabelInfo* l = WDBlabelInq(slot);
        std::cout << "label " << l->name << " " << l->subroutine << " " << l->type << " " << l->rowNumber << " "
                  << (l->microCode ? l->microCode : "-") << "\n";
      }
      std::cout << "end\n";
    } else if (op == "tgnew") {
      std::string name;
      int kind = 0, edges = 0;
      in >> name >> kind >> edges;
      result(slot, WDBtgNew(slot, name.c_str(), kind, edges));
    } else if (op == "tgedge") {
      int set = 0, tg = 0, edge = 0;
      long long ps = 0;
      in >> set >> tg >> edge >> ps;
      TIME t{static_cast<int32_t>(ps / 1000000000), static_cast<int32_t>(ps % 1000000000)};
      result(slot, WDBtgEdgeInsert(slot, set, tg, edge, t));
    } else if (op == "wsnew") {
      WDBwaveSet* w = WDBwaveSetNew();
      for (int32_t& v : w->values) in >> v;
      int isNew = 0;
      int pos = WDBwaveSetInsert(slot, w, &isNew);
      if (!isNew || pos < 0) WDBwaveSetFree(w);
      result(slot, pos);
    } else if (op == "wsdel") {
      int pos = 0;
      in >> pos;
      WDBwaveSetDelete(slot, pos);
      result(slot, 0);
    } else if (op == "regcol") {
      int pin = 0, col = 0;
      in >> pin >> col;
      result(slot, WDBpinToRegColSet(slot, pin, col));
    } else if (op == "atedump") {
      for (int g = 0; WDBtgInqByID(slot, g); ++g) {
        const WDBtg* tg = WDBtgInqByID(slot, g);
        std::cout << "tg " << tg->name << " " << tg->kind << " " << tg->edgeCount << " " << tg->timingSets.size() << " :";
        for (const auto& tm : tg->timingSets)
          for (TIME t : tm.edgeTimes) std::cout << " " << (static_cast<long long>(t.hi) * 1000000000 + t.lo);
        std::cout << "\n";
      }
      int n = 0;
      int* all = WDBwaveSetInqAll(slot, &n);
      for (int i = 0; i < n; ++i) {
        const WDBwaveSet* w = WDBwaveSetInqByID(slot, all[i]);
        std::cout << "ws " << all[i] << " " << w->id;
        for (int32_t v : w->values) std::cout << " " << v;
        std::cout << "\n";
      }
      std::free(all);
      for (int pin = 0; pin < 100000; ++pin) {
        int col = WDBpinToRegColInq(slot, pin);
        if (col != -1) std::cout << "col " << pin << " " << col << "\n";
      }
      std::cout << "end\n";
    } else if (op == "lremove") {
      std::string name;
      in >> name;
      result(slot, WDBlabelRemove(slot, name.c_str(), 0));
    } else if (op == "fmtput") {
      int n = 0, radix = 0;
      std::string text;
      in >> n >> radix;
      std::getline(in, text);
      if (!text.empty() && text[0] == ' ') text.erase(0, 1);
      std::vector<int> cols(static_cast<size_t>(std::max(n, 0)));
      for (int i = 0; i < n; ++i) cols[static_cast<size_t>(i)] = i;
      WDBidList l{cols.data(), n, n};
      std::vector<unsigned char> row(static_cast<size_t>(WDB_ROW_HEAD + n / 2 + 1), 0);
      auto* r = reinterpret_cast<WDBpatternRow*>(row.data());
      int rc = WDBfmtPut(-1, &l, r, text.c_str(), radix, nullptr, 0, nullptr);
      std::cout << "states ";
      for (int i = 0; i < n; ++i) std::cout << WDBrowState(r, i);
      std::cout << "\n";
      result(-1, rc);
    } else if (op == "fmtget") {
      int radix = 0;
      std::string codes;
      in >> radix >> codes;
      if (codes == "-") codes.clear();
      std::vector<unsigned char> st;
      for (char c : codes) st.push_back(static_cast<unsigned char>(c - '0'));
      const char* t = WDBfmtRadix(-1, st.data(), static_cast<int>(st.size()), radix, nullptr, 0, nullptr);
      std::cout << "text [" << t << "]\n";
      result(-1, 0);
    } else {
      std::cout << "? " << op << "\n";
    }
    std::cout.flush();
  }
  WDBcloseAll(0);
  return 0;
}
