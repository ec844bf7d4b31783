// Primitive and pin names in both naming styles, user-defined primitives
// from the circuit's library, the primitive listing, special net names and
// supply nets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_prim.h"
#include "lib/xpt/xpt_prim_names.h"
#include "lib/xpt/xptio.h"
#include "lib/xpt/xudpaccess.h"
#include "tests/support/kyp_test.h"

namespace {

// Sets the circuit's naming style for the life of the object.
class Style {
 public:
  // The environment is initialised first and the style is set afterwards, so whatever
  // xpt_init_xpt_env leaves in vhdl_names is overwritten by the argument.
  explicit Style(int vhdl) {
    xpt_init_xpt_env("names", "Names Test", KYP_RELEASE_STRING, "Tests.");
    kyp_env.vhdl_names = vhdl;
  }
  // Resets the flag to 0, not to its earlier value, so two objects must not overlap: the one
  // destroyed first would switch the other back to Verilog names.
  ~Style() { kyp_env.vhdl_names = 0; }
};

// Captures what xpt_print_primitive writes by handing it an in-memory stream, so a test can
// compare the exact text, spaces and newline included.
std::string printed(int code) {
  char* buf = nullptr;
  size_t size = 0;
  FILE* fp = open_memstream(&buf, &size);
  xpt_print_primitive(fp, code);
  // The close must come before buf and size are read: open_memstream brings them up to date only
  // on a flush or close. The buffer then belongs to the caller, hence the free.
  std::fclose(fp);
  std::string s(buf, size);
  std::free(buf);
  return s;
}

}  // namespace

TEST(XptPrimNames, NamesInBothStyles) {
  {
    // The inner block ends this object before the VHDL one is made; its destructor would otherwise
    // clear the flag in the middle of the second half.
    Style verilog(0);
    EXPECT_STREQ(xpt_comp_type_name(AND_GATE), "and");
    EXPECT_STREQ(xpt_comp_type_name(DFF1), "KYP_DFF1");
    EXPECT_STREQ(xpt_comp_type_name(20), "Unknown Gate Type");
    EXPECT_STREQ(xpt_comp_type_name(4097), "Unknown Gate Type");  // no library
    EXPECT_STREQ(xpt_comp_type_name(0), "Unknown Gate Type");
    EXPECT_EQ(xpt_name_to_comp_type("nand"), NAND_GATE);
    EXPECT_EQ(xpt_name_to_comp_type("AND"), -1);       // exact in Verilog circuits
    EXPECT_EQ(xpt_name_to_comp_type("kyp_dff1"), DFF1);  // the final pass ignores case
    EXPECT_EQ(xpt_name_to_comp_type("Kyp_Del"), DEL);
    // The same name finds TSB in the VHDL half below, so a lookup can depend on the style and not
    // only on the spelling.
    EXPECT_EQ(xpt_name_to_comp_type("kyp_tsb"), -1);
    EXPECT_EQ(xpt_name_to_comp_type(nullptr), -1);
  }
  Style vhdl(1);
  EXPECT_STREQ(xpt_comp_type_name(AND_GATE), "AND_GATE");
  EXPECT_EQ(xpt_name_to_comp_type("and"), AND_GATE);  // second pass: Verilog names
  EXPECT_EQ(xpt_name_to_comp_type("nand_gate"), NAND_GATE);
  EXPECT_EQ(xpt_name_to_comp_type("kyp_tsb"), TSB);
  EXPECT_EQ(xpt_name_to_comp_type("nothing"), -1);
}

