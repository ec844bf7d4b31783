// The Tcl command layer: the command `kyp` and the object commands
// ckt_<name>, ff_<file>, rff_<n> and vcd_<file> (module-index objects are
// in mi_cmd.cpp).
//
// Every object is released in exactly one place, its command's delete
// procedure, which the interpreter calls once whether the command goes by
// `destroy` (which deletes the command), by `rename` to the empty name,
// by a new object of the same name, or with the interpreter. Circuits and
// fault lists are shared (a fault list holds its circuit, a sample its
// fault list), so releasing an object never frees what another still uses.
#include <tcl.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "kyptcl/ckt_tree.h"
#include "kyptcl/fault_file.h"
#include "kyptcl/problem.h"
#include "kyptcl/sample_pool.h"
#include "kyptcl/tcl_util.h"
#include "kyptcl/vcd_reader.h"
#include "lib/xpt/xpt_outfile.h"
#include "lib/xpt/xpt_prim.h"

namespace {

using kyptcl::cat;
using kyptcl::fail;
using kyptcl::lastSubcommand;
using kyptcl::ok;
using kyptcl::okNumber;
using kyptcl::parseWide;
using kyptcl::blockChildren;
using kyptcl::blockGateCount;

// One loaded object of a list: its command name and the object.
struct ObjectListEntry {
  // The name given at load. Renaming the Tcl command does not touch it, so `ids` and lookups keep
  // going by the load name.
  std::string name;
  // A CircuitTree in circuitList and a FaultFileObj in faultFileList; the casts back from void*
  // are right only while each list keeps to its one type. The entry owns nothing: the command's
  // delete procedure releases the object.
  void* object;
};
using ObjectList = std::vector<ObjectListEntry>;

// File-scope lists, so all interpreters of the process that load the library share them. Samples
// and VCD readers are entered in neither.
ObjectList circuitList;
ObjectList faultFileList;
// Number of the next sample. It only counts up, so destroying rff_1 does not free that name for a
// later sample.
int randomCount = 1;

void kypCktListAdd(ObjectList& list, const std::string& name, void* object) { list.push_back({name, object}); }

// Walks the list in load order; if a name is present twice, the older entry wins. Null means the
// name is unknown.
void* kypCktListFind(const ObjectList& list, const std::string& name) {
  for (const auto& e : list)
    if (e.name == name) return e.object;
  return nullptr;
}

// Matches by pointer, because two entries can carry the same name for a moment: a load that reuses
// a name adds its new entry before Tcl_CreateCommand deletes the old command. The pointer picks
// out the old object's entry.
void* kypCktListRemove(ObjectList& list, void* object) {
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->object == object) {
      // The erase invalidates the iterator, so the walk has to end here.
      list.erase(it);
      return object;
    }
  return nullptr;
}

// ---- Delete procedures ----

void KypDeleteCircuit(ClientData data) {
  auto* tree = static_cast<CircuitTree*>(data);
  // The entry goes first, so that the list never holds a pointer to a freed tree. The next call
  // gives up the command's share only; a fault list loaded against this circuit keeps the tree
  // alive.
  kypCktListRemove(circuitList, tree);
  circuitTreeDelete(tree);
}

void KypDeleteFaultFile(ClientData data) {
  auto* ff = static_cast<FaultFileObj*>(data);
  // Once unlisted, the records can still live on through the shares of samples made from them.
  kypCktListRemove(faultFileList, ff);
  faultFileDelete(ff);
}

void KypDeleteRandomFFProc(ClientData data) { KypDeleteRandomFF(static_cast<SamplePool*>(data)); }

void KypDeleteVcdProc(ClientData data) { KypDeleteVcd(static_cast<VcdReader*>(data)); }

// ---- ckt_<name> ----

