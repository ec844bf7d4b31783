// The process-wide state of the DDE service and the helpers its parts share.
//
// Every Tk interpreter of the process is a server of the service "Tcl" with
// its unique application name as topic; the list of interpreters only grows
// (an entry of a deleted interpreter stays, marked dead, and runs nothing).
// All of it lives in the thread of the Tcl event loop.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <tcl.h>

#include "winpipes/wp_dde.h"

namespace winpipes::dde {

constexpr int kTimeoutMs = 10000;

// The `send` procedure of every Tk interpreter with a topic.
constexpr const char* kSendProc = "proc send {args} {\n  uplevel 1 dde exec Tcl $args\n}";

struct DdeInterpEntry {
  std::string topic;  // empty until the name is known
  Tcl_Interp* interp = nullptr;
  bool alive = true;
  int lastCode = 0;
  std::optional<std::string> lastResult;  // "%06d|%s" of the last execute
  unsigned long lastConversation = 0;     // the conversation of that execute
};

struct DdeState {
  Tcl_Interp* main = nullptr;
  std::unique_ptr<wp::dde::Instance> instance;
  std::string logFile;  // "" when LOGFILE is unset or unusable
  std::vector<std::unique_ptr<DdeInterpEntry>> entries;
  Tcl_TimerToken sweep = nullptr;  // the timer that drops stalled peers, when one waits
};

// The one state of the process.
DdeState& state();

// The system topics: "System", "Topics", "TopicItemList", "Result".
const std::vector<std::string>& system_topics();

// Writes a trace line: with the Tcl variable dde_verbosity readable in the
// main interpreter it is printed with puts (the text as one argument) and
// idle tasks run; otherwise it is appended to the LOGFILE when usable. The
// interpreter's result is kept.
void trace(const std::string& text);

// Appends an entry for `interp` with `topic`; it is marked dead when the
// interpreter is deleted.
DdeInterpEntry* add_entry(Tcl_Interp* interp, const std::string& topic);

// Entry of an interpreter, or of a topic (compared without case); null when
// there is none alive.
DdeInterpEntry* entry_of(Tcl_Interp* interp);
DdeInterpEntry* entry_of_topic(const std::string& topic);

// Topic names of all Tcl DDE servers (lower case). When no conversation can
// be made, appends "Unsuccessful DDE connection." and the DDE error text to
// the interpreter's result and returns an empty list.
std::vector<std::string> collect_topics(Tcl_Interp* interp);

// Makes a unique application name from `name` for `interp` (see README) and
// sets Tk's own application name to it when `tk` is wrapped. `own` is the
// topic the interpreter holds now (empty: none): it does not count as taken,
// so renaming an interpreter to its own name keeps that name.
std::string unique_app_name(const std::string& name, Tcl_Interp* interp, const std::string& own = "");

// The text of a DDE error code ("DMLERR_BUSY - ", ...).
std::string dde_error_text(long code);

// Appends the text of the instance's last DDE error to the result (and
// clears it).
void append_dde_error(Tcl_Interp* interp);

// The server callback of the instance.
wp::dde::Answer server_callback(const wp::dde::Transaction& t);

// Wraps the commands of the groups in `flags` (1: load and interp; 2: winfo
// and tk, then `send` and `dde`).
void wrap_commands(Tcl_Interp* interp, int flags);

// The `dde` command.
int dde_cmd(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]);

// Case-insensitive equality of two names.
bool same_name(const std::string& a, const std::string& b);

}  // namespace winpipes::dde
