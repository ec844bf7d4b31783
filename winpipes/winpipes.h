// Shared pieces of the winpipes Tcl extension: the error report of its
// commands and the entry points of its three parts.
//
// The extension is loaded into tclsh/wish with `load`; Winpipes_Init creates
// `ntkill` and `nmpipe`, sets up the DDE service (which adds `dde` and wraps
// `load`, `interp`, `winfo` and `tk` when Tk is present) and provides the
// package "winpipes" 1.0.
#pragma once

#include <tcl.h>

namespace winpipes {

// Sets errorCode from `err` (Tcl_PosixError), makes the result
// "<message> : <system text of err>" and returns TCL_ERROR.
int error_report(Tcl_Interp* interp, const char* message, int err);

// The `nmpipe name outcmd exitcmd` command.
int nmpipe_cmd(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]);

// The `ntkill ?signal? pid` command.
int ntkill_cmd(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]);

// Sets up the DDE service for the interpreter that loaded the library.
// Failures are only traced.
void dde_setup(Tcl_Interp* interp);

}  // namespace winpipes
