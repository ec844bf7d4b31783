// The equivalence check of a written module against its primitive's table.
//
// Values: 0, 1, 2 (x), 3 (z, a net nobody drives). The module is settled as
// a zero-delay network: the gates are evaluated in topological order from
// the inputs and the storage outputs, and every storage element (kyp_dff1,
// kyp_dlatch, simulated by their own tables) then sees the pins that changed
// since it last looked. When more than one pin changed, every order of the
// changes is tried; different outcomes mean the module depends on event
// order there, and the element's value becomes x (the check then fails
// wherever the table claims 0 or 1 while it lasts). Outputs that changed are settled again until
// nothing moves.
//
// The exploration visits every state reachable from "table unknown (or its
// initial value), storage unknown" under any 0/1 vector by changing one
// input at a time; a combinational table is checked on every 0/1 vector.
#include "udp2kyp/udp_verify.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <unordered_set>

namespace udp {

namespace {

constexpr int kX = 2;
constexpr int kZ = 3;
constexpr size_t kMaxStates = 1500000;  // sequential states explored at most
constexpr int kMaxCombInps = 20;         // combinational tables checked exhaustively
constexpr uint64_t kMaxCombWork = uint64_t{1} << 24;
constexpr int kMaxRounds = 32;          // settle rounds of one input change

// Value sets as bit masks: bit 0 value 0, bit 1 value 1, bit 2 value x.
int iLevelMask(UdpSymb s) {
  switch (s) {
    case A: return 7;
    case L: return 1;
    case H: return 2;
    case X: return 4;
    case B: return 3;
    default: return 0;
  }
}

int iBit(int v) { return 1 << (v == kZ ? kX : v); }

// Whether edge symbol `s` matches the change from `f` to `t` (f != t).
bool bEdgeMatch(UdpSymb s, int f, int t) {
  if (s == N) return (f == 1 && t != 1) || (f == kX && t == 0);
  if (s == P) return (f == 0 && t != 0) || (f == kX && t == 1);
  static const struct {
    UdpSymb s, from, to;
  } kEdges[] = {{AA, A, A}, {BA, B, A}, {LA, L, A}, {HA, H, A}, {XA, X, A}, {AB, A, B},
                {BB, B, B}, {LB, L, B}, {XB, X, B}, {HB, H, B}, {AL, A, L}, {BL, B, L},
                {XL, X, L}, {HL, H, L}, {F, H, L},  {AH, A, H}, {BH, B, H}, {LH, L, H},
                {XH, X, H}, {R, L, H},  {AX, A, X}, {BX, B, X}, {LX, L, X}, {HX, H, X}};
  for (const auto& e : kEdges) {
    if (e.s == s) return (iLevelMask(e.from) & iBit(f)) && (iLevelMask(e.to) & iBit(t));
  }
  return false;
}

int iOutOf(UdpSymb o, int q) {
  if (o == L) return 0;
  if (o == H) return 1;
  if (o == S) return q;
  return kX;
}

bool bRowHasEdge(const TermRec& r) {
  return std::any_of(r.peInpSymbs.begin(), r.peInpSymbs.end(), [](UdpSymb s) { return bIsEdg(s); });
}

// A table given as rows of text, for the suite's storage primitives.
UdpTable tStorage(std::initializer_list<const char*> rows) {
  UdpTable t;
  t.bSeq = true;
  t.nInps = 4;
  for (const char* r : rows) {
    std::vector<std::string> f;
    std::string cur;
    for (const char* p = r; *p; ++p) {
      if (*p == ' ') {
        if (!cur.empty()) f.push_back(cur);
        cur.clear();
      } else {
        cur += *p;
      }
    }
    if (!cur.empty()) f.push_back(cur);
    TermRec row;
    for (int i = 0; i < 4; ++i) row.peInpSymbs.push_back(eLookupSymb(f[static_cast<size_t>(i)]));
    row.eStateVal = eLookupSymb(f[4]);
    row.eOutVal = f[5] == "-" ? S : eLookupSymb(f[5]);
    t.rows.push_back(row);
  }
  return t;
}

// kyp_dff1 (Q; D, CK, SET, CLR) and kyp_dlatch (Q; D, EN, SET, CLR): set and
// clear active at 0, both active gives x; the flip-flop takes D on a rising
// clock (an uncertain rising clock keeps Q only where D equals it); the latch
// follows D while EN is 1 and holds while it is 0.
const UdpTable& tDff1() {
  static const UdpTable t = tStorage({
      "? ? 0 1 ? 1", "? ? 1 0 ? 0", "? ? 0 0 ? x", "0 (01) 1 ? ? 0", "1 (01) ? 1 ? 1",
      "0 (0x) 1 ? 0 0", "1 (0x) ? 1 1 1", "0 (x1) 1 ? 0 0", "1 (x1) ? 1 1 1", "? (?0) ? ? ? -",
      "? (1x) ? ? ? -", "* ? ? ? ? -", "? ? (?1) ? ? -", "? ? ? (?1) ? -"});
  return t;
}

const UdpTable& tDlatch() {
  static const UdpTable t = tStorage({"? ? 0 1 ? 1", "? ? 1 0 ? 0", "? ? 0 0 ? x", "0 1 1 ? ? 0",
                                      "1 1 ? 1 ? 1", "? 0 1 1 ? -", "0 x 1 ? 0 0", "1 x ? 1 1 1"});
  return t;
}

struct Gate {
  int kind;  // 0 and, 1 or, 2 nand, 3 nor, 4 not, 5 buf, 6 bufif1
  int out;
  std::vector<int> ins;
};

struct Store {
  const UdpTable* table;
  int out;
  std::vector<int> ins;
};

int iGateKind(const std::string& g) {
  static const char* kNames[] = {"and", "or", "nand", "nor", "not", "buf", "bufif1"};
  for (int i = 0; i < 7; ++i) {
    if (g == kNames[i]) return i;
  }
  return -1;
}

int iNot(int v) { return v == 0 ? 1 : v == 1 ? 0 : kX; }

int iEvalGate(const Gate& g, const std::vector<int>& val) {
  auto in = [&](size_t i) {
    const int v = val[static_cast<size_t>(g.ins[i])];
    return v == kZ ? kX : v;
  };
  switch (g.kind) {
    case 0:
    case 1:
    case 2:
    case 3: {
      // and/nand: 0 controls; or/nor: 1 controls.
      const int ctrl = g.kind == 0 || g.kind == 2 ? 0 : 1;
      int r = 1 - ctrl;
      for (size_t i = 0; i < g.ins.size(); ++i) {
        const int v = in(i);
        if (v == ctrl) {
          r = ctrl;
          break;
        }
        if (v == kX) r = kX;
      }
      return g.kind < 2 ? r : iNot(r);
    }
    case 4: return iNot(in(0));
    case 5: return in(0);
    default: {
      const int en = in(1);
      if (en == 0) return kZ;
      if (en == 1) return in(0);
      return kX;
    }
  }
}

int iResolve(int a, int b) {
  if (a == kZ) return b;
  if (b == kZ) return a;
  return a == b ? a : kX;
}

// The module as arrays, with the gates in evaluation order.
class Sim {
 public:
  std::string pcBuild(const ModNet& m) {
    auto net = [&](const std::string& name) {
      auto it = index_.find(name);
      if (it != index_.end()) return it->second;
      const int k = static_cast<int>(index_.size());
      index_.emplace(name, k);
      return k;
    };
    for (const char* c : {"1'b0", "1'b1", "1'bx", "UNKNOWN"}) net(c);
    for (const std::string& p : m.ports) ports_.push_back(net(p));
    std::vector<Gate> gates;
    for (const ModInst& i : m.insts) {
      std::vector<int> ins;
      for (const std::string& s : i.ins) ins.push_back(net(s));
      const int out = net(i.out);
      if (i.gate == "kyp_dff1" || i.gate == "kyp_dlatch") {
        if (ins.size() != 4) return "storage instance with " + std::to_string(ins.size()) + " inputs";
        stores_.push_back({i.gate == "kyp_dff1" ? &tDff1() : &tDlatch(), out, ins});
        continue;
      }
      const int k = iGateKind(i.gate);
      if (k < 0 || ins.empty()) return "gate " + i.gate + " not simulated";
      gates.push_back({k, out, ins});
    }
    out_ = net(m.out);
    nNets_ = static_cast<int>(index_.size());
    // Drivers per net, for resolution and ordering.
    std::vector<std::vector<int>> drivers(static_cast<size_t>(nNets_));
    for (size_t g = 0; g < gates.size(); ++g) drivers[static_cast<size_t>(gates[g].out)].push_back(static_cast<int>(g));
    isSource_.assign(static_cast<size_t>(nNets_), false);
    for (int k = 0; k < 4; ++k) isSource_[static_cast<size_t>(k)] = true;
    for (int p : ports_) {
      if (!drivers[static_cast<size_t>(p)].empty()) return "an input port is driven inside the module";
      isSource_[static_cast<size_t>(p)] = true;
    }
    for (const Store& s : stores_) {
      if (!drivers[static_cast<size_t>(s.out)].empty() || isSource_[static_cast<size_t>(s.out)]) {
        return "a storage output has a second driver";
      }
      isSource_[static_cast<size_t>(s.out)] = true;
    }
    // Topological order over nets (Kahn): a net is ready when all its
    // drivers' inputs are ready.
    std::vector<int> state(static_cast<size_t>(nNets_), 0);  // 0 new, 1 open, 2 done
    struct Frame {
      int net;
      std::vector<int> deps;  // the inputs of the net's drivers
      size_t pos;
    };
    auto frame = [&](int n) {
      Frame f{n, {}, 0};
      if (!isSource_[static_cast<size_t>(n)]) {
        for (int g : drivers[static_cast<size_t>(n)]) {
          for (int i : gates[static_cast<size_t>(g)].ins) f.deps.push_back(i);
        }
      }
      return f;
    };
    std::vector<Frame> stack;
    for (int n = 0; n < nNets_; ++n) {
      if (state[static_cast<size_t>(n)] == 2) continue;
      stack.push_back(frame(n));
      state[static_cast<size_t>(n)] = 1;
      while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.pos < top.deps.size()) {
          const int d = top.deps[top.pos++];
          if (state[static_cast<size_t>(d)] == 1) return "combinational loop";
          if (state[static_cast<size_t>(d)] == 0) {
            state[static_cast<size_t>(d)] = 1;
            stack.push_back(frame(d));
          }
          continue;
        }
        const int cur = top.net;
        state[static_cast<size_t>(cur)] = 2;
        if (!isSource_[static_cast<size_t>(cur)] && !drivers[static_cast<size_t>(cur)].empty()) {
          order_.push_back({cur, {}});
          for (int g : drivers[static_cast<size_t>(cur)]) order_.back().second.push_back(gates[static_cast<size_t>(g)]);
        }
        stack.pop_back();
      }
    }
    return "";
  }

