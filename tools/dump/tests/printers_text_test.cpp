// Exact texts of vlogdump and vhdump: a small Verilog-origin circuit under
// each option, and a VHDL-origin circuit (header flag 0x100 clear, 7 words
// per gate, 11 per TSB) written by tests/data/ckt_write.py. The expected
// texts are worked out by hand from the printers' layout rules, including
// the column estimates that decide where lines break.
#include <tuple>

#include "tools/dump/tests/dump_test_util.h"

namespace {

using dumptest::mask_time;

// y = not(n1), n1 = and(a, b.c): an escaped name, strengths weak0/strong1.
constexpr const char* kTiny = R"({"flags": 256, "outputs": 1, "inputs": 2,
  "ports": [[1, 1], [2, 2], [3, 3]],
  "nets": [["y", 0], ["a", 0], ["b.c", 0], ["n1", 0]],
  "elements": [
    {"name": "g1", "type": 16, "pins": [[1, 4], [2, 2], [2, 3]], "words": [1, 2, 3, 6]},
    {"name": "g2", "type": 23, "pins": [[1, 1], [2, 4]], "words": [5, 7]}]})";

// A circuit compiled from VHDL: an AND gate on a supply net, a TSB, a BUFF
// whose output is UNUSED.
constexpr const char* kVhdlOrigin = R"({"flags": 0, "outputs": 1, "inputs": 2,
  "ports": [[1, 1], [2, 2], [3, 3]],
  "nets": [["q", 0], ["en", 0], ["d", 0], ["x_1", 0], ["KYP_SUPPLY1", 9], ["UNUSED", 0]],
  "elements": [
    {"name": "u1", "type": 16, "pins": [[1, 4], [2, 3], [2, 5]], "words": [10, 20, 30, 40, 50, 6, 6]},
    {"name": "u2", "type": 31, "pins": [[1, 1], [2, 2], [2, 4]], "words": [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11]},
    {"name": "u3", "type": 95, "pins": [[1, 6], [2, 4]], "words": [3, 4, 0, 0, 0, 3, 6]}]})";

std::string vlog_head(const std::string& model, const char* timescale) {
  return "\n//\n//\n// VLOGDUMP \n// Version:  KYP Release 7.0 06/29/07 - sun4 SunOS5 (b)\n//\n// Module : " + model +
         "\n// Time   : <time>\n//\n//\n\n`timescale " + timescale + " \n\n";
}

std::string vhdl_head(const std::string& model) {
  return "\n--\n--\n-- VHDUMP \n-- Version:  KYP Release 7.0 06/29/07 - sun4 SunOS5 (b)\n--\n-- Module : " + model +
         "\n-- Time   : <time>\n--\n--\n\n";
}

struct TextCase {
  const char* printer;
  std::vector<std::string> options;
  std::string body;  // the text after the header lines
};

void expect_text(const char* json, const std::string& model, const TextCase& c, const std::string& head) {
  kyp::test::TempDir dir;
  dumptest::write_ckt(dir.path(), model, json);
  std::vector<std::string> args = c.options;
  args.push_back(model);
  const auto r = dumptest::tool(dir.path(), c.printer, args);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(mask_time(r.out), head + c.body) << c.printer << " " << (c.options.empty() ? "" : c.options[0]);
  EXPECT_NE(r.err.find(std::string("Network Utility Version KYP Release 7.0")), std::string::npos) << r.err;
}