// The ordinal of a gate or net subcommand: 1 .. count.
bool ordinal(Tcl_Interp* interp, int argc, const char** argv, const char* what, int32_t count, int32_t* out) {
  // Expects the ordinal in argv[2]. On false the interpreter result already holds the message, so
  // callers just return TCL_ERROR; `out` is written only on success.
  if (argc < 3) {
    fail(interp, cat({argv[0], " ", argv[1], " - missing ordinal"}));
    return false;
  }
  long long n = -1;
  // Text that is no number becomes -1 and so fails the range test below: with 5 gates, `gatename
  // abc` reports "gate -1 out of range (1..5)". The test runs on the wide value, before the cast
  // to 32 bits could cut it.
  if (!parseWide(argv[2], &n)) n = -1;
  if (n < 1 || n > count) {
    fail(interp, cat({what, " ", std::to_string(n), " out of range (1..", std::to_string(count), ")"}));
    return false;
  }
  *out = static_cast<int32_t>(n);
  return true;
}

int KypCktCmd(ClientData data, Tcl_Interp* interp, int argc, const char** argv) {
  auto* tree = static_cast<CircuitTree*>(data);
  if (argc < 2) return fail(interp, cat({argv[0], " - missing subcommand"}));
  const std::string sub = argv[1];
  // Tcl_AppendElement adds to whatever the result holds, so the subcommands that build a list need
  // an empty one to start from.
  Tcl_ResetResult(interp);
  if (sub == "children") return blockChildren(interp, tree, argc, argv);
  if (sub == "dumptree") {
    if (argc < 3) return fail(interp, cat({argv[0], " ", argv[1], " - missing filename"}));
    xpt_outfile out;
    if (!out.open(argv[2])) return fail(interp, cat({"Can't write ", argv[2], ": ", std::strerror(errno)}));
    cktTreeDump(tree, out.fp());
    if (!out.commit()) return fail(interp, cat({"Can't write ", argv[2], ": ", std::strerror(errno)}));
    return TCL_OK;
  }
  if (sub == "loadtree") {
    if (argc < 3) return fail(interp, cat({argv[0], " ", argv[1], " - missing filename"}));
    // The count -1 asks for all the entries the file declares. The new tree replaces the old one
    // only after the last line is read, so a failed load leaves the blocks as they were. Fault
    // lists sharing this tree see the new blocks too.
    if (!cktTreeLoadIndex(tree, argv[2], -1)) return fail(interp, problemReport);
    return TCL_OK;
  }
  if (sub == "gatecount") return blockGateCount(interp, tree, argc, argv);
  if (sub == "gatename" || sub == "gatetypename" || sub == "gatepins") {
    int32_t n;
    if (!ordinal(interp, argc, argv, "gate", tree->gateCount, &n)) return TCL_ERROR;
    // Ordinals index the vector directly, without subtracting 1; element 0 is out of reach because
    // ordinal() refuses 0.
    const GateInfo& g = tree->gates[static_cast<size_t>(n)];
    if (sub == "gatename") return ok(interp, g.hasName ? g.name : "NULL");
    if (sub == "gatetypename") return ok(interp, gateTypeName(tree, n));
    for (int32_t net : g.nets) Tcl_AppendElement(interp, std::to_string(net).c_str());
    return TCL_OK;
  }
  if (sub == "gatepinname") {
    if (argc < 3) return fail(interp, cat({argv[0], " ", argv[1], " - missing ordinal"}));
    if (argc == 3) return fail(interp, cat({argv[0], " ", argv[1], " - missing pin number"}));
    long long pin;
    // The pin text is parsed before the gate ordinal is checked, so when both are bad the message
    // is about the pin.
    if (!parseWide(argv[3], &pin)) return fail(interp, cat({"invalid pin number <", argv[3], ">"}));
    int32_t n;
    if (!ordinal(interp, argc, argv, "gate", tree->gateCount, &n)) return TCL_ERROR;
    // Scripts count pins from 0 while gatePinName is given the number plus one: pin 0 is passed as
    // 1. Refusing INT32_MAX itself keeps that addition from overflowing.
    if (pin < 0 || pin >= INT32_MAX) return fail(interp, cat({"pin ", std::to_string(pin), " out of range"}));
    return ok(interp, gatePinName(tree, n, static_cast<int>(pin) + 1));
  }
  if (sub == "netname" || sub == "netpins" || sub == "netisprimaryinput" || sub == "netisprimaryoutput") {
    int32_t n;
    if (!ordinal(interp, argc, argv, "net", tree->netCount, &n)) return TCL_ERROR;
    const NetEntry& e = tree->nets[static_cast<size_t>(n)];
    // The pins of all nets lie in one flat array; a net's own are the e.count entries starting at
    // e.first. Code below must stay within that count, which may be 0.
    const int32_t* entries = tree->netEntries.data() + e.first;
    if (sub == "netname") return ok(interp, e.hasName ? e.name : "NULL");
    if (sub == "netpins") {
      for (int32_t i = 0; i < e.count; ++i) Tcl_AppendElement(interp, std::to_string(entries[i]).c_str());
      return TCL_OK;
    }
    // An entry of 0 marks a primary connection, and its place tells which kind: first means input,
    // later means output. Entries {0, 4, 7} give input 1 and output 0; {4, 0} gives input 0 and
    // output 1.
    if (sub == "netisprimaryinput") return ok(interp, e.count > 0 && entries[0] == 0 ? "1" : "0");
    // Starts at 1 because a 0 in the first place has the other meaning.
    for (int32_t i = 1; i < e.count; ++i)
      if (entries[i] == 0) return ok(interp, "1");
    return ok(interp, "0");
  }
  if (sub == "findnet") {
    if (argc < 3) return fail(interp, cat({argv[0], " ", argv[1], " - missing name"}));
    int32_t n;
    if (!findNet(tree, argv[2], &n)) return fail(interp, cat({argv[2], " - no such net"}));
    return okNumber(interp, n);
  }
  // This handles `destroy`, which runs KypDeleteCircuit before it returns. The tree may be gone by
  // then, so nothing after this call may use it; the same holds for the other object commands.
  return lastSubcommand(interp, sub, argv);
}

