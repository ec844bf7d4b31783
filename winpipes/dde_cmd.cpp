// The DDE service's set-up and the `dde` command.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "winpipes/dde_state.h"
#include "winpipes/winpipes.h"
#include "winpipes/wp_dir.h"

namespace winpipes::dde {

namespace {

void schedule_sweep();

void sweep_proc(ClientData) {
  state().sweep = nullptr;
  schedule_sweep();
}

// Drops peers that left a frame unfinished too long, and comes back when
// the next one could stall.
void schedule_sweep() {
  DdeState& s = state();
  if (!s.instance) return;
  int next = s.instance->sweep_stalled();
  if (next >= 0 && s.sweep == nullptr) s.sweep = Tcl_CreateTimerHandler(next, sweep_proc, nullptr);
}

void file_proc(ClientData cd, int) {
  DdeState& s = state();
  if (!s.instance) return;
  s.instance->on_readable(static_cast<int>(reinterpret_cast<intptr_t>(cd)));
  schedule_sweep();
}

void watch_fd(int fd, bool add) {
  if (add) {
    Tcl_CreateFileHandler(fd, TCL_READABLE, file_proc, reinterpret_cast<ClientData>(static_cast<intptr_t>(fd)));
  } else {
    Tcl_DeleteFileHandler(fd);
  }
}

// Closes the listening socket and removes it when the process exits.
// Nothing is traced from here on: the interpreters are going away.
void exit_handler(ClientData) {
  if (state().sweep != nullptr) Tcl_DeleteTimerHandler(state().sweep);
  state().sweep = nullptr;
  state().main = nullptr;
  state().instance.reset();
}

// Decides whether LOGFILE may receive trace lines: it is opened for
// appending without following a symlink, and emptied only when it is a
// regular file of this user. Nothing is ever deleted.
void open_logfile() {
  const char* path = std::getenv("LOGFILE");
  if (path == nullptr || *path == '\0') return;
  int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return;
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && ftruncate(fd, 0) == 0) {
    state().logFile = path;
  }
  close(fd);
}

bool prefix_of(const char* word, const char* full) {
  size_t n = std::strlen(word);
  return n <= std::strlen(full) && std::strncmp(word, full, n) == 0;
}

std::optional<std::string> arg(int objc, Tcl_Obj* const objv[], int i) {
  if (i >= objc) return std::nullopt;
  std::string s = Tcl_GetString(objv[i]);
  if (s.empty()) return std::nullopt;
  return s;
}

int connect_failure(Tcl_Interp* interp) {
  Tcl_ResetResult(interp);
  Tcl_AppendResult(interp, "Unsuccessful DDE connection.", static_cast<char*>(nullptr));
  append_dde_error(interp);
  return TCL_ERROR;
}

int dde_get(Tcl_Interp* interp, bool convinfo, int objc, Tcl_Obj* const objv[], int first) {
  DdeState& s = state();
  auto app = arg(objc, objv, first), topic = arg(objc, objv, first + 1), item = arg(objc, objv, first + 2);
  if (!s.instance) return connect_failure(interp);
  auto list = s.instance->connect_list(app, topic);
  if (list.empty()) return connect_failure(interp);
  std::string out;
  auto add = [&out](const std::string& el) {
    if (!out.empty()) out += ' ';
    out += el;
  };
  for (auto& conv : list) {
    if (convinfo) add("{{" + conv.service + "} {" + app.value_or("") + "} {" + conv.topic + "} {" + conv.item + "}}");
    if (!item) continue;
    auto answer = s.instance->request(conv, *item, kTimeoutMs);
    if (!answer) continue;
    size_t pos = 0;
    while (pos <= answer->size()) {
      size_t tab = answer->find('\t', pos);
      if (tab == std::string::npos) tab = answer->size();
      if (tab > pos) {
        add("{{" + app.value_or("") + "} {" + topic.value_or("") + "} {" + *item + "} {" +
            answer->substr(pos, tab - pos) + "}}");
      }
      pos = tab + 1;
    }
  }
  s.instance->disconnect_list(list);
  Tcl_SetObjResult(interp, Tcl_NewStringObj(out.data(), static_cast<int>(out.size())));
  return TCL_OK;
}

int dde_exec(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], int first) {
  DdeState& s = state();
  auto app = arg(objc, objv, first), topic = arg(objc, objv, first + 1);
  std::string command;
  for (int i = first + 2; i < objc; ++i) {
    if (i > first + 2) command += ' ';
    command += Tcl_GetString(objv[i]);
  }
  if (!s.instance) return connect_failure(interp);
  auto list = s.instance->connect_list(app, topic);
  if (list.empty()) return connect_failure(interp);
  if (entry_of(interp) == nullptr) {
    s.instance->disconnect_list(list);
    Tcl_SetObjResult(interp, Tcl_NewStringObj("Couldn't find interp in exec in DdeCmd.", -1));
    return TCL_ERROR;
  }
  Tcl_ResetResult(interp);
  for (auto& conv : list) {
    if (!s.instance->execute(conv, command, kTimeoutMs)) {
      append_dde_error(interp);
      s.instance->disconnect_list(list);
      return TCL_ERROR;
    }
    auto answer = s.instance->request(conv, "Result", kTimeoutMs);
    // A server that acknowledged the command and then closed the
    // conversation ended while running it (`send app exit`): it has no
    // result to give, which counts as an empty answer.
    if (!answer) {
      int err = s.instance->last_error();
      if (err == wp::dde::kServerDied) continue;
      Tcl_AppendResult(interp, dde_error_text(err).c_str(), static_cast<char*>(nullptr));
      s.instance->disconnect_list(list);
      return TCL_ERROR;
    }
    if (answer->empty()) continue;
    int code = std::atoi(answer->c_str());
    std::string result = answer->size() > 7 ? answer->substr(7) : std::string();
    s.instance->disconnect_list(list);
    Tcl_SetObjResult(interp, Tcl_NewStringObj(result.data(), static_cast<int>(result.size())));
    return code;
  }
  s.instance->disconnect_list(list);
  return TCL_OK;
}

}  // namespace