  int nStores() const { return static_cast<int>(stores_.size()); }
  int iStoreOf(int net) const {
    for (size_t s = 0; s < stores_.size(); ++s) {
      if (stores_[s].out == net) return static_cast<int>(s);
    }
    return -1;
  }
  int iOutNet() const { return out_; }

  // Sets the inputs and storage values, settles the gates, and records the
  // storage pins as seen (no storage reacts).
  void vLoad(uint32_t inputs, const std::vector<int>& q) {
    if (!lookup_) {
      val_.assign(static_cast<size_t>(nNets_), kZ);
      val_[0] = 0;
      val_[1] = 1;
      val_[2] = kX;
      for (size_t i = 0; i < ports_.size(); ++i) val_[static_cast<size_t>(ports_[i])] = (inputs >> i) & 1;
    }
    in_ = inputs;
    q_ = q;
    vSettle();
    pins_.assign(stores_.size(), {});
    for (size_t s = 0; s < stores_.size(); ++s) pins_[s] = vPins(s);
  }

  // Time 0: the storage elements take what their level rows force (set,
  // clear, an open latch), until nothing moves; the start claims nothing.
  void vStart(uint32_t inputs, const std::vector<int>& q) {
    vLoad(inputs, q);
    for (int round = 0; round < kMaxRounds; ++round) {
      bool moved = false;
      for (size_t s = 0; s < stores_.size(); ++s) {
        const int f = iTableLevel(*stores_[s].table, vPins(s), q_[s]);
        if (f >= 0 && f != q_[s]) {
          q_[s] = f;
          moved = true;
        }
      }
      if (!moved) break;
      vSettle();
    }
    for (size_t s = 0; s < stores_.size(); ++s) pins_[s] = vPins(s);
  }

