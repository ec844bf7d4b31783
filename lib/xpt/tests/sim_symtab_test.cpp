// The shared symbol table: kinds, case rules, pin resolution, net/element
// translations and iteration, on a small model given through the core links.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_symtab.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_nam.h"
#include "lib/xpt/xpt_prim.h"
#include "lib/xpt/xpt_sf.h"
#include "lib/xpt/xpt_util.h"

namespace {

// The model: element 1 U1 = and(n_out; a, b), element 2 U2 = and(net 4; n_out, a),
// element 3 ff = DFF1 on nets 5..9. Net 4 has no name; net a has no driver.
struct El {
  int type;
  std::vector<int> nets;
};
// Entry 0 is a filler, because elements are numbered from 1. Pins are numbered from 1 too, while
// the vector starts at 0: nets[0] is pin 1, the output. Pin 3 of U2 is therefore nets[2], which is
// net 2.
const El kElements[] = {{}, {AND_GATE, {1, 2, 3}}, {AND_GATE, {4, 1, 2}}, {DFF1, {5, 6, 7, 8, 9}}};
// Indexed by net number; 0 means no driver. Net 1 is driven by element 1, net 4 by element 2 and
// net 5 by element 3.
const int kDriver[] = {0, 1, 0, 0, 2, 3, 0, 0, 0, 0};
// Filled by install_model. The entry of net 4 stays null, and through the links that is how the
// library learns that the net has no name.
sim_symbol* el_syms[4];
sim_symbol* net_syms[10];

class SimSymtab : public ::testing::Test {
 protected:
  void SetUp() override {
    xpt_init_xpt_env("symtest", "Symbol Table Test", KYP_RELEASE_STRING, "Tests the symbol table.");
    // The reset comes before the model's links are set. The two mode flags are cleared as well,
    // because tests change them.
    sim_links_reset();
    kyp_env.vhdl_names = 0;
    sim_cmd_in_vector_cmd_flag = 0;
    sim_links.element_count = [] { return 3; };
    sim_links.el_type = [](int e) { return kElements[e].type; };
    sim_links.el_pin_count = [](int e) { return static_cast<int>(kElements[e].nets.size()); };
    sim_links.el_pin_net = [](int e, int p) { return kElements[e].nets[p - 1]; };
    sim_links.el_symbol = [](int e) { return el_syms[e]; };
    sim_links.net_symbol = [](int n) { return net_syms[n]; };
    sim_links.net_driver_el = [](int n) { return kDriver[n]; };
  }
  void TearDown() override {
    sim_links_reset();
    kyp_env.vhdl_names = 0;
  }
  // Installs the model's names once per process.
  static void install_model() {
    // The symbol table lasts as long as the process. A second installation would be refused as a
    // duplicate and return null, and would so overwrite the good pointers.
    if (el_syms[1] != nullptr) return;
    el_syms[1] = sim_install("U1", SIM_SYM_ELEMENT, 1);
    el_syms[2] = sim_install("U2", SIM_SYM_ELEMENT, 2);
    el_syms[3] = sim_install("ff", SIM_SYM_ELEMENT, 3);
    // The position in the array is the net number. Null entries, such as net 4, are skipped.
    const char* names[] = {nullptr, "n_out", "a", "b", nullptr, "q", "d", "ck", "s", "r"};
    for (int n = 1; n <= 9; ++n)
      if (names[n]) net_syms[n] = sim_install(names[n], SIM_SYM_NET, n);
  }
};

// A second computation of the hash, against which the library is compared. Backslashes are
// skipped, ASCII capitals are folded and bytes count as signed, so 0xe9 enters as -23.
int32_t signed_hash(const std::string& s) {
  int64_t h = 0;
  for (char ch : s) {
    if (ch == '\\') continue;
    int c = static_cast<signed char>(ch);
    if (c >= 'A' && c <= 'Z') c += 32;
    // Goes through the unsigned type to keep the low 32 bits at each step, so long names wrap
    // around as 32-bit arithmetic does.
    h = static_cast<int32_t>(static_cast<uint32_t>(31 * h + c));
  }
  return static_cast<int32_t>(h);
}

TEST_F(SimSymtab, BucketsFoldCaseSkipBackslashesAndTakeTheAbsoluteValue) {
  // The hash is 96354, which is above the 65537 buckets, so the bucket is 96354 - 65537 = 30817.
  EXPECT_EQ(hash_str("abc"), (97 * 31 + 98) * 31 + 99 - 65537);
  EXPECT_EQ(hash_str("ABC"), hash_str("abc"));
  EXPECT_EQ(hash_str("\\a\\bc"), hash_str("abc"));
  EXPECT_EQ(hash_str(""), 0);
  // As a signed number this hash is the most negative 32-bit value, whose absolute value does not
  // fit in 32 bits. The bucket must still be 2147483648 % 65537 = 32769 and not a negative index.
  EXPECT_EQ(sim_hash_bucket(0x80000000u), static_cast<int>(2147483648LL % 65537));
  // The names cover a hash long enough to wrap, a byte above 0x7f and a short plain name.
  for (std::string name : {"top.u1.very_long_instance_name.q[12]", "x\xe9y", "n_42"}) {
    int64_t h = signed_hash(name);
    EXPECT_EQ(hash_str(name.c_str()), (h < 0 ? -h : h) % 65537) << name;
  }
}

TEST_F(SimSymtab, InstallCountsAndRefusesDuplicatesButNotUnusedNets) {
  long count = symbol_count;
  long bytes = bytes_malloced;
  sim_symbol* s = sim_install("dup_A", SIM_SYM_NET, 17);
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s->name, "dup_A");
  EXPECT_EQ(s->kind, SIM_SYM_NET);
  EXPECT_EQ(s->value.num, 17);
  EXPECT_EQ(s->spare, -1);
  EXPECT_EQ(symbol_count, count + 1);
  // A symbol costs its record and its name with the terminator: 5 + 1 bytes for dup_A.
  EXPECT_EQ(bytes_malloced, bytes + static_cast<long>(sizeof(sim_symbol)) + 6);
  EXPECT_EQ(hashtab[hash_str("dup_A")], s) << "new symbols go to the head of their bucket";