// ---- rff_<n> ----

int KypRandomFFCmd(ClientData data, Tcl_Interp* interp, int argc, const char** argv) {
  auto* pool = static_cast<SamplePool*>(data);
  if (argc < 2) return fail(interp, cat({argv[0], " - missing subcommand"}));
  const std::string sub = argv[1];
  Tcl_ResetResult(interp);
  if (sub == "extract") {
    if (argc < 4) return fail(interp, cat({argv[1], " - missing parameters"}));
    // Trailing text is ignored, so "12abc" asks for 12. A request for 0 still writes a file, with
    // a header count of 0, and a negative one is refused by select_faults.
    const long long n = std::strtoll(argv[2], nullptr, 10);  // a non-number gives 0
    int64_t written = 0;
    if (!select_faults(pool, n, argv[3], &written)) return fail(interp, cat({argv[1], " - ", problemReport}));
    // This can be less than the number asked for: the pool may run short, and records of weight 0
    // are not counted.
    return okNumber(interp, written);
  }
  if (sub == "count") return okNumber(interp, count_faults(pool));
  return lastSubcommand(interp, sub, argv);
}

// ---- ff_<file> ----

int KypFFCmd(ClientData data, Tcl_Interp* interp, int argc, const char** argv) {
  auto* ff = static_cast<FaultFileObj*>(data);
  if (argc < 2) return fail(interp, cat({argv[0], " - missing subcommand"}));
  const std::string sub = argv[1];
  Tcl_ResetResult(interp);
  if (sub == "faults") {
    bool deep = false, equivalent = false;
    std::string blockPath;
    for (int i = 2; i < argc; ++i) {
      const std::string w = argv[i];
      // An empty word is fine here, since w[0] of an empty string is the terminating zero; it is
      // then taken as the block path.
      if (w[0] == '-') {
        if (w == "-deep")
          deep = true;
        else if (w == "-equivalent")
          equivalent = true;
        else
          return fail(interp, cat({argv[0], " faults - qualifier ", w, " not recognized"}));
      } else {
        // If several paths are given, the last one counts.
        blockPath = w;
      }
    }
    // faultFileGetNamedStats sets no problem report for an unknown block. Without this test the
    // script would be shown the text of some earlier failure.
    if (ff->tree && ff->tree->top && !cktTreeFindNode(ff->tree, blockPath))
      return fail(interp, cat({"faults - unknown block <", blockPath, ">"}));
    BlockCounts c;
    if (!faultFileGetNamedStats(ff, blockPath, &c, deep)) return fail(interp, problemReport);
    // The result is a flat list: the total first, then one number per status in index order, so
    // status s is at list index s + 1.
    Tcl_AppendElement(interp, std::to_string(equivalent ? c.equivTotal : c.total).c_str());
    for (int s = 0; s < XPT_FLT_STATUS_COUNT; ++s)
      Tcl_AppendElement(interp, std::to_string(equivalent ? c.equiv[s] : c.count[s]).c_str());
    return TCL_OK;
  }
  if (sub == "randomized") {
    // The pool takes its own share of the fault list, so the sample keeps working after the ff_
    // command is destroyed.
    SamplePool* pool = makeRandomFaultAccessor(ff);
    const std::string name = "rff_" + std::to_string(randomCount++);
    Tcl_CreateCommand(interp, name.c_str(), KypRandomFFCmd, pool, KypDeleteRandomFFProc);
    return ok(interp, name);
  }
  if (sub == "dump") {
    if (argc < 3) return fail(interp, cat({argv[0], " dump - missing filename"}));
    if (writeFaultFile(ff, argv[2]) != 0) return fail(interp, problemReport);
    return TCL_OK;
  }
  if (sub == "merge") {
    if (argc < 3) return fail(interp, cat({argv[0], " merge - missing filename"}));
    // An error here does not mean the list is unchanged: statuses merged before the failure stay.
    if (mergeFaultFile(argv[2], ff) != 0) return fail(interp, problemReport);
    return TCL_OK;
  }
  return lastSubcommand(interp, sub, argv);
}

