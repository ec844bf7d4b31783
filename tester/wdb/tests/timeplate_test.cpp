// Time plates and channels: ids through the free-index list, names shared
// with cycles, edges, the pool, pattern-mode codes, maps, state resolution,
// comparison, channel edits, multiplexed tracks, refusal of unsafe wdb.tp
// content, seeded fuzz of the reader, and a save killed midway.
#include "tester/wdb/timeplate.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "tester/util/pb_error.h"
#include "tester/util/pb_string.h"
#include "tester/wdb/pattern.h"
#include "tester/wdb/safefile.h"
#include "tester/wdb/wdbsignal.h"
#include "tests/support/kyp_test.h"

namespace fs = std::filesystem;

namespace {

TIME ps(long v) { return ltoTIME(static_cast<int32_t>(v)); }

// The name is a heap copy held by the plate. After a successful WDBtimePlateInsert the tests leave
// the plate to the database; a refused one they free themselves.
WDBtimePlate* plate(const char* name, long period) {
  WDBtimePlate* p = WDBtimePlateNew();
  p->name = PBcopyStr(name);
  p->period = ps(period);
  return p;
}

int add_signal(int db, const char* name, int dir) {
  WDBsignalRec* r = WDBsignalNew();
  r->name = PBcopyStr(name);
  r->type = WDB_SCALAR;
  r->direction = static_cast<char>(dir);
  return WDBsignalAdd(db, r);
}

bool has_error(int number) {
  for (int i = 0; i < PBinqNumErrors(); ++i)
    if (PBerrorAt(i) && PBerrorAt(i)->number == number) return true;
  return false;
}

TEST(TimePlate, IdsNamesAndFreeIndexes) {
  kyp::test::TempDir tmp;
  std::string dir = (tmp / "db").string();
  int db = WDBopen(dir.c_str(), 1, 8, 4, WDB_TIMEPLATES);
  ASSERT_GE(db, 0);
  EXPECT_EQ(WDBinqPmode(db), 1);
  // A new database hands out ids from 1: the plates take 1 to 3 and the cycle takes 4. Index 0 is
  // passed over until the reopen.
  EXPECT_EQ(WDBtimePlateInsert(db, plate("a", 1000)), 1);
  EXPECT_EQ(WDBtimePlateInsert(db, plate("b", 2000)), 2);
  EXPECT_EQ(WDBtimePlateInsert(db, plate("c", 3000)), 3);
  WDBtimePlate* dup = plate("a", 5);
  EXPECT_EQ(WDBtimePlateInsert(db, dup), -1);
  WDBtimePlateFree(dup);
  // Cycles and plates share one name space, and the id counter.
  EXPECT_EQ(WDBcycleCreate(db, "b", ps(10)), -1);
  EXPECT_EQ(WDBerrorStatus(db, nullptr), 7);
  int cyc = WDBcycleCreate(db, "cyc", ps(7000));
  EXPECT_EQ(cyc, 4);
  WDBtimePlate* clash = plate("cyc", 5);
  EXPECT_EQ(WDBtimePlateInsert(db, clash), -1);
  WDBtimePlateFree(clash);
  EXPECT_EQ(WDBtimePlatePeriod(db, -1), DEFAULT_PERIOD);
  EXPECT_EQ(WDBtimePlatePeriod(db, 99), DEFAULT_PERIOD);
  EXPECT_EQ(WDBtimePlateDelete(db, 2), 0);
  ASSERT_EQ(WDBclose(db), 0);
  // Reopened with ids 1 and 3: the lowest free indexes come first.
  db = WDBopen(dir.c_str(), 1, 8, 4, WDB_TIMEPLATES);
  ASSERT_GE(db, 0);
  // Plates 1 and 3 were saved, so 0, 2 and 4 are free. The cycle with id 4 does not block plate 4,
  // because the two kinds are kept in separate tables.
  EXPECT_EQ(WDBtimePlateInsert(db, plate("x", 1)), 0);
  EXPECT_EQ(WDBtimePlateInsert(db, plate("y", 1)), 2);
  EXPECT_EQ(WDBtimePlateInsert(db, plate("z", 1)), 4);
  TIME t{};
  EXPECT_STREQ(WDBcycleInqById(db, cyc, &t), "cyc");
  EXPECT_EQ(t, ps(7000));
  // Cycle 0 does not exist even though plate 0 now does. Deleting it is refused with status 5, the
  // code for an unknown id.
  EXPECT_EQ(WDBcycleInqById(db, 0, nullptr), nullptr);
  EXPECT_EQ(WDBcycleDelete(db, 0), -2);
  EXPECT_EQ(WDBerrorStatus(db, nullptr), 5);
  int n = 0;
  int* all = WDBtimePlateInqAll(db, &n);
  EXPECT_EQ(std::vector<int>(all, all + n), (std::vector<int>{0, 1, 2, 3, 4}));
  WDBclose(db);
}

TEST(TimePlate, EdgesAndTracks) {
  WDBtimePlate* p = plate("p", 100000);
  // The plate starts without tracks, so the first insert makes level 0 and track 0, with room for
  // 8 edges at once.
  ASSERT_EQ(WDBtimeStateInsert(p, 0, 0, -1, ps(10), 'D'), 0);
  ASSERT_EQ(WDBtimeStateInsert(p, 0, 0, -1, ps(20), 'U'), 0);
  WDBtrack& t = p->levels[0].tracks[0];
  EXPECT_EQ(t.capacity, 8);
  // Position 5 of a track with 2 edges and capacity 2.
  WDBtrack small;
  WDBtimePlateInitTrack(&small);
  // The arrays come from the C heap because the track owns them from here on: the insert makes
  // them larger and WDBtrackMemFree releases them.
  small.edges = static_cast<TIME*>(std::calloc(2, sizeof(TIME)));
  small.edgeVariables = static_cast<char**>(std::calloc(2, sizeof(char*)));
  small.states = static_cast<unsigned char*>(std::malloc(2));
  small.states[0] = 'D', small.states[1] = 'U';
  small.capacity = 2, small.edgeCount = small.stateCount = 2;
  // Inserting at 5 leaves a gap at 2, 3 and 4, which is filled with time zero and state '?', so
  // the count becomes 6. The new capacity is 13, the position 5 plus 8.
  ASSERT_EQ(WDBtrackInsert(&small, 5, ps(50), 'H'), 0);
  EXPECT_EQ(small.capacity, 13);
  EXPECT_EQ(small.edgeCount, 6);
  for (int e = 2; e < 5; ++e) {
    EXPECT_EQ(small.edges[e], zeroTIME);
    EXPECT_EQ(small.states[e], '?');
  }
  WDBtrackMemFree(&small);
  // A bound edge keeps its time on replace.
  ASSERT_EQ(WDBtimeStateInsertVar(p, 0, 0, -1, ps(30), 'X', "tvar"), 0);
  // Edge 2 is bound to the variable tvar, so the 999 is ignored and just the state changes. Edge 0
  // below has no variable and takes both.
  WDBtimeStateReplace(p, 0, 0, 2, ps(999), 'L');
  EXPECT_EQ(t.edges[2], ps(30));
  EXPECT_EQ(t.states[2], 'L');
  WDBtimeStateReplace(p, 0, 0, 0, ps(11), 'U');
  EXPECT_EQ(t.edges[0], ps(11));
  WDBtimeStateDelete(p, 0, 0, 1);
  EXPECT_EQ(t.edgeCount, 2);
  EXPECT_EQ(t.stateCount, 2);
  // Deleting edge 1 moves edge 2 down together with its variable name.
  EXPECT_STREQ(t.edgeVariables[1], "tvar");
  // Deep copy and restore through the check point.
  WDBtimePlate* q = WDBtimePlateNew();
  ASSERT_EQ(WDBtimePlateMemCopy(q, p), 0);
  EXPECT_STREQ(q->levels[0].tracks[0].edgeVariables[1], "tvar");
  // Different pointers with equal text show that the copy owns its strings; a shared pointer would
  // be freed twice below.
  EXPECT_NE(q->levels[0].tracks[0].edgeVariables[1], t.edgeVariables[1]);
  WDBtimePlateFree(q);
  WDBtimePlateFree(p);
}

TEST(TimePlate, PoolAndPatternModes) {
  // The pool is shared by the whole process, so it is emptied first to make the sizes below exact.
  WDBtimePlateDeleteCache();
  std::vector<WDBtimePlate*> plates;
  // One plate more than the pool holds: the last is not kept, so the size stays at 2048.
  for (int i = 0; i < 2049; ++i) plates.push_back(plate("n", 1));
  for (WDBtimePlate* p : plates) WDBtimePlateCachedFree(p);
  EXPECT_EQ(wdbTimePlateCacheSize(), 2048);
  WDBtimePlate* back = WDBtimePlateCachedNew();
  // A plate from the pool comes back reset: the name "n" it had is gone and its id is -1.
  EXPECT_EQ(back->id, -1);
  EXPECT_EQ(back->name, nullptr);
  WDBtimePlateFree(back);
  WDBtimePlateDeleteCache();
  EXPECT_EQ(wdbTimePlateCacheSize(), 0);

  struct Case {
    const char* text;
    int code, result;
  } cases[] = {{"p_ims", 5, 0}, {"Dont_Care", 0, 0}, {"P_LAST_DRIVE", 2, 0}, {"force_or_z", 3, 0},
               {"advantest", 4, 0}, {"whatever", 1, -2}};
  for (const Case& c : cases) {
    // The -9 shows whether code is written at all. Names match in either case and with or without
    // the P_ prefix. An unknown name returns -2 but still sets the default 1, while a null text
    // leaves code alone.
    int code = -9;
    EXPECT_EQ(StringToPmode(&code, c.text), c.result) << c.text;
    EXPECT_EQ(code, c.code) << c.text;
  }
  int code = -9;
  EXPECT_EQ(StringToPmode(&code, nullptr), -2);
  EXPECT_EQ(code, -9);
  EXPECT_STREQ(PmodeToString(5), "P_IMS");
  EXPECT_EQ(PmodeToString(6), nullptr);
  EXPECT_EQ(TesterNameToPmode(&code, "nosuch"), -2);
  EXPECT_EQ(code, 1);
}

TEST(TimePlate, MapsAndResolution) {
  kyp::test::TempDir tmp;
  int db = WDBopen((tmp / "db").c_str(), 1, 8, 4, WDB_SIGNALS | WDB_TIMEPLATES);
  ASSERT_GE(db, 0);
  int s1 = add_signal(db, "s1", 2), s2 = add_signal(db, "s2", 2), s3 = add_signal(db, "s3", 2);
  WDBtimePlate* p = plate("m", 1000);
  // Channel 0 input {s1, s2}, 1 input {s1}, 2 bidirectional {s2, s3}.
  WDBlistInsert(&p->signalLists, 0, s1), WDBlistInsert(&p->signalLists, 0, s2);
  WDBlistInsert(&p->signalLists, 1, s1);
  WDBlistInsert(&p->signalLists, 2, s2), WDBlistInsert(&p->signalLists, 2, s3);
  // The tag gives a channel's direction, and the maps are built from it, so it is set before
  // WDBtimePlateComputeMap.
  p->signalLists.tags[0] = 0, p->signalLists.tags[1] = 0, p->signalLists.tags[2] = 2;
  ASSERT_GE(WDBtimePlateInsert(db, p), 0);
  // Fills three maps from signal id to channel: 0 for input, 1 for output, 2 for bidirectional
  // channels. s2 is in input channel 0 and bidirectional channel 2, so it maps to 0, -1 and 2.
  ASSERT_EQ(WDBtimePlateComputeMap(db, p), 0);
  EXPECT_EQ(p->maps[0][s1], -1);  // two input channels: none
  EXPECT_EQ(p->maps[0][s2], 0);
  EXPECT_EQ(p->maps[1][s2], -1);
  EXPECT_EQ(p->maps[2][s2], 2);
  EXPECT_EQ(p->maps[0][s3], 2);  // only bidirectional: all three
  EXPECT_EQ(p->maps[1][s3], 2);
  // Bidirectional signal, drive value only: input map first.
  WDBsignalRec* r2 = WDBsignalInqByID(db, s2);
  EXPECT_EQ(WDBsignalToSlot(r2, p, 1, 0), 0);
  // With just a compare value the output map counts; s2 has no channel there, so its bidirectional
  // channel 2 is used.
  EXPECT_EQ(WDBsignalToSlot(r2, p, 0, 2), 2);
  int dir = -1;
  EXPECT_EQ(WDBpickTrack(r2, p, 1, 0, &dir), 0);
  EXPECT_EQ(dir, 0);
  // Comparing two plates leaves the table as it was.
  WDBtimePlate* q = WDBtimePlateNew();
  WDBtimePlateMemCopy(q, p);
  // Plate names are unique in a database, so the copy needs another name before it can be
  // inserted.
  std::free(q->name);
  q->name = PBcopyStr("m2");
  ASSERT_GE(WDBtimePlateInsert(db, q), 0);
  int before = 0;
  WDBtimePlateInqAll(db, &before);
  EXPECT_EQ(WDBtimePlatesAreTheSame(db, p, q, 1, 1, 1), 1);
  q->propertyList = 7;
  EXPECT_EQ(WDBtimePlatesAreTheSame(db, p, q, 1, 1, 1), 0);
  int after = 0;
  WDBtimePlateInqAll(db, &after);
  EXPECT_EQ(after, before);
  WDBclose(db);

  // One call of WDBstateResolve: event character, drive and compare codes, keep flag and expected
  // state. With keep set, D becomes Z, H becomes X and d becomes z, so the lower case carries
  // over.
  struct R {
    int event, drive, compare, keep, want;
  } table[] = {{'Q', 0, 2, 0, 'H'}, {'R', 0, 2, 0, 'L'}, {'C', 1, 0, 0, 'U'}, {'D', 0, 0, 0, 'D'},
               {'H', 0, 0, 1, 'X'}, {'D', 0, 0, 1, 'Z'}, {'d', 0, 0, 1, 'z'}, {'L', 0, 5, 0, '?'},
               {'D', 3, 0, 0, 'Z'}, {'L', 0, 4, 0, 'X'}, {'D', 8, 0, 0, '.'}, {'1', 4, 0, 0, 'n'}};
  for (const R& r : table)
    EXPECT_EQ(WDBstateResolve(r.event, r.drive, r.compare, r.keep), r.want) << static_cast<char>(r.event);
}

TEST(TimePlate, DeletedGroupBecomesItsMembers) {
  kyp::test::TempDir tmp;
  int db = WDBopen((tmp / "db").c_str(), 1, 8, 4, WDB_SIGNALS | WDB_TIMEPLATES);
  ASSERT_GE(db, 0);
  int s1 = add_signal(db, "s1", 0), s2 = add_signal(db, "s2", 0), s3 = add_signal(db, "s3", 0);
  WDBsignalRec* g = WDBsignalNew();
  g->name = PBcopyStr("G");
  g->type = WDB_GROUP;
  WDBidInsert(&g->members, s1), WDBidInsert(&g->members, s2);
  int gid = WDBsignalInsert(db, g);
  ASSERT_GT(gid, 0);
  WDBtimePlate* p = plate("g", 1000);
  // Channel 0 lists the group G and then s3. After the delete it must read s1, s2, s3: the members
  // take the group's position, ahead of s3, instead of going to the end.
  WDBlistInsert(&p->signalLists, 0, gid), WDBlistInsert(&p->signalLists, 0, s3);
  p->signalLists.tags[0] = 0;
  ASSERT_GE(WDBtimePlateInsert(db, p), 0);
  ASSERT_EQ(WDBtimePlateComputeMap(db, p), 0);
  ASSERT_EQ(WDBsignalDelete(db, gid), 0);
  // The group's place in the list holds its members, and the map follows.
  const WDBidList& l = p->signalLists.lists[0];
  ASSERT_EQ(l.len, 3);
  EXPECT_EQ(l.ids[0], s1);
  EXPECT_EQ(l.ids[1], s2);
  EXPECT_EQ(l.ids[2], s3);
  EXPECT_EQ(p->maps[0][s1], 0);
  EXPECT_EQ(p->maps[0][s2], 0);
  WDBclose(db);
}

TEST(TimePlate, CompareSortAndClean) {
  int ids[] = {5, 9, 1};
  WDBidSort(ids, 3);
  EXPECT_EQ(std::vector<int>(ids, ids + 3), (std::vector<int>{9, 5, 1}));
  std::mt19937 rng(7);
  std::vector<int> v(200);
  for (int& x : v) x = static_cast<int>(rng() % 50);
  WDBidSort(v.data(), static_cast<int>(v.size()));
  // Ascending in reverse order means descending. With 200 values below 50 some are bound to be
  // equal, so the sort is tried on duplicates too.
  EXPECT_TRUE(std::is_sorted(v.rbegin(), v.rend()));

  WDBtrack a, b;
  WDBtimePlateInitTrack(&a);
  WDBtimePlateInitTrack(&b);
  WDBtrackInsert(&a, -1, ps(1000), 'D');
  WDBtrackInsert(&b, -1, ps(1001), 'D');
  // The last argument is the allowed difference: edges at 1000 and 1001 agree within 1 and differ
  // within 0.
  EXPECT_EQ(WDBtimePlateCompareTracks(&a, &b, ps(1)), 1);
  EXPECT_EQ(WDBtimePlateCompareTracks(&a, &b, zeroTIME), 0);
  WDBtrackMemFree(&a);
  WDBtrackMemFree(&b);

  WDBtrack t;
  WDBtimePlateInitTrack(&t);
  const char states[] = "DDDU?";
  // The edges lie at 0, 10, 20, 30 and 100. Cleaning for a period of 100 leaves three: the run of
  // three D shrinks to two, and the '?' at the end of the period goes.
  for (int i = 0; i < 5; ++i) WDBtrackInsert(&t, -1, ps(i < 4 ? 10 * i : 100), states[i]);
  WDBcleanTrack(&t, ps(100));
  ASSERT_EQ(t.edgeCount, 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(t.states), 3), "DDU");
  WDBtrackMemFree(&t);
}