  // One input changed: settles until nothing moves. False when the module
  // does not come to rest.
  bool bStep(int input, int value) {
    if (!lookup_) val_[static_cast<size_t>(ports_[static_cast<size_t>(input)])] = value;
    in_ = (in_ & ~(1u << input)) | (static_cast<uint32_t>(value) << input);
    vSettle();
    for (int round = 0; round < kMaxRounds; ++round) {
      bool moved = false;
      for (size_t s = 0; s < stores_.size(); ++s) {
        std::vector<int> now = vPins(s);
        std::vector<int> diff;
        for (int k = 0; k < 4; ++k) {
          if (now[static_cast<size_t>(k)] != pins_[s][static_cast<size_t>(k)]) diff.push_back(k);
        }
        if (diff.empty()) continue;
        int result = -1;
        std::sort(diff.begin(), diff.end());
        do {
          std::vector<int> cur = pins_[s];
          int q = q_[s];
          for (int k : diff) {
            const int from = cur[static_cast<size_t>(k)];
            cur[static_cast<size_t>(k)] = now[static_cast<size_t>(k)];
            q = iTableNext(*stores_[s].table, cur, k, from, q);
          }
          if (result >= 0 && result != q) {
            // The outcome depends on event order: unknown from here on.
            result = kX;
            break;
          }
          result = q;
        } while (std::next_permutation(diff.begin(), diff.end()));
        pins_[s] = now;
        if (result != q_[s]) {
          q_[s] = result;
          moved = true;
        }
      }
      if (!moved) return true;
      vSettle();
    }
    return false;
  }

