// The server side of the DDE service: the callback that answers every
// transaction of the instance (connects, requests, executes).
#include <cstdio>
#include <string>

#include "winpipes/dde_state.h"

namespace winpipes::dde {

namespace {

using wp::dde::Answer;
using wp::dde::Transaction;
using wp::dde::Xtyp;

// Trace texts of peers' strings are cut at 255 characters.
std::string cut(const std::optional<std::string>& s) {
  if (!s) return {};
  return s->size() > 255 ? s->substr(0, 255) : *s;
}

std::string joined_topics() {
  std::string all;
  for (auto& e : state().entries) {
    if (!e->alive || e->topic.empty()) continue;
    if (!all.empty()) all += '\t';
    all += e->topic;
  }
  return all;
}

bool is_system_topic(const std::string& topic) {
  for (const auto& t : system_topics()) {
    if (same_name(t, topic)) return true;
  }
  return false;
}

std::optional<std::string> request_answer(const std::string& topic, const std::string& item,
                                          unsigned long conversation) {
  if (same_name(item, "Result") && conversation != 0) {
    // The script of the execute may have renamed its topic (tk appname):
    // its result is still the answer of that conversation.
    for (auto& e : state().entries) {
      if (e->alive && e->lastConversation == conversation) return e->lastResult;
    }
  }
  if (same_name(topic, "System") && same_name(item, "Topics")) return "Topics\t" + joined_topics();
  if (same_name(topic, "Topics") && same_name(item, "TopicItemList")) return joined_topics();
  DdeInterpEntry* e = entry_of_topic(topic);
  if (e == nullptr) return std::nullopt;
  if (same_name(item, "TopicItemList") || same_name(item, "Tcl")) return e->topic;
  if (same_name(item, "Result")) return e->lastResult;
  return std::nullopt;
}

Answer execute(const Transaction& t) {
  Answer a;
  a.code = wp::dde::kFack;
  DdeInterpEntry* e = entry_of_topic(t.hsz1.value_or(""));
  if (e == nullptr) return a;  // a topic without entry runs nothing
  Tcl_Interp* interp = e->interp;
  if (Tcl_InterpDeleted(interp)) return a;
  Tcl_Preserve(interp);
  int code = Tcl_EvalEx(interp, t.data.data(), static_cast<int>(t.data.size()), TCL_EVAL_GLOBAL);
  std::string result = Tcl_GetStringResult(interp);
  Tcl_Release(interp);
  char head[32];
  std::snprintf(head, sizeof head, "%06d|", code);
  e->lastCode = code;
  e->lastResult = head + result;
  e->lastConversation = t.conversation;
  return a;
}

}  // namespace

Answer server_callback(const Transaction& t) {
  trace("Callback hsz1 - " + cut(t.hsz1));
  trace("Callback hsz2- " + cut(t.hsz2));
  Answer a;
  switch (t.type) {
    case Xtyp::Connect:
      if (t.foreign_peer) {
        // Nothing from another user is ever served.
        trace("TCL - XTYP_CONNECT refused: peer uid " + std::to_string(t.peer_uid) + " is not this user.");
        return a;
      }
      trace("TCL - XTYP_CONNECT");
      if (same_name(t.hsz2.value_or(""), "Tcl") &&
          (is_system_topic(t.hsz1.value_or("")) || entry_of_topic(t.hsz1.value_or("")) != nullptr)) {
        a.code = 1;
      } else {
        trace("Didn't find this Topic.");
      }
      return a;
    case Xtyp::ConnectConfirm:
      trace("TCL - XTYP_CONNECT_CONFIRM");
      a.code = 1;
      return a;
    case Xtyp::WildConnect:
      trace("NS - XTYP_WILDCONNECT");
      if (t.hsz2 && !same_name(*t.hsz2, "Tcl")) return a;
      for (const auto& topic : system_topics()) {
        if (!t.hsz1 || same_name(*t.hsz1, topic)) a.pairs.emplace_back("Tcl", topic);
      }
      return a;
    case Xtyp::Request:
      trace("NS - XTYP_REQUEST hsz1 - " + cut(t.hsz1));
      trace("NS - XTYP_REQUEST hsz2- " + cut(t.hsz2));
      a.data = request_answer(t.hsz1.value_or(""), t.hsz2.value_or(""), t.conversation);
      trace("NS - XTYP_REQUEST hsz2- " + cut(a.data));
      return a;
    case Xtyp::Execute:
      trace("NS - XTYP_EXECUTE hsz1 - " + cut(t.hsz1));
      trace("NS - XTYP_EXECUTE hsz2- " + cut(t.hsz2));
      trace("NS - XTYP_EXECUTE hData- " + cut(t.data));
      return execute(t);
    case Xtyp::Disconnect:
      trace("TCL - XTYP_DISCONNECT");
      return a;
  }
  trace("Got a case I didn't recognize.");
  return a;
}

}  // namespace winpipes::dde
