// The hierarchy name file: byte layout, loading, roots and paths, dump
// output, lazy load and release, and corrupt files (exit status 2).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "lib/xpt/sim_symtab.h"
#include "lib/xpt/tests/nam_test_util.h"
#include "lib/xpt/tests/xpt_test_util.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_nam.h"
#include "lib/xpt/xpt_nam_query.h"
#include "lib/xpt/xptio.h"

using namespace nam_test;
using kyp::test::TempDir;
using kyp::test::write_file;

namespace {

// The minimal file of the format description, byte by byte.
const unsigned char kMinimal[] = {
    0x00, 0x00, 0x0D, 0x48, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01,  // header
    0x00, 0x04, 0x74, 0x6F, 0x70, 0x00,                                      // "top"
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x02, 0x61, 0x00,                                                  // port "a"
    0x00, 0x02, 0x67, 0x31,                                                  // slot "g1"
    0x00, 0x00, 0x00, 0x01,                                                  // component: model 1
    0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x05,                          // pin word 1, net 5
    0x00, 0x00, 0x00, 0x03,                                                  // slot: element 3
};
// The length is passed because the bytes contain zeros; built as a C string it would end at the
// very first byte.
const std::string kMinimalBytes(reinterpret_cast<const char*>(kMinimal), sizeof kMinimal);

// Feeds file contents straight to read_nam, so most tests need neither a circuit name nor a change
// of directory. The hierarchy and the symbol table are global, so the data is released both before
// and after each test.
class NamFile : public ::testing::Test {
 protected:
  void SetUp() override {
    xpt_free_nam_data();
    // Nets above the first number and elements above the second are refused by the loader.
    kyp_env.ckt_nets = kDesignNets;
    kyp_env.ckt_elements = kDesignElements;
  }
  void TearDown() override { xpt_free_nam_data(); }

  // Loads bytes through read_nam as a caller would.
  void load_bytes(const std::string& bytes, int dump = 0) {
    // A running number gives each load its own file, since a test may load several.
    auto path = dir_ / ("f" + std::to_string(files_++) + ".nam");
    write_file(path, bytes);
    int fd = ::open(path.c_str(), O_RDONLY);
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_GE(fd, 0);
    read_nam(fd, dump);
    ::close(fd);
  }

  // Goes through every bucket and its whole chain, because symbols of all kinds share one table.
  static int count_kind(int kind) {
    int n = 0;
    for (int b = 0; b < SIM_HASH_BUCKETS; ++b)
      for (sim_symbol* s = hashtab[b]; s; s = s->next) n += s->kind == kind;
    return n;
  }

