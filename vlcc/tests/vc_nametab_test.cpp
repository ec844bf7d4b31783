// The per-scope name table against a std::map doing the same inserts,
// replacements and removals: short and long names, names that differ only
// at the end, growth across many entries and re-entry after removal.
#include "vlcc/vc_nametab.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "lib/vcmsg/vcmalloc.h"
#include "vlcc/vc_tree.h"

namespace {

TEST(VcNametab, BehavesLikeAMap) {
  vc::vc_nametab* t = vc::make_nametab();
  std::map<std::string, vc::vc_id*> oracle;
  std::vector<vc::vc_id*> ids;
  for (int i = 0; i < 64; ++i) ids.push_back(vc::vcnew<vc::vc_id>());
  std::vector<std::string> names = {"", "a", "A", "w1", "w10", "w100", std::string(16, 'x'),
                                    std::string(17, 'x'), std::string(300, 'y') + "1", std::string(300, 'y') + "2"};
  for (int i = 0; i < 5000; ++i) names.push_back("g" + std::to_string(i * 7919 % 100003));
  std::mt19937 rng(5);
  for (int step = 0; step < 40000; ++step) {
    const std::string& n = names[rng() % names.size()];
    vc::vc_id* id = ids[rng() % ids.size()];
    switch (rng() % 4) {
      case 0:
      case 1:
        vc::nametab_put(t, n, id);
        oracle[n] = id;
        break;
      case 2:
        EXPECT_EQ(vc::nametab_remove(t, n), oracle.erase(n) == 1) << n;
        break;
      default: {
        auto it = oracle.find(n);
        EXPECT_EQ(vc::nametab_get(t, n), it == oracle.end() ? nullptr : it->second) << n;
      }
    }
  }
  EXPECT_EQ(vc::nametab_size(t), oracle.size());
  for (const std::string& n : names) {
    auto it = oracle.find(n);
    EXPECT_EQ(vc::nametab_get(t, n), it == oracle.end() ? nullptr : it->second) << n;
  }
  // Lookups take any view of the text, not only NUL-terminated ones.
  const std::string text = "w100 and more";
  EXPECT_EQ(vc::nametab_get(t, std::string_view(text).substr(0, 4)), vc::nametab_get(t, "w100"));
  EXPECT_EQ(vc::nametab_get(nullptr, "a"), nullptr);
}

}  // namespace