TEST(TimePlate, ChannelsAndMux) {
  kyp::test::TempDir tmp;
  int db = WDBopen((tmp / "db").c_str(), 1, 8, 4, WDB_SIGNALS | WDB_TIMEPLATES);
  ASSERT_GE(db, 0);
  int m0 = add_signal(db, "m0", 0), m1 = add_signal(db, "m1", 0), other = add_signal(db, "o", 0);
  WDBsignalRec* mux = WDBsignalNew();
  mux->name = PBcopyStr("mux");
  mux->type = WDB_MUX;
  mux->direction = 0;
  WDBidInsert(&mux->sources, m0);
  WDBidInsert(&mux->sources, m1);
  int muxId = WDBsignalInsert(db, mux);
  ASSERT_GE(muxId, 0);
  WDBtimePlate* p = plate("mx", 100000);
  WDBlistInsert(&p->signalLists, 0, muxId);
  WDBlistInsert(&p->signalLists, 1, other);
  WDBtimeStateInsert(p, 0, 0, -1, zeroTIME, 'D');
  WDBtimeStateInsert(p, 0, 0, -1, ps(70000), 'U');
  WDBtimeStateInsert(p, 0, 1, -1, ps(5), 'U');
  ASSERT_GE(WDBtimePlateInsert(db, p), 0);
  int added = -1;
  // Channel 0 belongs to the mux signal, whose two sources share the period of 100000. Splitting
  // it gives each source half: m0 keeps 0 to 50000 and m1 gets the rest.
  WDBdemuxMuxedSlots(db, p, 0, 1, &added);
  EXPECT_EQ(added, 1);  // two member channels, the mux channel gone
  ASSERT_EQ(p->signalLists.used, 3);
  EXPECT_EQ(p->signalLists.lists[0].ids[0], m0);
  EXPECT_EQ(p->signalLists.lists[1].ids[0], m1);
  EXPECT_EQ(p->signalLists.lists[2].ids[0], other);
  const WDBtrack& t0 = p->levels[0].tracks[0];
  // The U at 70000 lies outside the half of m0, so its track is D at 0 and '?' from 50000.
  ASSERT_EQ(t0.edgeCount, 2);
  EXPECT_EQ(t0.states[0], 'D');
  EXPECT_EQ(t0.edges[1], ps(50000));
  EXPECT_EQ(t0.states[1], '?');
  const WDBtrack& t1 = p->levels[0].tracks[1];
  ASSERT_GE(t1.edgeCount, 2);
  // m1 is idle before 50000. There it takes D, the state the shared track was in at that time,
  // since the U comes later, at 70000.
  EXPECT_EQ(t1.states[0], '?');
  EXPECT_EQ(t1.edges[1], ps(50000));
  EXPECT_EQ(t1.states[1], 'D');
  // The channel of the other signal moved from 1 to 2, and its track moved with it.
  EXPECT_EQ(p->levels[0].tracks[2].states[0], 'U');
  // Deleting the last signal of a channel removes it; the next moves down.
  WDBidList gone = NULL_LIST;
  WDBidInsert(&gone, m0);
  WDBtimePlateDeleteSignals(db, &gone);
  WDBidListFree(&gone);
  ASSERT_EQ(p->signalLists.used, 2);
  EXPECT_EQ(p->signalLists.lists[0].ids[0], m1);
  EXPECT_EQ(p->levels[0].trackCount, 2);
  // Insert, move and pack channels.
  EXPECT_EQ(WDBtimePlateInsertSlotTrack(p, 0), 1);
  EXPECT_EQ(p->signalLists.used, 3);
  EXPECT_EQ(WDBtimePlateIsEmptySlotTrack(p, 0), 1);
  EXPECT_EQ(WDBtimePlateFindFreeSlot(p), 0);
  EXPECT_EQ(WDBtimePlateMoveSlotTrack(p, 2, 0), 1);
  EXPECT_EQ(p->signalLists.lists[0].ids[0], other);
  EXPECT_EQ(WDBtimePlatePackSlotTrack(p), 1);
  EXPECT_EQ(p->signalLists.used, 3);
  // Multiplexable: tracks active in separate windows.
  WDBtimePlate* m = plate("can", 100);
  // A period of 100 gives each of two tracks a window of 50. Track 0 is active until 50 and track
  // 1 from 50 on, so they can share. The later edge at 20 makes track 1 active in the window of
  // track 0, and sharing is refused.
  WDBtimeStateInsert(m, 0, 0, -1, zeroTIME, 'D');
  WDBtimeStateInsert(m, 0, 0, -1, ps(50), '?');
  WDBtimeStateInsert(m, 0, 1, -1, ps(50), 'U');
  EXPECT_EQ(WDBcanMuxTracks(m, 0, 0, 2), 1);
  WDBtimeStateInsert(m, 0, 1, -1, ps(20), 'D');
  EXPECT_EQ(WDBcanMuxTracks(m, 0, 0, 2), 0);
  WDBtimePlateFree(m);
  WDBclose(db);
}