  testing::internal::CaptureStdout();
  // A refused symbol returns null and prints a warning, so callers must test the result. Names
  // clash only within one kind.
  EXPECT_EQ(sim_install("dup_A", SIM_SYM_NET, 18), nullptr);
  EXPECT_NE(sim_install("dup_A", SIM_SYM_ELEMENT, 18), nullptr) << "another kind";
  // The name ending in UNUSED is exempt: both symbols are installed without a warning, and a
  // lookup finds the newer one.
  sim_symbol* u1 = sim_install("top.UNUSED", SIM_SYM_NET, 20);
  sim_symbol* u2 = sim_install("top.UNUSED", SIM_SYM_NET, 21);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("<20107> WARNING: install: symbol dup_A already installed.\n"), std::string::npos)
      << out;
  EXPECT_EQ(out.find("UNUSED"), std::string::npos) << out;
  ASSERT_NE(u1, nullptr);
  ASSERT_NE(u2, nullptr);
  EXPECT_EQ(sim_lookup_specific_type("top.UNUSED", SIM_SYM_NET), u2) << "newest first";

  // The blind variant does not look for duplicates. The new symbol hides the older one with the
  // value 17.
  EXPECT_EQ(sim_blind_install("dup_A", SIM_SYM_NET, 19)->value.num, 19);
  EXPECT_EQ(sim_lookup_net_num("dup_A"), 19);
}

TEST_F(SimSymtab, NetAndElementNamesAreExactInVerilogAndFoldedInVhdl) {
  ASSERT_NE(sim_install("case_A", SIM_SYM_NET, 1), nullptr);
  ASSERT_NE(sim_install("case_a", SIM_SYM_NET, 2), nullptr) << "Verilog: a different net";
  EXPECT_EQ(sim_lookup_net_num("case_A"), 1);
  EXPECT_EQ(sim_lookup_net_num("case_a"), 2);
  EXPECT_EQ(sim_lookup_net_num("\\case_A"), 1) << "backslashes are ignored";
  // A net number of 0 means not found, which works because nets are numbered from 1.
  EXPECT_EQ(sim_lookup_net_num("CASE_A"), 0);
  // Other kinds always ignore case.
  ASSERT_NE(sim_install("Vec1", SIM_SYM_VECTOR, &kElements), nullptr);
  // The pointer values here are just addresses to recognise; the table is not asked to read what
  // they point to.
  EXPECT_EQ(sim_lookup_specific_type("VEC1", SIM_SYM_VECTOR)->value.ptr, &kElements);
  // Captured to keep the expected duplicate warning out of the test output.
  testing::internal::CaptureStdout();
  EXPECT_EQ(sim_install("vec1", SIM_SYM_VECTOR, &kDriver), nullptr);
  testing::internal::GetCapturedStdout();

  kyp_env.vhdl_names = 1;
  ASSERT_NE(sim_install("vh_NET", SIM_SYM_NET, 3), nullptr);
  testing::internal::CaptureStdout();
  EXPECT_EQ(sim_install("VH_net", SIM_SYM_NET, 4), nullptr);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("install: symbol VH_net already installed."), std::string::npos) << out;
  EXPECT_EQ(sim_lookup_net_num("VH_NET"), 3);
  EXPECT_EQ(sim_lookup_net_num("case_a"), 2) << "the newest of the two now matches either case";
}

