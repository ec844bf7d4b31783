// Scopes and declarations (see vc_scope.h).
#include "vlcc/vc_scope.h"

#include <cstdio>
#include <string>

#include "lib/vcmsg/vcmalloc.h"
#include "lib/vcmsg/vcmsg.h"
#include "lib/xpt/dict.h"
#include "vlcc/vc_nametab.h"
#include "vlcc/vc_tree.h"

namespace vc {

vc_scope* currentscope = nullptr;
vc_scope* globalscope = nullptr;

namespace {

// Longest name the output files take, and the room the renaming of escaped
// names needs on top of a name.
constexpr std::size_t kNameLimit = 2048;
constexpr std::size_t kEscapeRoom = 8;

std::int32_t unnamed_instance_counter = 0;
std::int32_t dummy_instance_counter = 0;

// A null enclosing scope gives level 0, the value leave_old_scope relies on to recognize the
// outermost scope.
vc_scope* make_scope(vc_scope* enclosing, vc_id* owner) {
  auto* s = vcnew<vc_scope>();
  s->enclosing = enclosing;
  s->level = static_cast<std::int16_t>(enclosing ? enclosing->level + 1 : 0);
  s->owner = owner;
  s->declarations = make_nametab();
  return s;
}

// Compares whole values, not bits, so a class combined from several bits does not match.
bool is_udp_declaration(std::int32_t idclass) {
  return idclass == ID_UDP_INPUT || idclass == ID_UDP_OUTPUT || idclass == ID_UDP_REG;
}

const char* udp_word(std::int32_t idclass) {
  switch (idclass) {
    case ID_UDP_INPUT: return "input";
    case ID_UDP_OUTPUT: return "output";
    default: return "reg";
  }
}

// The counter is the caller's own variable and moves on with each call, so numbers do not repeat
// within one format. The name goes through declare_ident and follows the same rules as a name from
// the source.
vc_id* declare_numbered(const char* format, std::int32_t& counter, std::int32_t idclass) {
  char name[48];
  std::snprintf(name, sizeof name, format, static_cast<int>(counter));
  ++counter;
  return declare_ident(currentscope, name, idclass);
}

constexpr std::int32_t kPortNetRegBits = ID_INPUT | ID_OUTPUT | ID_INOUT | ID_NET | ID_REG;

}  // namespace

void init_globalscope() {
  globalscope = make_scope(nullptr, nullptr);
  currentscope = globalscope;
}

vc_id* enter_new_scope(vc_id* owner) {
  vc_scope* s = make_scope(currentscope, owner);
  currentscope = s;
  // For an owner of another class, or none, the scope is opened but no record points back to it.
  if (owner && owner->idclass == ID_MODULE) {
    module_of(owner)->scope = s;
  } else if (owner && owner->idclass == ID_UDP) {
    udp_of(owner)->scope = s;
  }
  return owner;
}

void leave_old_scope() {
  if (!currentscope || currentscope->level <= 0) {
    vcmsg(SEV_ERROR, 13, "attempting to leave predefined scope");
    return;
  }
  currentscope = currentscope->enclosing;
}

vc_id* finddecl_in_scope(std::string_view name, const vc_scope* scope) {
  if (!scope) return nullptr;
  return nametab_get(scope->declarations, name);
}

vc_id* finddecl(std::string_view name, const vc_scope* scope) {
  // The test of s->enclosing ends the walk before the outermost scope. A name declared there is
  // found only by asking finddecl_in_scope for that scope directly.
  for (const vc_scope* s = scope; s && s->enclosing; s = s->enclosing) {
    if (vc_id* id = finddecl_in_scope(name, s)) return id;
  }
  return nullptr;
}

// A name ends in one of three ways: the first identifier is returned with a wider class, it stays
// in the table with the new one attached as its second, or the new one takes its place in the
// table.
vc_id* declare_ident(vc_scope* scope, std::string_view name, std::int32_t idclass) {
  vc_id* old = finddecl_in_scope(name, scope);
  bool keep_old = false;
  if (old) {
    if (not_mutually_exclusive_idclass(old->idclass, idclass)) {
      const bool net_or_reg = ((old->idclass | idclass) & (ID_NET | ID_REG)) != 0;
      old->idclass |= idclass;
      if (!net_or_reg) return old;
      const vc_decl* d = decl_of(old);
      // A scalar port needs only the added class bit. A vector port goes on to get a second
      // identifier for its net or reg declaration.
      if (!d || !d->is_vector) return old;
      keep_old = true;
    } else if (idclass == ID_MODULE || idclass == ID_UDP) {
      // A module or UDP does not displace an earlier identifier of the same name; it is attached
      // to it as second, without error 5 if that place is free.
      keep_old = true;
    } else {
      vcmsg(SEV_SOURCE_ERROR, 5, name);
      nametab_remove(scope->declarations, name);
      old = nullptr;
    }
  }
  // A UDP declaration that matches a terminal has already returned above, so one that gets here
  // has no terminal to combine with.
  if (is_udp_declaration(idclass)) vcmsg(SEV_SOURCE_ERROR, 33, udp_word(idclass), name);
  vc_id* id = makeid(name, idclass);
  id->scope = scope;
  if (keep_old) {
    // A third declaration is reported, yet still takes the place of the previous second one.
    if (old->second) vcmsg(SEV_SOURCE_ERROR, 5, name);
    old->second = id;
    // The caller gets the first identifier; the new one is reached through its second.
    return old;
  }
  nametab_put(scope->declarations, name, id);
  return id;
}

vc_id* declare_anonymous_instance(std::int32_t idclass) {
  return declare_numbered("kyp_un_I%d", unnamed_instance_counter, idclass);
}

vc_id* declare_dummy_instance() {
  return declare_numbered("kyp_dummy_I%d", dummy_instance_counter, ID_GATE_INSTANCE);
}

snet* make_scalar_snet(vc_id* owner) {
  auto* s = vcnew<snet>();
  s->owner = owner;
  s->scalar = 1;
  s->bit = 0;
  return s;
}

vc_id* declare_implicit_net(std::string_view name, std::uint8_t net_type, vc_scope* scope) {
  vc_id* id = declare_ident(scope, name, ID_NET);
  vc_decl* d = decl_of(id);
  if (d) {
    d->net_type = net_type;
    d->charge = 1;
    d->delay = nullptr;
    d->is_vector = 0;
    d->bits = make_scalar_snet(id);
  }
  return id;
}

void apply_defaultnettype(vc_id* id) {
  // The ID_NET bit means the port has a net declaration of its own, whose type must not be
  // overwritten.
  if (!id || (id->idclass & ID_NET)) return;
  vc_decl* d = decl_of(id);
  if (!d) return;
  d->net_type = default_nettype;
  if (default_nettype == NET_TRIREG) d->charge = 1;
}

// With a visible vector bus, the name bus[-3] becomes bus_-3_kypesc: both brackets turn into
// underscores in place and the suffix is added. Any name that fails one of the tests is left as it
// is.
void chk_esc_bitsel(vc_id* id) {
  if (!id || !id->name) return;
  const std::string_view name(id->name);
  if (name.size() + kEscapeRoom > kNameLimit) {
    vcmsg(SEV_SOURCE_ERROR, 41, name, static_cast<int>(kNameLimit));
    return;
  }
  // base '[' [-] digits ']'
  const std::size_t open = name.find('[');
  if (open == std::string_view::npos || open == 0 || name.back() != ']') return;
  std::size_t i = open + 1;
  if (i < name.size() - 1 && name[i] == '-') ++i;
  // Turns away a[] and a[-], which have no digit between the brackets.
  if (i >= name.size() - 1) return;
  for (; i < name.size() - 1; ++i) {
    if (name[i] < '0' || name[i] > '9') return;
  }
  // The lookup starts at currentscope, so this has to be called while the scope that declares the
  // vector is still open.
  const vc_id* base = finddecl(name.substr(0, open), currentscope);
  if (!base || !(base->idclass & kPortNetRegBits)) return;
  const vc_decl* d = decl_of(base);
  if (!d || !d->is_vector) return;
  std::string renamed(name);
  renamed[open] = '_';
  renamed.back() = '_';
  renamed += "kypesc";
  id->name = vcstrdup(renamed);
}

}  // namespace vc