TEST(XptPrimNames, PinNames) {
  Style verilog(0);
  // Gate pins count from 1 with the output Z first, so inputs start at pin 2. Z is taken, which
  // leaves 25 single letters: pin 26 is Y and pin 27 is AA. Pairs use all 26 letters, so AZ is 27
  // + 25 = 52 and ZZ is 27 + 675 = 702; from 703 on the number itself is the name. Memory address
  // pins count from A0: on RAM that is pin 4, so pin 9 is A5.
  const struct {
    int code, pin;
    const char* name;
  } cases[] = {
      {AND_GATE, 1, "Z"},   {AND_GATE, 2, "A"},     {AND_GATE, 26, "Y"},    {AND_GATE, 27, "AA"},
      {AND_GATE, 52, "AZ"}, {AND_GATE, 53, "BA"},   {AND_GATE, 702, "ZZ"},  {AND_GATE, 703, "PIN_703"},
      {RAM, 3, "WE"},       {RAM, 4, "A0"},         {RAM, 9, "A5"},         {MPRAM, 6, "REC"},
      {MPRAM, 7, "A0"},     {CRAM, 6, "A0"},        {CMPRAM, 7, "FCV"},     {CMPRAM, 8, "A0"},
      {DFF1, 5, "CLR"},     {DFF1, 6, "PIN_NAME_UNKNOWN"},                  {DFF1, 0, "PIN_NAME_UNKNOWN"},
      {TSB, 2, "EN"},       {CMOS, 4, "PG"},        {20, 1, "PIN_NAME_UNKNOWN"},
      {200, 10, "BEH_4"},   {5000, 1, "PIN_NAME_UNKNOWN"},                  {2000, 1, "PIN_NAME_UNKNOWN"},
  };
  // Code and pin are added to the failure message because all cases share this one line.
  for (const auto& c : cases) EXPECT_STREQ(xpt_name_of_pin(c.code, c.pin), c.name) << c.code << " " << c.pin;
}

// The order of calls matters here: xpt_pin_of_name remembers its pattern and position, and a null
// name asks for the next match of the previous search. The second argument is the number of pins
// to look through.
TEST(XptPrimNames, PinNumbersByNumberAndWildcard) {
  Style verilog(0);
  EXPECT_EQ(xpt_pin_of_name(DFF1, 5, "3"), 3);
  // DFF1 is given 5 pins here, so the number 7 is out of range and yields 0, the result for no
  // match.
  EXPECT_EQ(xpt_pin_of_name(DFF1, 5, "7"), 0);
  EXPECT_EQ(xpt_pin_of_name(DFF1, 5, nullptr), 0);  // a number ends any search
  EXPECT_EQ(xpt_pin_of_name(DFF1, 5, "c*"), 3);     // CK
  EXPECT_EQ(xpt_pin_of_name(DFF1, 5, nullptr), 5);  // CLR
  // CK and CLR are used up, so the continued search reports its end with 0.
  EXPECT_EQ(xpt_pin_of_name(DFF1, 5, nullptr), 0);
  EXPECT_EQ(xpt_pin_of_name(DFF1, 5, "set"), 4);
  EXPECT_EQ(xpt_pin_of_name(AND_GATE, 30, "A#"), 0);  // "#" wants digits
  EXPECT_EQ(xpt_pin_of_name(AND_GATE, 30, "A?"), 0);
  EXPECT_EQ(xpt_pin_of_name(AND_GATE, 30, "a*"), 2);  // A, then AA, AB, AC
  // Pins 3 to 26 are named B to Y, so the next name that begins with A is AA at 27.
  EXPECT_EQ(xpt_pin_of_name(AND_GATE, 30, nullptr), 27);
  EXPECT_EQ(xpt_pin_of_name(RAM, 8, "a#"), 4);
}