TEST_F(SimSymtab, PinNamesResolveToTheSharedPinSymbol) {
  install_model();
  // The result describes the pin through its element: the name and the value are those of U1, and
  // the pin field gives the position.
  sim_symbol* p = sim_lookup_specific_type("U1.2", SIM_SYM_PIN);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->kind, SIM_SYM_PIN);
  EXPECT_STREQ(p->name, "U1");
  EXPECT_EQ(p->value.num, 1);
  EXPECT_EQ(p->pin, 2);
  // The same symbol object is returned and overwritten, so p now shows pin 1 where it showed 2. A
  // caller that needs a pin after the next lookup must copy the number first.
  EXPECT_EQ(sim_lookup_pin_symbol("U1.Z   "), p) << "blanks after the pin are ignored";
  EXPECT_EQ(p->pin, 1);
  EXPECT_EQ(sim_lookup_pin_symbol("ff.CK")->pin, 3);
  EXPECT_EQ(sim_lookup_pin_symbol("ff.c*")->pin, 3) << "a pin wildcard takes the first match";
  EXPECT_EQ(sim_lookup_pin_symbol("nodot"), nullptr);
  EXPECT_EQ(sim_lookup_pin_symbol("U9.1"), nullptr);

  testing::internal::CaptureStdout();
  // An unknown pin of a known element prints a warning with the valid range, besides returning
  // null.
  EXPECT_EQ(sim_lookup_pin_symbol("U1.9"), nullptr);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("<20106> WARNING: Element U1 invalid pin name or number '9'.\nFirst pin "
                     "number is 1 (Z), and last pin number is 3 (B).\n"),
            std::string::npos)
      << out;

  // Without a loaded model no element number is valid.
  sim_links.element_count = [] { return 0; };
  // U1 is still in the table, but an element count of 0 makes its number 1 out of range.
  EXPECT_EQ(sim_lookup_pin_symbol("U1.2"), nullptr);
}

TEST_F(SimSymtab, NetLookupsTranslateElementAndPinNames) {
  install_model();
  // A bare element name stands for its pin 1, so U1 gives net 1, named n_out.
  EXPECT_EQ(sim_lookup_target_type("U1", SIM_SYM_NET), net_syms[1]) << "the output net";
  EXPECT_EQ(sim_lookup_target_type("U1.3", SIM_SYM_NET), net_syms[3]);
  // The nets of U2 are 4, 1 and 2, so pin 3 is on net 2.
  EXPECT_EQ(sim_lookup_net_num("U2.3"), 2);
  EXPECT_EQ(sim_lookup_target_type("U2", SIM_SYM_NET), nullptr) << "its net has no name";
  EXPECT_EQ(sim_lookup_net_num("nothing"), 0);

  testing::internal::CaptureStderr();
  sim_lookup_target_type("U1", SIM_SYM_NET);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "only inside the vector command";
  // The warnings about translated names depend on this flag. They go to standard error and also
  // cover the case where no net name was found. SetUp clears the flag for the next test.
  sim_cmd_in_vector_cmd_flag = 1;
  testing::internal::CaptureStderr();
  sim_lookup_target_type("U1", SIM_SYM_NET);
  sim_lookup_target_type("U2", SIM_SYM_NET);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "WARNING: Pin name 'U1' mapped to 'n_out' net.\n"
            "WARNING: Pin name 'U2' has no mapping net name.\n");
}