TEST(PrintersText, VerilogOriginUnderEachOption) {
  const std::string ports = "output      y;\ninput       a;\ninput       \\b.c ;\n\n";
  const std::vector<TextCase> cases = {
      {"vlogdump", {},
       "module tiny(y, a, \\b.c );\n\n" + ports +
           "wire        n1;\n\n\n"
           "and    (weak0   , strong1 )      #( 1,  2)     g1  (n1, a, \\b.c );\n"
           "not       #( 5,  7)\n     g2  (y, n1);\n\n\nendmodule\n"},
      {"vlogdump", {"-s"},
       "module tiny(NET_1, NET_2, NET_3);\n\n"
       "output      NET_1;\ninput       NET_2;\ninput       NET_3;\n\n"
       "wire        NET_4;\n\n\n"
       "and    (weak0   , strong1 )      #( 1,  2)     COMP_1 (NET_4, NET_2, NET_3);\n"
       "not       #(\n 5,  7)     COMP_2 (NET_1, NET_4);\n\n\nendmodule\n"},
      {"vlogdump", {"-d"},
       "module tiny(y, a, \\b.c );\n\n"
       "output      y(n:1);\ninput       a(n:2);\ninput       \\b.c (n:3);\n\n"
       "wire        n1;\n\n\n"
       "and    (weak0   , strong1 )      #( 1,  2)     g1(e:1)  (n1(n:4), a(n:2), \\b.c (n:3));\n"
       "not       #( 5,  7)\n     g2(e:2)  (y(n:1), n1(n:4));\n\n\nendmodule\n"},
      {"vlogdump", {"-j"},
       "module tiny(y, a, \\b.c );\n\n" + ports +
           "wire        n1;\n\n\n"
           "and    (weak0   , strong1 )      #( 1,  2)     g1  (# 1 # n1, # 2 # a, # 2 # \\b.c );\n"
           "not       #( 5,  7)\n     g2  (# 1 # y, # 2 # n1);\n\n\nendmodule\n"},
      {"vlogdump", {"-z"},
       "module tiny(y, a, \\b.c );\n\n" + ports +
           "and    (weak0   , strong1 )      #( 1,  2)     g1  (n1, a, \\b.c );\n"
           "not       #( 5,  7)\n     g2  (y, n1);\n\n\nendmodule\n"},
  };
  for (const TextCase& c : cases) expect_text(kTiny, "tiny", c, vlog_head("tiny", "1ps / 1ps"));

  const std::string arch_end = "\n\nend STRUCTURE;\n";
  const std::vector<TextCase> vh = {
      {"vhdump", {},
       "entity  tiny is         port (\n            y : out std_logic;\n            a : in std_logic;\n"
       "            b_c : in std_logic\n            ) ;\nend tiny ;\n\n"
       "architecture STRUCTURE of tiny is\n\nsignal    n1 : std_logic;\n\n\nbegin\n\n"
       "g1 : AND_GATE  generic map (1, 1, 0, 0, 0, 1, 0) port map (n1, a, b_c);\n"
       "g2 : INV  generic map (1, 1) port map (y, n1);\n" +
           arch_end},
      {"vhdump", {"-v"},
       "entity  tiny is         port (\n            y : out std_logic;\n            a : in std_logic;\n"
       "            b.c : in std_logic\n            ) ;\nend tiny ;\n\n"
       "architecture STRUCTURE of tiny is\n\nsignal    n1 : std_logic;\n\n\nbegin\n\n"
       "g1 : AND_GATE  generic map (1, 1, 0, 0, 0, 1, 0) port map (n1, a, b.c);\n"
       "g2 : INV  generic map (1, 1) port map (y, n1);\n" +
           arch_end},
      {"vhdump", {"-s"},
       "entity  tiny is         port (\n            NET_1 : out std_logic;\n            NET_2 : in std_logic;\n"
       "            NET_3 : in std_logic\n            ) ;\nend tiny ;\n\n"
       "architecture STRUCTURE of tiny is\n\nsignal    NET_4 : std_logic;\n\n\nbegin\n\n"
       "COMP_1 : AND_GATE  generic map (1, 1, 0, 0, 0, 1, 0) port map (NET_4, NET_2, NET_3);\n"
       "COMP_2 : INV  generic map (1, 1) port map (NET_1, NET_4);\n" +
           arch_end},
      {"vhdump", {"-d"},
       "entity  tiny is         port (\n            y(n:1) : out std_logic;\n            a(n:2) : in std_logic;\n"
       "            b_c(n:3) : in std_logic\n            ) ;\nend tiny ;\n\n"
       "architecture STRUCTURE of tiny is\n\nsignal    n1 : std_logic;\n\n\nbegin\n\n"
       "g1(e:1) : AND_GATE  generic map (1, 1, 0, 0, 0, 1, 0) port map (n1(n:4), a(n:2), b_c(n:3));\n"
       "g2(e:2) : INV  generic map (1, 1) port map (y(n:1), n1(n:4));\n" +
           arch_end},
      {"vhdump", {"-z"},
       "entity  tiny is         port (\n            y : out std_logic;\n            a : in std_logic;\n"
       "            b_c : in std_logic\n            ) ;\nend tiny ;\n\n"
       "architecture STRUCTURE of tiny is\n\nbegin\n\n"
       "g1 : AND_GATE  generic map (1, 1, 0, 0, 0, 1, 0) port map (n1, a, b_c);\n"
       "g2 : INV  generic map (1, 1) port map (y, n1);\n" +
           arch_end},
  };
  for (const TextCase& c : vh) expect_text(kTiny, "tiny", c, vhdl_head("tiny"));
}