// ---- vcd_<file> ----

int KypVcdCmd(ClientData data, Tcl_Interp* interp, int argc, const char** argv) {
  auto* r = static_cast<VcdReader*>(data);
  if (argc < 2) return fail(interp, cat({argv[0], " - missing subcommand"}));
  const std::string sub = argv[1];
  Tcl_ResetResult(interp);
  long long t;
  char value;
  int64_t when;
  if (sub == "lookup") {
    if (argc < 4) return fail(interp, cat({argv[0], " ", argv[1], " - missing argument(s) (<net> <time>)"}));
    if (!parseWide(argv[3], &t))
      return fail(interp, cat({argv[0], " ", argv[1], " - time (", argv[3], ") should be numerical"}));
    if (!eventBefore(r, argv[2], t, &value, &when))
      return fail(interp, cat({"No event on <", argv[2], "> before ", std::to_string(t)}));
    // The value is a single char with no terminator, so it is wrapped in a one-character string
    // before Tcl sees it.
    Tcl_AppendElement(interp, std::string(1, value).c_str());
    Tcl_AppendElement(interp, std::to_string(when).c_str());
    return TCL_OK;
  }
  if (sub == "seek") {
    if (argc < 3) return fail(interp, cat({argv[0], " ", argv[1], " - missing argument (<time>)"}));
    if (!parseWide(argv[2], &t))
      return fail(interp, cat({argv[0], " ", argv[1], " - time (", argv[2], ") should be numerical"}));
    int64_t found;
    if (seekToTime(r, t, &found) < 0) return fail(interp, cat({"Can't locate time ", std::to_string(t)}));
    return okNumber(interp, found);
  }
  if (sub == "next") {
    if (argc < 3) return fail(interp, cat({argv[0], " ", argv[1], " - missing argument (<key>)"}));
    // Saved before the call so that the message names the time the search started from, even if
    // nextEvent moves the reader.
    const int64_t from = r->currentTime;
    if (!nextEvent(r, argv[2], &value, &when))
      return fail(interp, cat({"No event found after ", std::to_string(from)}));
    Tcl_AppendElement(interp, std::string(1, value).c_str());
    Tcl_AppendElement(interp, std::to_string(when).c_str());
    return TCL_OK;
  }
  return lastSubcommand(interp, sub, argv);
}

// ---- kyp ----