int dde_cmd(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  int i = 1;
  bool convinfo = false;
  if (objc > 1 && prefix_of(Tcl_GetString(objv[1]), "-convinfo")) {
    convinfo = true;
    ++i;
  }
  if (objc < 2 || i >= objc) {
    Tcl_ResetResult(interp);
    Tcl_AppendResult(interp, "wrong # args: should be \"", Tcl_GetString(objv[0]),
                     " ?-convinfo? ?-async? option ?arg arg ...?\"", static_cast<char*>(nullptr));
    return TCL_ERROR;
  }
  const char* option = Tcl_GetString(objv[i]);
  if (std::strlen(option) >= 2) {
    if (prefix_of(option, "exec")) return dde_exec(interp, objc, objv, i + 1);
    if (prefix_of(option, "export") || prefix_of(option, "import") || prefix_of(option, "listen")) {
      Tcl_ResetResult(interp);
      return TCL_OK;
    }
    if (prefix_of(option, "get")) return dde_get(interp, convinfo, objc, objv, i + 1);
  }
  Tcl_ResetResult(interp);
  Tcl_AppendResult(interp, "bad option \"", option, "\": must be get, exec, export, import, listen",
                   static_cast<char*>(nullptr));
  return TCL_ERROR;
}

}  // namespace winpipes::dde

namespace winpipes {

void dde_setup(Tcl_Interp* interp) {
  using namespace winpipes::dde;
  DdeState& s = state();
  if (s.main != nullptr) return;  // one service per process, set up by the first load
  s.main = interp;
  add_entry(interp, "");
  open_logfile();

  if (Tcl_EvalEx(interp, "info comm tk", -1, TCL_EVAL_GLOBAL) == TCL_OK && *Tcl_GetStringResult(interp) == '\0') {
    trace("tk command not found...is Tk installed correctly?");
    return;
  }
  std::string dir = wp::user_dir();
  if (dir.empty()) {
    trace("Name server DDE initialization failure.");
    trace(std::string("winpipes directory unusable: ") + std::strerror(errno));
    return;
  }
  s.instance = std::make_unique<wp::dde::Instance>(dir, server_callback);
  s.instance->watch = watch_fd;
  Tcl_CreateExitHandler(exit_handler, nullptr);

  std::string name = "wish";
  if (Tcl_EvalEx(interp, "tk appname", -1, TCL_EVAL_GLOBAL) == TCL_OK && *Tcl_GetStringResult(interp) != '\0')
    name = Tcl_GetStringResult(interp);
  s.entries.front()->topic = unique_app_name(name, interp);

  if (s.instance->register_service("Tcl")) {
    wrap_commands(interp, 3);
  } else {
    trace("Got error while naming service.");
    trace(s.instance->error_text());
  }
}

}  // namespace winpipes
