// Scopes and declarations: the chain of scopes (the outermost scope, then one
// per module or UDP while its source is parsed), name lookup, the
// declaration of identifiers with the rules for a second declaration of a
// name, the names the compiler makes up itself, implicit nets, the default
// net type of ports, and the renaming of escaped names that look like a bit
// of a vector. Scope records live in the arena and are never freed: the
// module and UDP records keep their scopes for elaboration.
#pragma once

#include <cstdint>
#include <string_view>

namespace vc {

struct vc_scope;
struct vc_id;
struct snet;

// The innermost open scope and the outermost one.
extern vc_scope* currentscope;
extern vc_scope* globalscope;

// 1 while the grammar parses the connection list of a gate or module
// instance: undeclared identifiers then become implicit nets.
extern std::int16_t in_terminal_list;

// Creates the outermost scope (level 0, no owner) and makes it current.
// Called once at start-up.
void init_globalscope();
// Opens a scope one level deeper than the current one, owned by `owner`, and
// makes it current; a module or UDP owner records it as its own scope.
// Returns the owner.
vc_id* enter_new_scope(vc_id* owner);
// Makes the enclosing scope current. At the outermost scope nothing changes
// and error 13 is reported.
void leave_old_scope();

// The identifier declared under `name` in that one scope, or null.
vc_id* finddecl_in_scope(std::string_view name, const vc_scope* scope);
// The first identifier declared under `name` in `scope` or an enclosing
// scope, the outermost scope excluded; null when none.
vc_id* finddecl(std::string_view name, const vc_scope* scope);
// Declares `name` with `idclass` in `scope`. A second declaration of a name
// in a class that may be combined with the first (a port also declared as
// net or reg, a UDP terminal declared as input, output or reg) gives the
// first identifier the combined class; a vector port redeclared as net or
// reg also gets a second identifier of its own. Any other second
// declaration gives source error 5 and replaces the first. A UDP input,
// output or reg that is not a terminal gives source error 33. Never null.
vc_id* declare_ident(vc_scope* scope, std::string_view name, std::int32_t idclass);

// Declares an instance written without a name as "kyp_un_I<n>" (n counts
// from 0 over the whole run) in the current scope with `idclass`.
vc_id* declare_anonymous_instance(std::int32_t idclass);
// Declares a gate instance carrying an assignment as "kyp_dummy_I<n>" (its
// own run-wide counter from 0) in the current scope.
vc_id* declare_dummy_instance();

// A new scalar net bit owned by `owner`: no initial state, empty fanout
// list, bit index -1.
snet* make_scalar_snet(vc_id* owner);
// Declares `name` in `scope` as a scalar net of `net_type` (charge 1, no
// delay, one snet of bit -1).
vc_id* declare_implicit_net(std::string_view name, std::uint8_t net_type, vc_scope* scope);

// Gives a port that was never declared as a net the default net type in
// force (charge 1 for trireg).
void apply_defaultnettype(vc_id* id);
// An identifier whose name has the form base[number] (an escaped name)
// while a vector port, net or reg `base` is visible is renamed to
// base_number_kypesc in the output files (its dictionary key stays). A name
// longer than 2040 characters gives source error 41 instead.
void chk_esc_bitsel(vc_id* id);

}  // namespace vc