TEST_F(SimSymtab, ElementLookupsTranslateNetAndPinNamesToDrivers) {
  install_model();
  EXPECT_EQ(sim_lookup_target_type("n_out", SIM_SYM_ELEMENT), el_syms[1]);
  EXPECT_EQ(sim_lookup_el_num("q"), 3);
  EXPECT_EQ(sim_lookup_target_type("a", SIM_SYM_ELEMENT), nullptr) << "a net without a driver";
  // Pin 1 is on net 4, whose driver is U2. The translation works although net 4 has no name, since
  // it goes by numbers.
  EXPECT_EQ(sim_lookup_target_type("U2.1", SIM_SYM_ELEMENT), el_syms[2]) << "pin 1: itself";
  // Pin 2 is on net 1, which U1 drives, so an input pin leads to another element.
  EXPECT_EQ(sim_lookup_target_type("U2.2", SIM_SYM_ELEMENT), el_syms[1]) << "driver of n_out";
  EXPECT_EQ(sim_lookup_el_num("U1.3"), 0) << "net b has no driver";
  EXPECT_EQ(sim_lookup_el_num("ff"), 3);
  // When a pin is asked for, nothing is translated and the pin symbol itself comes back.
  EXPECT_EQ(sim_lookup_target_type("ff.2", SIM_SYM_PIN)->pin, 2);
}

TEST_F(SimSymtab, AnyTypeMatchesEachSymbolByItsOwnRule) {
  install_model();
  ASSERT_NE(sim_install("Mixed", SIM_SYM_TIMEPLATE, &kDriver), nullptr);
  EXPECT_EQ(sim_lookup_any_type("MIXED")->kind, SIM_SYM_TIMEPLATE);
  EXPECT_EQ(sim_lookup_any_type("N_OUT"), nullptr) << "nets compare exactly in Verilog";
  EXPECT_EQ(sim_lookup_any_type("n_out"), net_syms[1]);
  // No symbol has this full name, so the lookup falls back to splitting it into element and pin.
  // The result is the shared pin symbol again.
  sim_symbol* pin = sim_lookup_any_type("ff.5");
  ASSERT_NE(pin, nullptr);
  EXPECT_EQ(pin->kind, SIM_SYM_PIN);
  EXPECT_EQ(pin->pin, 5);
}

TEST_F(SimSymtab, IterationVisitsEveryVectorOnceBucketByBucket) {
  std::set<std::string> installed;
  for (int i = 0; i < 300; ++i) {
    std::string name = "iter_vec_" + std::to_string(i);
    ASSERT_NE(sim_install(name.c_str(), SIM_SYM_BUS, i), nullptr);
    installed.insert(name);
  }
  // A symbol of another kind, which the iteration has to pass over.
  sim_install("iter_not_a_bus", SIM_SYM_NET, 1);
  std::set<std::string> seen;
  int last_bucket = -1;
  // Null starts the iteration, and the symbol returned last continues it. Several names may share
  // a bucket, so the bucket number may repeat but must not fall.
  for (sim_symbol* s = sim_get_next_symbol(nullptr, SIM_SYM_BUS); s; s = sim_get_next_symbol(s, SIM_SYM_BUS)) {
    EXPECT_EQ(s->kind, SIM_SYM_BUS);
    EXPECT_TRUE(seen.insert(s->name).second) << s->name;
    EXPECT_GE(hash_str(s->name), last_bucket);
    last_bucket = hash_str(s->name);
  }
  // This holds because no other test here installs a bus; a new one that did would break the
  // equality when run in the same process.
  EXPECT_EQ(seen, installed);
  // Pin symbols are made on lookup and not entered in the table.
  EXPECT_EQ(sim_get_next_symbol(nullptr, SIM_SYM_PIN), nullptr);
}

// The lookup index must answer exactly as a walk of the bucket chain does,
// across its growth (past 65536 symbols), with duplicate names, and after
// the hierarchy symbols are taken out again.
sim_symbol* bucket_walk(const char* name, int kind) {
  // The chain starts with the newest symbol, so the first match is the one that the index must
  // return.
  for (sim_symbol* s = hashtab[hash_str(name)]; s; s = s->next) {
    if (s->kind != kind) continue;
    // Letter case counts only for nets and elements, and only outside VHDL mode.
    bool exact = (kind == SIM_SYM_NET || kind == SIM_SYM_ELEMENT) && !kyp_env.vhdl_names;
    if (exact ? xpt_nameeq(s->name, name) : xpt_namecaseeq(s->name, name)) return s;
  }
  return nullptr;
}