  // Combinational modules: 64 input vectors at once, vector k of the word
  // at bit k. Each net carries two masks: "may be 0" and "may be 1" (x is
  // both, z neither), so a gate is a few word operations and several
  // drivers of one net resolve by or-ing their masks. `inputs(k)` is the
  // value of port k in the 64 vectors. Returns the output's two masks.
  std::pair<uint64_t, uint64_t> vSettleWide(const std::vector<uint64_t>& inputs,
                                            const std::vector<std::pair<uint64_t, uint64_t>>& stores = {}) {
    can0_.assign(static_cast<size_t>(nNets_), 0);
    can1_.assign(static_cast<size_t>(nNets_), 0);
    const uint64_t all = ~uint64_t{0};
    can0_[0] = all;  // 1'b0
    can1_[1] = all;  // 1'b1
    can0_[2] = can1_[2] = all;  // 1'bx
    for (size_t i = 0; i < ports_.size(); ++i) {
      can1_[static_cast<size_t>(ports_[i])] = inputs[i];
      can0_[static_cast<size_t>(ports_[i])] = ~inputs[i];
    }
    for (size_t k = 0; k < stores.size() && k < stores_.size(); ++k) {
      can0_[static_cast<size_t>(stores_[k].out)] = stores[k].first;
      can1_[static_cast<size_t>(stores_[k].out)] = stores[k].second;
    }
    auto in = [&](int n) {
      uint64_t c0 = can0_[static_cast<size_t>(n)], c1 = can1_[static_cast<size_t>(n)];
      const uint64_t z = ~(c0 | c1);  // floating reads as x
      return std::pair<uint64_t, uint64_t>{c0 | z, c1 | z};
    };
    for (const auto& [net, gates] : order_) {
      uint64_t r0 = 0, r1 = 0;
      for (const Gate& g : gates) {
        uint64_t o0 = 0, o1 = 0;
        switch (g.kind) {
          case 0:
          case 2:
          case 1:
          case 3: {
            const bool isAnd = g.kind == 0 || g.kind == 2;
            uint64_t any = 0, every = all;  // and: any input may be 0 / every may be 1
            for (int i : g.ins) {
              const auto [c0, c1] = in(i);
              any |= isAnd ? c0 : c1;
              every &= isAnd ? c1 : c0;
            }
            o0 = isAnd ? any : every;
            o1 = isAnd ? every : any;
            if (g.kind >= 2) std::swap(o0, o1);
            break;
          }
          case 4: {
            const auto [c0, c1] = in(g.ins[0]);
            o0 = c1;
            o1 = c0;
            break;
          }
          case 5: {
            const auto [c0, c1] = in(g.ins[0]);
            o0 = c0;
            o1 = c1;
            break;
          }
          default: {
            const auto [d0, d1] = in(g.ins[0]);
            const auto [e0, e1] = in(g.ins[1]);
            const uint64_t on = e1 & ~e0, unsure = e1 & e0;
            o0 = (on & d0) | unsure;
            o1 = (on & d1) | unsure;
            break;
          }
        }
        r0 |= o0;
        r1 |= o1;
      }
      can0_[static_cast<size_t>(net)] = r0;
      can1_[static_cast<size_t>(net)] = r1;
    }
    return {can0_[static_cast<size_t>(out_)], can1_[static_cast<size_t>(out_)]};
  }