TEST(PrintersText, VhdlOriginCircuit) {
  expect_text(kVhdlOrigin, "vo",
              {"vlogdump", {},
               "module vo(q, en, d);\n\noutput      q;\ninput       en;\ninput       d;\n\n"
               "wire        x_1;\nsupply1     KYP_SUPPLY1;\n\n\n"
               "and       #(10, 20)     u1  (x_1, d, KYP_SUPPLY1);\n"
               "bufif1      #( 9,  7,  8)     u2  (\nq, x_1, en);\n"
               "buf   (weak0   , strong1 )      #( 3,  4)     u3  (UNUSED, x_1);\n"
               "\n\nendmodule\n"},
              vlog_head("vo", "100ps / 100ps"));
  expect_text(kVhdlOrigin, "vo",
              {"vhdump", {},
               "entity  vo is         port (\n            q : out std_logic;\n            en : in std_logic;\n"
               "            d : in std_logic\n            ) ;\nend vo ;\n\n"
               "architecture STRUCTURE of vo is\n\nsignal    x_1 : std_logic;\n\n\nbegin\n\n"
               "u1 : AND_GATE  generic map (10, 20, 30, 40, 50, 6, 6) port map (x_1, d, '1');\n"
               "u2 : TSB  generic map (1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11) port map (q, en, x_1);\n"
               "u3 : BUFF  generic map (3, 4, 0, 0, 0, 3, 6) port map (open, x_1);\n"
               "\n\nend STRUCTURE;\n"},
              vhdl_head("vo"));
}

// The strength and delay rows of a Verilog-origin circuit, one element
// each: (type, words) -> the clause text between the keyword and the label.
TEST(PrintersText, StrengthAndDelayRows) {
  struct Row {
    int type;
    int pins;
    std::string words;
    std::string clause;  // printed after "<keyword> " and before "     e  ("
  };
  // The keyword pads 3-letter names by one blank, 2-letter ones by two.
  const std::vector<Row> rows = {
      {16, 3, "1, 2", "      #( 1,  2)"},
      {16, 3, "1, 2, 6, 6", "      #( 1,  2)"},
      {16, 3, "1, 2, 3, 6", "   (weak0   , strong1 )      #( 1,  2)"},
      {16, 3, "1, 2, 3, 4, 5, 6", "      #( 1: 2: 3, 4: 5: 6)"},
      {16, 3, "1, 2, 3, 4, 5, 6, 7, 4", "   (supply0 , large1  )      #( 1: 2: 3, 4: 5: 6)"},
      {16, 3, "1, 2, 3, 4, 5, 6, 7, 5", "      #( 1: 2: 3, 4: 5: 6)"},
      {43, 3, "1, 2, 3", "     #( 1,  2,  3)"},
      {43, 3, "1, 2, 3, 1, 2", "  (small0  , medium1 )      #( 1,  2,  3)"},
      {43, 3, "1, 2, 3, 4, 5, 6, 7, 8, 9", "     #( 1: 2: 3,  4: 5: 6,  7: 8: 9)"},
      {43, 3, "1, 2, 3, 4, 5, 6, 7, 8, 9, 6, 6", "     #( 1: 2: 3,  4: 5: 6,  7: 8: 9)"},
      {90, 3, "1, 2, 3", "     #( 1,  2,  3)"},
      {90, 3, "1, 2, 3, 4", ""},
      {103, 1, "5", "(pull1   ) "},
      {104, 1, "0", "(highz0  ) "},
      {95, 2, "1, 2, 0, 0, 0, 6, 6", "  (strong0 , strong1 ) "},
      {95, 2, "1", ""},
      {50, 2, "1, 2", ""},
  };
  for (const Row& row : rows) {
    std::string pins = "[1, 1]";
    for (int k = 1; k < row.pins; ++k) pins += ", [2, " + std::to_string(k + 1) + "]";
    const std::string json = R"({"flags": 256, "nets": [["n1", 0], ["n2", 0], ["n3", 0]], "elements": [)"
                             R"({"name": "e", "type": )" +
                             std::to_string(row.type) + R"(, "pins": [)" + pins + R"(], "words": [)" + row.words +
                             "]}]}";
    kyp::test::TempDir dir;
    dumptest::write_ckt(dir.path(), "r", json);
    const auto r = dumptest::tool(dir.path(), "vlogdump", {"-z", "r"});
    ASSERT_EQ(r.status, 0) << r.err;
    const size_t begin = r.out.find("\n\n", r.out.find("module r(")) + 2;
    const size_t label = r.out.find("     e  (", begin);
    ASSERT_NE(label, std::string::npos) << r.out;
    std::string line = r.out.substr(begin, label - begin);
    line.erase(std::remove(line.begin(), line.end(), '\n'), line.end());
    std::string keyword = line.substr(0, line.find(' ') + 1);
    EXPECT_EQ(line.substr(keyword.size()), row.clause) << "type " << row.type << " words " << row.words;
  }
}