TEST(TimePlate, RowDurationAndCycles) {
  kyp::test::TempDir tmp;
  int db = WDBopen((tmp / "db").c_str(), 1, 8, 4, WDB_TIMEPLATES | WDB_PATTERNS);
  ASSERT_GE(db, 0);
  int tp = WDBtimePlateInsert(db, plate("t", 300000));
  int cyc = WDBcycleCreate(db, "c", ps(40000));
  WDBpatternRow* row = WDBpatternNew(db);
  row->setTimePlate(static_cast<int16_t>(tp));
  // Without a cycle the row lasts as long as its plate. A cycle overrides that, 40000 in place of
  // 300000, but the plate handed back through the third argument is still the row's own.
  EXPECT_EQ(WDBrowDuration(db, row, nullptr), ps(300000));
  row->setCycle(static_cast<int16_t>(cyc));
  WDBtimePlate* out = nullptr;
  EXPECT_EQ(WDBrowDuration(db, row, &out), ps(40000));
  EXPECT_EQ(out, WDBtimePlateInqByID(db, tp));
  WDBkey key = zeroKey;
  ASSERT_GE(WDBpatternInsert(db, -1, &key, WDB_BY_ROW, row), 0);
  WDBpatternFree(db, row);
  WDBkey len;
  WDBpatternLength(db, -1, &len);
  EXPECT_EQ(len.duration, ps(40000));
  // A new cycle value reaches the stored pattern length without a further call, whereas the delete
  // below is followed by WDBpatternUpdatePeriods before the length is read.
  EXPECT_EQ(WDBcycleSetValue(db, cyc, ps(45000)), 0);
  WDBpatternLength(db, -1, &len);
  EXPECT_EQ(len.duration, ps(45000));
  // A row whose cycle was deleted lasts its plate's period.
  EXPECT_EQ(WDBcycleDelete(db, cyc), 0);
  WDBpatternUpdatePeriods(db, WDBtimePlateInqByID(db, tp));
  WDBpatternLength(db, -1, &len);
  EXPECT_EQ(len.duration, ps(300000));
  WDBclose(db);
}