  // Sequential modules: the storage pins and the output for every 0/1 input
  // vector and every combination of storage values (0, 1, x), computed 64
  // at a time, so a settle is a lookup. False when there are too many
  // combinations (the settles then evaluate the gates).
  bool bBuildLookup(int n) {
    uint64_t combos = uint64_t{1} << n;
    for (size_t k = 0; k < stores_.size(); ++k) combos *= 3;
    if (n > 20 || combos > (uint64_t{1} << 21)) return false;
    n_ = n;
    stride_ = stores_.size() * 4 + 1;
    look_.assign(combos * stride_, kX);
    std::vector<uint64_t> inputs(ports_.size());
    std::vector<std::pair<uint64_t, uint64_t>> qs(stores_.size());
    auto code = [](uint64_t c0, uint64_t c1, uint64_t k) {
      const bool m0 = (c0 >> k) & 1, m1 = (c1 >> k) & 1;
      return static_cast<int8_t>(m0 && !m1 ? 0 : m1 && !m0 ? 1 : kX);
    };
    for (uint64_t base = 0; base < combos; base += 64) {
      for (auto& w : inputs) w = 0;
      for (auto& q : qs) q = {0, 0};
      for (uint64_t k = 0; k < 64 && base + k < combos; ++k) {
        const uint64_t c = base + k;
        for (size_t i = 0; i < ports_.size(); ++i) inputs[i] |= ((c >> i) & 1) << k;
        uint64_t rest = c >> n;
        for (auto& q : qs) {
          const uint64_t v = rest % 3;
          rest /= 3;
          if (v != 1) q.first |= uint64_t{1} << k;
          if (v != 0) q.second |= uint64_t{1} << k;
        }
      }
      const auto [o0, o1] = vSettleWide(inputs, qs);
      for (uint64_t k = 0; k < 64 && base + k < combos; ++k) {
        int8_t* row = &look_[(base + k) * stride_];
        for (size_t st = 0; st < stores_.size(); ++st) {
          for (size_t p = 0; p < 4; ++p) {
            const size_t net = static_cast<size_t>(stores_[st].ins[p]);
            row[st * 4 + p] = code(can0_[net], can1_[net], k);
          }
        }
        row[stride_ - 1] = code(o0, o1, k);
      }
    }
    lookup_ = true;
    return true;
  }

  int iOut() const {
    if (lookup_) return look_[combo_ + stride_ - 1];
    const int v = val_[static_cast<size_t>(out_)];
    return v == kZ ? kX : v;
  }
  const std::vector<int>& vQ() const { return q_; }

 private:
  std::vector<int> vPins(size_t s) const {
    if (lookup_) {
      const int8_t* row = &look_[combo_ + s * 4];
      return {row[0], row[1], row[2], row[3]};
    }
    std::vector<int> p;
    for (int n : stores_[s].ins) {
      const int v = val_[static_cast<size_t>(n)];
      p.push_back(v == kZ ? kX : v);
    }
    return p;
  }

