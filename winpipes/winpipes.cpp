// The extension's entry point and the error report shared by its commands.
#include "winpipes/winpipes.h"

#include <cstring>

namespace winpipes {

int error_report(Tcl_Interp* interp, const char* message, int err) {
  Tcl_ResetResult(interp);
  Tcl_SetErrno(err);
  Tcl_PosixError(interp);
  Tcl_AppendResult(interp, message, " : ", std::strerror(err), static_cast<char*>(nullptr));
  return TCL_ERROR;
}

}  // namespace winpipes

extern "C" __attribute__((visibility("default"))) int Winpipes_Init(Tcl_Interp* interp) {
  if (Tcl_InitStubs(interp, "8.6", 0) == nullptr) return TCL_ERROR;
  Tcl_CreateObjCommand(interp, "ntkill", winpipes::ntkill_cmd, nullptr, nullptr);
  Tcl_CreateObjCommand(interp, "nmpipe", winpipes::nmpipe_cmd, nullptr, nullptr);
  winpipes::dde_setup(interp);
  // The set-up may leave a message in the result; it does not fail loading.
  Tcl_ResetResult(interp);
  return Tcl_PkgProvide(interp, "winpipes", "1.0");
}
