// The general form of a sequential primitive (see udp_feedback.h).
#include "udp2kyp/udp_feedback.h"

#include <unordered_set>

#include "udp2kyp/udp_verout.h"

namespace udp {

namespace {

constexpr int kX = 2;

uint64_t iKey(const Cube& c) { return (uint64_t{c.mask} << 32) | c.val; }

bool bCovers(const Cube& c, uint32_t m) { return (m & c.mask) == c.val; }

// The table's value after input j changed to make the vector `v`.
int iArrive(const UdpTable& t, const TableIndex* index, uint32_t v, int j, int q) {
  if (index) return index->iNext(v, j, q);
  std::vector<int> in(static_cast<size_t>(t.nInps));
  for (int i = 0; i < t.nInps; ++i) in[static_cast<size_t>(i)] = (v >> i) & 1;
  return iTableNext(t, in, j, ((v >> j) & 1) ^ 1, q);
}

// Writes the literal of variable i with value `one` of the module's inputs.
std::string pcLit(const NameLink& names, int i, bool one) {
  return one ? names[static_cast<size_t>(i)] : pcInvInp(names, i);
}

// Writes `gate2` NET (NET; one term per cube) over the literals given by
// `lit` (variable, value); returns the net, or a constant when the cover is
// empty (`empty`) or holds the cube without literals (`full`).
template <class LitFn>
std::string pcNetwork(const std::vector<Cube>& cubes, int nVars, const std::string& net,
                      const std::string& gate2, const std::string& empty, const std::string& full,
                      LitFn lit) {
  if (cubes.empty()) return empty;
  for (const Cube& c : cubes) {
    if (c.mask == 0) return full;
  }
  std::vector<std::string> terms;
  int k = 0;
  for (const Cube& c : cubes) {
    std::vector<std::string> lits;
    for (int i = 0; i < nVars; ++i) {
      if ((c.mask >> i) & 1) lits.push_back(lit(i, ((c.val >> i) & 1) != 0));
    }
    if (lits.size() == 1) {
      terms.push_back(lits[0]);
      continue;
    }
    const std::string t = net + std::to_string(k++);
    vWriteInst("and", t, t, lits);
    terms.push_back(t);
  }
  vWriteInst(gate2, net, net, terms);
  return net;
}

}  // namespace

std::vector<Cube> vCover(int n, const std::vector<uint32_t>& on, const std::vector<uint32_t>& dc) {
  const uint32_t full = n >= 32 ? ~0u : (1u << n) - 1;
  std::unordered_set<uint64_t> cur;
  for (uint32_t m : on) cur.insert(iKey({full, m}));
  for (uint32_t m : dc) cur.insert(iKey({full, m}));
  std::vector<Cube> primes;
  while (!cur.empty()) {
    std::unordered_set<uint64_t> next, merged;
    for (uint64_t k : cur) {
      const Cube c{static_cast<uint32_t>(k >> 32), static_cast<uint32_t>(k)};
      for (int b = 0; b < n; ++b) {
        const uint32_t bit = 1u << b;
        if (!(c.mask & bit)) continue;
        const uint64_t partner = iKey({c.mask, c.val ^ bit});
        if (!cur.count(partner)) continue;
        next.insert(iKey({c.mask & ~bit, c.val & ~bit}));
        merged.insert(k);
        merged.insert(partner);
      }
    }
    for (uint64_t k : cur) {
      if (!merged.count(k)) primes.push_back({static_cast<uint32_t>(k >> 32), static_cast<uint32_t>(k)});
    }
    cur = std::move(next);
  }
  // Greedy cover of the on-set.
  std::vector<uint32_t> open = on;
  std::vector<Cube> cover;
  while (!open.empty()) {
    size_t best = 0, bestCount = 0;
    for (size_t p = 0; p < primes.size(); ++p) {
      size_t count = 0;
      for (uint32_t m : open) count += bCovers(primes[p], m) ? 1 : 0;
      if (count > bestCount) {
        best = p;
        bestCount = count;
      }
    }
    if (bestCount == 0) break;  // not reached: every on minterm has a prime
    const Cube c = primes[best];
    cover.push_back(c);
    std::vector<uint32_t> rest;
    for (uint32_t m : open) {
      if (!bCovers(c, m)) rest.push_back(m);
    }
    open = std::move(rest);
  }
  return cover;
}

bool bAddKypFeedback(const UdpTable& t, const UdpInp& u) {
  const int n = t.nInps;
  if (n < 1 || n > kMaxFeedbackInps) return false;
  const uint32_t nv = 1u << n;
  TableIndex built;
  const TableIndex* index = built.bBuild(t) ? &built : nullptr;
  // Vectors where every way of arriving gives 1 (set) or 0 (clear), x
  // aside, whatever the present state.
  std::vector<uint32_t> setOn, clrOn;
  std::vector<char> forced(nv, 0);
  for (uint32_t v = 0; v < nv; ++v) {
    bool all1 = true, all0 = true, any1 = false, any0 = false;
    for (int j = 0; j < n; ++j) {
      for (int q = 0; q < 2; ++q) {
        const int want = iArrive(t, index, v, j, q);
        if (want == 0) {
          all1 = false;
          any0 = true;
        } else if (want == 1) {
          all0 = false;
          any1 = true;
        }
      }
    }
    if (all1 && any1) {
      setOn.push_back(v);
      forced[v] = 1;
    } else if (all0 && any0) {
      clrOn.push_back(v);
      forced[v] = 1;
    }
  }
  // The clocks to try: none, then every input that carries an edge, rising
  // and falling.
  std::vector<std::pair<int, int>> clocks = {{-1, 0}};
  for (int i = 0; i < n; ++i) {
    bool edge = false;
    for (const TermRec& r : t.rows) edge = edge || bIsEdg(r.peInpSymbs[static_cast<size_t>(i)]);
    if (edge) {
      clocks.push_back({i, 1});
      clocks.push_back({i, 0});
    }
  }
  UdpInp m;
  m.pcName = u.pcName;
  m.pcOutName = u.pcOutName;
  m.pPortNames = u.pPortNames;
  m.pInpNames = u.pPortNames;
  m.eInitVal = u.eInitVal;
  for (const auto& [clk, rise] : clocks) {
    // Every change other than the active clock edge must hold the output
    // where nothing forces it.
    bool fits = true;
    std::vector<uint32_t> dOn, dDc;
    for (uint32_t v = 0; v < nv && fits; ++v) {
      for (int j = 0; j < n && fits; ++j) {
        const bool edge = j == clk && ((v >> j) & 1) == static_cast<uint32_t>(rise);
        for (int q = 0; q < 2; ++q) {
          const int want = iArrive(t, index, v, j, q);
          if (!edge) {
            if (!forced[v] && want != kX && want != q) fits = false;
            continue;
          }
          // Data of the flip-flop: the other inputs before the edge and the
          // present state (variable n - 1).
          uint32_t d = 0;
          for (int i = 0, k = 0; i < n; ++i) {
            if (i == clk) continue;
            d |= ((v >> i) & 1u) << k++;
          }
          d |= static_cast<uint32_t>(q) << (n - 1);
          if (forced[v] || want == kX) {
            dDc.push_back(d);
          } else if (want == 1) {
            dOn.push_back(d);
          }
        }
      }
    }
    if (!fits) continue;
    vBeginModule();
    vWriteModuleHead(m);
    vWriteComment(clk < 0 ? "//FEEDBACK LATCH type model" : "//FEEDBACK DFF type model");
    const NameLink& names = m.pInpNames;
    auto inLit = [&](int i, bool one) { return pcLit(names, i, one); };
    const std::string setN = pcNetwork(vCover(n, setOn, {}), n, "FB_SET_N", "nor", "1'b1", "1'b0", inLit);
    const std::string clrN = pcNetwork(vCover(n, clrOn, {}), n, "FB_CLR_N", "nor", "1'b1", "1'b0", inLit);
    if (clk < 0) {
      vWriteInst("kyp_dlatch", m.pcOutName, m.pcOutName, {"1'b0", "1'b0", setN, clrN});
    } else {
      bool qInv = false;
      auto dLit = [&](int k, bool one) {
        if (k == n - 1) {
          if (one) return m.pcOutName;
          qInv = true;
          return std::string("FB_Q_INV");
        }
        return pcLit(names, k < clk ? k : k + 1, one);
      };
      const std::vector<Cube> dc = vCover(n, dOn, dDc);
      std::string d;
      if (dc.size() == 1 && __builtin_popcount(dc[0].mask) == 1) {
        const int k = __builtin_ctz(dc[0].mask);
        d = dLit(k, (dc[0].val >> k) & 1);
      } else {
        d = pcNetwork(dc, n, "FB_D", "or", "1'b0", "1'b1", dLit);
      }
      if (qInv) vWriteInst("not", "FB_Q_INV", "FB_Q_INV", {m.pcOutName});
      const std::string c = rise ? names[static_cast<size_t>(clk)] : pcInvInp(names, clk);
      vWriteInst("kyp_dff1", m.pcOutName, m.pcOutName, {d, c, setN, clrN});
    }
    iAddInpInvBuf(names, 1);
    ModuleText text = tEndModule();
    ModNet net{m.pcOutName, m.pPortNames, text.insts};
    if (pcVerifyModule(t, net).empty()) {
      vSetPendingModule(std::move(text));
      return true;
    }
  }
  return false;
}

}  // namespace udp