  TempDir dir_;
  int files_ = 0;
};

// Checks the test's own builder against the documented bytes first, since the other tests depend
// on the files it makes. Then the library's writers must give the same bytes, and the loader must
// read them back.
TEST_F(NamFile, MinimalExampleIsByteExactBothWaysAndLoads) {
  EXPECT_EQ(nam_file({{"top", 0, {"a"}, {"g1"}, {}}}, {{1, {{1, 5}}, {3}, {}}}), kMinimalBytes);

  // The library's own writers produce the same bytes.
  auto path = dir_ / "written.nam";
  FILE* fp = std::fopen(path.c_str(), "wb");
  // Version, model count and component count, each as four bytes with the highest first: 3400 is
  // 00 00 0D 48.
  kyp_nam_header header{3400, 1, 1};
  // The flag comes first, then the numbers of ports, slots and nodes, which tell the loader how
  // many names follow.
  kyp_nam_model model{0, 1, 1, 0};
  NamCompPin pin{1, 5};
  ASSERT_EQ(xptfPutNamHeader(fp, &header), 0);
  // A name is stored with its length in front and filled up with a zero to an even length: "top"
  // takes 4 bytes and "a" takes 2, while "g1" already has 2 and gets no zero.
  ASSERT_EQ(xptfPutName(fp, "top"), 0);
  ASSERT_EQ(xptfPutNamModel(fp, &model), 0);
  ASSERT_EQ(xptfPutName(fp, "a"), 0);
  ASSERT_EQ(xptfPutName(fp, "g1"), 0);
  ASSERT_EQ(xptfPutConstInt(fp, 1), 0);
  ASSERT_EQ(xptfPutNamCompPin(fp, &pin), 0);
  ASSERT_EQ(xptfPutConstInt(fp, 3), 0);
  // Closed before the file is read back, since the stream may still hold bytes in its buffer.
  std::fclose(fp);
  EXPECT_EQ(kyp::test::read_file(path), kMinimalBytes);

  load_bytes(kMinimalBytes);
  EXPECT_EQ(kyp_env.nam_loaded, 1);
  EXPECT_EQ(xpt_nam_data.version, 3400);
  ASSERT_EQ(xpt_nam_data.model_count, 1);
  ASSERT_EQ(xpt_nam_data.comp_count, 1);
  // Models, components, port names and slots are counted from 1, but the pins of a component from
  // 0.
  const xpt_nam_model& m = xpt_nam_data.models[1];
  EXPECT_STREQ(m.name, "top");
  EXPECT_EQ(m.port_count, 1);
  EXPECT_EQ(m.comp_count, 1);
  EXPECT_EQ(m.node_count, 0);
  EXPECT_STREQ(m.port_names[1], "a");
  EXPECT_STREQ(m.comp_names[1], "g1");
  const xpt_nam_comp& c = xpt_nam_data.comps[1];
  EXPECT_EQ(c.model, 1);
  EXPECT_EQ(c.pins[0].pin, 1);
  EXPECT_EQ(c.pins[0].net, 5);
  // A positive slot names a circuit element and a negative one a component, so 3 is element 3 and
  // -3 would be component 3.
  EXPECT_EQ(c.slots[1], 3);
  EXPECT_EQ(xpt_nam_data.comp_paths[1], nullptr) << "the root has no path";
  EXPECT_STREQ(xpt_nam_data.comp_model_names[1], "top");
  // Component symbols stand for paths, and the root has none.
  EXPECT_EQ(count_kind(SIM_SYM_NAM_COMP), 0);
  ASSERT_EQ(count_kind(SIM_SYM_NAM_MODEL), 1);
  // Other names and kinds can share the bucket, so the chain is followed to the first model
  // symbol; with one model loaded that must be "top".
  sim_symbol* s = hashtab[hash_str("top")];
  while (s && s->kind != SIM_SYM_NAM_MODEL) s = s->next;
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s->name, "top");
  EXPECT_EQ(s->value.num, 1);
  EXPECT_EQ(s->pin, 0);
  EXPECT_EQ(s->spare, -1);
}

// In this file the children come before their parents and the root is component 7, so paths can
// only be built by walking down from the root once everything has been read.
TEST_F(NamFile, PathsAreBuiltDepthFirstBelowTheHighestModelOneComponent) {
  load_bytes(design_file());
  const char* expected[] = {nullptr, "u1.add0.carry", "u1.add0", "u1", "u2.add0.carry",
                            "u2.add0", "u2", nullptr};
  const char* models[] = {nullptr, "cell", "adder", "alu", "cell", "adder", "alu", "top"};
  for (int c = 1; c <= 7; ++c) {
    if (expected[c])
      EXPECT_STREQ(xpt_nam_data.comp_paths[c], expected[c]) << c;
    else
      EXPECT_EQ(xpt_nam_data.comp_paths[c], nullptr) << c;
    EXPECT_STREQ(xpt_nam_data.comp_model_names[c], models[c]) << c;
  }
  // Seven components less the root, which has no path and so no symbol.
  EXPECT_EQ(count_kind(SIM_SYM_NAM_COMP), 6);
  EXPECT_EQ(count_kind(SIM_SYM_NAM_MODEL), 4);
}

