// `nmpipe name outcmd exitcmd`: a named-pipe server feeding Tcl callbacks.
//
// The pipe is a FIFO in the per-user directory (wp_fifo.h). A Tcl event
// source polls it: each check reads at most 4096 bytes and queues a data
// event that calls outcmd with the chunk as one list element; a new chunk is
// read only after the last one was delivered. The bytes are converted from
// the system encoding on whole characters: a character cut at the chunk
// boundary is held back and delivered with the next chunk, so the data
// rebuilds into the same Tcl string whatever the split. When the client
// closes its end (or a read fails) an end event is queued, the source is
// removed, the FIFO is closed and removed, and exitcmd runs once. A FIFO
// still open when the process exits is removed then. Errors of the callbacks
// go to the background error handler.
#include <array>
#include <cerrno>
#include <cstring>
#include <string>

#include "winpipes/winpipes.h"
#include "winpipes/wp_dir.h"
#include "winpipes/wp_fifo.h"

namespace winpipes {

namespace {

constexpr size_t kChunk = 4096;
constexpr int kMaxName = 245;
constexpr long kPollUsec = 20000;  // how long the notifier may sleep while a pipe is idle

struct PipeSource {
  wp::Fifo pipe;
  Tcl_Interp* interp = nullptr;
  bool connectPending = true;  // no data seen yet from a client
  std::array<char, kChunk + 1> buffer{};
  size_t bytesRead = 0;
  std::string outCommand;
  std::string exitCommand;
  Tcl_Encoding encoding = nullptr;  // the system encoding, taken when the pipe is made
  Tcl_EncodingState encodingState = nullptr;
  bool started = false;             // a conversion has begun
  std::string held;                 // bytes of a character not yet complete
};

struct PipeEvent {
  Tcl_Event header;  // must come first: Tcl casts between the two
  PipeSource* rec;
};

void setup_proc(ClientData cd, int flags);
void check_proc(ClientData cd, int flags);

// Runs a callback script at global level; an error goes to the background
// error handler.
void run_callback(Tcl_Interp* interp, const char* script) {
  if (Tcl_InterpDeleted(interp)) return;
  int code = Tcl_EvalEx(interp, script, -1, TCL_EVAL_GLOBAL);
  if (code == TCL_ERROR) Tcl_BackgroundException(interp, code);
}

// Converts `bytes` (after the held ones) to Tcl's string form. Without
// `last`, the bytes of a trailing character that is not complete yet are
// held for the next call.
std::string convert(PipeSource* rec, const char* bytes, size_t size, bool last) {
  std::string src = rec->held + std::string(bytes, size);
  rec->held.clear();
  std::string out;
  char dst[4 * kChunk + 64];
  const char* at = src.data();
  int left = static_cast<int>(src.size());
  int flags = (rec->started ? 0 : TCL_ENCODING_START) | (last ? TCL_ENCODING_END : 0);
  rec->started = true;
  for (;;) {
    int read = 0, wrote = 0;
    int r = Tcl_ExternalToUtf(nullptr, rec->encoding, at, left, flags, &rec->encodingState, dst,
                              static_cast<int>(sizeof dst), &read, &wrote, nullptr);
    out.append(dst, static_cast<size_t>(wrote));
    at += read;
    left -= read;
    flags &= ~TCL_ENCODING_START;
    if (r != TCL_CONVERT_NOSPACE || read == 0) break;
  }
  if (left > 0) rec->held.assign(at, static_cast<size_t>(left));
  return out;
}

// Calls outcmd with `text` as one list element.
void deliver(PipeSource* rec, const std::string& text) {
  Tcl_DString script;
  Tcl_DStringInit(&script);
  Tcl_DStringAppend(&script, rec->outCommand.c_str(), static_cast<int>(rec->outCommand.size()));
  Tcl_DStringAppend(&script, " ", 1);
  Tcl_DStringAppendElement(&script, text.c_str());
  Tcl_Preserve(rec->interp);
  run_callback(rec->interp, Tcl_DStringValue(&script));
  Tcl_Release(rec->interp);
  Tcl_DStringFree(&script);
}

int data_event_proc(Tcl_Event* ev, int flags) {
  if ((flags & TCL_FILE_EVENTS) == 0) return 0;
  PipeSource* rec = reinterpret_cast<PipeEvent*>(ev)->rec;
  // The chunk counts up to its first NUL byte; a cut chunk ends what is held.
  const size_t used = ::strnlen(rec->buffer.data(), rec->bytesRead);
  const std::string text = convert(rec, rec->buffer.data(), used, used < rec->bytesRead);
  rec->bytesRead = 0;
  if (!text.empty()) deliver(rec, text);
  return 1;
}

void exit_proc(ClientData cd) { static_cast<PipeSource*>(cd)->pipe.close_and_remove(); }

void release(PipeSource* rec) {
  Tcl_DeleteExitHandler(exit_proc, rec);
  if (rec->encoding != nullptr) Tcl_FreeEncoding(rec->encoding);
  Tcl_Release(rec->interp);
  delete rec;
}

int end_event_proc(Tcl_Event* ev, int flags) {
  if ((flags & TCL_FILE_EVENTS) == 0) return 0;
  PipeSource* rec = reinterpret_cast<PipeEvent*>(ev)->rec;
  rec->pipe.close_and_remove();
  // A character the client left unfinished is delivered as it is.
  if (!rec->held.empty()) {
    const std::string text = convert(rec, "", 0, true);
    if (!text.empty()) deliver(rec, text);
  }
  run_callback(rec->interp, rec->exitCommand.c_str());
  release(rec);
  return 1;
}

void queue(PipeSource* rec, Tcl_EventProc* proc) {
  auto* ev = reinterpret_cast<PipeEvent*>(Tcl_Alloc(sizeof(PipeEvent)));
  ev->header.proc = proc;
  ev->header.nextPtr = nullptr;
  ev->rec = rec;
  Tcl_QueueEvent(&ev->header, TCL_QUEUE_TAIL);
}

// Lets the notifier sleep only briefly while the pipe is watched, so data is
// picked up even when no other event wakes the loop.
void setup_proc(ClientData cd, int flags) {
  if ((flags & TCL_FILE_EVENTS) == 0) return;
  auto* rec = static_cast<PipeSource*>(cd);
  Tcl_Time t{0, (rec->bytesRead == 0 && rec->pipe.ready()) ? 0 : kPollUsec};
  Tcl_SetMaxBlockTime(&t);
}

void check_proc(ClientData cd, int flags) {
  if ((flags & TCL_FILE_EVENTS) == 0) return;
  auto* rec = static_cast<PipeSource*>(cd);
  if (rec->bytesRead != 0) return;  // the last chunk is still queued
  size_t got = 0;
  switch (rec->pipe.read_some(rec->buffer.data(), kChunk, &got)) {
    case wp::FifoState::Idle:
      return;
    case wp::FifoState::Data:
      rec->connectPending = false;
      rec->bytesRead = got;
      queue(rec, data_event_proc);
      return;
    case wp::FifoState::Ended:
      queue(rec, end_event_proc);
      Tcl_DeleteEventSource(setup_proc, check_proc, rec);
      return;
  }
}

int name_error(Tcl_Interp* interp, const char* name, const char* what, const char* why) {
  Tcl_ResetResult(interp);
  Tcl_AppendResult(interp, "pipe name (", name, ")", what, why, static_cast<char*>(nullptr));
  return TCL_ERROR;
}

}  // namespace

int nmpipe_cmd(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc != 4) {
    Tcl_ResetResult(interp);
    Tcl_AppendResult(interp, "wrong # args: should be \"", Tcl_GetString(objv[0]), " name outcmd exitcmd\"",
                     static_cast<char*>(nullptr));
    return TCL_ERROR;
  }
  int len = 0;
  const char* name = Tcl_GetStringFromObj(objv[1], &len);
  if (std::strchr(name, '\\') != nullptr)
    return name_error(interp, name, " is invalid", " as it includes backslashes");
  // Pipe names are flat: nothing may reach another directory.
  if (std::strchr(name, '/') != nullptr || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
    return name_error(interp, name, " is invalid", " as it includes slashes");
  if (Tcl_NumUtfChars(name, len) > kMaxName) return name_error(interp, name, " too long", " (max 245 characters)");

  std::string dir = wp::user_dir();
  if (dir.empty()) return error_report(interp, "failed to make named pipe", errno);
  auto* rec = new PipeSource;
  if (!rec->pipe.make(dir, name)) {
    int err = errno;
    delete rec;
    return error_report(interp, "failed to make named pipe", err);
  }
  rec->interp = interp;
  Tcl_Preserve(interp);
  rec->encoding = Tcl_GetEncoding(nullptr, nullptr);
  Tcl_CreateExitHandler(exit_proc, rec);
  rec->outCommand = Tcl_GetString(objv[2]);
  rec->exitCommand = Tcl_GetString(objv[3]);
  Tcl_CreateEventSource(setup_proc, check_proc, rec);
  Tcl_SetObjResult(interp, Tcl_NewStringObj(rec->pipe.path().c_str(), -1));
  return TCL_OK;
}

}  // namespace winpipes