TEST(XptPrimNames, DescriptionLinesAndListing) {
  {
    Style verilog(0);
    // The name is padded to ten columns plus one space. The pin list of a gate with variable
    // inputs shows the step from Y to AA, where Z is left out because it names the output.
    EXPECT_EQ(printed(AND_GATE), "and        (rise, fall, strength0, strength1)  Z A B ... Y AA AB ...\n");
    EXPECT_EQ(printed(BUF), "buf        (rise, fall, strength0, strength1)  Z A\n");
    EXPECT_EQ(printed(RAM), "KYP_RAM    (rise, fall, strength0, strength1)  DO DI WE A0 ... An\n");
    EXPECT_EQ(printed(CMPRAM),
              "KYP_CMPRAM (rise, fall, strength0, strength1)  DO DIA WEA DIB WEB FC FCV A0 ... An\n");
    EXPECT_EQ(printed(PULLUP), "pullup     (strength1)  Z\n");
    // A primitive without parameters has no bracketed list; its pins follow the padded name
    // directly.
    EXPECT_EQ(printed(X_GATE), "KYP_X_GATE Z\n");
    EXPECT_EQ(printed(20), "");
    xpt_print_primitive(nullptr, AND_GATE);  // nothing, no crash
  }
  {
    Style vhdl(1);
    EXPECT_EQ(printed(DFF1), "DFF1       (tplh, tphl, tplhf, tphlf, load)  Q D CK SET CLR\n");
    EXPECT_EQ(printed(NAND_LATCH), "NAND_LATCH Q SET CLR\n");
  }
  for (int vhdl : {0, 1}) {
    Style style(vhdl);
    char* buf = nullptr;
    size_t size = 0;
    FILE* fp = open_memstream(&buf, &size);
    xpt_primitives_info(fp);
    std::fclose(fp);
    const std::string out(buf, size);
    std::free(buf);
    // One description line per listed primitive, then the notes after an empty line.
    const std::string lines = out.substr(0, out.find("\n\n") + 1);
    // The cut keeps the first of the two newlines, so each description line still ends in one and
    // counting newlines counts lines.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), vhdl ? 28 : 27);
    // Position 0 means that the listing starts with the AND gate, with no heading before it.
    EXPECT_EQ(out.find(vhdl ? "AND_GATE   (tplh" : "and        (rise"), 0u);
    EXPECT_EQ(out.find("  Delays (tplh, tphl, etc.) are in 0.1ns units.\n") != std::string::npos, vhdl == 1);
    const std::string tail = "  entire memory content is set to the 0/1 value on the FCV pin.\n";
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
  }
}

TEST(XptPrimNames, UserDefinedPrimitivesFromTheCircuitLibrary) {
  kyp::test::TempDir tmp;
  // The base name carries no suffix: the library is written to base plus ".prm", while the circuit
  // is set below with the bare base.
  const std::string base = (tmp / "m").string();
  FILE* fp = std::fopen((base + ".prm").c_str(), "wb");
  const kyp_udp_file_header fh{0, 1, 1};
  const kyp_udp_header h{3, 1, 1, 1, 4};
  const unsigned char row[4] = {2, 2, 2, 2};
  xptfPutUdpFileHeader(fp, &fh);
  xptfPutUdpHeader(fp, &h);
  // The primitive's own name comes first, then its pins in pin order with the output leading,
  // which makes y pin 1 and cin pin 4.
  for (const char* n : {"maj3", "y", "a", "b", "cin"}) xptfPutName(fp, n);
  xptfPutUDPdata(fp, row, 4);
  std::fclose(fp);

  Style verilog(0);
  // A library still held from earlier would answer the lookups below, so it is destroyed and its
  // pointer cleared; the first lookup then has to load this file.
  udpDestroyHandle(kyp_env.udp_lib);
  kyp_env.udp_lib = nullptr;
  xpt_set_xpt_env_ckt(base.c_str(), 0, 0);
  EXPECT_STREQ(xpt_comp_type_name(4097), "maj3");  // loaded on first need
  ASSERT_NE(kyp_env.udp_lib, nullptr);
  // User-defined codes start at 4097, and a library with one primitive covers that code alone.
  EXPECT_STREQ(xpt_comp_type_name(4098), "Unknown Gate Type");
  EXPECT_EQ(xpt_gate_type_is_valid_udp(4097), 1);
  EXPECT_EQ(xpt_gate_type_is_valid_udp(4098), 0);
  EXPECT_EQ(xpt_gate_type_is_valid_udp(16), 0);
  EXPECT_EQ(xpt_name_to_comp_type("maj3"), 4097);
  EXPECT_EQ(xpt_name_to_comp_type("MAJ3"), -1);
  EXPECT_STREQ(xpt_name_of_pin(4097, 1), "y");
  EXPECT_STREQ(xpt_name_of_pin(4097, 2), "a");
  EXPECT_STREQ(xpt_name_of_pin(4097, 4), "cin");
  EXPECT_STREQ(xpt_name_of_pin(4097, 5), "PIN_NAME_UNKNOWN");
  // Pin patterns ignore case even in the Verilog style, where the primitive's name had to match
  // exactly.
  EXPECT_EQ(xpt_pin_of_name(4097, 4, "C*"), 4);
  // The flag is changed in place, without a second Style, so the environment is not initialised
  // again while the library is loaded. The destructor still resets it.
  kyp_env.vhdl_names = 1;
  EXPECT_EQ(xpt_name_to_comp_type("MAJ3"), 4097);
  // The handle is global and Style does not release it, so it is dropped here before the temporary
  // directory goes and other tests run.
  udpDestroyHandle(kyp_env.udp_lib);
  kyp_env.udp_lib = nullptr;
}

