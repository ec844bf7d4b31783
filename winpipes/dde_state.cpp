// The DDE service's shared state, trace, topic collection and unique names.
#include "winpipes/dde_state.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace winpipes::dde {

DdeState& state() {
  static DdeState s;
  return s;
}

const std::vector<std::string>& system_topics() {
  static const std::vector<std::string> topics{"System", "Topics", "TopicItemList", "Result"};
  return topics;
}

bool same_name(const std::string& a, const std::string& b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

namespace {

// Appends one line to the log file when it is a regular file of this user;
// never follows a symlink.
void log_line(const std::string& path, const std::string& text) {
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return;
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid()) {
    std::string line = "'" + text + "'\n";
    ssize_t ignored = write(fd, line.data(), line.size());
    (void)ignored;
  }
  close(fd);
}

}  // namespace

void trace(const std::string& text) {
  DdeState& s = state();
  if (s.main == nullptr || Tcl_InterpDeleted(s.main)) return;
  if (Tcl_GetVar(s.main, "dde_verbosity", TCL_GLOBAL_ONLY) != nullptr) {
    Tcl_InterpState saved = Tcl_SaveInterpState(s.main, TCL_OK);
    Tcl_Obj* words[2] = {Tcl_NewStringObj("puts", -1), Tcl_NewStringObj(text.data(), static_cast<int>(text.size()))};
    for (Tcl_Obj* w : words) Tcl_IncrRefCount(w);
    Tcl_EvalObjv(s.main, 2, words, TCL_EVAL_GLOBAL);
    for (Tcl_Obj* w : words) Tcl_DecrRefCount(w);
    Tcl_EvalEx(s.main, "update idletasks", -1, TCL_EVAL_GLOBAL);
    Tcl_RestoreInterpState(s.main, saved);
  } else if (!s.logFile.empty()) {
    log_line(s.logFile, text);
  }
}

namespace {

void interp_deleted(ClientData cd, Tcl_Interp*) {
  auto* interp = static_cast<Tcl_Interp*>(cd);
  for (auto& e : state().entries) {
    if (e->interp == interp) e->alive = false;
  }
  if (state().main == interp) state().main = nullptr;
}

}  // namespace

DdeInterpEntry* add_entry(Tcl_Interp* interp, const std::string& topic) {
  auto e = std::make_unique<DdeInterpEntry>();
  e->interp = interp;
  e->topic = topic;
  // One deletion callback per interpreter marks all of its entries.
  bool known = false;
  for (auto& other : state().entries) known = known || other->interp == interp;
  if (!known) Tcl_CallWhenDeleted(interp, interp_deleted, interp);
  state().entries.push_back(std::move(e));
  return state().entries.back().get();
}

DdeInterpEntry* entry_of(Tcl_Interp* interp) {
  for (auto& e : state().entries) {
    if (e->alive && e->interp == interp) return e.get();
  }
  return nullptr;
}

DdeInterpEntry* entry_of_topic(const std::string& topic) {
  for (auto& e : state().entries) {
    if (e->alive && !e->topic.empty() && same_name(e->topic, topic)) return e.get();
  }
  return nullptr;
}

std::string dde_error_text(long code) {
  static const char* const kTexts[] = {
      "DMLERR_ADVACKTIMEOUT - ",  "DMLERR_BUSY - ",           "DMLERR_DATAACKTIMEOUT - ",
      "DMLERR_DLL_NOT_ACTIVATED - ", "DMLERR_DLL_USAGE - ",   "DMLERR_EXECACKTIMEOUT - ",
      "DMLERR_INVALIDPARAMETER - ", "DMLERR_LOW_MEMORY - ",   "DMLERR_MEMORY_ERROR - ",
      "DMLERR_NOTPROCESSED - ",   "NO_CONV_ESTABLISHED - ",   "DMLERR_POKEACKTIMEOUT - ",
      "DMLERR_POSTMSG_FAILED - ", "DMLERR_REENTRANCY - ",     "DMLERR_SERVER_DIED - ",
      "DMLERR_SYS_ERROR - ",      "DMLERR_UNADVACKTIMEOUT - ", "DMLERR_UNFOUND_QUEUE_ID - ",
  };
  if (code >= 0x4000 && code <= 0x4011) return kTexts[code - 0x4000];
  return std::to_string(code) + " was the DDE result code...not specified.";
}

void append_dde_error(Tcl_Interp* interp) {
  DdeState& s = state();
  long code = s.instance ? s.instance->last_error() : wp::dde::kNoError;
  Tcl_AppendResult(interp, dde_error_text(code).c_str(), static_cast<char*>(nullptr));
}

namespace {

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

void split_tabs(const std::string& text, std::vector<std::string>* out) {
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t tab = text.find('\t', pos);
    if (tab == std::string::npos) tab = text.size();
    if (tab > pos) out->push_back(text.substr(pos, tab - pos));
    pos = tab + 1;
  }
}

}  // namespace

std::vector<std::string> collect_topics(Tcl_Interp* interp) {
  std::vector<std::string> names;
  DdeState& s = state();
  if (!s.instance) return names;
  auto list = s.instance->connect_list(std::string("Tcl"), std::string("Topics"));
  if (list.empty()) {
    Tcl_AppendResult(interp, "Unsuccessful DDE connection.", static_cast<char*>(nullptr));
    append_dde_error(interp);
    return names;
  }
  for (auto& conv : list) {
    // The whole answer is read: a cut list would miss taken names.
    if (auto answer = s.instance->request(conv, "TopicItemList", kTimeoutMs)) split_tabs(lower(*answer), &names);
  }
  s.instance->disconnect_list(list);
  return names;
}

std::string unique_app_name(const std::string& name, Tcl_Interp* interp, const std::string& own) {
  std::string base = lower(name);
  size_t sep = base.rfind('\\');
  if (sep == std::string::npos) sep = base.rfind('/');
  if (sep != std::string::npos) base.erase(0, sep + 1);
  size_t dot = base.rfind('.');
  if (dot != std::string::npos) base.erase(dot);

  std::vector<std::string> taken = collect_topics(interp);
  // The caller's own topic is free for it (it is released by the rename).
  if (!own.empty()) {
    auto mine = std::find(taken.begin(), taken.end(), lower(own));
    if (mine != taken.end()) taken.erase(mine);
  }
  auto is_taken = [&](const std::string& n) { return std::find(taken.begin(), taken.end(), n) != taken.end(); };
  std::string result = base;
  for (int i = 2; is_taken(result); ++i) result = base + " #" + std::to_string(i);

  // Tk's own application name follows (fails quietly before `tk` is wrapped).
  Tcl_InterpState saved = Tcl_SaveInterpState(interp, TCL_OK);
  Tcl_Obj* words[3] = {Tcl_NewStringObj("tk_no_dde", -1), Tcl_NewStringObj("appname", -1),
                       Tcl_NewStringObj(result.data(), static_cast<int>(result.size()))};
  for (Tcl_Obj* w : words) Tcl_IncrRefCount(w);
  int code = Tcl_EvalObjv(interp, 3, words, TCL_EVAL_GLOBAL);
  for (Tcl_Obj* w : words) Tcl_DecrRefCount(w);
  // Tk on X11 creates its own `send` whenever it takes an application
  // name: put the DDE one back.
  if (code == TCL_OK) Tcl_EvalEx(interp, kSendProc, -1, TCL_EVAL_GLOBAL);
  Tcl_RestoreInterpState(interp, saved);
  return result;
}

}  // namespace winpipes::dde