// A component that cannot be reached from the root is loaded without complaint, but gets neither a
// path nor a model name.
TEST_F(NamFile, RootRules) {
  // Two components of model 1: the higher one is the root; the other gets a
  // path only when a slot below the root names it.
  load_bytes(nam_file({{"top", 0, {}, {"s"}, {}}, {"leaf", 0, {}, {}, {}}},
                      {{1, {}, {-3}, {}}, {1, {}, {-1}, {}}, {2, {}, {}, {}}, {1, {}, {0}, {}}}));
  // Component 4 is the root and its only slot holds 0, so the walk ends there. Components 1 to 3
  // stay without a path although they refer to each other.
  EXPECT_EQ(xpt_nam_data.comp_paths[4], nullptr);
  EXPECT_EQ(xpt_nam_data.comp_paths[1], nullptr) << "not reached from the root";
  EXPECT_EQ(xpt_nam_data.comp_paths[2], nullptr);
  EXPECT_EQ(xpt_nam_data.comp_paths[3], nullptr);
  EXPECT_STREQ(xpt_nam_data.comp_model_names[4], "top");
  EXPECT_EQ(xpt_nam_data.comp_model_names[1], nullptr);
  xpt_free_nam_data();

  // No component of model 1: root index 0, no paths, no kind-28 symbols.
  load_bytes(nam_file({{"top", 0, {}, {}, {}}, {"sub", 0, {}, {"x"}, {}}},
                      {{2, {}, {0}, {}}, {2, {}, {-1}, {}}}));
  EXPECT_STREQ(xpt_nam_data.comp_model_names[0], XPT_NAM_NO_KNOWN_NAME);
  // Component 2 holds component 1 in its slot, but without a root no walk begins and neither gets
  // a path.
  EXPECT_EQ(xpt_nam_data.comp_paths[1], nullptr);
  EXPECT_EQ(xpt_nam_data.comp_paths[2], nullptr);
  EXPECT_EQ(count_kind(SIM_SYM_NAM_COMP), 0);
}

// Both slots of the root hold -1. They are visited in order, so the path "second" replaces
// "first", but the symbol made for "first" remains and both names still lead to component 1.
TEST_F(NamFile, ComponentReachedTwiceKeepsTheLaterPathAndBothSymbols) {
  load_bytes(nam_file({{"top", 0, {}, {"first", "second"}, {}}, {"sub", 0, {}, {"g"}, {}}},
                      {{2, {}, {2}, {}}, {1, {}, {-1, -1}, {}}}));
  EXPECT_STREQ(xpt_nam_data.comp_paths[1], "second");
  EXPECT_EQ(count_kind(SIM_SYM_NAM_COMP), 2);
  EXPECT_EQ(xpt_get_one_inst_comp_num("first", 0), 1);
  EXPECT_EQ(xpt_get_one_inst_comp_num("second", 0), 1);
}

// Net 0 and the net count itself are the two ends of the allowed range, checked for a pin and a
// node; the corrupt files below go one past it.
TEST_F(NamFile, NetsUpToTheCircuitNetCountAndNetZeroAreAccepted) {
  load_bytes(nam_file({{"top", 0, {"a", "b"}, {}, {"n"}}}, {{1, {{1, 0}, {2, kDesignNets}}, {}, {kDesignNets}}}));
  EXPECT_EQ(xpt_nam_data.comps[1].pins[1].net, kDesignNets);
}