int KypCmd(ClientData, Tcl_Interp* interp, int argc, const char** argv) {
  // Two words are needed after `kyp`, so `kyp circuit` alone also ends here.
  if (argc < 3) return fail(interp, "kyp - missing subcommand");
  const std::string what = argv[1], sub = argv[2];
  Tcl_ResetResult(interp);
  if (what == "circuit") {
    if (sub == "load") {
      if (argc == 3) return fail(interp, "kyp circuit load - missing circuit name\n");
      if (argc == 5 && std::string(argv[4]) != "-notree")
        return fail(interp, cat({"kyp circuit load argument ", argv[4], " not recognized"}));
      CircuitTree* tree = readCircuitHierarchy(argv[3]);
      if (!tree) return fail(interp, problemReport);
      const std::string name = cat({"ckt_", argv[3]});
      kypCktListAdd(circuitList, name, tree);
      // If the name is already in use, Tcl deletes the old command first, and KypDeleteCircuit
      // drops the old tree's entry. Fault lists loaded earlier stay with the old tree; later loads
      // find the new one.
      Tcl_CreateCommand(interp, name.c_str(), KypCktCmd, tree, KypDeleteCircuit);
      return ok(interp, name);
    }
    if (sub == "ids") {
      for (const auto& e : circuitList) Tcl_AppendElement(interp, e.name.c_str());
      return TCL_OK;
    }
    return fail(interp, cat({"kyp circuit - unknown subcommand ", argv[2]}));
  }
  if (what == "faultfile") {
    if (sub == "load") {
      if (argc < 6) return fail(interp, "usage: kyp faultfile load <filename> -circuit <cktId>");
      // The circuit is looked up by its command name. For `kyp faultfile load a.flt -circuit
      // ckt_top`, argv[5] is "ckt_top" and the new command is "ff_a.flt".
      auto* tree = static_cast<CircuitTree*>(kypCktListFind(circuitList, argv[5]));
      if (!tree) return fail(interp, cat({"kyp faultfile load - circuit ", argv[5], " not known"}));
      FaultFileObj* ff = readFaultFile(argv[3], tree);
      if (!ff) return fail(interp, problemReport);
      const std::string name = cat({"ff_", argv[3]});
      kypCktListAdd(faultFileList, name, ff);
      Tcl_CreateCommand(interp, name.c_str(), KypFFCmd, ff, KypDeleteFaultFile);
      return ok(interp, name);
    }
    if (sub == "ids") {
      for (const auto& e : faultFileList) Tcl_AppendElement(interp, e.name.c_str());
      return TCL_OK;
    }
    return fail(interp, cat({"kyp faultfile - unknown subcommand ", argv[2]}));
  }
  if (what == "vcd") {
    if (sub == "load") {
      if (argc == 3) return fail(interp, "kyp circuit load - missing circuit name\n");
      // openVcd hands back its message in this string, so problemReport is not consulted here.
      std::string error;
      VcdReader* r = openVcd(argv[3], &error);
      if (!r) return fail(interp, error);
      const std::string name = cat({"vcd_", argv[3]});
      Tcl_CreateCommand(interp, name.c_str(), KypVcdCmd, r, KypDeleteVcdProc);
      return ok(interp, name);
    }
    return fail(interp, cat({"kyp vcd subcommand <", argv[2], "> not recognised"}));
  }
  return fail(interp, cat({"kyp - unknown subcommand ", argv[1]}));
}

}  // namespace

// The package entry: `load libkyptcl.so Kyp` or `package require kyp`.
extern "C" int Kyp_Init(Tcl_Interp* interp) {
  // Must come before any other Tcl call: in a stubs build those calls go through the table this
  // one sets up.
  if (Tcl_InitStubs(interp, "8.6", 0) == nullptr) return TCL_ERROR;
  // No client data and no delete procedure: what `kyp` works on lives in the file-scope lists, and
  // the objects belong to their own commands.
  Tcl_CreateCommand(interp, "kyp", KypCmd, nullptr, nullptr);
  xpt_init_kyp_prim();
  Tcl_PkgProvide(interp, "kyp", "1.0");
  Tcl_SetObjResult(interp, Tcl_NewStringObj("Loaded Demo library", -1));
  return TCL_OK;
}