// ---- unsafe and damaged wdb.tp ----

const char* kGood =
    "TIMEPLATES 8 1\nD 2\n1\n2\nab\n100000\n1\n*\n1\n1\n0\n1\n5\n-1\n-1\n50000\n1\n"
    "2 2 -1 -1 -1 -1 1\n0\n*\n40000\nv1\nDU\n0\n\n16 1\n3\n1\nc\n5000\n";

TEST(TimePlateFile, RefusesUnsafeContent) {
  kyp::test::TempDir tmp;
  // Starts from an empty directory and an empty error list, so that the result and any error
  // belong to this text alone. A slot that did open is closed at once.
  auto open_with = [&](const std::string& text) {
    fs::path dir = tmp / "db";
    fs::remove_all(dir);
    fs::create_directories(dir);
    kyp::test::write_file(dir / "wdb.tp", text);
    PBclearError();
    int db = WDBopen(dir.c_str(), 0, 8, 4, WDB_TIMEPLATES);
    bool ok = db >= 0;
    if (ok) WDBclose(db);
    return ok;
  };
  // The unchanged text has to open, or the refusals below would prove nothing.
  ASSERT_TRUE(open_with(kGood));
  // Replaces the first match, so each `from` carries enough of its neighbours to hit the intended
  // item; a bare 1 would match in several places.
  auto with = [&](const std::string& from, const std::string& to) {
    std::string t = kGood;
    size_t at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return t.replace(at, from.size(), to);
  };
  const std::pair<std::string, std::string> bad[] = {
      {"TIMEPLATES 8 1", "TIMEPLATES 8 -1"},        // negative plate count
      {"TIMEPLATES 8 1", "TIMEPLATES 8 99999999"},  // more plates than the file holds
      {"TIMEPLATES 8", "TIMEPLATES 9"},             // unknown version
      {"\n1\n2\nab", "\n-5\n2\nab"},                // negative id
      {"\n1\n2\nab", "\n2147483647\n2\nab"},        // absurd id
      {"100000\n1\n*", "100000\n-3\n*"},            // negative slot count
      {"50000\n1\n2 2", "50000\n999999\n2 2"},      // absurd track count
      {"2 2 -1", "-2 2 -1"},                        // negative edge count
      {"2 2 -1", "2 999999999 -1"},                 // absurd state count
      {"DU\n", "Dq\n"},                             // bad state character
      {"100000\n1\n*", "1234567890123456789\n1\n*"},  // time of 19 digits
      {"\n2\nab\n", "\n9\nab\n"},                   // name longer than the file line
      {"16 1\n3\n", "16 1\n16\n"},                  // cycle index at the capacity
      {"16 1\n3\n", "16 1\n0\n"},                   // cycle index 0
      {"16 1\n", "99999 1\n"},                      // capacity beyond a short
      {"16 1\n", "16 -1\n"},                        // negative cycle count
      {"5000\n", "5000\nextra\n"},                  // data after the last item
  };
  for (const auto& [from, to] : bad) {
    EXPECT_FALSE(open_with(with(from, to))) << to;
    EXPECT_TRUE(has_error(87)) << to;
  }
}