// Long lines break at the column limit; vhdump -l moves the limit to 5000.
TEST(PrintersText, LineLimit) {
  std::string nets = R"(["z", 0])", pins = "[1, 1]";
  for (int k = 2; k <= 40; ++k) {
    nets += R"(, ["input_number_)" + std::to_string(k) + R"(", 0])";
    pins += ", [2, " + std::to_string(k) + "]";
  }
  const std::string json = R"({"flags": 256, "nets": [)" + nets + R"(], "elements": [{"name": "wide", "type": 16, "pins": [)" +
                           pins + R"(], "words": [1, 2, 6, 6]}]})";
  kyp::test::TempDir dir;
  dumptest::write_ckt(dir.path(), "w", json);
  auto count_lines = [](const std::string& s, const std::string& from) {
    const std::string tail = s.substr(s.find(from));
    return std::count(tail.begin(), tail.end(), '\n');
  };
  const auto plain = dumptest::tool(dir.path(), "vhdump", {"w"});
  const auto wide = dumptest::tool(dir.path(), "vhdump", {"-l", "w"});
  ASSERT_EQ(plain.status, 0);
  ASSERT_EQ(wide.status, 0);
  EXPECT_GT(count_lines(plain.out, "wide :"), 5);
  EXPECT_EQ(count_lines(wide.out, "wide :"), 4);  // the instance line, "\n\nend STRUCTURE;\n"
  // The signal declaration breaks above 99 columns even with -l.
  EXPECT_NE(wide.out.find(",\n        input_number_"), std::string::npos) << wide.out;
  const auto vlog = dumptest::tool(dir.path(), "vlogdump", {"w"});
  ASSERT_EQ(vlog.status, 0);
  EXPECT_NE(vlog.out.find(", \n        input_number_"), std::string::npos) << vlog.out;
}

// Printed VHDL names are basic identifiers that the suite's compiler and
// GHDL read, unique in the design whatever their case: two nets that the
// clean-up maps onto one text keep apart by a suffix, a reserved word or a
// leading digit is changed, "open" stays the open actual. A net of kind
// supply1 prints as '1' and is not declared; an output port that an
// element reads is driven from an internal signal.
TEST(PrintersText, VhdlNamesAreUniqueBasicIdentifiers) {
  constexpr const char* json = R"({"flags": 256, "outputs": 1, "inputs": 1, "ports": [[1, 1], [2, 2]],
    "nets": [["1abc", 0], ["signal", 0], ["n.1", 0], ["N_1", 0], ["x_UNUSED", 0], ["t_", 0], ["one", 9]],
    "elements": [{"name": "_g", "type": 16, "pins": [[1, 1], [2, 2], [2, 3], [2, 4], [2, 5], [2, 6], [2, 7]],
                  "words": [1, 2, 6, 6]},
                 {"name": "h", "type": 16, "pins": [[1, 3], [2, 1], [2, 4]], "words": [1, 2, 6, 6]}]})";
  kyp::test::TempDir dir;
  dumptest::write_ckt(dir.path(), "x", json);
  const auto r = dumptest::tool(dir.path(), "vhdump", {"x"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("            n_1abc : out std_logic;\n            signal_1 : in std_logic\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("signal    n_1 ,N_1_1 ,x_open ,t ,n_1abc_int : std_logic;"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("g : AND_GATE"), std::string::npos) << r.out;
  std::string joined = r.out;  // the port map breaks at the column limit
  for (size_t at; (at = joined.find("\n    ")) != std::string::npos;) joined.erase(at, 5);
  EXPECT_NE(joined.find("port map (n_1abc_int, signal_1, n_1, N_1_1, x_open, t, '1');"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("port map (n_1, n_1abc_int, N_1_1);\nn_1abc <= n_1abc_int;\n"), std::string::npos) << r.out;
  const auto v = dumptest::tool(dir.path(), "vhdump", {"-v", "x"});
  EXPECT_NE(v.out.find("port map (1abc, signal, n.1, N_1, x_open, t_, '1');"), std::string::npos) << v.out;
}

// Delays of a Verilog-origin circuit (picoseconds) print in the VHDL
// compiler's unit of 100 ps, cut to whole units; a non-zero delay below
// one unit becomes one unit.
TEST(PrintersText, VhdlDelaysInTheCompilersUnit) {
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"300, 500", "(3, 5)"},
      {"3000, 5000, 6, 6", "(30, 50, 0, 0, 0, 0, 0)"},
      {"150, 49", "(1, 1)"},
      {"0, 0", "(0, 0)"},
      {"100, 200, 300, 400, 500, 600", "(2, 5)"},
  };
  for (const auto& [words, generics] : rows) {
    const std::string json = R"({"flags": 256, "nets": [["a", 0], ["b", 0]], "elements": [)"
                             R"({"name": "g", "type": 16, "pins": [[1, 1], [2, 2]], "words": [)" +
                             words + "]}]}";
    kyp::test::TempDir dir;
    dumptest::write_ckt(dir.path(), "d", json);
    const auto r = dumptest::tool(dir.path(), "vhdump", {"d"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("generic map " + generics + " port map"), std::string::npos) << words << "\n" << r.out;
  }
}

// A circuit without ports: a complete module header, no empty VHDL port
// clause.
TEST(PrintersText, NoPorts) {
  constexpr const char* json = R"({"flags": 256, "nets": [["a", 0], ["b", 0]],
    "elements": [{"name": "g", "type": 23, "pins": [[1, 2], [2, 1]], "words": [1, 2, 6, 6]}]})";
  kyp::test::TempDir dir;
  dumptest::write_ckt(dir.path(), "e", json);
  const auto v = dumptest::tool(dir.path(), "vlogdump", {"e"});
  ASSERT_EQ(v.status, 0) << v.err;
  EXPECT_NE(v.out.find("`timescale 1ps / 1ps \n\nmodule e();\n\nwire        a;\n"), std::string::npos) << v.out;
  const auto h = dumptest::tool(dir.path(), "vhdump", {"e"});
  ASSERT_EQ(h.status, 0) << h.err;
  EXPECT_NE(h.out.find("--\n--\n\nentity  e is \nend e ;\n\narchitecture STRUCTURE of e is\n"), std::string::npos)
      << h.out;
}

