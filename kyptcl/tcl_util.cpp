// Results, number words and the shared subcommands of the Tcl commands
// (see tcl_util.h).
#include "kyptcl/tcl_util.h"

#include <cerrno>
#include <cstdlib>

#include "kyptcl/ckt_tree.h"

namespace kyptcl {

// The length is passed explicitly, so the text need not end at a NUL; the fixed return code lets a
// caller set its message and leave in one statement.
int fail(Tcl_Interp* interp, const std::string& text) {
  Tcl_SetObjResult(interp, Tcl_NewStringObj(text.data(), static_cast<int>(text.size())));
  return TCL_ERROR;
}

int ok(Tcl_Interp* interp, const std::string& text) {
  Tcl_SetObjResult(interp, Tcl_NewStringObj(text.data(), static_cast<int>(text.size())));
  return TCL_OK;
}

int okNumber(Tcl_Interp* interp, long long n) {
  Tcl_SetObjResult(interp, Tcl_NewWideIntObj(static_cast<Tcl_WideInt>(n)));
  return TCL_OK;
}

std::string cat(std::initializer_list<std::string> parts) {
  std::string s;
  for (const auto& p : parts) s += p;
  return s;
}

int lastSubcommand(Tcl_Interp* interp, const std::string& sub, const char** argv) {
  if (sub == "destroy") {
    // This runs the command's delete procedure, which releases the object, so nothing after it may
    // use that object.
    Tcl_DeleteCommand(interp, argv[0]);
    Tcl_ResetResult(interp);
    return TCL_OK;
  }
  return fail(interp, cat({argv[0], " - unknown subcommand ", argv[1]}));
}

bool parseWide(const char* word, long long* out) {
  char* end = nullptr;
  // strtoll sets errno on overflow but never clears it, so an old ERANGE would reject a good
  // number.
  errno = 0;
  const long long v = std::strtoll(word, &end, 10);
  // No digits leaves `end` at `word`; "12ab" passes as 12. On failure *out is not written.
  if (end == word || errno == ERANGE) return false;
  *out = v;
  return true;
}

int blockChildren(Tcl_Interp* interp, CircuitTree* tree, int argc, const char** argv) {
  BlockNode* block = tree->top.get();
  if (argc == 3) {
    block = cktTreeFindNode(tree, argv[2]);
    if (!block) return fail(interp, cat({argv[0], " has no sub-block ", argv[2]}));
  }
  Tcl_ResetResult(interp);
  // A tree without a top block gives an empty list.
  if (block)
    for (const auto& c : block->children) Tcl_AppendElement(interp, c->path.c_str());
  return TCL_OK;
}

int blockGateCount(Tcl_Interp* interp, CircuitTree* tree, int argc, const char** argv) {
  bool deep = false;
  std::string blockPath;
  for (int i = 2; i < argc; ++i) {
    // An empty word starts with the terminating NUL, so it counts as a block path, not an option.
    if (argv[i][0] == '-') {
      // The message says "faults" for this subcommand too; scripts match it.
      if (std::string(argv[i]) != "-deep")
        return fail(interp, cat({argv[0], " faults - qualifier ", argv[i], " not recognized"}));
      deep = true;
    } else {
      blockPath = argv[i];
    }
  }
  const BlockNode* block = cktTreeFindNode(tree, blockPath);
  if (!block) return fail(interp, cat({"gatecount - unknown block <", blockPath, ">"}));
  // Both ends are inclusive: a block with elements 3-4 and deep range 3-7 gives 2, or 5 with
  // -deep.
  return okNumber(interp, static_cast<long long>(deep ? block->deepEnd : block->end) - block->start + 1);
}

}  // namespace kyptcl