// Lists are printed six to a row. Thirteen ports give two full rows and a row of one, while six
// slots fill one row exactly and must not be followed by an empty one. A list with no entries is
// left out together with its heading.
TEST_F(NamFile, DumpPrintsEveryModelAndComponent) {
  std::vector<std::string> ports;
  for (int i = 1; i <= 13; ++i) ports.push_back("p" + std::to_string(i));
  std::vector<int32_t> nets = {1, 2, 3, 4, 5, 6};
  std::vector<std::pair<int32_t, int32_t>> pins;
  // The nets repeat 0 to 4, so the thirteenth pin, with i = 12, is on net 2, the last number in
  // the expected port list.
  for (int i = 0; i < 13; ++i) pins.push_back({i, i % 5});
  std::string bytes = nam_file(
      {{"top", 9, ports, {"s1", "s2", "s3", "s4", "s5", "s6"}, {}}, {"empty", 0, {}, {}, {}}},
      {{2, {}, {}, {}}, {1, pins, {-1, 1, 2, 3, 4, 5}, {}}}, 0);
  testing::internal::CaptureStdout();
  load_bytes(bytes, 1);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            "Model count = 2\n"
            "Comp count  = 2\n"
            "***********************Model 1 ****************************\n"
            "Model name = top\n"
            "   model_flag = 9\n"
            "   Port count = 13\n"
            "   Comp count = 6\n"
            "   Net count  = 0\n"
            "   List of Ports\n\tp1 p2 p3 p4 p5 p6 \n\tp7 p8 p9 p10 p11 p12 \n\tp13 \n"
            "   List of Components\n\ts1 s2 s3 s4 s5 s6 \n"
            "\n"
            "***********************Model 2 ****************************\n"
            "Model name = empty\n"
            "   model_flag = 0\n"
            "   Port count = 0\n"
            "   Comp count = 0\n"
            "   Net count  = 0\n"
            "\n\n\n"
            "*************************Component 1 ****************************\n"
            "Model Number = 2\n"
            "*************************Component 2 ****************************\n"
            "Model Number = 1\n"
            "   Port Net  Numbers\n\t0 1 2 3 4 0 \n\t1 2 3 4 0 1 \n\t2 \n"
            "   Comp Numbers\n\t-1 1 2 3 4 5 \n");
}

TEST_F(NamFile, LazyLoadOnFirstQueryAndReleaseRemovesOnlyHierarchySymbols) {
  // A symbol of another kind, put in before the load, shows later that the release takes out only
  // the hierarchy's own symbols.
  sim_symbol* keep = sim_install("lazy_keep_net", SIM_SYM_NET, 4);
  ASSERT_NE(keep, nullptr);
  write_file(dir_ / "design.nam", design_file());
  xpt_test::ScopedCwd cwd(dir_.path());
  kyp_env.ckt_name = "design";
  // Setting the circuit name must not load anything; the version query that follows does.
  EXPECT_EQ(kyp_env.nam_loaded, 0);
  EXPECT_EQ(get_nam_file_version_number(), 3400);
  EXPECT_EQ(kyp_env.nam_loaded, 1);
  EXPECT_EQ(xpt_get_nam_scomp_count(), 7);
  EXPECT_EQ(count_kind(SIM_SYM_NAM_MODEL), 4);

  xpt_free_nam_data();
  EXPECT_EQ(kyp_env.nam_loaded, 0);
  EXPECT_EQ(xpt_nam_data.models, nullptr);
  EXPECT_EQ(xpt_nam_data.comp_count, 0);
  EXPECT_EQ(count_kind(SIM_SYM_NAM_MODEL), 0);
  EXPECT_EQ(count_kind(SIM_SYM_NAM_COMP), 0);
  // The same pointer is expected, so the symbol was neither removed nor installed again.
  EXPECT_EQ(sim_lookup_specific_type("lazy_keep_net", SIM_SYM_NET), keep);
  EXPECT_EQ(xpt_get_nam_port_name(2, 0), nullptr) << "the port queries do not load";
  EXPECT_EQ(kyp_env.nam_loaded, 0);
  EXPECT_EQ(xpt_get_nam_smodel_count(), 4) << "a count query loads again";
  xpt_free_nam_data();

  // A missing file: the message on every query, an empty answer, and a load
  // as soon as the file is there.
  std::filesystem::rename(dir_ / "design.nam", dir_ / "away");
  testing::internal::CaptureStdout();
  EXPECT_EQ(xpt_get_nam_scomp_count(), 0);
  EXPECT_EQ(xpt_get_one_inst_comp_num("u1", 0), 0);
  std::string out = testing::internal::GetCapturedStdout();
  const std::string msg = "<501004> ERROR: I/O error on nam file for model design.nam.\n";
  EXPECT_NE(out.find(msg), std::string::npos) << out;
  // The second search starts one character after the first hit, so it succeeds only if the message
  // was printed twice.
  EXPECT_NE(out.find(msg, out.find(msg) + 1), std::string::npos) << "once per query: " << out;
  // The failed load leaves the flag at 0, which is why the next query tries again and works once
  // the file is back.
  EXPECT_EQ(kyp_env.nam_loaded, 0);
  std::filesystem::rename(dir_ / "away", dir_ / "design.nam");
  EXPECT_EQ(xpt_get_one_inst_comp_num("u1", 0), 3);
  // The name is global and this fixture's TearDown does not clear it, so a later test could
  // otherwise load by it.
  kyp_env.ckt_name.clear();
}