// Older file versions: the items a version lacks take their defaults.
TEST(TimePlateFile, OlderVersionsReadWithDefaults) {
  kyp::test::TempDir tmp;
  struct Case {
    const char* text;
    int pmode, tracks, spare0, strobe;
  } cases[] = {
      // Version 5: no period or edge variables, no multiplier, no cycles;
      // any character heads the pattern-mode line.
      {"TIMEPLATES 5 1\n~ 3\n1\n2\nab\n100000\n1\n0\n-1\n-1\n50000\n1\n"
       "2 2 -1 7 8 9 1\n10\n20\nDU\n0\n",
       3, 1, 7, 1},
      // Version 1: no pattern-mode line, no spare ids or strobe, so an empty
      // track after the used one still counts (strobe 0, not 1).
      {"TIMEPLATES 1 1\n1\n2\nab\n100000\n1\n0\n-1\n-1\n50000\n2\n"
       "2 2 -1\n10\n20\nDU\n0\n0 0 -1\n0\n",
       1, 2, 0, 0},
  };
  for (const Case& c : cases) {
    fs::path dir = tmp / "old";
    fs::remove_all(dir);
    fs::create_directories(dir);
    kyp::test::write_file(dir / "wdb.tp", c.text);
    int db = WDBopen(dir.c_str(), 0, 8, 4, WDB_TIMEPLATES);
    ASSERT_GE(db, 0) << c.text;
    // Version 5 gives mode 3 in its "~ 3" line; version 1 has no such line and falls back to 1,
    // the mode of a new database.
    EXPECT_EQ(WDBinqPmode(db), c.pmode);
    const WDBtimePlate* p = WDBtimePlateInqByID(db, 1);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->name, "ab");
    EXPECT_EQ(p->multiplier, 1);
    EXPECT_EQ(p->periodVariable, nullptr);
    ASSERT_EQ(p->levelCount, 1);
    EXPECT_EQ(p->levels[0].trackCount, c.tracks);
    const WDBtrack& t = p->levels[0].tracks[0];
    ASSERT_EQ(t.edgeCount, 2);
    EXPECT_EQ(t.edges[1], ps(20));
    EXPECT_EQ(t.edgeVariables[0], nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(t.states), 2), "DU");
    // In version 5 the track line "2 2 -1 7 8 9 1" ends in three spare ids and the strobe, hence 7
    // and 1. In version 1 it stops after -1, and both are 0.
    EXPECT_EQ(t.spareIds[0], c.spare0);
    EXPECT_EQ(t.strobe, c.strobe);
    EXPECT_EQ(WDBcycleInqFirst(db, nullptr, nullptr), -1);
    WDBclose(db);
  }
}