  void vSettle() {
    if (lookup_) {
      size_t c = 0;
      for (size_t s = stores_.size(); s-- > 0;) c = c * 3 + static_cast<size_t>(q_[s]);
      combo_ = ((c << n_) | in_) * stride_;
      return;
    }
    for (size_t s = 0; s < stores_.size(); ++s) val_[static_cast<size_t>(stores_[s].out)] = q_[s];
    for (const auto& [net, gates] : order_) {
      int v = kZ;
      for (const Gate& g : gates) v = iResolve(v, iEvalGate(g, val_));
      val_[static_cast<size_t>(net)] = v;
    }
  }

  std::map<std::string, int> index_;
  std::vector<int> ports_;
  std::vector<Store> stores_;
  std::vector<std::pair<int, std::vector<Gate>>> order_;
  std::vector<bool> isSource_;
  int out_ = 0;
  int nNets_ = 0;
  std::vector<int> val_;
  std::vector<uint64_t> can0_, can1_;
  bool lookup_ = false;     // settles read look_
  int n_ = 0;
  size_t stride_ = 0;
  std::vector<int8_t> look_;  // [combo * stride_]: pins of each storage, then the output
  uint32_t in_ = 0;           // the input vector (with lookups)
  size_t combo_ = 0;
  std::vector<int> q_;
  std::vector<std::vector<int>> pins_;
};

}  // namespace

int iTableLevel(const UdpTable& t, const std::vector<int>& in, int q) {
  for (const TermRec& r : t.rows) {
    if (bRowHasEdge(r)) continue;
    bool ok = !t.bSeq || (iLevelMask(r.eStateVal) & iBit(q));
    for (int i = 0; i < t.nInps && ok; ++i) ok = (iLevelMask(r.peInpSymbs[static_cast<size_t>(i)]) & iBit(in[static_cast<size_t>(i)])) != 0;
    if (ok) return iOutOf(r.eOutVal, q);
  }
  return -1;
}