// ---- corrupt files ---------------------------------------------------------

struct CorruptCase {
  // Labels the case in the failure output only.
  const char* what;
  std::string bytes;
  const char* message;  // expected on standard output or standard error
};

// Overwrites four bytes in the byte order of the file and keeps the length, so everything after
// the offset stays where it was. The offset must leave room for four bytes.
std::string with_int_at(std::string bytes, size_t offset, int32_t v) {
  std::string word;
  put32(word, v);
  bytes.replace(offset, 4, word);
  return bytes;
}

// Each case breaks one rule of the format and must end the load with status 2 and a message that
// names the spot.
TEST(NamFileCorrupt, EveryInconsistencyEndsWithStatusTwo) {
  using V = std::vector<Model>;
  // The cuts below follow from this layout. The header takes bytes 0 to 11, the name 12 to 17 and
  // the model's four numbers 18 to 33. The port, slot and node names begin at 34, 38 and 42. A
  // component follows at 46 with its model number, then its pin at 50, its slot at 58 and its node
  // net at 62.
  const V one = {{"top", 0, {"a"}, {"s"}, {"n"}}};
  const V two = {{"top", 0, {}, {"s", "t"}, {}}, {"sub", 0, {}, {"u"}, {}}};
  // The expected messages spell these limits out: nets run to 14, so 15 is refused, and elements
  // run to 7, so 8 is refused. The lower limit of a slot is minus the number of components.
  const int N = kDesignNets, E = kDesignElements;
  // Strings with zero bytes are built with their length, or they would end early. The names
  // reported as not found announce 16 bytes, but only 2 or 4 follow.
  std::vector<CorruptCase> cases = {
      {"short header", std::string("\0\0\x0d\x48\0\0\0\1", 8), "premature end to nam file in header"},
      {"negative model count", nam_file({}, {}).replace(4, 4, std::string("\xff\xff\xff\xff", 4)),
       "header holds invalid counts (-1 models"},
      {"model count beyond the file", with_int_at(nam_file({}, {}), 4, 1000000),
       "header holds invalid counts (1000000 models"},
      {"unreadable model name", with_int_at(nam_file({}, {}), 4, 1) + "\x08\x01" + std::string(20, 'x'),
       "premature end to nam file in mode 1"},
      {"negative port count",
       nam_file({{"top", 0, {}, {}, {}}}, {}).replace(22, 4, std::string("\xff\xff\xff\xfe", 4)),
       "nam file model top has invalid counts (ports -2, components 0, nodes 0)"},
      {"port name missing", nam_file(one, {}).substr(0, 34) + std::string("\0\x10" "abcd", 6),
       "model top is corrupted at port #1/1"},
      {"slot name missing", nam_file(one, {}).substr(0, 38) + std::string("\0\x10" "ab", 4),
       "model top is corrupted at component #1/1"},
      {"node name missing", nam_file(one, {}).substr(0, 42) + std::string("\0\x10" "ab", 4),
       "model top is corrupted at net #1/1"},
      {"model number missing", nam_file(one, {{1, {{1, 1}}, {0}, {1}}}).substr(0, 46),
       "failed to read modelnumber in comp 1 of nam file"},
      {"model number 0", nam_file(one, {{0, {}, {}, {}}}),
       "comp 1 of nam file references model 0 which is outside allowable range 1..1"},
      {"model number M + 1", nam_file(one, {{2, {}, {}, {}}}), "references model 2 which"},
      {"pins missing", nam_file(one, {{1, {{1, 1}}, {0}, {1}}}).substr(0, 50),
       "failed to read 1 pins required by smodel 1 for comp 1 of nam file"},
      {"pin net above the net count", nam_file(one, {{1, {{1, N + 1}}, {0}, {1}}}),
       "nam file references net #15 which is outside allowable range 0..14.  Circuit corrupted; "
       "please recompile."},
      {"negative pin net", nam_file(one, {{1, {{1, -1}}, {0}, {1}}}), "references net #-1"},
      {"slot missing", nam_file(one, {{1, {{1, 1}}, {0}, {1}}}).substr(0, 58),
       "failed to read 1 slots required by smodel 1 for comp 1 of nam file"},
      {"node net missing", nam_file(one, {{1, {{1, 1}}, {0}, {1}}}).substr(0, 62),
       "failed to read 1 node nets required by smodel 1 for comp 1 of nam file"},
      {"node net out of range", nam_file(one, {{1, {{1, 1}}, {0}, {N + 1}}}), "references net #15"},
      {"slot names a component beyond C", nam_file(one, {{1, {{1, 1}}, {-2}, {1}}}),
       "nam file comp 1 slot 1 holds -2 which is outside allowable range -1..7"},
      {"slot names an element beyond the count", nam_file(one, {{1, {{1, 1}}, {E + 1}, {1}}}),
       "holds 8 which is outside allowable range -1..7"},
      {"slot holds the most negative number", nam_file(one, {{1, {{1, 1}}, {INT32_MIN}, {1}}}),
       "holds -2147483648"},
      {"component contains itself", nam_file(one, {{1, {{1, 1}}, {-1}, {1}}}),
       "nam file comp 1 contains itself through its slots"},
      {"cycle of two", nam_file(two, {{2, {}, {-2}, {}}, {2, {}, {-1}, {}}, {1, {}, {-1, 0}, {}}}),
       "contains itself through its slots"},
      {"model record cut short", nam_file({{"top", 0, {}, {}, {}}}, {}).substr(0, 30),
       "premature end to nam file in mode 1"},
  };
  // Shared sub-components doubling at every level: a walk below the top
  // would visit 2^40 slots.
  {
    V models;
    std::vector<Comp> comps;
    for (int i = 0; i < 40; ++i) models.push_back({"m" + std::to_string(i), 0, {}, {"l", "r"}, {}});
    models.push_back({"leaf", 0, {}, {}, {}});
    // Component 1 is the leaf, of model 41, and is the only component here without slots.
    comps.push_back({41, {}, {}, {}});
    // Component i + 1 holds component i twice. The number of paths doubles with each of the 40
    // levels, while the file itself stays at 41 models and 41 components.
    for (int i = 1; i < 40; ++i) comps.push_back({i + 1, {}, {-i, -i}, {}});
    // Component 41 is of model 1 and so becomes the root from which the walk would start.
    comps.push_back({1, {}, {-40, -40}, {}});
    cases.push_back({"exponential sharing", nam_file(models, comps), "visits"});
  }
  TempDir dir;
  for (size_t i = 0; i < cases.size(); ++i) {
    auto path = dir / ("c" + std::to_string(i) + ".nam");
    write_file(path, cases[i].bytes);
    // A corrupt file ends the load with an exit status, so the load is left to the probe, which
    // hands back its status and both outputs. The net and element limits go along as arguments.
    auto r = nam_probe({"load", path.string(), std::to_string(N), std::to_string(E)});
    EXPECT_EQ(r.status, 2) << cases[i].what << "\n" << r.out << r.err;
    // The two outputs are joined because a message may appear on either.
    EXPECT_NE((r.out + r.err).find(cases[i].message), std::string::npos)
        << cases[i].what << "\n" << r.out << r.err;
  }
  // The reference design itself loads.
  auto path = dir / "design.nam";
  write_file(path, design_file());
  // The intact design passes with the same limits, so the cases above fail because of their bytes
  // and not because of the way they are run.
  auto r = nam_probe({"load", path.string(), std::to_string(N), std::to_string(E)});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "loaded 4 7\n");
}

