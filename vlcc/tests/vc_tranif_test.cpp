// Unit tests of the switch records' rings and visit records: exchanging the
// two terminals of a switch must leave every net's ring holding exactly the
// terminals on that net, whatever the rings look like.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "lib/vcmsg/vcmalloc.h"
#include "vlcc/vc_flat.h"
#include "vlcc/vc_tranif.h"

namespace {

using Term = std::pair<vc::TranifRec*, int>;

// Switch records on nets given by number, linked into rings per net in
// record order (terminal 0 before terminal 1), as the stage links them.
struct Rings {
  std::vector<vc::TranifRec> recs;
  std::vector<vc::xpInst> elements;
  std::vector<vc::xpnet> nets;

  explicit Rings(const std::vector<std::pair<int, int>>& terminals)
      : recs(terminals.size()), elements(terminals.size()), nets(10) {
    std::map<int, std::vector<Term>> by_net;
    for (std::size_t k = 0; k < terminals.size(); ++k) {
      vc::TranifRec& r = recs[k];
      r.iNmb = static_cast<int>(k);
      r.pInst = &elements[k];
      vc::alloc_pins(&elements[k], 3);
      const int n[2] = {terminals[k].first, terminals[k].second};
      for (int i = 0; i < 2; ++i) {
        r.ioPin[i].iNetNmb = n[i];
        r.ioPin[i].PinType = vc::IntInoutPin + i;  // tells the two apart
        elements[k].pins[i].net = &nets[n[i]];
        by_net[n[i]].push_back({&r, i});
      }
    }
    for (auto& [net, ring] : by_net) {
      for (std::size_t j = 0; j < ring.size(); ++j) {
        const Term next = ring[(j + 1) % ring.size()];
        ring[j].first->ioPin[ring[j].second].pNextConnTranif = next.first;
        ring[j].first->ioPin[ring[j].second].iNextPin = next.second;
      }
    }
  }

  // Walks every ring from every terminal: each must return to its start
  // after visiting exactly the terminals on its net, and each record's
  // terminal must sit on the net its element pin names.
  void check() {
    std::map<int, std::set<Term>> expected;
    for (auto& r : recs) {
      for (int i = 0; i < 2; ++i) {
        expected[r.ioPin[i].iNetNmb].insert({&r, i});
        EXPECT_EQ(r.pInst->pins[i].net, &nets[r.ioPin[i].iNetNmb]) << r.iNmb << "/" << i;
      }
    }
    for (auto& r : recs) {
      for (int i = 0; i < 2; ++i) {
        std::set<Term> seen{{&r, i}};
        int pin = i;
        vc::TranifRec* cur = vc::pGetNextConnTranifRec(&r, &pin);
        for (int steps = 0; cur && !(cur == &r && pin == i) && steps < 100; ++steps) {
          EXPECT_EQ(cur->ioPin[pin].iNetNmb, r.ioPin[i].iNetNmb);
          seen.insert({cur, pin});
          cur = vc::pGetNextConnTranifRec(cur, &pin);
        }
        EXPECT_TRUE(cur == &r && pin == i) << "ring of " << r.iNmb << "/" << i << " not closed";
        EXPECT_EQ(seen, expected[r.ioPin[i].iNetNmb]) << r.iNmb << "/" << i;
      }
    }
  }
};

TEST(TranifRings, ExchangingTerminalsKeepsEveryRing) {
  const std::vector<std::vector<std::pair<int, int>>> layouts = {
      {{1, 2}},                          // two rings of one terminal
      {{1, 1}},                          // both terminals on one net
      {{1, 2}, {2, 3}, {3, 1}},          // a cycle of nets
      {{1, 2}, {1, 2}, {2, 1}},          // parallel switches
      {{4, 4}, {4, 5}, {5, 4}, {6, 4}},  // a crowded net
  };
  for (std::size_t l = 0; l < layouts.size(); ++l) {
    for (std::size_t k = 0; k < layouts[l].size(); ++k) {
      SCOPED_TRACE(testing::Message() << "layout " << l << " record " << k);
      Rings rings(layouts[l]);
      vc::TranifRec& r = rings.recs[k];
      const vc::TranifPin before0 = r.ioPin[0];
      const vc::TranifPin before1 = r.ioPin[1];
      vc::xpnet* net0 = r.pInst->pins[0].net;
      vc::vReplIoTranifPins(&r);
      EXPECT_EQ(r.ioPin[0].PinType, before1.PinType);
      EXPECT_EQ(r.ioPin[1].PinType, before0.PinType);
      EXPECT_EQ(r.pInst->pins[1].net, net0);
      rings.check();
      // Exchanging twice restores the records' nets.
      vc::vReplIoTranifPins(&r);
      EXPECT_EQ(r.ioPin[0].iNetNmb, before0.iNetNmb);
      rings.check();
    }
  }
}

TEST(TranifRings, OtherTerminalsOfANetInRingOrder) {
  Rings rings({{1, 2}, {1, 3}, {2, 1}, {1, 1}});
  std::vector<Term> seen;
  vc::for_other_terminals(&rings.recs[1], 0, [&](vc::TranifRec* r, int pin) {
    seen.push_back({r, pin});
  });
  // The ring of net 1: 0/0, 1/0, 2/1, 3/0, 3/1; after 1/0, other records only.
  const std::vector<Term> want = {{&rings.recs[2], 1}, {&rings.recs[3], 0}, {&rings.recs[3], 1},
                                  {&rings.recs[0], 0}};
  EXPECT_EQ(seen, want);
}

}  // namespace
