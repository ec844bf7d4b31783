// The simulator control end to end: the probe program registers a handful of
// commands and runs command lines from standard input, command files and
// start-up files, as the simulator does, with HOME at an empty folder.
#include <gtest/gtest.h>

#include <string>

#include "sim/control/tests/control_probe_run.h"

namespace {

using control_test::count;
using control_test::Probe;
using control_test::until_run_end;

// Interactive run of the logic-simulator identity without start-up files.
kyp::test::RunResult session(const Probe& p, const std::string& input, std::vector<std::string> extra = {},
                             const std::string& name = "lsim", std::map<std::string, std::string> env = {}) {
  // With no model init file and the log on standard output, r.out holds prompts, command output
  // and messages in one stream. The words in `extra` come last on the command line.
  std::vector<std::string> args = {"m", "-i", "-init_file", "null", "-log_file", "stdout"};
  args.insert(args.end(), extra.begin(), extra.end());
  return p.run(name, args, input, env);
}

TEST(ControlHelp, HelpAndInfoPrintByteForByte) {
  Probe p;
  // Six lines are typed but seven prompts are expected, since the last one is printed before the
  // end of input is noticed. Bare "info" must print the same text as "help info", so info_list
  // stands in the expected text twice.
  auto r = session(p, "help\nhelp control\nhelp info\nhelp info version\ninfo\nhelp show\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string footer =
      "\nType 'help' followed by command name for full documentation.\n"
      "Command name abbreviations are allowed if unambiguous.\n\n";
  const std::string info_list =
      "\nList of info subcommands:\n\n"
      "vectors            --  Vector counts and\n"
      "version            --  Program version.\n"
      "\nType 'help info' followed by info subcommand name for full documentation.\n"
      "Command name abbreviations are allowed if unambiguous.\n\n";
  const std::string expected =
      "(lsim) "
      "\nList of classes of commands:\n\n"
      "user               --  User-defined commands.\n"
      "status             --  Status and information inquiries.\n"
      "support            --  Support facilities.\n"
      "control            --  Controlling simulation of the model.\n"
      "\nType 'help' followed by a class name for a list of commands in that class." +
      footer +
      "(lsim) "
      "\nControlling simulation of the model.\n"
      "\nList of commands:\n\n"
      "run                --  Simulate the vectors (to the end, or for a time)\n"
      "sim                --  Simulate the vectors (to the end, or for a time)\n"
      "set                --  Set nets to a state.\n"
      "show               --  Show objects.\n" +
      footer +
      "(lsim) "
      "\nGeneric command for showing things about the simulation.\n" +
      info_list +
      "(lsim) "
      "\nProgram version.\n\n"
      "(lsim) "
      "\nGeneric command for showing things about the simulation.\n" +
      info_list +
      "(lsim) "
      "\nShow objects. With a net name, the net's state\nand its drivers.\n\n"
      "(lsim) "
      "\nSimulation terminating at timestep =      0ns\n";
  EXPECT_EQ(until_run_end(r.out), expected);
}

TEST(ControlHelp, UnknownInfoSubcommandWarnsAndListsTheSubcommands) {
  Probe p;
  auto r = session(p, "info bogus\nhelp nothing\n");
  EXPECT_NE(r.out.find("<20601> WARNING: Undefined info command 'bogus' (request ignored).\n"), std::string::npos);
  EXPECT_NE(r.out.find("List of info subcommands:"), std::string::npos);
  EXPECT_NE(r.out.find("<20601> WARNING: Undefined command 'nothing' (request ignored)."), std::string::npos);
}

TEST(ControlHelp, HeadingIsNoCommandAndRedirectLineRunsNothing) {
  Probe p;
  // "control" is a class name from the help list, so it is found and refused with 20704 rather
  // than reported as undefined. The second line has a redirection but no command, and must neither
  // give that warning nor create x.
  auto r = session(p, "control\n> x\n");
  EXPECT_NE(r.out.find("<20704> WARNING: That is not a command, just a help topic."), std::string::npos);
  EXPECT_EQ(r.out.find("<20601>"), std::string::npos) << r.out;
  EXPECT_FALSE(std::filesystem::exists(p.dir / "x"));
}

TEST(ControlMessages, OnceOnTheTerminalOnceInTheRedirectionFileOnceInTheLog) {
  Probe p;
  // Unlike session(), this run gives no -log_file, so the log goes to m.log and the terminal, the
  // redirection file and the log can be checked separately.
  auto r = p.run("lsim", {"m", "-i", "-init_file", "null"}, "warn one > f.txt\nwarn two\n");
  ASSERT_EQ(r.status, 0);
  const std::string w1 = "KYP/LSIM <20999> WARNING: Probe warning 'one'.\n";
  EXPECT_EQ(count(r.out, w1), 1) << r.out;
  EXPECT_EQ(p.read("f.txt"), "\n" + w1);
  EXPECT_EQ(until_run_end(p.read("m.log")), "\n" + w1 + "\nKYP/LSIM <20999> WARNING: Probe warning 'two'.\n" +
                                "\nSimulation terminating at timestep =      0ns\n");
  // With the log on standard output a message prints once.
  Probe q;
  // Terminal and log are one stream here, so a message written to both would show twice. The
  // redirected warning must still appear once in that stream and once in g.txt.
  auto s = session(q, "warn three\nwarn four > g.txt\n");
  EXPECT_EQ(count(s.out, "Probe warning 'three'"), 1) << s.out;
  EXPECT_EQ(count(s.out, "Probe warning 'four'"), 1) << s.out;
  EXPECT_EQ(count(q.read("g.txt"), "Probe warning 'four'"), 1);
}

TEST(ControlMessages, TestabilityNumbersPrintOnlyErrors) {
  Probe p;
  // Under the name "tap" the warning is dropped, while an ABORT still prints, with VAV in its
  // prefix, and ends the run with 18.
  auto r = session(p, "warn quiet\nfatal 20999\n", {}, "tap");
  EXPECT_EQ(r.out.find("quiet"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("KYP/VAV <20999> ABORT: Probe fatal 20999."), std::string::npos) << r.out;
  EXPECT_EQ(r.status, 18);
}

TEST(ControlMessages, EchoFileOpensOnceThenStaysSilent) {
  Probe p;
  // The folder nodir does not exist, so opening the echo file fails at the first echocmd. Turning
  // echo off and on again must not repeat the warning, hence the count of 1.
  auto r = session(p, "echocmd\nshow a\nechocmd off\nechocmd\nshow b\n", {"-outmodel", "nodir/m"});
  EXPECT_EQ(count(r.out, "<21700> WARNING: Cannot open output file nodir/m.ech (echo disabled)."), 1) << r.out;
  Probe q;
  auto s = session(q, "echocmd\nshow a\nset b\n");
  ASSERT_EQ(s.status, 0);
  // The file begins with the command after echocmd; the echocmd line itself is not in it.
  EXPECT_EQ(q.read("m.ech"), "show a\nset b\n");
}

TEST(ControlFatal, SecondFatalWhileEndingExitsWithItsNumbersLowByte) {
  struct Case {
    const char* second;
    int status;
  };
  // An abort normally exits with 18. A second fatal replaces that with the low byte of its number:
  // 20721 = 80 * 256 + 241 gives 241. For 21504 = 84 * 256 the low byte is 0, which would read as
  // success, so 18 is expected.
  for (const Case& c : {Case{"", 18}, Case{"20721", 241}, Case{"21504", 18}}) {
    Probe p;
    std::map<std::string, std::string> env;
    if (*c.second) env["PROBE_SECOND_FATAL"] = c.second;
    auto r = session(p, "fatal 20706\nshow not_reached\n", {}, "lsim", env);
    EXPECT_EQ(r.status, c.status) << "second fatal " << c.second << "\n" << r.out;
    EXPECT_EQ(r.out.find("not_reached"), std::string::npos);
  }
}

TEST(ControlRedirection, FileInTheOutputModelsDirectoryAppendAndEscapes) {
  Probe p;
  // The folder run1 has to exist before the run. A plain name such as out.txt lands in it, beside
  // the output model, while a name with a slash is taken from the working folder, so ./here.txt
  // ends up directly in p.dir.
  std::filesystem::create_directory(p.dir / "run1");
  auto r = session(p,
                   "show a > out.txt\nshow b >> out.txt\nshow c\\>d\nshow e > x y\nshow f >\n"
                   "show g > nodir/z\nset h > ./here.txt\nshow i\n",
                   {"-outmodel", "run1/m"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(p.read("run1/out.txt"), "show[a]\nshow[b]\n");
  EXPECT_NE(r.out.find("show[c\\>d]\n"), std::string::npos);
  // Only the first word after '>' is the file name. The warning about y is issued with the
  // redirection already in force, so it lands in x ahead of the command's output.
  EXPECT_EQ(p.read("run1/x"), "\nKYP/LSIM <20709> WARNING: Extra input 'y' in command is ignored.\nshow[e]\n");
  // A failed redirection does not cancel its command: "show f" and "show g" still run and print on
  // the terminal.
  EXPECT_NE(r.out.find("<20707> WARNING: File name needed for redirection (output not redirected).\n"
                       "show[f]\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("<20708> WARNING: Cannot open file 'nodir/z' (output not redirected).\nshow[g]\n"),
            std::string::npos);
  EXPECT_EQ(p.read("here.txt"), "set[h]\n");
  // Each redirection lasts one command.
  EXPECT_NE(r.out.find("show[i]\n"), std::string::npos);
}

TEST(ControlLines, ContinuationTabsCommentsAndNonAscii) {
  Probe p;
  // The backslash joins a and b into one command, the tab counts as a blank, and "--" and "//"
  // start comments but leave the blank before them. An escaped "\--" starts no comment and keeps
  // its backslash. The byte 0xe9 ends the reading of this file, so "show never" does not run,
  // while the session goes on with "show after".
  p.write("cmds", "show a \\\nb\nshow\tc -- note\nshow d // x\nshow e\\--f\nset \xe9 x\nshow never\n");
  auto r = session(p, "include cmds\nshow after\n");
  EXPECT_NE(r.out.find("show[a b]\nshow[c ]\nshow[d ]\nshow[e\\--f]\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("<20713> ERROR: Unexpected non-ascii character (0xe9) in command input."), std::string::npos);
  EXPECT_EQ(r.out.find("show[never]"), std::string::npos);
  EXPECT_NE(r.out.find("show[after]"), std::string::npos);
  // At the terminal the rest of the typed line is read as the next line.
  Probe q;
  // The hex escape stops at 's' because that is no hex digit; a letter from a to f in its place
  // would become part of the escape.
  auto s = session(q, "set \xe9show x\n");
  EXPECT_NE(s.out.find("show[x]"), std::string::npos) << s.out;
}

TEST(ControlDefine, UserCommandsRunTheirBodiesWithinTheLineLimit) {
  Probe p;
  std::string body19, body20;
  // The two bodies lie on either side of the limit: 19 lines run whole, while a body of 20 runs
  // its first 19 and aborts before the last.
  for (int i = 1; i <= 19; ++i) body19 += "show " + std::to_string(i) + "\n";
  body20 = body19 + "show 20\n";
  auto r = session(p, "define two\nset a 1\nshow a\nend\ntwo\ndefine l19\n" + body19 + "end\nl19\nhelp user\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("set[a 1]\nshow[a]\n"), std::string::npos);
  EXPECT_NE(r.out.find("show[19]"), std::string::npos);
  EXPECT_NE(r.out.find("l19                --  User-defined.\ntwo                --  User-defined.\n"),
            std::string::npos)
      << r.out;
  Probe q;
  auto s = session(q, "define l20\n" + body20 + "end\nl20\n");
  EXPECT_EQ(s.status, 18);
  EXPECT_NE(s.out.find("show[18]\n"), std::string::npos);
  EXPECT_NE(s.out.find("show[19]\n"), std::string::npos) << s.out;
  EXPECT_EQ(s.out.find("show[20]"), std::string::npos);
  EXPECT_NE(s.out.find("<20706> ABORT: Possible recursion in user command. Command 'l20'."), std::string::npos);
  // A command that calls itself is stopped the same way.
  Probe t;
  // Each round runs "show x" and then self again, so the lines of the nested rounds add up until
  // the same limit stops them.
  auto u = session(t, "define self\nshow x\nself\nend\nself\n");
  EXPECT_EQ(u.status, 18);
  EXPECT_NE(u.out.find("<20706>"), std::string::npos);
}

TEST(ControlDefine, NamesChecksRemovalAndDocumentation) {
  Probe p;
  // The name 1x shows that a leading digit is allowed. "define a-b" is refused at the dash and
  // reads no body, so the bare "define" after it runs as a command and gives 20715.
  auto r = session(p,
                   "define 1x\nshow one\nend\n1x\ndefine a-b\ndefine\ndefine sh\ndefine two\nend\n"
                   "define 1x\nshow again\nend\n1x\ndocument 1x\nFirst line.\nsecond line\nend\nhelp 1x\n"
                   "document show\ndocument\ndefine 1x\nend\n1x\n1x arg\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("show[one]"), std::string::npos);
  EXPECT_NE(r.out.find("<20714> WARNING: Invalid argument or illegal command name '-b' in 'a-b'.\n\n"
                       "KYP/LSIM <20715> WARNING: Missing define command name."),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("<20716> WARNING: Built-in command 'sh' cannot be redefined."), std::string::npos);
  EXPECT_NE(r.out.find("<20717> INFORMATION: User command '1x' redefined."), std::string::npos);
  EXPECT_NE(r.out.find("show[again]"), std::string::npos);
  EXPECT_NE(r.out.find("\nFirst line.\nsecond line\n\n"), std::string::npos);
  EXPECT_NE(r.out.find("<20719> WARNING: Command 'show' is not a user 'define' command."), std::string::npos);
  EXPECT_NE(r.out.find("<20718> WARNING: Missing 'document' command name."), std::string::npos);
  // An empty definition removes the command.
  EXPECT_NE(r.out.find("<20601> WARNING: Undefined command '1x' (request ignored).\n"), std::string::npos);
  // Both "1x" and "1x arg" must fail after the empty definition. The message quotes only the
  // command word, so the two count as the same text.
  EXPECT_EQ(count(r.out, "Undefined command '1x'"), 2) << r.out;
}

TEST(ControlDefine, InteractiveDefinitionPrompts) {
  Probe p;
  auto r = session(p, "define d\nshow q\nend\ndocument d\nText.\nend\n");
  EXPECT_NE(r.out.find("Type commands for definition of 'd'.\nEnd with a line containing just 'end'.\n"),
            std::string::npos);
  EXPECT_NE(r.out.find("Type documentation for 'd'.\nEnd with a line containing just 'end'.\n"), std::string::npos);
}

// A body line that redefines the running command must not free the lines
// still to be run (under the address sanitizer a use after free fails).
TEST(ControlDefine, RedefiningTheRunningCommandKeepsItsBodyAlive) {
  Probe p;
  p.write("cmds", "define foo\ndefine foo\nshow one\nend\nfoo\nshow new\nend\nfoo\n");
  auto r = session(p, "include cmds\n");
  ASSERT_EQ(r.status, 0) << r.out;
  // Both outputs must appear, next to each other and in this order; losing the old body at the
  // inner define would drop one of them.
  EXPECT_NE(r.out.find("show[one]\nshow[new]\n"), std::string::npos) << r.out;
}

// Defining a name that abbreviates an existing user command makes a new
// command and leaves the longer one intact.
TEST(ControlDefine, AbbreviationOfAUserCommandIsANewName) {
  Probe p;
  // When foo is defined, foobar exists and foo would match it as an abbreviation. Define has to
  // compare whole names here, or foobar's body would be replaced, 20717 would announce a
  // redefinition and foobar would print show[short].
  auto r = session(p, "define foobar\nshow long\nend\ndefine foo\nshow short\nend\nfoobar\nfoo\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("show[long]\n(lsim) show[short]\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("<20717>"), std::string::npos);
}

TEST(ControlInclude, NestingLimitAndFailedIncludes) {
  Probe p;
  p.write("self", "show level\ninclude self\n");
  auto r = session(p, "include self\n");
  EXPECT_EQ(r.status, 18);
  // Nineteen nested opens succeed and are announced; the next include meets the limit of 20 and
  // aborts.
  EXPECT_EQ(count(r.out, "Commands executed from file 'self'.\n"), 19) << r.out;
  EXPECT_NE(r.out.find("<20721> ABORT: Too many levels of file inclusion. Limit is 20"), std::string::npos);

  Probe q;
  q.write("ok", "show ok\n");
  std::string input;
  // A failed include must give its nesting level back. If the 19 failures each kept one, "include
  // ok" would meet the limit and abort instead of running.
  for (int i = 0; i < 19; ++i) input += "include missing\n";
  auto s = session(q, input + "include ok\nsource ok\ninclude\n");
  ASSERT_EQ(s.status, 0) << s.out;
  // The failed open and the nesting abort share the number 20721, so only severity and text tell
  // them apart.
  EXPECT_EQ(count(s.out, "<20721> WARNING: Cannot open command include file 'missing'."), 19);
  EXPECT_EQ(count(s.out, "show[ok]"), 2);
  EXPECT_NE(s.out.find("<20720> WARNING: Filename argument required for 'include' command."), std::string::npos);
}

TEST(ControlStartup, HomeFileThenOneFileOfTheModelsChain) {
  struct Case {
    const char* name;
    std::vector<const char*> files;
    std::vector<std::string> extra;
    const char* ran;  // the start-up files that ran, in order
  };
  // An identity tries its own file first (lsiminit, fsiminit or iddqinit), later siminit, then
  // kypinit, and runs only the first one found. In the vozo row m.lsiminit is ignored because it
  // is not in that identity's chain. A file named with -init_file or -so replaces the chain and
  // NULL turns it off, while the home file runs in each of these rows.
  const std::vector<Case> cases = {
      {"lsim", {"m.lsiminit", "m.siminit", "m.kypinit"}, {}, "home m.lsiminit "},
      {"kyp_vozo", {"m.fsiminit", "m.siminit"}, {}, "home m.fsiminit "},
      {"lsim", {"m.siminit", "m.kypinit"}, {}, "home m.siminit "},
      {"vozo", {"m.kypinit", "m.lsiminit"}, {}, "home m.kypinit "},
      {"iddq", {"m.iddqinit", "m.fsiminit", "m.siminit"}, {}, "home m.iddqinit "},
      {"lsim", {"m.lsiminit", "mine"}, {"-init_file", "mine"}, "home mine "},
      {"lsim", {"m.lsiminit", "mine"}, {"-so", "mine"}, "home mine "},
      {"lsim", {"m.lsiminit"}, {"-init_file", "NULL"}, "home "},
  };
  for (const Case& c : cases) {
    Probe p;
    kyp::test::write_file(p.home / ".kypinit", "show home\n");
    for (const char* f : c.files) p.write(f, std::string("show ") + f + "\n");
    std::vector<std::string> args = {"m", "-log_file", "stdout"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    auto r = p.run(c.name, args);
    ASSERT_EQ(r.status, 0) << r.out;
    std::string ran;
    // The echoed form reads "show home", without a bracket, so searching for "show[" counts each
    // executed command once.
    for (size_t at = r.out.find("show["); at != std::string::npos; at = r.out.find("show[", at + 1))
      ran += r.out.substr(at + 5, r.out.find(']', at) - at - 5) + " ";
    EXPECT_EQ(ran, c.ran) << c.name << "\n" << r.out;
  }
}

TEST(ControlStartup, StartupCommandsAreAnnouncedAndEchoedIntoTheLog) {
  Probe p;
  p.write("m.lsiminit", "show a\n");
  auto r = p.run("lsim", {"m", "-i"}, "show b\n");
  ASSERT_EQ(r.status, 0);
  // The log holds the announcement and the echoed start-up command, but neither the output show[a]
  // nor a trace of the typed "show b".
  EXPECT_EQ(until_run_end(p.read("m.log")),
            "Commands executed from file 'm.lsiminit'.\n(echo) show a\n\nSimulation terminating at timestep =      0ns\n");
  EXPECT_NE(r.out.find("Commands executed from file 'm.lsiminit'.\n(echo) show a\nshow[a]\n(lsim) show[b]\n"),
            std::string::npos)
      << r.out;
}

TEST(ControlMain, DistributedRolesLeaveBeforeTheStartUp) {
  // Batch and interactive runs of the real start-up are tested with the
  // installed simulator (lsim_program_test.cpp).
  Probe p;
  auto worker =
      p.run("kyp_fsimslave", {"--simcontrol", "-slavenum", "1", "-port", "4000", "-dfsimhost", "h"}, "tok1 tok2\n");
  // The worker must fail while reaching its master; which of the two calls stderr names depends on
  // whether "h" resolves to an address on the test machine.
  EXPECT_EQ(worker.status, 1);
  // The worker reads its pass's tokens, looks up its master "h" and
  // connects before any start-up.
  EXPECT_TRUE(worker.err.find("gethostbyname") != std::string::npos || worker.err.find("connect") != std::string::npos)
      << worker.err;
  auto master = p.run("kyp_vozo", {"--simcontrol", "m", "-distconfig", "c.config"});
  EXPECT_EQ(master.status, 1);
}

TEST(ControlMain, AdvisorLoopNotesStandardInputAndEchoesIntoItsLog) {
  Probe p;
  auto r = p.run("step", {"--dft", "m"}, "show x\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "(step) show[x]\n(step) \n");  // the advisor ends with a newline
  // The advisor's log has its own name ending and gives standard input as the source of the
  // commands. It records the echoed line but not the output show[x].
  EXPECT_EQ(p.read("m.rurizir"), "Commands executed from standard input.\n(echo) show x\n");
}

}  // namespace