// A track of one edge and three states (a shape the file allows) takes an
// inserted edge without writing past its arrays.
TEST(TimePlateFile, InsertIntoTrackWithMoreStatesThanEdges) {
  kyp::test::TempDir tmp;
  fs::path dir = tmp / "db";
  fs::create_directories(dir);
  kyp::test::write_file(dir / "wdb.tp",
                        "TIMEPLATES 8 1\nD 2\n1\n2\nab\n100000\n1\n*\n1\n1\n0\n1\n5\n-1\n-1\n50000\n1\n"
                        "1 3 -1 -1 -1 -1 1\n0\n*\nDUD\n0\n\n16 1\n3\n1\nc\n5000\n");
  int db = WDBopen(dir.c_str(), 0, 8, 4, WDB_TIMEPLATES);
  ASSERT_GE(db, 0);
  WDBtimePlate* p = WDBtimePlateInqByName(db, "ab");
  ASSERT_NE(p, nullptr);
  WDBtrack& t = p->levels[0].tracks[0];
  ASSERT_EQ(t.edgeCount, 1);
  ASSERT_EQ(t.stateCount, 3);
  // The new state goes ahead of DUD from the file and gives UDUD, while the edges grow from 1 to
  // 2. The states are the longer array, so the capacity has to cover their count of 4 and not just
  // the edges.
  ASSERT_EQ(WDBtrackInsert(&t, 0, ps(10), 'U'), 0);
  EXPECT_EQ(t.edgeCount, 2);
  ASSERT_EQ(t.stateCount, 4);
  EXPECT_GE(t.capacity, t.stateCount);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(t.states), 4), "UDUD");
  WDBclose(db);
}

