// Wrapping of `load`, `interp`, `winfo` and `tk` so that the DDE service
// follows new interpreters, Tk loaded into them and application names.
//
// Each wrapped command is renamed to <name>_no_dde and replaced by a wrapper
// that keeps the saved command's procedure and clientData (read with
// Tcl_GetCommandInfo) and calls it for everything it does not handle itself.
#include <cstring>
#include <string>

#include "winpipes/dde_state.h"

namespace winpipes::dde {

namespace {

struct Saved {
  Tcl_ObjCmdProc* proc;
  ClientData clientData;
};

int call_saved(ClientData cd, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  auto* saved = static_cast<Saved*>(cd);
  return saved->proc(saved->clientData, interp, objc, objv);
}

void free_saved(ClientData cd) { delete static_cast<Saved*>(cd); }

int load_wrapper(ClientData cd, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc != 3) return call_saved(cd, interp, objc, objv);
  int code = call_saved(cd, interp, objc, objv);
  std::string package = Tcl_GetString(objv[2]);
  if (code != TCL_OK || package.compare(0, 2, "Tk") != 0) return code;
  Tcl_InterpState saved = Tcl_SaveInterpState(interp, code);
  add_entry(interp, unique_app_name(package, interp));
  wrap_commands(interp, 2);
  return Tcl_RestoreInterpState(interp, saved);
}

int interp_wrapper(ClientData cd, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  int code = call_saved(cd, interp, objc, objv);
  if (code != TCL_OK || objc < 2 || std::strcmp(Tcl_GetString(objv[1]), "create") != 0) return code;
  Tcl_Interp* slave = Tcl_GetSlave(interp, Tcl_GetStringResult(interp));
  if (slave != nullptr) {
    Tcl_InterpState saved = Tcl_SaveInterpState(interp, code);
    wrap_commands(slave, 1);
    code = Tcl_RestoreInterpState(interp, saved);
  }
  return code;
}

int winfo_wrapper(ClientData cd, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc != 2 || std::strcmp(Tcl_GetString(objv[1]), "interps") != 0) return call_saved(cd, interp, objc, objv);
  Tcl_ResetResult(interp);
  std::vector<std::string> names = collect_topics(interp);
  Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
  for (const auto& n : names) Tcl_ListObjAppendElement(nullptr, list, Tcl_NewStringObj(n.data(), static_cast<int>(n.size())));
  Tcl_SetObjResult(interp, list);
  return TCL_OK;
}

int tk_wrapper(ClientData cd, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc < 2 || objc > 3 || std::strcmp(Tcl_GetString(objv[1]), "appname") != 0)
    return call_saved(cd, interp, objc, objv);
  DdeInterpEntry* e = entry_of(interp);
  if (e == nullptr) {
    Tcl_SetObjResult(interp, Tcl_NewStringObj("Couldn't find DDE table entry for this interpreter!", -1));
    return TCL_ERROR;
  }
  if (objc == 3) {
    std::string name = unique_app_name(Tcl_GetString(objv[2]), interp, e->topic);
    e = entry_of(interp);  // the list may have grown while names were collected
    e->topic = name;
  }
  Tcl_SetObjResult(interp, Tcl_NewStringObj(e->topic.data(), static_cast<int>(e->topic.size())));
  return TCL_OK;
}

struct Wrapping {
  const char* name;
  const char* missing;
  Tcl_ObjCmdProc* wrapper;
};

const Wrapping kWrappings[] = {
    {"load", "tk command not found...is Tk installed correctly?", load_wrapper},
    {"interp", "interp command not found...is Tcl installed correctly?", interp_wrapper},
    {"winfo", "winfo command not found...is Tk installed correctly?", winfo_wrapper},
    {"tk", "tk command not found...is Tk installed correctly?", tk_wrapper},
};

// Runs a script whose result is only looked at, keeping nothing of it.
bool eval_query(Tcl_Interp* interp, const std::string& script, std::string* result) {
  int code = Tcl_EvalEx(interp, script.c_str(), -1, TCL_EVAL_GLOBAL);
  *result = Tcl_GetStringResult(interp);
  return code == TCL_OK;
}

}  // namespace

void wrap_commands(Tcl_Interp* interp, int flags) {
  Tcl_InterpState state_saved = Tcl_SaveInterpState(interp, TCL_OK);
  bool ended = false;
  for (size_t i = 0; i < 4 && !ended; ++i) {
    if ((flags & (i < 2 ? 1 : 2)) == 0) continue;
    const Wrapping& w = kWrappings[i];
    std::string name = w.name, saved_name = name + "_no_dde", result;
    if (!eval_query(interp, "info comm " + name, &result)) continue;
    if (result.empty()) {
      trace(w.missing);
      ended = true;
      break;
    }
    if (!eval_query(interp, "info comm " + saved_name, &result)) {
      if (name == "winfo") {
        trace("info comm winfo_no_dde returned an error:");
        trace(result);
      }
      continue;
    }
    if (!result.empty()) {
      trace("Oops..." + saved_name + " found. Deleting and creating.");
      eval_query(interp, "rename " + name + " {}", &result);
      eval_query(interp, "rename " + saved_name + " " + name, &result);
    } else {
      trace(saved_name + " not found...creating");
    }
    Tcl_CmdInfo info;
    if (!eval_query(interp, "rename " + name + " " + saved_name, &result) ||
        Tcl_GetCommandInfo(interp, saved_name.c_str(), &info) == 0 || info.objProc == nullptr)
      continue;
    Tcl_CreateObjCommand(interp, w.name, w.wrapper, new Saved{info.objProc, info.objClientData}, free_saved);
  }
  if (!ended && (flags & 2) != 0) {
    Tcl_EvalEx(interp, kSendProc, -1, TCL_EVAL_GLOBAL);
    if (state().main != nullptr) Tcl_CreateObjCommand(state().main, "dde", dde_cmd, nullptr, nullptr);
  }
  Tcl_RestoreInterpState(interp, state_saved);
}

}  // namespace winpipes::dde