TEST(XptPrimNames, SpecialNetNames) {
  EXPECT_EQ(xpt_netname_is_KYP_SUPPLY0("top.u1.KYP_SUPPLY0"), 1);
  EXPECT_EQ(xpt_netname_is_KYP_SUPPLY0("KYP_SUPPLY0"), 1);
  EXPECT_EQ(xpt_netname_is_KYP_SUPPLY0("kyp_supply0"), 0);
  EXPECT_EQ(xpt_netname_is_KYP_SUPPLY0("KYP_SUPPLY1"), 0);
  // Only the end of the name counts, and no dot is needed before it.
  EXPECT_EQ(xpt_netname_is_KYP_SUPPLY1("xKYP_SUPPLY1"), 1);
  EXPECT_EQ(xpt_netname_is_KYP_SUPPLY("a.KYP_SUPPLY1"), 1);
  EXPECT_EQ(xpt_netname_is_KYP_SUPPLY("a.KYP_SUPPLY"), 0);
  EXPECT_EQ(xpt_netname_is_notifier("X.notifier_1"), 1);
  EXPECT_EQ(xpt_netname_is_notifier("NOTIFY"), 1);
  // The part after the last dot decides: here that is b, whereas X.notifier_1 above ends in a
  // matching part.
  EXPECT_EQ(xpt_netname_is_notifier("a.notif.b"), 0);
  EXPECT_EQ(xpt_netname_is_notifier("not"), 0);
  EXPECT_EQ(xpt_netname_is_UNUSED("xUNUSED"), 1);
  EXPECT_EQ(xpt_netname_is_UNUSED("unused"), 1);
  EXPECT_EQ(xpt_netname_is_UNUSED("UNUSED1"), 0);
  EXPECT_EQ(xpt_netname_is_UNUSED(nullptr), 0);
}

TEST(XptPrimNames, SupplyNetLists) {
  // The lists are global and may already hold nets, so the old head is kept to check that new
  // entries are linked in front of it.
  xpt_supply_net* zero_before = xpt_supply0_nets_ptr;
  EXPECT_EQ(xpt_add_supply_net(5, XPT_NET_SUPPLY0), 5);
  EXPECT_EQ(xpt_add_supply_net(9, XPT_NET_SUPPLY0), 9);
  EXPECT_EQ(xpt_add_supply_net(7, XPT_NET_SUPPLY1), 7);
  // The net number comes back for this type too, so the return value does not tell whether the net
  // was listed.
  EXPECT_EQ(xpt_add_supply_net(3, 1), 3);  // not a supply net
  ASSERT_NE(xpt_supply0_nets_ptr, nullptr);
  EXPECT_EQ(xpt_supply0_nets_ptr->net, 9);  // newest first
  EXPECT_EQ(xpt_supply0_nets_ptr->next->net, 5);
  EXPECT_EQ(xpt_supply0_nets_ptr->next->next, zero_before);
  // Net 3 was added after 7, so finding 7 at the head also shows that 3 did not enter this list.
  EXPECT_EQ(xpt_supply1_nets_ptr->net, 7);
}
