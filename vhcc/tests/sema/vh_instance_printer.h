// Test driver: the instance list an architecture hands to smo_sms, printed
// one canonical line per instance:
//   label component [generic ...] actual ... actual=formal ...
// Generic texts are integer values or names; actuals are signal names
// (elements as "name(i)"), named pairs "actual=formal".
#pragma once

#include <string>
#include <vector>

#include "vhcc/vh_tree.h"
#include "vhcc/vh_slisp.h"

namespace vh::test {

inline std::string object_text(slisp_object* o) {
  if (!o) return "NIL";
  if (id_record* id = as_id(o)) return id->name ? id->name : "?";
  if (const_record* c = as_const(o)) {
    if (c->const_kind == CK_INTEGER || c->const_kind == CK_BOOLEAN) return std::to_string(c->value.i);
    if (c->const_kind == CK_ENUMLIT && c->value.id) return c->value.id->name;
    return "const";
  }
  if (cons_cell* c = as_cons(o)) {
    std::string s = "(";
    for (; c; c = as_cons(c->cdr)) s += object_text(c->car) + (c->cdr ? " " : "");
    return s + ")";
  }
  if (token_record* t = as_token(o)) return t->text ? t->text : "?";
  return "?";
}

inline std::string instance_line(slisp_object* instance) {
  cons_cell* c = as_cons(instance);
  if (!c) return "";
  std::string line = object_text(c->car);
  c = as_cons(c->cdr);
  line += " " + (c ? object_text(c->car) : std::string("?"));
  c = c ? as_cons(c->cdr) : nullptr;
  line += " [";
  bool first = true;
  for (cons_cell* g = c ? as_cons(c->car) : nullptr; g; g = as_cons(g->cdr)) {
    slisp_object* e = g->car;
    if (cons_cell* one = as_cons(e); one && !as_token(one->car) && !one->cdr) e = one->car;
    line += (first ? "" : " ") + object_text(e);
    first = false;
  }
  line += "]";
  for (cons_cell* a = c ? as_cons(c->cdr) : nullptr; a; a = as_cons(a->cdr)) {
    if (cons_cell* pair = as_cons(a->car); pair && as_id(pair->cdr))
      line += " " + object_text(pair->car) + "=" + object_text(pair->cdr);
    else
      line += " " + object_text(a->car);
  }
  return line;
}

inline std::vector<std::string> instance_lines(slisp_object* statements) {
  std::vector<std::string> lines;
  for (cons_cell* s = as_cons(statements); s; s = as_cons(s->cdr)) lines.push_back(instance_line(s->car));
  return lines;
}

}  // namespace vh::test