// Net 0, which the circuit loader accepts and names "$", is declared and
// printed under that name.
TEST(PrintersText, NetZero) {
  constexpr const char* json = R"({"flags": 256, "nets": [["a", 0]],
    "elements": [{"name": "g", "type": 23, "pins": [[1, 0], [2, 1]], "words": [1, 2, 6, 6]}]})";
  kyp::test::TempDir dir;
  dumptest::write_ckt(dir.path(), "z", json);
  const auto v = dumptest::tool(dir.path(), "vlogdump", {"z"});
  ASSERT_EQ(v.status, 0) << v.err;
  EXPECT_NE(v.out.find("wire        \\$ ;\nwire        a;\n"), std::string::npos) << v.out;
  EXPECT_NE(v.out.find("g  (\\$ , a);"), std::string::npos) << v.out;
  const auto h = dumptest::tool(dir.path(), "vhdump", {"z"});
  ASSERT_EQ(h.status, 0) << h.err;
  EXPECT_NE(h.out.find("signal    n ,a : std_logic;"), std::string::npos) << h.out;
}

// A circuit compiled from VHDL prints only the delays Verilog takes: three
// on a three-state primitive, two on a gate, none on pullup, whatever the
// number of generic words (the Verilog readers refuse longer lists).
TEST(PrintersText, VhdlOriginDelaysVerilogReads) {
  const std::vector<std::tuple<int, int, std::string, std::string>> rows = {
      {43, 3, "1, 2, 3, 4, 5, 6, 7, 8", "bufif1      #( 1,  2,  6)     e  ("},
      {103, 1, "1", "pullup      e  ("},
      {16, 3, "1, 2, 3, 4, 5, 6, 7, 8, 9", "and       #( 1,  2)     e  ("},
  };
  for (const auto& [type, pins, words, text] : rows) {
    std::string pin_list = "[1, 1]";
    for (int k = 1; k < pins; ++k) pin_list += ", [2, " + std::to_string(k + 1) + "]";
    const std::string json = R"({"flags": 0, "nets": [["n1", 0], ["n2", 0], ["n3", 0]], "elements": [)"
                             R"({"name": "e", "type": )" +
                             std::to_string(type) + R"(, "pins": [)" + pin_list + R"(], "words": [)" + words +
                             "]}]}";
    kyp::test::TempDir dir;
    dumptest::write_ckt(dir.path(), "r", json);
    const auto r = dumptest::tool(dir.path(), "vlogdump", {"-z", "r"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string joined = r.out;
    joined.erase(std::remove(joined.begin(), joined.end(), '\n'), joined.end());
    EXPECT_NE(joined.find(text), std::string::npos) << type << "\n" << r.out;
  }
}

}  // namespace