// Every truncation of a valid file is corrupt; random bit flips give either
// a clean load (queries then run over it) or status 2, never a crash or a
// hang, also under the sanitizers.
TEST(NamFileCorrupt, TruncatedAndBitFlippedFilesEndWithStatusTwoOrLoadCleanly) {
  const std::string good = design_file();
  TempDir dir;
  std::vector<std::string> truncated, flipped;
  // Starts with an empty file and stops one byte short of the whole. File number n has exactly n
  // bytes, so the index in a failure tells the length.
  for (size_t n = 0; n < good.size(); ++n) {
    auto path = dir / ("t" + std::to_string(n));
    write_file(path, good.substr(0, n));
    truncated.push_back(path.string());
  }
  // The fixed seed gives the same damaged files on every run.
  std::mt19937 rng(20240611);
  for (int i = 0; i < 400; ++i) {
    std::string bytes = good;
    int flips = 1 + static_cast<int>(rng() % 3);
    // One to three single bits are flipped at random places. Two flips can hit the same bit and
    // cancel out, so a file may come out undamaged.
    for (int f = 0; f < flips; ++f) bytes[rng() % bytes.size()] ^= static_cast<char>(1u << (rng() % 8));
    auto path = dir / ("b" + std::to_string(i));
    write_file(path, bytes);
    flipped.push_back(path.string());
  }
  // Hands all files to one probe run, which prints one result code per file. The probe itself must
  // end with 0, even when the files it tries are corrupt.
  auto run = [&](const std::vector<std::string>& files) {
    std::vector<std::string> args = {"fuzz", std::to_string(kDesignNets), std::to_string(kDesignElements)};
    args.insert(args.end(), files.begin(), files.end());
    auto r = nam_probe(args);
    EXPECT_EQ(r.status, 0) << r.err.substr(0, 2000);
    std::vector<int> codes;
    std::istringstream in(r.out);
    for (int code; in >> code;) codes.push_back(code);
    // With fewer codes than files the probe stopped early, and the loops below, which run over the
    // codes, would pass over the rest.
    EXPECT_EQ(codes.size(), files.size());
    return codes;
  };
  std::vector<int> codes = run(truncated);
  // The counts in the file fix how many bytes must follow, so even a single byte less has to be
  // noticed.
  for (size_t i = 0; i < codes.size(); ++i) EXPECT_EQ(codes[i], 2) << "truncated to " << i << " bytes";
  codes = run(flipped);
  int clean = 0;
  for (size_t i = 0; i < codes.size(); ++i) {
    EXPECT_TRUE(codes[i] == 0 || codes[i] == 2) << flipped[i] << " ended with " << codes[i];
    // The comparison adds 1 for each file that loaded and 0 for the others.
    clean += codes[i] == 0;
  }
  EXPECT_GT(clean, 0) << "some flips (names, pin words) leave a loadable file";
  // Some files must fail as well; if all of them loaded, the flips would not have reached the
  // loader's checks.
  EXPECT_LT(clean, static_cast<int>(codes.size()));
}

}  // namespace
