// Bidirectional switch analysis (see vc_tranif.h): the switch records, their
// classification, the fanout limit, the source search and the resolution of
// one-way switches. The remaining bidirectional switches go to the
// orientation trees of vc_orient.cpp.
#include "vlcc/vc_tranif.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "lib/vcmsg/vcmalloc.h"
#include "lib/vcmsg/vcmsg.h"
#include "lib/xpt/xpt_err.h"
#include "vlcc/vc_flatten.h"
#include "vlcc/vc_gates.h"
#include "vlcc/vc_tree.h"
#include "vlcc/vc_writers.h"

namespace vc {

std::int32_t vc_tranif_copy_count = 0;
std::int32_t vc_tranif_net_suffix = 0;

namespace {

// The first and the last terminal of the ring of one net, while records
// are made.
struct RingEnds {
  TranifRec* first;
  std::int32_t first_pin;
  TranifRec* last;
  std::int32_t last_pin;
};

// The state of the stage for the top level being converted.
struct Stage {
  ckthead* ckt = nullptr;
  TranifRec* head = nullptr;
  TranifRec* tail = nullptr;
  std::int32_t next_nmb = 0;
  VisitNet* vhead = nullptr;
  VisitNet* vtail = nullptr;
  std::unordered_map<std::int32_t, VisitNet*> visits;  // by net number
  std::unordered_map<std::int32_t, RingEnds> rings;    // by net number
  std::unordered_set<std::int32_t> warned;             // fanout warning printed
  std::int32_t limit = 0;
  vc_gate_descr* rtran_descr = nullptr;
  xpnet* rtran_net = nullptr;
};

Stage& stage() {
  static auto* s = new Stage();
  return *s;
}

void release_records() {
  Stage& s = stage();
  for (TranifRec* r = s.head; r;) {
    TranifRec* next = r->pNext;
    vTranifFree(r);
    r = next;
  }
  s.head = s.tail = nullptr;
  s.next_nmb = 0;
  s.rings.clear();
  s.warned.clear();
}

std::int32_t count(const xreflist* l) { return l ? list_element_count(l) : 0; }

bool is_source_type(std::int32_t t) { return t == ExtInpPin || t == ExtInoutPin; }

// ---- Making the records -------------------------------------------------------

struct PortCounts {
  std::int32_t outputs;
  std::int32_t inputs;
  std::int32_t inouts;
};

// Fills terminal `i` of `rec` from net x and registers it; true when the
// registration reached the fanout limit.
bool fill_pin(TranifRec* rec, int i, xpnet* x, const PortCounts& pc) {
  Stage& s = stage();
  TranifPin& p = rec->ioPin[i];
  const std::int32_t n = x->net_number;
  p.pPinNet = x;
  p.iNetNmb = n;
  p.bInp = p.bOut = 0;
  p.iNmbExtDrvrs = iGetNmbDrvrs(x);
  p.iNmbExtFanouts = iGetNmbFanouts(x);
  p.iNmbIntDrvrs = p.iNmbIntFanouts = 0;
  if (x->net_type == NET_SUPPLY0 || x->net_type == NET_SUPPLY1) {
    p.PinType = ExtSupPin;
  } else if (n <= pc.outputs) {
    p.PinType = ExtOutPin;
  } else if (n <= pc.outputs + pc.inputs) {
    p.PinType = ExtInpPin;
  } else if (n <= pc.outputs + pc.inputs + pc.inouts) {
    p.PinType = ExtInoutPin;
  } else {
    const bool drivers = p.iNmbExtDrvrs > 0;
    const bool loads = p.iNmbExtFanouts > 0;
    p.PinType = drivers ? (loads ? ExtInoutPin : ExtInpPin) : (loads ? ExtOutPin : IntInoutPin);
  }
  const std::int32_t c = iAddVisitNet(n, p.PinType);
  if (c == s.limit && !s.warned.count(n)) {
    s.warned.insert(n);
    xpt_err(stderr, XPT_WARNING, 500004, "too many connections (more then %d) to net '%s'.\n",
            s.limit, written_net_name(x).c_str());
    return true;
  }
  return false;
}

// Links terminal `i` of `rec` at the end of the ring of its net.
void link_pin(TranifRec* rec, int i) {
  Stage& s = stage();
  TranifPin& p = rec->ioPin[i];
  auto it = s.rings.find(p.iNetNmb);
  if (it == s.rings.end()) {
    p.pNextConnTranif = rec;
    p.iNextPin = i;
    s.rings.emplace(p.iNetNmb, RingEnds{rec, i, rec, i});
    return;
  }
  RingEnds& e = it->second;
  TranifPin& last = e.last->ioPin[e.last_pin];
  last.pNextConnTranif = rec;
  last.iNextPin = i;
  p.pNextConnTranif = e.first;
  p.iNextPin = e.first_pin;
  e.last = rec;
  e.last_pin = i;
}

void undriven_output_rule(TranifRec* rec) {
  TranifPin& t0 = rec->ioPin[0];
  TranifPin& t1 = rec->ioPin[1];
  if (t0.PinType == ExtOutPin) {
    if (t0.iNmbExtDrvrs == 0 && t1.PinType == IntInoutPin) t1.PinType = IntInpPin;
  } else if (t1.PinType == ExtOutPin && t1.iNmbExtDrvrs == 0 && t0.PinType == IntInoutPin) {
    t0.PinType = IntInpPin;
  }
}

// A plain rtran becomes a resistive switch that conducts while its
// control, the top level's supply0 net "RtranGateInp", is 0.
void convert_rtran(xpInst* e) {
  Stage& s = stage();
  if (!s.rtran_descr) {
    s.rtran_descr = vcnew<vc_gate_descr>();
    if (const vc_gate_descr* model = find_gate("vc_rtranif0")) *s.rtran_descr = *model;
    s.rtran_descr->name = "vc_tranif0";
    s.rtran_descr->type = 93;
    s.rtran_net = pAddTranifNet(NET_SUPPLY0, "RtranGateInp", 1, nullptr, nullptr,
                                s.ckt->top_instance, s.ckt->internal_nets);
  }
  const xpPin first[2] = {e->pins[0], e->pins[1]};
  const std::uint8_t first_flags[2] = {pin_flags(e)[0], pin_flags(e)[1]};
  alloc_pins(e, 3);
  for (int i = 0; i < 2; ++i) {
    e->pins[i] = first[i];
    pin_flags(e)[i] = first_flags[i];
  }
  set_pin(e, 2, s.rtran_net);
  e->gate = s.rtran_descr;
  xpnet_add_load(s.rtran_net, e, 2);
}

// Step 2: one record per bidirectional switch element, in element order.
bool make_records() {
  Stage& s = stage();
  ckthead* ckt = s.ckt;
  const PortCounts pc{count(ckt->output_nets), count(ckt->input_nets), count(ckt->inout_nets)};
  bool reached = false;
  for (xreflist* c = ckt->elements->next; c != ckt->elements; c = c->next) {
    auto* e = static_cast<xpInst*>(c->value);
    if (e->kind != XP_GATE || !e->gate || !bIsItBidirGate(e->gate->name)) continue;
    if (e->pin_count < 2) continue;
    // Terminals on nets merged away by flattening stand on the surviving net.
    for (std::int32_t i = 0; i < e->pin_count; ++i) e->pins[i].net = xpnet_final(e->pins[i].net);
    if (!e->pins[0].net || !e->pins[1].net) continue;
    auto* rec = static_cast<TranifRec*>(pTranifMalloc(sizeof(TranifRec)));
    rec->pInst = e;
    rec->iNmb = s.next_nmb++;
    rec->bBidir = 1;
    if (fill_pin(rec, 0, e->pins[0].net, pc)) reached = true;
    link_pin(rec, 0);
    if (fill_pin(rec, 1, e->pins[1].net, pc)) reached = true;
    link_pin(rec, 1);
    undriven_output_rule(rec);
    if (std::strcmp(e->gate->name, "vc_rtran") == 0) convert_rtran(e);
    if (s.tail) {
      s.tail->pNext = rec;
    } else {
      s.head = rec;
    }
    s.tail = rec;
  }
  return reached;
}

// Step 3: every switch terminal on a net at the limit becomes a supply-like
// terminal, which cuts the switch network there.
void cut_overlimit_nets() {
  Stage& s = stage();
  for (VisitNet* v = pGetOverlimitNet(nullptr, s.limit); v; v = pGetOverlimitNet(v, s.limit)) {
    auto it = s.rings.find(v->iNetNmb);
    if (it == s.rings.end()) continue;
    TranifRec* r = it->second.first;
    std::int32_t i = it->second.first_pin;
    do {
      r->ioPin[i].PinType = ExtSupPin;
      r = pGetNextConnTranifRec(r, &i);
    } while (r && !(r == it->second.first && i == it->second.first_pin));
  }
}

void supply_rule() {
  for (TranifRec* r = stage().head; r; r = r->pNext) {
    if (r->ioPin[0].PinType == ExtSupPin) {
      r->ioPin[1].PinType = ExtOutPin;
    } else if (r->ioPin[1].PinType == ExtSupPin) {
      r->ioPin[0].PinType = ExtOutPin;
    }
  }
}

// ---- The source search ----------------------------------------------------------

// Explores from terminal k of record r through the other switches on its
// net; true when a source was found. Paths are followed depth first with an
// explicit stack (a long switch chain must not exhaust the call stack); a
// net is marked while it lies on the current path.
bool explore(TranifRec* r0, std::int32_t k0) {
  struct Frame {
    TranifRec* rec;  // the record and terminal explored from
    std::int32_t k;
    TranifRec* cur;  // the ring position reached
    std::int32_t cur_pin;
    bool found;
  };
  std::vector<Frame> stack;
  stack.push_back(Frame{r0, k0, r0, k0, false});
  bool result = false;
  bool returning = false;
  while (!stack.empty()) {
    Frame& f = stack.back();
    const std::int32_t x = f.rec->ioPin[f.k].iNetNmb;
    if (returning) {
      // The sub-search through the terminal at the ring position ended.
      returning = false;
      TranifPin& j = f.cur->ioPin[f.cur_pin];
      TranifPin& far = f.cur->ioPin[1 - f.cur_pin];
      bool sub = result;
      if (!sub) {
        sub = is_source_type(far.PinType);
        if (!sub) j.bOut = far.bInp = 0;
      }
      mark_net(x, false);
      if (sub) f.found = true;
    }
    bool pushed = false;
    std::int32_t i = f.cur_pin;
    TranifRec* r = pGetNextConnTranifRec(f.cur, &i);
    while (r && !(r == f.rec && i == f.k)) {
      f.cur = r;
      f.cur_pin = i;
      if (r != f.rec) {
        TranifPin& j = r->ioPin[i];
        TranifPin& far = r->ioPin[1 - i];
        if (far.PinType == ExtSupPin || j.bOut) {
          f.found = true;
        } else {
          mark_net(x, true);
          if (!net_marked(far.iNetNmb)) {
            j.bOut = far.bInp = 1;
            stack.push_back(Frame{r, 1 - i, r, 1 - i, false});
            pushed = true;
            break;
          }
          mark_net(x, false);
        }
      }
      r = pGetNextConnTranifRec(r, &i);
    }
    if (pushed) continue;
    result = stack.back().found;
    stack.pop_back();
    returning = true;
  }
  return result;
}

// Step 6 for terminal a of every record.
void source_search(std::int32_t a) {
  for (TranifRec* s = stage().head; s; s = s->pNext) {
    TranifPin& p = s->ioPin[a];
    TranifPin& q = s->ioPin[1 - a];
    if (net_marked(p.iNetNmb) || (p.PinType != ExtOutPin && p.PinType != ExtInoutPin)) continue;
    if (net_marked(q.iNetNmb) || q.PinType == ExtSupPin) continue;
    mark_net(p.iNetNmb, true);
    p.bOut = q.bInp = 1;
    const bool found = explore(s, 1 - a);
    if (!found && !is_source_type(q.PinType)) p.bOut = q.bInp = 0;
    mark_net(p.iNetNmb, false);
  }
}

bool dead_end(const TranifPin& p) {
  return p.iNmbExtDrvrs == 0 && p.iNmbExtFanouts == 0 && p.iNmbIntDrvrs == 0 &&
         p.iNmbIntFanouts == 0 && p.PinType != ExtSupPin;
}

// Step 7 for one record; true when it is resolved.
bool resolve(TranifRec* rec) {
  TranifPin& t0 = rec->ioPin[0];
  TranifPin& t1 = rec->ioPin[1];
  if (!t0.bInp && !t0.bOut) {
    if (t0.PinType == ExtOutPin && (t1.PinType == IntInpPin || t1.PinType == ExtSupPin)) {
      t0.bOut = t1.bInp = 1;
    } else if (t1.PinType == ExtOutPin && (t0.PinType == IntInpPin || t0.PinType == ExtSupPin)) {
      t1.bOut = t0.bInp = 1;
    }
  }
  if (dead_end(t0)) {
    t0.bOut = t1.bInp = 1;
  } else if (dead_end(t1)) {
    t1.bOut = t0.bInp = 1;
  }
  if (t0.bOut == t0.bInp) return false;
  if (t0.bInp) vReplIoTranifPins(rec);
  rec->bBidir = 0;
  rec->ioPin[0].PinType = IntOutPin;
  rec->ioPin[1].PinType = IntInpPin;
  return true;
}

// Step 10: resolved switches on the nets of every bidirectional terminal.
void count_internal_connections() {
  for (TranifRec* r = stage().head; r; r = r->pNext) {
    if (!r->bBidir) continue;
    for (std::int32_t t = 0; t < 2; ++t) {
      TranifPin& p = r->ioPin[t];
      for_other_terminals(r, t, [&](TranifRec* u, std::int32_t j) {
        if (u->bBidir) return;
        if (u->ioPin[j].bOut) {
          ++p.iNmbIntDrvrs;
        } else {
          ++p.iNmbIntFanouts;
        }
      });
    }
  }
}

// Step 12: true when an inout net still carries as many bidirectional
// switch terminals as the limit.
bool crowded() {
  Stage& s = stage();
  bool refused = false;
  for (TranifRec* r = s.head; r; r = r->pNext) {
    if (!r->bBidir) continue;
    for (std::int32_t t = 0; t < 2; ++t) {
      const TranifPin& p = r->ioPin[t];
      if (p.PinType != ExtInoutPin) continue;
      const std::int32_t c = iIncrmVisitNetCnt(p.iNetNmb);
      if (c == s.limit) {
        // The net's name through the first record with a terminal on it.
        const xpnet* net = p.pPinNet;
        for (TranifRec* q = s.head; q; q = q->pNext) {
          if (q->ioPin[0].iNetNmb == p.iNetNmb) { net = q->ioPin[0].pPinNet; break; }
          if (q->ioPin[1].iNetNmb == p.iNetNmb) { net = q->ioPin[1].pPinNet; break; }
        }
        xpt_err(stderr, XPT_WARNING, 500004, "too many connections (more then %d) to net '%s'.\n",
                c - 1, written_net_name(net).c_str());
        refused = true;
      }
    }
  }
  return refused;
}

// A switch between two supply nets resolves with its output on one of
// them; like any gate driving a supply net, its output is made unconnected
// (a driven supply net cannot be loaded).
void unconnect_supply_output(xpInst* e) {
  const xpnet* out = e->pins[0].net;
  if (!out || (out->net_type != NET_SUPPLY0 && out->net_type != NET_SUPPLY1)) return;
  vcmsg(SEV_WARNING, 6, xpmodinst_name(e->owner), '.', e->instance ? e->instance->name : "");
  xpnet* u = make_unused_xpnet(e->instance ? e->instance->name : "");
  u->owner = e->owner;
  list_append(u, stage().ckt->internal_nets);
  if (e->owner) list_append(u, e->owner->added_nets);
  e->pins[0].net = u;
}

// A bidirectional switch that no orientation tree reached (its switch
// network meets the rest of the circuit only through resolved switches, or
// nowhere) keeps its terminals as they are: terminal 0 becomes its output
// and terminal 1 its input, and the run says so. Leaving its terminals off
// the nets' driver and load lists would write a circuit whose name file
// contradicts its elements.
void keep_unreached_switches() {
  for (TranifRec* r = stage().head; r; r = r->pNext) {
    if (!r->bBidir || r->iNmbInsts > 0) continue;
    xpInst* e = r->pInst;
    std::string name = xpmodinst_name(e->owner);
    if (!name.empty()) name += '.';
    name += e->instance ? e->instance->name : "";
    vcmsg(SEV_WARNING, 11, name, written_net_name(e->pins[0].net), written_net_name(e->pins[1].net));
    unconnect_supply_output(e);
    pAddNetToInst(0, nullptr, e, 1);
    pAddNetToInst(1, nullptr, e, 0);
  }
}

void release_stage() {
  vDeinitVisitNetArr();
  release_records();
}

}  // namespace

// ---- Helpers ----------------------------------------------------------------------

TranifRec* tranif_list_head() { return stage().head; }
ckthead* tranif_circuit() { return stage().ckt; }

TranifRec* pGetNextConnTranifRec(TranifRec* rec, std::int32_t* pin) {
  if (!rec) return nullptr;
  const TranifPin& p = rec->ioPin[*pin];
  *pin = p.iNextPin;
  return p.pNextConnTranif;
}

std::int32_t iAddVisitNet(std::int32_t net_number, std::int32_t pin_type) {
  Stage& s = stage();
  auto it = s.visits.find(net_number);
  if (it == s.visits.end()) {
    auto* v = static_cast<VisitNet*>(pTranifMalloc(sizeof(VisitNet)));
    v->iNetNmb = net_number;
    v->iCnt = 1;
    if (s.vtail) {
      s.vtail->pNext = v;
    } else {
      s.vhead = v;
    }
    s.vtail = v;
    s.visits.emplace(net_number, v);
    return 1;
  }
  if (pin_type != ExtSupPin) ++it->second->iCnt;
  return it->second->iCnt;
}

VisitNet* pGetVisitNetByNetNmb(std::int32_t net_number) {
  auto it = stage().visits.find(net_number);
  return it == stage().visits.end() ? nullptr : it->second;
}

std::int32_t iIncrmVisitNetCnt(std::int32_t net_number) {
  VisitNet* v = pGetVisitNetByNetNmb(net_number);
  return v ? ++v->iCnt : 0;
}

VisitNet* pGetOverlimitNet(VisitNet* after, std::int32_t limit) {
  for (VisitNet* v = after ? after->pNext : stage().vhead; v; v = v->pNext) {
    if (v->iCnt >= limit) return v;
  }
  return nullptr;
}

void vCleanupVisitNetArr() {
  for (VisitNet* v = stage().vhead; v; v = v->pNext) {
    v->iCnt = 0;
    v->pNet = nullptr;
  }
}

void vDeinitVisitNetArr() {
  Stage& s = stage();
  for (VisitNet* v = s.vhead; v;) {
    VisitNet* next = v->pNext;
    vTranifFree(v);
    v = next;
  }
  s.vhead = s.vtail = nullptr;
  s.visits.clear();
}

bool net_marked(std::int32_t net_number) {
  const VisitNet* v = pGetVisitNetByNetNmb(net_number);
  return v && v->iCnt != 0;
}

void mark_net(std::int32_t net_number, bool on) {
  if (VisitNet* v = pGetVisitNetByNetNmb(net_number)) v->iCnt = on ? 1 : 0;
}

void pAddNetToInst(std::int32_t pin, xpnet* net, xpInst* e, int is_driver) {
  pin_flags(e)[pin] = 0;
  if (net) e->pins[pin].net = net;
  xpnet* n = e->pins[pin].net;
  if (!n) return;
  if (is_driver == 1) {
    xpnet_add_driver(n, e, pin);
  } else {
    xpnet_add_load(n, e, pin);
  }
}

void vReplIoTranifPins(TranifRec* rec) {
  // The terminals whose ring links name terminal 0 and terminal 1.
  struct Term {
    TranifRec* rec;
    std::int32_t pin;
  };
  auto before = [rec](std::int32_t i) {
    Term t{rec, i};
    for (;;) {
      std::int32_t p = t.pin;
      TranifRec* n = pGetNextConnTranifRec(t.rec, &p);
      if (!n || (n == rec && p == i)) return t;
      t = Term{n, p};
    }
  };
  Term p0 = before(0);
  Term p1 = before(1);
  std::swap(rec->ioPin[0], rec->ioPin[1]);
  if (p0.rec == rec) p0.pin = 1 - p0.pin;
  if (p1.rec == rec) p1.pin = 1 - p1.pin;
  p0.rec->ioPin[p0.pin].pNextConnTranif = rec;
  p0.rec->ioPin[p0.pin].iNextPin = 1;
  p1.rec->ioPin[p1.pin].pNextConnTranif = rec;
  p1.rec->ioPin[p1.pin].iNextPin = 0;
  xpInst* e = rec->pInst;
  swap_first_pins(e);
}

xpnet* pAddTranifNet(std::uint8_t net_type, const char* name, std::uint8_t charge,
                     xpNC* drivers, xpNC* loads, xpModInst* owner, xreflist* nets) {
  auto* n = vcnew<xpnet>();
  n->name = vcstrdup(name ? name : "");
  n->net_type = net_type;
  n->charge = charge;
  n->drivers = drivers;
  n->loads = loads;
  n->owner = owner;
  if (nets) list_append(n, nets);
  if (owner) list_append(n, owner->added_nets);
  return n;
}

std::int32_t iGetNmbDrvrs(const xpnet* net) { return net ? xpnet_driver_count(net) : 0; }
std::int32_t iGetNmbFanouts(const xpnet* net) { return net ? xpnet_load_count(net) : 0; }

void* pTranifMalloc(std::size_t size) {
  if (size == 0) {
    std::fputs("Tranif module: Size of allocated momory < 0\n", stdout);
    if (log_file) std::fputs("Tranif module: Size of allocated momory < 0\n", log_file);
    std::exit(1);
  }
  void* p = std::calloc(1, size);
  if (!p) {
    std::fputs("Tranif malloc: out of memory\n", stdout);
    if (log_file) std::fputs("Tranif malloc: out of memory\n", log_file);
    std::exit(1);
  }
  return p;
}

void vTranifFree(void* block) { std::free(block); }

// ---- The stage ----------------------------------------------------------------------

std::int32_t iTranifToGate(vc_id* module, std::int32_t, std::int32_t fanout_limit) {
  Stage& s = stage();
  // 1.
  release_stage();
  s.ckt = module_of(module)->circuit;
  if (!s.ckt) return 0;
  s.limit = fanout_limit;
  // 2. - 4.
  const bool reached = make_records();
  if (reached) cut_overlimit_nets();
  s.rings.clear();
  vCleanupVisitNetArr();
  s.rtran_descr = nullptr;
  s.rtran_net = nullptr;
  // 5. - 7.
  supply_rule();
  source_search(0);
  source_search(1);
  std::int32_t bidirectional = 0;
  for (TranifRec* r = s.head; r; r = r->pNext) {
    if (!resolve(r)) ++bidirectional;
  }
  // 8. Resolved switches drive their output net and load their input net.
  for (TranifRec* r = s.head; r; r = r->pNext) {
    if (r->bBidir) continue;
    unconnect_supply_output(r->pInst);
    pAddNetToInst(0, nullptr, r->pInst, 1);
    pAddNetToInst(1, nullptr, r->pInst, 0);
  }
  // 9.
  insert_resolution_functions(module);
  // 10. - 11.
  count_internal_connections();
  std::int32_t result = 0;
  if (bidirectional > 0) {
    // 12. - 14.
    const bool refused = crowded();
    vCleanupVisitNetArr();
    if (refused) {
      release_stage();
      vcabort(17);
    }
    ExtBidirInpNet* roots = pBidirTranifsToOrientTree(s.head, module);
    result = iOrientTreeToUnidirInsts(module, roots);
    keep_unreached_switches();
  }
  // The model must leave every net with at most one driver and no primary
  // input driven from inside: a switch given its direction towards an input
  // port (a dead end), or a net that both a resolved switch and a converted
  // one drive, would otherwise make a circuit that cannot be loaded. The
  // flattener's own steps for driven inputs and wired nets handle both.
  process_driven_inputs(s.ckt->top_instance);
  insert_resolution_functions(module);
  // 15.
  release_stage();
  return result;
}

}  // namespace vc
