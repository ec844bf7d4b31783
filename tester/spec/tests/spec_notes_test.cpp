// Client notes: posting, merging, notifying registered clients (also when
// they withdraw during the call), reading, dumping; the registry's tracking.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tester/spec/spec_notes.h"
#include "tester/spec/tests/spec_sdb_support.h"

namespace {

using spectest::add_var;
using spectest::val;

std::vector<int> g_calls;
SpecInstance* g_withdrawFrom = nullptr;
int g_withdrawKey = -1;

void client(int key) {
  g_calls.push_back(key);
  if (key == g_withdrawKey) ss_withdrawClient(g_withdrawFrom, key);
}

struct SpecNotes : ::testing::Test {
  void SetUp() override {
    ss_statusClear(0);
    ss_noteClear();
    g_calls.clear();
    g_withdrawKey = -1;
  }
  void TearDown() override {
    while (!Spec.instances.empty()) ss_classCutInstance(Spec.instances[0].instance, Spec.instances[0].key);
    ss_noteClear();
    ss_notification(1, 0);
    ss_statusClear(0);
  }
};

TEST_F(SpecNotes, PostingMergingReadingAndDumping) {
  SpecInstance* in = nullptr;
  SpecInstance* other = nullptr;
  ss_instance(&in);
  ss_instance(&other);
  SpecSymbol* v = add_var(in, 0, "v");
  // Nobody registered: nothing is kept or called.
  SpecValue x = val("1");
  ss_setVarCell(in, v, 4, &x);
  EXPECT_TRUE(Spec.notes.empty());

  ss_classAddInstance(in, nullptr, nullptr, 1, client);
  ss_classAddInstance(in, nullptr, nullptr, 2, client);
  ss_classAddInstance(other, nullptr, nullptr, 3, client);
  ss_setVarCell(in, v, 4, &x);
  ss_setVarCell(in, v, 4, &x);
  ASSERT_EQ(Spec.notes.size(), 1u);
  EXPECT_EQ(Spec.notes[0]->type, 11);
  EXPECT_EQ(Spec.notes[0]->symbol, v);
  EXPECT_EQ(Spec.notes[0]->clientFlags, (std::vector<int>{1, 1, 0}));
  EXPECT_EQ(g_calls, (std::vector<int>{1, 2, 1, 2}));
  // Two saves in a row leave one save note.
  ss_noteAdd(in, 16, -1, nullptr, -1, nullptr);
  ss_noteAdd(in, 16, -1, nullptr, -1, nullptr);
  ss_noteAdd(in, 17, 0, nullptr, 3, nullptr);
  ASSERT_EQ(Spec.notes.size(), 3u);
  // Each unread note once per client, then 0.
  SpecNote n;
  std::vector<int> types;
  while (ss_noteInfo(1, in, 0, &n)) types.push_back(n.type);
  EXPECT_EQ(types, (std::vector<int>{11, 16, 17}));
  EXPECT_EQ(ss_noteInfo(1, in, 0, &n), 0);
  EXPECT_EQ(ss_noteInfo(2, in, 0, &n), 1);
  EXPECT_EQ(ss_noteInfo(3, in, 0, &n), 0);  // a client of another instance
  EXPECT_EQ(ss_noteInfo(9, in, 0, &n), 0);  // an unknown client
  EXPECT_EQ(ss_noteLine(Spec.notes[2]), "NewSpec Note_Exit All clientMap[0 1 0 ]");
  EXPECT_EQ(ss_noteLine(Spec.notes[0]), "NewSpec Note_RowChange v [0]{4\t}[0..0] clientMap[0 0 0 ]");
  // Cutting a note; posting switched off keeps nothing.
  ss_noteCut(Spec.notes[1]);
  EXPECT_EQ(Spec.notes.size(), 2u);
  ss_notification(0, 1);
  ss_noteAdd(in, 2, 5, nullptr, 0, nullptr);
  EXPECT_EQ(Spec.notes.size(), 2u);
  ss_notification(1, 1);
  // A withdrawn entry loses its flag in every note.
  ss_classCutInstance(in, 1);
  EXPECT_EQ(Spec.notes[0]->clientFlags, (std::vector<int>{0, 0}));
  ss_noteClear();
  EXPECT_TRUE(Spec.notes.empty());
  ss_free(other);
  ss_free(in);
}

TEST_F(SpecNotes, AClientMayWithdrawWhileCalled) {
  SpecInstance* in = nullptr;
  ss_instance(&in);
  for (int key = 1; key <= 4; ++key) ss_classAddInstance(in, nullptr, nullptr, key, client);
  g_withdrawFrom = in;
  g_withdrawKey = 2;
  ss_noteAdd(in, 15, 0, nullptr, 0, nullptr);
  EXPECT_EQ(g_calls, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(Spec.instanceCount, 3);
  // Removing entry 2 while a loop tracks entry 3 leaves the result at 2.
  ss_classAddInstance(in, nullptr, nullptr, 5, client);
  ss_trackThisInstance(3);
  ss_classCutInstance(in, 4);  // entry 2 now
  EXPECT_EQ(ss_trackGetResults(), 2);
  ss_trackStop(0);
  // A second registration of the same key only counts a reference.
  ss_classAddInstance(in, nullptr, nullptr, 1, client);
  ss_classCutInstance(in, 1);
  EXPECT_EQ(Spec.instanceCount, 3);
  ss_free(in);
}

}  // namespace