namespace {

std::string pcBits(uint32_t v, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += ((v >> i) & 1) ? '1' : '0';
  return s;
}

std::string pcVal(int v) { return v == 0 ? "0" : v == 1 ? "1" : "x"; }

// Combinational: the table's 0/1 truth table from its rows (rows that
// contradict each other give x), then every vector through the gates.
std::string pcVerifyComb(const UdpTable& t, Sim& sim) {
  const int n = t.nInps;
  if (n > kMaxCombInps) return "too large to verify";
  std::vector<int8_t> truth(size_t{1} << n, static_cast<int8_t>(kX));
  std::vector<bool> set(truth.size(), false);
  uint64_t work = 0;
  for (const TermRec& r : t.rows) {
    uint32_t fixedMask = 0, fixedVal = 0;
    std::vector<int> freeBits;
    bool never = false;
    for (int i = 0; i < n; ++i) {
      const int m = iLevelMask(r.peInpSymbs[static_cast<size_t>(i)]) & 3;
      if (m == 0) never = true;
      if (m == 3) {
        freeBits.push_back(i);
      } else {
        fixedMask |= 1u << i;
        if (m == 2) fixedVal |= 1u << i;
      }
    }
    if (never) continue;
    work += uint64_t{1} << freeBits.size();
    if (work > kMaxCombWork) return "too large to verify";
    const int out = iOutOf(r.eOutVal, kX);
    for (uint32_t k = 0; k < (1u << freeBits.size()); ++k) {
      uint32_t v = fixedVal;
      for (size_t b = 0; b < freeBits.size(); ++b) {
        if ((k >> b) & 1) v |= 1u << freeBits[b];
      }
      if (!set[v]) {
        set[v] = true;
        truth[v] = static_cast<int8_t>(out);
      } else if (truth[v] != out) {
        truth[v] = static_cast<int8_t>(kX);  // rows that contradict claim nothing
      }
    }
    (void)fixedMask;
  }
  std::vector<uint64_t> inputs(static_cast<size_t>(n));
  for (uint64_t base = 0; base < truth.size(); base += 64) {
    // Port i's value in vectors base .. base + 63.
    for (int i = 0; i < n; ++i) {
      uint64_t w = 0;
      for (uint64_t k = 0; k < 64 && base + k < truth.size(); ++k) w |= (((base + k) >> i) & 1) << k;
      inputs[static_cast<size_t>(i)] = w;
    }
    const auto [c0, c1] = sim.vSettleWide(inputs);
    for (uint64_t k = 0; k < 64 && base + k < truth.size(); ++k) {
      const int want = truth[base + k];
      if (want == kX) continue;
      const bool may0 = (c0 >> k) & 1, may1 = (c1 >> k) & 1;
      const int got = may0 && may1 ? kX : may1 ? 1 : may0 ? 0 : kX;
      if (got != want) {
        return "inputs " + pcBits(static_cast<uint32_t>(base + k), n) + ": table " + pcVal(want) + ", module " +
               pcVal(got);
      }
    }
  }
  return "";
}

std::string pcVerifySeq(const UdpTable& t, Sim& sim) {
  const int n = t.nInps;
  if (n > 20) return "too large to verify";
  const int init = t.eInitVal == L ? 0 : t.eInitVal == H ? 1 : kX;
  const int ns = sim.nStores();
  const int outStore = sim.iStoreOf(sim.iOutNet());
  sim.bBuildLookup(n);
  struct St {
    uint32_t in;
    int tq;
    std::vector<int> q;
  };
  auto key = [&](const St& s) {
    std::string k(reinterpret_cast<const char*>(&s.in), sizeof s.in);
    k += static_cast<char>(s.tq);
    for (int v : s.q) k += static_cast<char>(v);
    return k;
  };
  std::unordered_set<std::string> seen;
  std::deque<St> todo;
  for (uint32_t v = 0; v < (1u << n); ++v) {
    St s{v, init, std::vector<int>(static_cast<size_t>(ns), kX)};
    if (outStore >= 0) s.q[static_cast<size_t>(outStore)] = init;
    sim.vStart(v, s.q);
    s.q = sim.vQ();
    if (seen.insert(key(s)).second) todo.push_back(s);
  }
  std::vector<int> in(static_cast<size_t>(n));
  TableIndex index;
  const bool indexed = index.bBuild(t);
  while (!todo.empty()) {
    const St s = todo.front();
    todo.pop_front();
    for (int j = 0; j < n; ++j) {
      const uint32_t nv = s.in ^ (1u << j);
      int tq;
      if (indexed) {
        tq = index.iNext(nv, j, s.tq);
      } else {
        for (int i = 0; i < n; ++i) in[static_cast<size_t>(i)] = (nv >> i) & 1;
        tq = iTableNext(t, in, j, (s.in >> j) & 1, s.tq);
      }
      sim.vLoad(s.in, s.q);
      const bool calm = sim.bStep(j, (nv >> j) & 1);
      const std::string where = "inputs " + pcBits(s.in, n) + " -> " + pcBits(nv, n);
      if (!calm) return where + ": the module does not come to rest";
      const int mq = sim.iOut();
      if (tq != kX && mq != tq) return where + ": table " + pcVal(tq) + ", module " + pcVal(mq);
      St next{nv, tq, sim.vQ()};
      if (seen.insert(key(next)).second) {
        if (seen.size() > kMaxStates) return "too large to verify";
        todo.push_back(std::move(next));
      }
    }
  }
  return "";
}

}  // namespace