// Damages a copy of `valid` in one of four ways, chosen by the round: cut it short, flip three
// random bits, insert an awkward number, or erase up to 8 characters. `valid` must not be empty,
// as its size is used as a modulus.
std::string mutate(const std::string& valid, std::mt19937& rng, int round) {
  std::string t = valid;
  switch (round % 4) {
    case 0: t.resize(rng() % t.size()); break;
    case 1:
      for (int k = 0; k < 3; ++k) t[rng() % t.size()] ^= static_cast<char>(1u << (rng() % 8));
      break;
    case 2: {
      static const char* big[] = {"2147483647", "-2147483648", "99999999999999", "-1", "65536", "40000"};
      t.insert(rng() % t.size(), big[rng() % 6]);
      break;
    }
    case 3: t.erase(rng() % t.size(), 1 + rng() % 8); break;
  }
  return t;
}

TEST(TimePlateFile, SeededFuzz) {
  kyp::test::TempDir tmp;
  fs::path dir = tmp / "db";
  // A constant seed gives the same 400 texts on each run, 100 for each kind of damage.
  std::mt19937 rng(20109);
  for (int round = 0; round < 400; ++round) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    kyp::test::write_file(dir / "wdb.tp", mutate(kGood, rng, round));
    int db = WDBopen(dir.c_str(), 0, 8, 4, WDB_TIMEPLATES);
    // A damaged text may still be valid, so either result is allowed. What counts is that the
    // reader survives, and that a text it accepts yields at most the one plate of kGood.
    if (db >= 0) {
      int n = 0;
      WDBtimePlateInqAll(db, &n);
      EXPECT_LE(n, 1);
      WDBclose(db);
    }
    PBclearError();
  }
}