TEST_F(SimSymtab, LookupIndexAgreesWithTheBucketWalk) {
  const int kinds[] = {SIM_SYM_NET, SIM_SYM_ELEMENT, SIM_SYM_VECTOR};
  // Two rounds of the same names and kinds: the newer symbol must win, also
  // after the index grew past 262144 symbols in the second round.
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 140000; ++i) {
      // Each number comes up twice per round with different kinds, as 70000 is not a multiple of
      // 3: grow_7 is an element from i = 7 and a vector from i = 70007. Nets get the suffix _X.
      std::string name = "grow_" + std::to_string(i % 70000) + (i % 3 ? "" : "_X");
      // The value tells the round: anything from 1000000 up was installed in the second one.
      sim_blind_install(name.c_str(), kinds[i % 3], round * 1000000 + i);
    }
  }
  for (int i = 0; i < 3000; ++i) {
    // The hierarchy symbols are built by hand and linked directly, without an install call. They
    // reuse names already in the table but have a kind of their own.
    auto* s = static_cast<sim_symbol*>(sf_malloc(sizeof(sim_symbol)));
    std::string name = "grow_" + std::to_string(i * 7);
    s->name = static_cast<char*>(sf_malloc(name.size() + 1));
    std::memcpy(s->name, name.c_str(), name.size() + 1);
    s->kind = SIM_SYM_NAM_COMP;
    s->value = sim_symbol_value(int64_t{i});
    sim_symtab_link_head(s);
  }
  auto agree = [&](bool with_hierarchy) {
    // Steps of 7 meet the hierarchy names, which were numbered i * 7 up to 20993. That is why they
    // are expected only below 21000.
    for (int i = 0; i < 70000; i += 7) {
      // Three spellings: the installed one, one that differs in case and matches the nets only in
      // VHDL mode, and one with a backslash to be ignored.
      for (std::string name : {"grow_" + std::to_string(i), "GROW_" + std::to_string(i) + "_x",
                               "\\grow_" + std::to_string(i)}) {
        for (int kind : {SIM_SYM_NET, SIM_SYM_ELEMENT, SIM_SYM_VECTOR, SIM_SYM_NAM_COMP}) {
          sim_symbol* expected = bucket_walk(name.c_str(), kind);
          sim_symbol* found = sim_lookup_specific_type(name.c_str(), kind);
          ASSERT_EQ(found, expected) << name << " " << kind;
          if (found && kind != SIM_SYM_NAM_COMP) {
            ASSERT_GE(found->value.num, 1000000) << name;
          }
          if (kind == SIM_SYM_NAM_COMP) {
            bool present = with_hierarchy && i < 21000 && name.find("_x") == std::string::npos;
            ASSERT_EQ(expected != nullptr, present) << name;
          }
        }
      }
    }
  };
  agree(true);
  kyp_env.vhdl_names = 1;
  // The mode changes without rebuilding anything, so the same index has to answer by both case
  // rules.
  agree(true);
  kyp_env.vhdl_names = 0;
  kyp_env.nam_loaded = 1;
  // Takes the hierarchy symbols out while the flag marks them as loaded. The remaining symbols
  // must still be found, and the hierarchy kind must find nothing.
  xpt_free_nam_hash();
  kyp_env.nam_loaded = 0;
  agree(false);
}

// Sizing the index up front (as the circuit loader does) re-enters the
// symbols already there in their order, and later installs keep the newest
// first without another rebuild.
TEST_F(SimSymtab, ReservedIndexKeepsTheNewestFirst) {
  // Every name is installed twice, first with the value i and then with 2500 + i, so the order of
  // equal names matters when the index is rebuilt.
  for (int i = 0; i < 5000; ++i) sim_blind_install(("res_" + std::to_string(i % 2500)).c_str(), SIM_SYM_NET, i);
  sim_symtab_reserve(600000);
  // Every third name gets a newer symbol in capitals. It is a separate net in Verilog but the same
  // name in VHDL mode.
  for (int i = 0; i < 2500; i += 3) sim_blind_install(("RES_" + std::to_string(i)).c_str(), SIM_SYM_NET, 10000 + i);
  kyp_env.vhdl_names = 1;
  for (int i = 0; i < 2500; ++i) {
    const std::string name = "res_" + std::to_string(i);
    sim_symbol* found = sim_lookup_specific_type(name.c_str(), SIM_SYM_NET);
    ASSERT_EQ(found, bucket_walk(name.c_str(), SIM_SYM_NET)) << name;
    // In VHDL mode res_3 finds the capital version with 10003, while res_4 has none and gives its
    // second symbol, 2504.
    ASSERT_EQ(found->value.num, i % 3 == 0 ? 10000 + i : 2500 + i) << name;
  }
  kyp_env.vhdl_names = 0;
  // Back in Verilog mode the two spellings are separate again, and res_3 gives its own newest
  // value, 2500 + 3.
  sim_symbol* s = sim_lookup_specific_type("RES_3", SIM_SYM_NET);
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s->name, "RES_3");
  EXPECT_EQ(sim_lookup_specific_type("res_3", SIM_SYM_NET)->value.num, 2503);
}

}  // namespace
