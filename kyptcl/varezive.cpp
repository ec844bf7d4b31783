// kyp_varezive: the console coverage browser. Shows a circuit's block tree
// and, for the current block, fault counts and coverage from a fault list;
// writes the faults of the current block as a fault list.
//
//     kyp_varezive <circuit-name> <fault-file>
//
// Commands (one a line; a command word may be shortened to its first
// letter, "exit" to "exi"): cd [<block>], summary, blocks, full,
// list <file>, exit. The end of the input ends the program as exit does.
// A fault list naming an element or pin the circuit does not have (a list
// of another circuit) is refused with status 1.
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "kyptcl/ckt_tree.h"
#include "kyptcl/fault_file.h"
#include "kyptcl/problem.h"
#include "lib/xpt/xpt_prim.h"

namespace {

const char kHelp[] =
    "Commands are:\n\tcd <block_name>\n\tsummary\n\tblocks\n\tfull\n\tlist <file_name>\n\texit\n"
    "\t-- cd without an argument takes you to the top block\n";

// The first word is `command` or a beginning of it at least `least`
// characters long.
bool isCommand(const std::string& word, const std::string& command, size_t least) {
  return word.size() >= least && word.size() <= command.size() && command.compare(0, word.size(), word) == 0;
}

struct Browser {
  CircuitTree* tree = nullptr;
  FaultFileObj* ff = nullptr;
  std::string current;  // path of the current block
  std::string listName;  // the fault list's name, as given

  // The coverage report of the current block, then what it counts: its
  // shares are of every fault of the block, its coverage leaves out the
  // faults that cannot be detected, so the two differ when some are proven
  // undetectable.
  void report(bool full) {
    faultFilePrintCounts(ff, current, stdout, false, full, 0);
    std::printf("Counted: fault list %s; coverage = (detected + probable) / (all - undetectable - ignore), "
                "shares of all faults\n",
                listName.c_str());
  }

  // Shows a found block and makes it current.
  void enter(const BlockNode* block) {
    std::fputs("\n\n*** List of Sub-blocks ***\n", stdout);
    cktTreeNodePrint2(block, stdout, 0);
    current = block->path;
  }

  void cd(const std::string& arg) {
    std::string path = arg;
    if (arg == "..") {
      const size_t dot = current.rfind('.');
      path = dot == std::string::npos ? std::string() : current.substr(0, dot);
    }
    if (path.empty()) std::fputs("\n*** Top Block ***", stdout);
    if (const BlockNode* b = cktTreeFindNode(tree, path)) {
      enter(b);
      return;
    }
    const std::string relative = current + "." + arg;
    if (const BlockNode* b = cktTreeFindNode(tree, relative)) {
      enter(b);
      return;
    }
    if (current.empty())
      std::printf("Couldn't find sub-block <top>%s\n", relative.c_str());
    else
      std::printf("Couldn't find sub-block %s\n", relative.c_str());
  }

  void list(const std::string& file) {
    const BlockNode* b = cktTreeFindNode(tree, current);
    if (!b) return;
    char word[] = "KYP";
    char* words[] = {word};
    if (writeFaultRange(ff, file, b->start, b->deepEnd, 1, words) != 0) std::fputs(problemReport.c_str(), stdout);
  }

  // Runs one command line; false when the program is to end.
  bool run(const std::string& line) {
    const size_t wordEnd = line.find(' ');
    const std::string word = line.substr(0, wordEnd);
    std::string arg;
    if (wordEnd != std::string::npos) {
      const size_t a = line.find_first_not_of(' ', wordEnd);
      if (a != std::string::npos) arg = line.substr(a, line.find(' ', a) - a);
    }
    const char c = line.empty() ? '\0' : line[0];
    if (c == 'c' && isCommand(word, "cd", 1)) {
      cd(arg);
    } else if (c == 's' && isCommand(word, "summary", 1)) {
      report(false);
    } else if (c == 'b' && isCommand(word, "blocks", 1)) {
      report(true);
      std::fputs("   ", stdout);
      if (const BlockNode* b = cktTreeFindNode(tree, current))
        for (const auto& child : b->children) faultFilePrintNodeCounts(ff, child.get(), stdout, false, 3);
    } else if (c == 'f' && isCommand(word, "full", 1)) {
      report(true);
      if (const BlockNode* b = cktTreeFindNode(tree, current))
        for (const auto& child : b->children) cktTreeNodePrint3(ff, child.get(), stdout, 3);
    } else if (c == 'l' && isCommand(word, "list", 1)) {
      if (arg.empty())
        std::fputs("Warning: list command requires a filename -- ignored\n", stdout);
      else
        list(arg);
    } else if (c == 'e' && isCommand(word, "exit", 3)) {
      return false;
    } else {
      std::fputs(kHelp, stdout);
    }
    return true;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("Usage:  fault <circuit-name> <fault-file>\n", stderr);
    return 1;
  }
  xpt_init_kyp_prim();
  Browser b;
  b.tree = readCircuitHierarchy(argv[1]);
  if (!b.tree) {
    std::printf("Can't read circuit %s\n", argv[1]);
    return 1;
  }
  b.tree->top->deepEnd = b.tree->gateCount;
  // The fault list is read and checked before anything is shown: a run that
  // cannot count ends with its reason alone.
  b.ff = readFaultFile(argv[2], b.tree);
  if (!b.ff) {
    std::printf("Can't read fault file %s\n", argv[2]);
    return 1;
  }
  // A list of another circuit would be counted against the wrong blocks:
  // every fault must name an element of this circuit and one of its pins.
  for (const xpt_flt_rec& r : b.ff->records) {
    if (r.element < 1 || r.element > b.tree->gateCount) {
      std::printf("Fault file %s is not a list of circuit %s: it has no element %d\n", argv[2], argv[1],
                  static_cast<int>(r.element));
      return 1;
    }
    const size_t pins = b.tree->gates[static_cast<size_t>(r.element)].nets.size();
    if (r.pin < 1 || static_cast<size_t>(r.pin) > pins) {
      std::printf("Fault file %s is not a list of circuit %s: element %d has no pin %d\n", argv[2], argv[1],
                  static_cast<int>(r.element), static_cast<int>(r.pin));
      return 1;
    }
  }
  cktTreePrint2(b.tree, stdout);
  b.listName = argv[2];
  std::string line;
  for (;;) {
    std::fputs("\n> ", stdout);
    std::fflush(stdout);
    if (!std::getline(std::cin, line)) break;
    if (!b.run(line)) break;
  }
  std::fflush(stdout);
  faultFileDelete(b.ff);
  circuitTreeDelete(b.tree);
  return 0;
}