// A save killed at its rename leaves the old file readable.
TEST(TimePlateFile, KilledSaveKeepsOldFile) {
  kyp::test::TempDir tmp;
  std::string dir = (tmp / "db").string();
  int db = WDBopen(dir.c_str(), 1, 8, 4, WDB_TIMEPLATES);
  WDBtimePlateInsert(db, plate("old", 1000));
  ASSERT_EQ(WDBclose(db), 0);
  std::string before = kyp::test::read_file(fs::path(dir) / "wdb.tp");
  pid_t pid = fork();
  if (pid == 0) {
    int d = WDBopen(dir.c_str(), 1, 8, 4, WDB_TIMEPLATES);
    WDBtimePlateInsert(d, plate("new", 2000));
    // Set after the open and the insert, so the save is what triggers it. The first call ends the
    // child with 9, whichever step it is; a save that ran through without the hook would end with
    // 0 and fail the check below.
    wdb::safeFileHook = [](int) { _exit(9); };
    WDBtimePlateSave(d, nullptr);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 9);
  // The old file must be the same byte for byte; the reopen below then shows that it still reads
  // and holds just the old plate.
  EXPECT_EQ(kyp::test::read_file(fs::path(dir) / "wdb.tp"), before);
  db = WDBopen(dir.c_str(), 0, 8, 4, WDB_TIMEPLATES);
  ASSERT_GE(db, 0);
  EXPECT_NE(WDBtimePlateInqByName(db, "old"), nullptr);
  EXPECT_EQ(WDBtimePlateInqByName(db, "new"), nullptr);
  WDBclose(db);
}

}  // namespace
