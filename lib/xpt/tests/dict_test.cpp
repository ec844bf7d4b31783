// Character-trie dictionary: the edge cases of the trie, the printing walk
// order, and random operations checked against std::map.
#include "lib/xpt/dict.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/kyp_test.h"

namespace {

void* v(const char* s) { return const_cast<char*>(s); }

// What dict_print writes for the dictionary.
std::string printed(const dict* d) {
  kyp::test::TempDir dir;
  const auto path = dir / "out.txt";
  std::FILE* f = std::fopen(path.c_str(), "w");
  dict_init_print();
  EXPECT_EQ(dict_print(d, f), 0);
  std::fclose(f);
  return kyp::test::read_file(path);
}

// Walks a node's entries in the order in which they were first made (from
// the last cell back), the value entry first: the order in which a walk that
// wants first-made order visits the keys.
void walk_first_made(const dict* node, std::string& key, std::vector<std::string>& out) {
  for (const xreflist* c = node->next; c != node; c = c->next) {
    if (static_cast<dict_entry*>(c->value)->key == '\0') out.push_back(key);
  }
  for (const xreflist* c = node->prev; c != node; c = c->prev) {
    auto* e = static_cast<dict_entry*>(c->value);
    if (e->key == '\0') continue;
    key.push_back(e->key);
    walk_first_made(static_cast<const dict*>(e->value), key, out);
    key.pop_back();
  }
}

TEST(Dict, PrefixWordsAndDeletionKeepShorterWords) {
  dict_init();
  dict* d = makedict();
  EXPECT_EQ(dict_isempty(d), 1);
  dict_insert("cell", d, v("1"));
  dict_insert("celltype", d, v("2"));
  EXPECT_EQ(dict_isempty(d), 0);
  EXPECT_EQ(dict_get("cell", d), v("1"));
  EXPECT_EQ(dict_get("celltype", d), v("2"));
  EXPECT_EQ(dict_get("cel", d), nullptr);
  EXPECT_EQ(dict_get("cells", d), nullptr);
  EXPECT_EQ(dict_get(nullptr, d), nullptr);

  // Deleting celltype removes the nodes below cell: the node after "cell"
  // holds only the value entry again.
  const long free_before = xreflist_pool()->count;
  EXPECT_EQ(dict_delete("celltype", d), 1);
  EXPECT_EQ(dict_get("celltype", d), nullptr);
  EXPECT_EQ(dict_get("cell", d), v("1"));
  EXPECT_EQ(dict_delete("cellt", d), 0);
  // 4 nodes (t, y, p, e) and their 4 entries plus the value cell came back.
  EXPECT_EQ(xreflist_pool()->count, free_before + 9);
}

TEST(Dict, CaseInsensitiveFormsKeepFirstCase) {
  dict_init();
  dict* d = makedict();
  dict_insert("cell", d, v("lower"));
  dict_insert_ci("CELL", d, v("upper"));
  EXPECT_EQ(dict_get("cell", d), v("upper"));
  EXPECT_EQ(dict_get_ci("Cell", d), v("upper"));
  EXPECT_EQ(dict_get("CELL", d), nullptr);
  EXPECT_EQ(valueof(d, 'C'), nullptr);
  EXPECT_NE(valueof_ci(d, 'C'), nullptr);
  EXPECT_EQ(printed(d), "upper = cell;\n");
  EXPECT_EQ(dict_delete("CELL", d), 0);
  EXPECT_EQ(dict_delete_ci("CeLl", d), 1);
  EXPECT_EQ(dict_isempty(d), 1);
}

TEST(Dict, EmptyWordAndPrefixDeletion) {
  dict_init();
  dict* d = makedict();
  EXPECT_EQ(dict_delete("", d), 0);  // empty dictionary
  dict_insert("", d, v("root"));
  EXPECT_EQ(valueof(d, '\0'), v("root"));
  EXPECT_EQ(dict_get("", d), v("root"));
  dict_insert("abc", d, v("abc"));
  // A word that is only a prefix: 1, nothing removed.
  EXPECT_EQ(dict_delete("ab", d), 1);
  EXPECT_EQ(dict_get("abc", d), v("abc"));
  EXPECT_EQ(dict_get("", d), v("root"));
  EXPECT_EQ(dict_delete("", d), 1);
  EXPECT_EQ(dict_get("", d), nullptr);
  EXPECT_EQ(dict_delete("abc", d), 1);
  EXPECT_EQ(dict_isempty(d), 1);
}

TEST(Dict, PrintWalksNewestEntriesFirstAndStopsOnWriteFailure) {
  dict_init();
  dict* d = makedict();
  dict_insert("ab", d, v("AB"));
  dict_insert("ac", d, v("AC"));
  dict_insert("a", d, v("A"));
  dict_insert("b", d, v("B"));
  EXPECT_EQ(printed(d), "B = b;\nA = a;\nAC = ac;\nAB = ab;\n");
  // A replaced value keeps its place.
  dict_insert("ab", d, v("AB2"));
  EXPECT_EQ(printed(d), "B = b;\nA = a;\nAC = ac;\nAB2 = ab;\n");

  std::FILE* ro = std::fopen("/dev/full", "w");
  ASSERT_NE(ro, nullptr);
  std::setvbuf(ro, nullptr, _IONBF, 0);
  dict_init_print();
  EXPECT_EQ(dict_print(d, ro), -1);
  std::fclose(ro);
}

TEST(Dict, FirstMadeOrderIsTheReverseListWalk) {
  dict_init();
  dict* d = makedict();
  dict_insert("b", d, v("1"));
  dict_insert("ab", d, v("2"));
  dict_insert("a", d, v("3"));
  std::string key;
  std::vector<std::string> keys;
  walk_first_made(d, key, keys);
  EXPECT_EQ(keys, (std::vector<std::string>{"b", "a", "ab"}));
}

TEST(Dict, NodeOperations) {
  dict_init();
  dict* n = maketrienode();
  EXPECT_EQ(valueof(n, 'x'), nullptr);
  EXPECT_EQ(assign(n, 'x', v("vx")), n);
  EXPECT_EQ(valueof(n, 'x'), v("vx"));
  EXPECT_EQ(assign(n, 'x', v("vx2")), n);
  EXPECT_EQ(n->count, 1);
  EXPECT_EQ(getnew(n, 'y'), n);
  auto* child = static_cast<dict*>(valueof(n, 'y'));
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(dict_isempty(child), 1);
  EXPECT_EQ(getnew(n, 'y'), n);
  EXPECT_NE(valueof(n, 'y'), child);  // replaced by a new node
  EXPECT_EQ(static_cast<dict_entry*>(n->next->value)->key, 'y');  // newest first
  EXPECT_EQ(valueof_ci(n, 'Y'), valueof(n, 'y'));
}

// Random operations against std::map: exact forms, then the forms that
// ignore case (model keyed by the upper-case word).
void random_run(bool ci, unsigned seed) {
  dict_init();
  dict* d = makedict();
  std::map<std::string, std::string> model;
  std::vector<std::string> store;  // keeps the value strings alive
  store.reserve(4000);
  std::mt19937 rng(seed);
  const std::string alphabet = ci ? "abAB" : "abcA";
  auto word = [&] {
    std::string w;
    const int len = static_cast<int>(rng() % 5);
    for (int i = 0; i < len; ++i) w.push_back(alphabet[rng() % alphabet.size()]);
    return w;
  };
  auto norm = [&](std::string w) {
    if (ci) std::transform(w.begin(), w.end(), w.begin(), [](unsigned char c) { return std::toupper(c); });
    return w;
  };
  for (int step = 0; step < 3000; ++step) {
    const std::string w = word();
    const std::string k = norm(w);
    switch (rng() % 3) {
      case 0: {
        store.push_back(w + "#" + std::to_string(step));
        (ci ? dict_insert_ci : dict_insert)(w.c_str(), d, store.back().data());
        model[k] = store.back();
        break;
      }
      case 1: {
        bool prefix = false;
        for (const auto& [mk, mv] : model) prefix = prefix || mk.compare(0, k.size(), k) == 0;
        ASSERT_EQ((ci ? dict_delete_ci : dict_delete)(w.c_str(), d), prefix ? 1 : 0) << w;
        model.erase(k);
        break;
      }
      default: {
        auto* got = static_cast<char*>((ci ? dict_get_ci : dict_get)(w.c_str(), d));
        auto it = model.find(k);
        if (it == model.end()) {
          ASSERT_EQ(got, nullptr) << w;
        } else {
          ASSERT_NE(got, nullptr) << w;
          ASSERT_EQ(std::string(got), it->second) << w;
        }
      }
    }
    ASSERT_EQ(dict_isempty(d), model.empty() ? 1 : 0);
  }
  // The printing walk lists every stored word once, each word before its
  // extensions.
  std::istringstream lines(printed(d));
  std::vector<std::string> seen;
  for (std::string line; std::getline(lines, line);) {
    const auto eq = line.find(" = ");
    ASSERT_NE(eq, std::string::npos);
    const std::string key = line.substr(eq + 3, line.size() - eq - 4);
    ASSERT_EQ(model.at(norm(key)), line.substr(0, eq));
    for (const auto& s : seen) ASSERT_FALSE(s.size() > key.size() && s.compare(0, key.size(), key) == 0);
    seen.push_back(key);
  }
  EXPECT_EQ(seen.size(), model.size());
}

TEST(Dict, RandomOperationsMatchMapExact) { random_run(false, 12345); }
TEST(Dict, RandomOperationsMatchMapIgnoringCase) { random_run(true, 777); }

TEST(Dict, LongWordsHaveNoLengthLimit) {
  dict_init();
  dict* d = makedict();
  const std::string w(5000, 'q');
  dict_insert(w.c_str(), d, v("long"));
  EXPECT_EQ(dict_get(w.c_str(), d), v("long"));
  EXPECT_EQ(printed(d), "long = " + w + ";\n");
  EXPECT_EQ(dict_delete(w.c_str(), d), 1);
  EXPECT_EQ(dict_isempty(d), 1);
}

}  // namespace