bool TableIndex::bBuild(const UdpTable& t) {
  n_ = t.nInps;
  if (n_ > kMaxIndexInps) return false;
  const size_t size = (size_t{1} << n_) * 3;
  lev_.assign(size, -1);
  edge_.assign(size * static_cast<size_t>(n_), -1);
  uint64_t work = 0;
  for (const TermRec& r : t.rows) {
    if (r.nInps() != n_) return false;
    int edgeAt = -1, edges = 0;
    for (int i = 0; i < n_; ++i) {
      if (bIsEdg(r.peInpSymbs[static_cast<size_t>(i)])) {
        edgeAt = i;
        ++edges;
      }
    }
    if (edges > 1) continue;  // never matches the change of one input
    uint32_t fixedVal = 0;
    std::vector<int> freeBits;
    bool never = false;
    for (int i = 0; i < n_ && !never; ++i) {
      const UdpSymb x = r.peInpSymbs[static_cast<size_t>(i)];
      int m;
      if (i == edgeAt) {
        // The value after the change: 1 for a matching rise, 0 for a fall.
        m = (bEdgeMatch(x, 1, 0) ? 1 : 0) | (bEdgeMatch(x, 0, 1) ? 2 : 0);
      } else {
        m = iLevelMask(x) & 3;
      }
      if (m == 0) never = true;
      if (m == 3) freeBits.push_back(i);
      if (m == 2) fixedVal |= 1u << i;
    }
    if (never) continue;
    work += uint64_t{1} << freeBits.size();
    if (work > (uint64_t{1} << 25)) return false;
    std::vector<int8_t>& arr = edgeAt < 0 ? lev_ : edge_;
    const size_t base = edgeAt < 0 ? 0 : size * static_cast<size_t>(edgeAt);
    for (uint32_t k = 0; k < (1u << freeBits.size()); ++k) {
      uint32_t v = fixedVal;
      for (size_t b = 0; b < freeBits.size(); ++b) {
        if ((k >> b) & 1) v |= 1u << freeBits[b];
      }
      for (int q = 0; q < 3; ++q) {
        if (t.bSeq && !(iLevelMask(r.eStateVal) & iBit(q))) continue;
        const int out = iOutOf(r.eOutVal, q);
        int8_t& slot = arr[base + size_t{v} * 3 + static_cast<size_t>(q)];
        slot = static_cast<int8_t>(slot < 0 || slot == out ? out : kX);
      }
    }
  }
  return true;
}

int TableIndex::iNext(uint32_t v, int changed, int q) const {
  const size_t size = (size_t{1} << n_) * 3;
  const size_t at = size_t{v} * 3 + static_cast<size_t>(q);
  if (lev_[at] >= 0) return lev_[at];
  if (changed >= 0 && edge_[size * static_cast<size_t>(changed) + at] >= 0) {
    return edge_[size * static_cast<size_t>(changed) + at];
  }
  return kX;
}

UdpTable tTableOf(const UdpInp& u) {
  UdpTable t;
  t.bSeq = u.bSeq != 0;
  t.nInps = u.nInps();
  t.rows = u.pTerms;
  t.eInitVal = u.eInitVal;
  return t;
}

int iTableNext(const UdpTable& t, const std::vector<int>& in, int changed, int from, int q) {
  auto levels = [&](const TermRec& r, int skip) {
    for (int i = 0; i < t.nInps; ++i) {
      if (i == skip) continue;
      const UdpSymb s = r.peInpSymbs[static_cast<size_t>(i)];
      if (bIsEdg(s) || !(iLevelMask(s) & iBit(in[static_cast<size_t>(i)]))) return false;
    }
    return !t.bSeq || (iLevelMask(r.eStateVal) & iBit(q));
  };
  // Rows that match and contradict each other give x.
  int got = -1;
  auto take = [&](const TermRec& r) {
    const int o = iOutOf(r.eOutVal, q);
    got = got < 0 || got == o ? o : kX;
  };
  for (const TermRec& r : t.rows) {
    if (!bRowHasEdge(r) && levels(r, -1)) take(r);
  }
  if (got >= 0) return got;
  if (changed >= 0 && from != in[static_cast<size_t>(changed)]) {
    for (const TermRec& r : t.rows) {
      const UdpSymb e = r.peInpSymbs[static_cast<size_t>(changed)];
      if (bIsEdg(e) && bEdgeMatch(e, from, in[static_cast<size_t>(changed)]) && levels(r, changed)) take(r);
    }
  }
  return got >= 0 ? got : kX;
}

std::string pcVerifyModule(const UdpTable& t, const ModNet& m) {
  for (const TermRec& r : t.rows) {
    if (r.nInps() != t.nInps) return "a row of the wrong width";
  }
  if (static_cast<int>(m.ports.size()) != t.nInps) return "port count differs from the table";
  Sim sim;
  const std::string why = sim.pcBuild(m);
  if (!why.empty()) return why;
  return t.bSeq ? pcVerifySeq(t, sim) : pcVerifyComb(t, sim);
}

}  // namespace udp
