// The parser through the installed vhcc: the generated grammar's counts, a
// corpus of sources checked against GHDL, syntax errors and recovery, the
// trace, stack overflow and a fuzz run (truncations and byte flips).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <map>
#include <string>
#include <vector>

#include "tests/support/kyp_test.h"
#include "vhcc/tests/vh_front_status.h"

namespace {

namespace fs = std::filesystem;
using kyp::test::RunResult;

// Must be an absolute path: the tests hand these file names to vhcc and ghdl, and both run in a
// temporary directory.
const fs::path kCorpus = fs::path(VHCC_TEST_CORPUS);

// A file that can't be opened gives an empty string, not an error, so a caller that needs the
// content has to check for that itself.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Sorted because the order of a directory iterator is unspecified. The seeded tests draw their
// random numbers file by file, so another order would give other mutants.
std::vector<fs::path> corpus_files() {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(kCorpus))
    if (e.path().extension() == ".vhd") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

// gtest builds a new fixture object for every test, so no test sees the sources of another. Within
// a test the directory is kept from one run to the next.
class VhccParse : public ::testing::Test {
 protected:
  kyp::test::TempDir dir;

  // Source names are relative to the temporary directory or absolute. The options are taken by
  // value and their working directory is overwritten here; other settings, such as the YYDEBUG
  // environment variable, pass through.
  RunResult vhcc(const std::vector<std::string>& sources, kyp::test::RunOptions opt = {}) {
    // timeout ends a hung compiler after 60 seconds and then exits with 124, so a hang shows up as
    // an unexpected status instead of blocking the test run.
    std::vector<std::string> args = {"timeout", "60", kyp::test::bin("vhcc"), "-T", "-x"};
    args.insert(args.end(), sources.begin(), sources.end());
    opt.cwd = dir.path();
    return kyp::test::run(args, opt);
  }
  // Each call overwrites s.vhd, so one test can compile many texts in turn, and the messages can
  // be expected to start with `s.vhd'.
  RunResult compile(const std::string& text, kyp::test::RunOptions opt = {}) {
    kyp::test::write_file(dir / "s.vhd", text);
    return vhcc({"s.vhd"}, opt);
  }
};

// The syntax-error messages of vhcc (errors 6, 7 and 102).
bool has_syntax_error(const std::string& err) {
  // The text is matched because the exit status can't tell: status 2 also follows errors found
  // after a successful parse, such as an expression refused in an architecture.
  return err.find("error: Syntax error at ") != std::string::npos ||
         err.find("error: Incomplete program structure") != std::string::npos ||
         err.find("error: The input file is empty") != std::string::npos;
}

// The text with every run of blanks, tabs and newlines made one blank.
std::string collapse_blanks(const std::string& text) {
  std::string out;
  for (char ch : text) {
    const bool blank = ch == ' ' || ch == '\t' || ch == '\n';
    // A blank is added only when the output doesn't already end in one, so "a \n\t b" becomes "a
    // b". A run at the very start is kept as one blank as well.
    if (!blank) out.push_back(ch);
    else if (out.empty() || out.back() != ' ') out.push_back(' ');
  }
  return out;
}

TEST(VhccGrammar, GeneratedReportCounts) {
  const std::string report = slurp(VHCC_GRAMMAR_REPORT);
  ASSERT_FALSE(report.empty());
  EXPECT_NE(report.find("529 grammar rules, 902 states"), std::string::npos);
  // byacc counts $accept among the nonterminals: 243 + 1.
  EXPECT_NE(report.find(" terminals, 244 nonterminals"), std::string::npos);
  // With the layout flattened, a rule can be looked up as one string whatever its line breaks and
  // column padding. The blank before each number in the patterns below keeps 248 from matching the
  // end of a longer number.
  const std::string flat = collapse_blanks(report);
  const auto c = flat.find("shift/reduce conflict (shift ");
  ASSERT_NE(c, std::string::npos);
  // The window ties the rule and the token to this one conflict. The two fixed texts take 53 of
  // the 60 characters, which leaves 7 for the state number between them.
  EXPECT_NE(flat.substr(c, 60).find(", reduce 248) on XELSIF "), std::string::npos) << flat.substr(c, 60);
  std::size_t n = 0;
  for (auto p = report.find("shift/reduce conflict ("); p != std::string::npos;
       p = report.find("shift/reduce conflict (", p + 1))
    ++n;
  // Together with the check above this makes the elsif conflict the sole one in the grammar; a
  // change that brings in a second fails here.
  EXPECT_EQ(n, 1u);
  EXPECT_EQ(report.find("reduce/reduce"), std::string::npos);
  // Production numbers as the trace prints them.
  EXPECT_NE(flat.find(" 248 elsif_part : 249 | elsif_statement 250 | elsif_part elsif_statement "),
            std::string::npos);
  // The trace tests below look for rules by number, for example 203, 204, 248 and 296. A rule
  // inserted earlier in the grammar shifts these numbers, and all those strings have to follow.
  EXPECT_NE(flat.find(" 524 | generic_part XSEMICOLON "), std::string::npos);
  // The recovery forms of the architecture statements come last.
  EXPECT_NE(flat.find(" 525 architecture_statement : error XSEMICOLON "), std::string::npos);
  EXPECT_NE(flat.find(" 528 | start_label XENTITY error XSEMICOLON "), std::string::npos);
}

TEST_F(VhccParse, CorpusIsLegalVhdlAndCompilesWithoutSyntaxErrors) {
  // The shell's status is 0 only if ghdl was found and ran, so a machine without it still runs the
  // vhcc half of the test.
  const bool have_ghdl = std::system("ghdl --version >/dev/null 2>&1") == 0;
  if (!have_ghdl) std::fprintf(stderr, "ghdl not installed: the GHDL check is skipped\n");
  std::vector<std::string> all;
  for (const fs::path& f : corpus_files()) {
    SCOPED_TRACE(f.filename().string());
    if (have_ghdl) {
      // The cd keeps the library files that ghdl -a writes out of the corpus. That library stays
      // for the whole loop, so a file may use units of one that sorts before it.
      const std::string cmd = "cd '" + dir.path().string() + "' && ghdl -s '" + f.string() +
                              "' >/dev/null 2>&1 && ghdl -a '" + f.string() + "' >/dev/null 2>&1";
      EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
    auto res = vhcc({f.string()});
    // Checked before the refused files are sorted out: those too must parse, since their refusal
    // comes from the meaning and not from the syntax.
    EXPECT_FALSE(has_syntax_error(res.err)) << res.err;
    // Legal VHDL outside the dialect: a concurrent assignment of an
    // expression or a call (only structure is taken in an architecture).
    static const std::map<std::string, std::string> refused = {
        {"halfadd.vhd", "error: Expressions other than simple ports"},
        {"structure.vhd", "error: Expressions other than simple ports"},
        {"pkg.vhd", "error: Signal is expected. inv2 is a function"},
    };
    // A refused file must show its own message, and it is left out of the combined run, which
    // expects status 0.
    if (auto it = refused.find(f.filename().string()); it != refused.end()) {
      EXPECT_NE(res.err.find(it->second), std::string::npos) << res.err;
      continue;
    }
    EXPECT_EQ(vh::test::front_status(res), 0) << res.err;
    all.push_back(f.string());
  }
  // The accepted ones in one run.
  auto res = vhcc(all);
  // The single runs can't show trouble between sources, such as state left over from one file to
  // the next; this run can.
  EXPECT_EQ(vh::test::front_status(res), 0) << res.err;
}

TEST_F(VhccParse, SyntaxErrorsAndRecovery) {
  struct Row {
    const char* source;
    std::vector<std::string> messages;  // expected in order on standard error
    // Counts "Syntax error at" alone. The rows with empty input therefore have 0 although they
    // fail, and the "Incomplete program structure" message adds nothing to the row that expects
    // it.
    int count_of_syntax_errors;
  };
  const std::vector<Row> rows = {
      {"", {"`s.vhd', line 1, error: The input file is empty\n"}, 0},
      {"-- nothing but a comment\n", {"`s.vhd', line 2, error: The input file is empty\n"}, 0},
      // Local recovery at the design unit's ";": the next unit compiles.
      {"entity is ;\nentity f is end f;\n", {"`s.vhd', line 1, error: Syntax error at \"is\"."}, 1},
      // Each architecture statement recovers at its ";": two messages.
      {"entity e is end e;\narchitecture a of e is begin x <= ; y <= ; end a;\n",
       {"line 2, error: Syntax error at \";\".", "line 2, error: Syntax error at \";\"."}, 2},
      // Two errors within three shifted tokens: one message.
      {"entity e is end e;\narchitecture a of e is begin\n"
       "process variable x : bit; begin x := ; := ; end process;\nend a;\n",
       {"line 3, error: Syntax error at \";\"."}, 1},
      // Unrecoverable at the design-file level: the rest is dropped, error 7.
      {"entity e is end e; 1 2 3 ; entity f is end f;",
       {"line 1, error: Syntax error at \"1\".", "error: Incomplete program structure at end of source input"},
       1},
      // The compiler's own forms.
      {"entity e is end e;\narchitecture a of e is signal s : bit; begin\n"
       "process begin if s = '1' then s <= '0'; end; end process; end a;\n",
       {},
       0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.source);
    auto res = compile(r.source);
    std::size_t at = 0;
    for (const std::string& m : r.messages) {
      // Each search starts where the previous message was found, which checks the order. Two equal
      // messages are told from one by the count below, not by this search.
      at = res.err.find(m, at);
      EXPECT_NE(at, std::string::npos) << m << "\n" << res.err;
      // From npos every further search would fail as well, so the loop stops at the first message
      // that is absent and reports just that one.
      if (at == std::string::npos) break;
    }
    std::size_t n = 0;
    for (auto p = res.err.find("Syntax error at"); p != std::string::npos; p = res.err.find("Syntax error at", p + 1))
      ++n;
    EXPECT_EQ(n, static_cast<std::size_t>(r.count_of_syntax_errors));
    // An empty message list marks a source that must compile; each of the other rows expects
    // status 2, the empty input included.
    EXPECT_EQ(vh::test::front_status(res), r.messages.empty() ? 0 : 2) << res.err;
  }
}

TEST_F(VhccParse, DesignUnitMessages) {
  struct Row {
    const char* source;
    // The order is not checked here, unlike in the syntax error rows. An empty list means that the
    // source must give no warning and no error.
    std::vector<std::string> messages;  // each expected once; no other warning or error
  };
  const std::vector<Row> rows = {
      {"library foo, bar;\nentity e is end e;\n", {"line 1, warning: Logical library name foo ignored; mapped to WORK"}},
      {"library IEEE, bar;\nlibrary Work;\nuse ieee.std_logic_1164.all;\nentity e is end e;\n", {}},
      {"use lib2.p.all;\nentity e is end e;\n",
       {"line 1, warning: Logical library name lib2 ignored; mapped to WORK",
        "line 1, warning: Package p has not been read yet"}},
      // Interfaces and subprograms.
      {"entity e is generic (n : integer := 4); end e;\n",
       {"line 1, error: Default value of paramaters or ports is not implemented yet"}},
      {"package p is function f (x : out bit) return bit; end p;\n",
       {"line 1, error: Formal parameters of functions must be of mode IN"}},
      {"package p is procedure q (variable x : in bit); end p;\n",
       {"line 1, error: Variable parameters is not implemented yet"}},
      {"package p is procedure q (constant x : in bit); end p;\n",
       {"line 1, error: Constant parameters is not implemented yet"}},
      {"package p is procedure q; end p;\n", {"line 1, error: Procedure declaration is not implemented yet"}},
      {"entity e is generic (n, m : integer); port (a : in bit; y : out bit); end e;\n", {}},
      {"entity e is\n generic (n : bit);\n port (a : in bit); end e;\n",
       {"line 2, error: Types of generics other than integer is not implemented yet"}},
      {"package p is\n function f (x : bit) return bit;\n function f (x : integer) return bit;\n"
       " function f (x : bit) return bit;\nend p;\n",
       {}},
      {"package p is\n function f (x : bit) return bit;\nend p;\n"
       "package body p is\n function f (x : bit) return bit is begin return x; end f;\nend p;\n",
       {}},
      {"entity e is port (signal a : in bit bus); end e;\n",
       {"line 1, warning: Bus indication is NOT in the scope of VHCC-T: declaration ignored"}},
      {"package p is function f (x : bit) return bit; constant c : integer; end p;\n"
       "package body p is function f (x : bit) return bit is begin return x; end f; end p;\n",
       {"line 1, error: Declaration of deferred constants is not implemented yet"}},
      // Use clauses.
      {"package p is end p;\nuse work.p.all;\nuse ieee.std_logic_1164.all;\nentity e is end e;\n", {}},
      {"use work.q.all;\nentity e is end e;\n", {"line 1, warning: Package q has not been read yet"}},
      {"package p is end p;\nuse work.p;\nentity e is end e;\n",
       {"line 2, error: selected name consisting only of two simple names in use clause is not implemented yet"}},
      {"package p is end p;\nuse work.p.x;\nentity e is end e;\n",
       {"line 2, error: Suffix of selected name other than all is not implemented yet"}},
      {"entity e is end e;\nconfiguration c of e is for a end for; end c;\nentity f is end f;\n",
       {"line 2, warning: Configuration declaration is NOT in the scope of VHCC-T: declaration ignored",
        "line 2, warning: Block configuration is NOT in the scope of VHCC-T: declaration ignored"}},
      {"entity e is begin null; end e;\n",
       {"line 1, warning: Statements in entity declaration is NOT in the scope of VHCC-T: statements ignored",
        "line 1, warning: Null statement inside entity declaration is NOT in the scope of VHCC-T: statement ignored"}},
      {"entity e is end e;\narchitecture a of e is\n  for all : c use entity e;\nbegin\nend a;\n",
       {"line 3, warning: Configuration specification is NOT in the scope of VHCC-T: statement ignored"}},
      {"entity e is port (a : in bit; b : out bit); end e;\narchitecture a of e is begin b <= x.y; end a;\n",
       {"line 2, error: Selected name is not implemented yet",
        "line 2, warning: Signal a declared in entity/architecture e was never used"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.source);
    auto res = compile(r.source);
    for (const std::string& m : r.messages) {
      const auto at = res.err.find(m);
      EXPECT_NE(at, std::string::npos) << m << "\n" << res.err;
      if (at != std::string::npos) {
        // A second search from one character past the match makes sure that the message isn't
        // repeated.
        EXPECT_EQ(res.err.find(m, at + 1), std::string::npos) << m;
      }
    }
    // Every message was found exactly once, so an equal total proves that nothing else was
    // reported. The row with "x.y" expects one error and one warning, so n must be 2; an
    // unexpected third message makes it 3.
    std::size_t n = 0;
    for (const char* w : {", warning: ", ", error: "}) {
      for (auto p = res.err.find(w); p != std::string::npos; p = res.err.find(w, p + 1)) ++n;
    }
    EXPECT_EQ(n, r.messages.size()) << res.err;
  }
}

// A package of an earlier source is visible to a use clause of a later one.
TEST_F(VhccParse, PackagesCarryOverToLaterSources) {
  kyp::test::write_file(dir / "p.vhd", "package p is end p;\n");
  // Package q is in neither source. Its warning shows that the use clauses were really checked, so
  // the silence about p means that p was found.
  kyp::test::write_file(dir / "u.vhd", "use work.p.all;\nuse work.q.all;\nentity e is end e;\n");
  auto res = vhcc({"p.vhd", "u.vhd"});
  EXPECT_EQ(res.err.find("Package p has not"), std::string::npos) << res.err;
  EXPECT_NE(res.err.find("`u.vhd', line 2, warning: Package q has not been read yet"), std::string::npos) << res.err;
  // The same two files in the other order, in the same directory: p is now unknown at the use
  // clause, so the order on the command line counts and nothing is carried over from the run
  // before.
  res = vhcc({"u.vhd", "p.vhd"});
  EXPECT_NE(res.err.find("`u.vhd', line 1, warning: Package p has not been read yet"), std::string::npos) << res.err;
}

TEST_F(VhccParse, PortMapAspectInAConfigurationSpecificationIsEmpty) {
  // After the configuration line (for all : c use ...) the rest of the file
  // is still compiled: a later syntax error is reported.
  auto res = compile(
      "entity e is end e;\narchitecture a of e is\n  for all : c use entity e;\nbegin\nend a;\n"
      "entity f is end f; architecture b of f is begin x <= ; end b;\n");
  EXPECT_NE(res.err.find("line 6, error: Syntax error at \";\""), std::string::npos) << res.err;
}

// The numbers come back as strings in the order of the reductions. They cover the whole trace,
// including that of the standard logic package, which is parsed before the user's source.
std::vector<std::string> reductions(const std::string& trace) {
  std::vector<std::string> rules;
  const std::string key = "reducing by rule ";
  for (auto p = trace.find(key); p != std::string::npos; p = trace.find(key, p + 1)) {
    const auto start = p + key.size();
    // The number ends at the blank before the rule's text: "reducing by rule 8
    // (optional_context_clauses :)" gives "8".
    rules.push_back(trace.substr(start, trace.find(' ', start) - start));
  }
  return rules;
}

TEST_F(VhccParse, TraceOfElsifBranches) {
  kyp::test::RunOptions opt;
  opt.env["YYDEBUG"] = "1";
  const std::string head =
      "entity e is end e;\narchitecture a of e is signal s : bit; begin\nprocess begin\n";
  const std::string tail = "\nend process; end a;\n";
  auto count = [](const std::vector<std::string>& v, const char* r) { return std::count(v.begin(), v.end(), r); };
  auto none = compile(head + "if s = '1' then s <= '0'; end if;" + tail, opt);
  auto r0 = reductions(none.out);
  // Rule 248 is the empty elsif part, reduced once for an if without elsif. An exact count over
  // the whole trace works because the standard logic package adds no such reduction.
  EXPECT_EQ(count(r0, "248"), 1);
  EXPECT_EQ(count(r0, "249"), 0);
  auto two = compile(head + "if s = '1' then s <= '0'; elsif s = '0' then s <= '1'; elsif s = '1' then null; end if;" + tail, opt);
  auto r2 = reductions(two.out);
  // On XELSIF the parser shifts instead of reducing by 248, which is how the grammar's one
  // conflict is settled. The first branch is then reduced by 249 and each further one by 250, so
  // two branches give one of each.
  EXPECT_EQ(count(r2, "248"), 0);
  EXPECT_EQ(count(r2, "249"), 1);
  EXPECT_EQ(count(r2, "250"), 1);
  EXPECT_TRUE(vh::test::front_err(none).empty() && vh::test::front_err(two).empty()) << none.err << two.err;
}

// A declared procedure's name starts a procedure call statement (XPROCNAME).
TEST_F(VhccParse, DeclaredProcedureIsCalled) {
  kyp::test::RunOptions opt;
  opt.env["YYDEBUG"] = "1";
  auto res = compile(
      "entity e is end e;\narchitecture a of e is\n  procedure p (x : in integer) is begin null; end p;\n"
      "begin\n  process begin p(1); p; wait; end process;\nend a;\n",
      opt);
  // The comparison is exact: the unused parameter is the one message allowed, so a complaint about
  // either call fails the test.
  EXPECT_EQ(vh::test::front_err(res), "`s.vhd', line 3, warning: Variable x declared in procedure p was never used\n");
  auto rules = reductions(res.out);
  EXPECT_EQ(std::count(rules.begin(), rules.end(), "204"), 1);  // p(1);
  EXPECT_EQ(std::count(rules.begin(), rules.end(), "203"), 1);  // p;
}

TEST_F(VhccParse, TraceLinesOfAThreeLineSource) {
  kyp::test::RunOptions opt;
  opt.env["YYDEBUG"] = "1";
  auto res = compile("entity e is\nend\ne;\n", opt);
  // The user source's trace follows the standard logic package's.
  const std::string first = "yydebug: state 0, reading 283 (XENTITY)\n";
  // State 0 is the parser's start state, so this line matches XENTITY as the first token of a
  // source and cuts off the trace before it.
  auto at = res.out.find(first);
  ASSERT_NE(at, std::string::npos) << res.out;
  std::vector<std::string> lines;
  std::istringstream in(res.out.substr(at));
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  const std::vector<std::string> expected_prefix = {
      "yydebug: state 0, reading 283 (XENTITY)",
      "yydebug: state 0, reducing by rule 1 ($$1 :)",
      "yydebug: after reduction, shifting from state 0 to state 3",
      "yydebug: state 3, reducing by rule 8 (optional_context_clauses :)",
  };
  // An assertion, since the loop below indexes the lines and a shorter trace would be read past
  // its end.
  ASSERT_GE(lines.size(), expected_prefix.size());
  for (std::size_t i = 0; i < expected_prefix.size(); ++i) EXPECT_EQ(lines[i], expected_prefix[i]);
  for (const std::string& l : lines) {
    // rfind with position 0 is a test for a prefix. Only four kinds of line are accepted: reading,
    // shifting, reducing and the step after a reduction. A legal source must not produce the lines
    // of error recovery.
    const bool known = l.rfind("yydebug: state ", 0) == 0
                           ? (l.find(", reading ") != std::string::npos || l.find(", shifting to state ") != std::string::npos ||
                              l.find(", reducing by rule ") != std::string::npos)
                           : l.rfind("yydebug: after reduction, shifting from state ", 0) == 0;
    EXPECT_TRUE(known) << l;
  }
  // The end of input was read before the last reduction: the parse ends in the final state.
  EXPECT_EQ(lines.back(), "yydebug: after reduction, shifting from state 0 to state 2");
  EXPECT_NE(res.out.find(", reading 0 (end-of-file)\n"), std::string::npos);
  // The $$ names are the empty nonterminals that byacc makes for actions inside a rule, numbered
  // through the grammar. A new action of that kind in an earlier rule changes them here.
  EXPECT_NE(res.out.find("reducing by rule 296 (entity_declaration : XENTITY $$23 XIDENT $$24 XIS "
                         "optional_generic_clause $$25 optional_port_clause "
                         "optional_entity_declarative_part entity_statement_part $$26 XEND end_label "
                         "XSEMICOLON)"),
            std::string::npos);
  // A level that does not begin with a digit leaves the trace off.
  opt.env["YYDEBUG"] = "yes";
  EXPECT_EQ(compile("entity e is end e;\n", opt).out.find("yydebug"), std::string::npos);
}

TEST_F(VhccParse, DeepNestingOverflowsAndLongChainsParse) {
  // Each open parenthesis stays on the parser's stack until its partner is read, so the depth
  // grows with the nesting; 1000 levels are more than the stack takes.
  const std::string deep = "entity e is end e;\narchitecture a of e is signal x : bit; begin x <= " +
                           std::string(1000, '(') + "x" + std::string(1000, ')') + "; end a;\n";
  auto res = compile(deep);
  EXPECT_NE(res.err.find(": parser stack overflow near line 2.\n"), std::string::npos) << res.err;
  EXPECT_NE(res.err.find("error: Incomplete program structure"), std::string::npos);
  EXPECT_EQ(vh::test::front_status(res), 2);

  // In an architecture an expression is refused (error 108) after it was
  // parsed whole; in a process it becomes an assignment and the process a
  // pseudo-instance without a model (error 4, status 4).
  std::string chain = "entity e is end e;\narchitecture a of e is signal x : bit; begin x <= x";
  // Length alone must not fill the stack: a left-associative chain is reduced term by term, so
  // 100000 operators need no more depth than a few. The closing text is left off because the chain
  // is used again below.
  for (int i = 0; i < 100000; ++i) chain += " xor x";
  res = compile(chain + "; end a;\n");
  EXPECT_EQ(vh::test::front_status(res), 2) << res.err.substr(0, 500);
  EXPECT_NE(res.err.find("are not allowed in port map aspect"), std::string::npos) << res.err.substr(0, 500);
  // The 6 skipped characters are "x <= x" itself. What remains is " xor x xor x ...", which is put
  // behind "y <= x" to form the same long expression inside a process.
  res = compile(std::string("entity e is port (y : out bit); end e;\narchitecture a of e is signal x : bit; begin "
                            "process (x) begin y <= x") + chain.substr(chain.find("x <= x") + 6) +
                "; end process; end a;\n");
  EXPECT_EQ(res.err.find("parser stack overflow"), std::string::npos);
  EXPECT_EQ(res.err.find(" error: Operands"), std::string::npos) << res.err.substr(0, 500);

  // A flat chain of 10^5 elsif branches in a process compiles (the process
  // ends in error 4); 120 nested ifs either compile or end with the
  // parser's stack-overflow message, never a crash.
  const std::string head = "entity e is port (a : in bit; y : out bit); end e;\narchitecture x of e is begin\n"
                           "process (a) variable i : integer; begin\n";
  const std::string tail = "y <= a;\nend process;\nend x;\n";
  std::string elsif = head + "if a = '1' then i := 0;\n";
  for (int k = 0; k < 100000; ++k) elsif += "elsif i = " + std::to_string(k) + " then i := 1;\n";
  res = compile(elsif + "end if;\n" + tail);
  EXPECT_EQ(res.err.find("parser stack overflow"), std::string::npos);
  // Compares the first error of any kind with the first one about a component. They are equal if
  // that error comes first, or if there is none at all and both are npos.
  EXPECT_EQ(res.err.find(" error: "), res.err.find(" error: Component")) << res.err.substr(0, 500);
  std::string nested = head;
  for (int k = 0; k < 120; ++k) nested += "if a = '1' then\n";
  nested += "i := 2;\n";
  for (int k = 0; k < 120; ++k) nested += "end if;\n";
  res = compile(nested + tail);
  // Both outcomes are accepted because the depth at which the stack gives out is not fixed here.
  // The second half is the same comparison of first errors as above.
  EXPECT_TRUE(res.err.find("parser stack overflow") != std::string::npos ||
              res.err.find(" error: ") == res.err.find(" error: Component"))
      << res.err.substr(0, 500);
}

// The tokens of a corpus source (start, length): words, numbers, strings,
// character literals, two-character delimiters, single characters;
// comments skipped.
std::vector<std::pair<std::size_t, std::size_t>> tokens(const std::string& t) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  // The cast is needed because isalnum is undefined for negative values, which a plain char may
  // hold for bytes above 127.
  auto word = [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_'; };
  for (std::size_t i = 0; i < t.size();) {
    const char ch = t[i];
    std::size_t n = 1;
    if (ch == ' ' || ch == '\n' || ch == '\t') {
      ++i;
      continue;
    }
    // Has to come before the other cases, or the two dashes would be taken as two single-character
    // tokens and the comment's words as code.
    if (ch == '-' && i + 1 < t.size() && t[i + 1] == '-') {
      while (i < t.size() && t[i] != '\n') ++i;
      continue;
    }
    if (word(ch)) {
      while (i + n < t.size() && word(t[i + n])) ++n;
    } else if (ch == '"') {
      while (i + n < t.size() && t[i + n] != '"' && t[i + n] != '\n') ++n;
      // Takes in the closing quote. A string that isn't closed ends before the newline, so it
      // can't swallow the following lines.
      if (i + n < t.size()) ++n;
    } else if (ch == '\'' && i + 2 < t.size() && t[i + 2] == '\'') {
      // Needs a quote two characters on, which tells '1' from an attribute: s'event gives the
      // tokens s, ' and event.
      n = 3;
    } else if (i + 1 < t.size() && std::string("<=>:/").find(ch) != std::string::npos &&
               (t[i + 1] == '=' || t[i + 1] == '>')) {
      // Covers <=, >=, =>, :=, /= and <>. Other pairs, such as **, come out as two tokens.
      n = 2;
    }
    out.emplace_back(i, n);
    i += n;
  }
  return out;
}

// Seeded mutants of the corpus (a token deleted, duplicated, swapped with
// the next one, or the text truncated before it): whenever GHDL's syntax
// check refuses one, vhcc reports a syntax error (6, 7 or 102) too, unless
// GHDL's refusal is a semantic one of the allow-list.
TEST_F(VhccParse, MutantsRefusedByGhdlAreSyntaxErrors) {
  if (std::system("ghdl --version >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "ghdl not installed";
  }
  // Semantic refusals, and the compiler's own sign before every term.
  const std::vector<std::string> allowed = {"no declaration for", "does not conform with specification", "can't be assigned",
                                            "'-'/'+' can only appear before the first term"};
  // The standard fixes the output of mt19937, and the plain remainders below avoid the library's
  // distributions, which may differ between platforms. A failing mutant therefore comes back on
  // every run while the corpus is unchanged.
  std::mt19937 rng(7);
  int refused = 0, reported = 0, allowed_count = 0;
  for (const fs::path& f : corpus_files()) {
    const std::string text = slurp(f);
    const auto toks = tokens(text);
    for (int k = 0; k < 40; ++k) {
      // Relies on every corpus file having at least one token; the remainder by zero would be
      // undefined.
      const std::size_t i = rng() % toks.size();
      const int kind = static_cast<int>(rng() % 4);
      const auto [a, n] = toks[i];
      std::string m;
      if (kind == 0) {
        m = text.substr(0, a) + text.substr(a + n);
      } else if (kind == 1) {
        // The added blank keeps the copies apart: "end e;" becomes "end end e;" and not "endend
        // e;", which would be one identifier.
        m = text.substr(0, a + n) + " " + text.substr(a);
      } else if (kind == 2 && i + 1 < toks.size()) {
        const auto [c, d] = toks[i + 1];
        // The text between the two tokens stays where it was: swapping the first two tokens of "a
        // <= b" gives "<= a b".
        m = text.substr(0, a) + text.substr(c, d) + text.substr(a + n, c - a - n) + text.substr(a, n) +
            text.substr(c + d);
      } else {
        // Reached for kind 3, and also for kind 2 when the drawn token is the last one and has no
        // neighbour to swap with.
        m = text.substr(0, a);
      }
      kyp::test::write_file(dir / "m.vhd", m);
      const std::string cmd = "cd '" + dir.path().string() + "' && ghdl -s m.vhd >ghdl.txt 2>&1";
      // The comparison runs one way: a mutant that GHDL still accepts is dropped, whatever vhcc
      // would make of it.
      if (std::system(cmd.c_str()) == 0) continue;
      ++refused;
      auto res = vhcc({"m.vhd"});
      ASSERT_FALSE(res.signaled);
      if (has_syntax_error(res.err)) {
        ++reported;
        continue;
      }
      // Read before the next mutant, whose check overwrites the file.
      const std::string why = slurp(dir / "ghdl.txt");
      // One allowed phrase anywhere in GHDL's output is enough, even beside other messages.
      const bool ok = std::any_of(allowed.begin(), allowed.end(),
                                  [&](const std::string& w) { return why.find(w) != std::string::npos; });
      if (ok) ++allowed_count;
      EXPECT_TRUE(ok) << f.filename() << " mutant " << k << ":\n" << m << "\nGHDL: " << why << "\nvhcc: " << res.err;
    }
  }
  std::printf("mutants refused by GHDL: %d; reported by vhcc: %d; allow-listed: %d\n", refused, reported,
              allowed_count);
  // Without this the test would pass with nothing compared, for example with an empty corpus.
  EXPECT_GT(refused, 0);
}

// Truncations at every token boundary (approximated by every blank) and
// seeded byte flips of the corpus: messages only, never a crash or a hang.
TEST_F(VhccParse, FuzzTruncationsAndByteFlips) {
  std::vector<std::string> inputs;
  std::mt19937 rng(20261218);
  for (const fs::path& f : corpus_files()) {
    const std::string text = slurp(f);
    // The text is cut just before the blank. A file that starts with a blank or newline therefore
    // also yields an empty input.
    for (std::size_t i = 0; i < text.size(); ++i)
      if (text[i] == ' ' || text[i] == '\n') inputs.push_back(text.substr(0, i));
    for (int k = 0; k < 200; ++k) {
      std::string t = text;
      const int flips = 1 + static_cast<int>(rng() % 3);
      // Since C++17 the right side of an assignment is evaluated first, so the first draw is the
      // new byte and the second its position. Splitting the line in the other order would change
      // all later inputs. The values run from 0 to 127, control characters and NUL included.
      for (int j = 0; j < flips; ++j) t[rng() % t.size()] = static_cast<char>(rng() % 128);
      inputs.push_back(t);
    }
  }
  // Many sources per run keep the run short; each source is parsed anew.
  const std::size_t batch = 50;
  // The last batch may be shorter: 120 inputs would make batches of 50, 50 and 20.
  for (std::size_t b = 0; b < inputs.size(); b += batch) {
    std::vector<std::string> names;
    for (std::size_t i = b; i < std::min(inputs.size(), b + batch); ++i) {
      // The name carries the index into the inputs, so a message about f137.vhd leads to
      // inputs[137], in the batch that starts at 100.
      const std::string name = "f" + std::to_string(i) + ".vhd";
      kyp::test::write_file(dir / name, inputs[i]);
      names.push_back(name);
    }
    auto res = vhcc(names);
    ASSERT_FALSE(res.signaled) << "batch " << b;
    // The one 60 second limit covers the whole batch, and the 124 that timeout returns for a hang
    // is not among the accepted values.
    ASSERT_TRUE(res.status == 0 || res.status == 2 || res.status == 4) << "batch " << b << " status " << res.status << "\n"
                                                    << res.err.substr(0, 2000);
    // These two texts matter in a build with sanitizers. The undefined behaviour sanitizer prints
    // "runtime error" and by default goes on, so the exit status alone would not show it.
    EXPECT_EQ(res.err.find("Sanitizer"), std::string::npos) << res.err.substr(0, 4000);
    EXPECT_EQ(res.err.find("runtime error"), std::string::npos) << res.err.substr(0, 4000);
  }
}

}  // namespace
