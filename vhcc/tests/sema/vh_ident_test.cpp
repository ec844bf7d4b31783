// Identifier declaration and reference: redeclarations, forward completion,
// overloading chains, undeclared names, the port-map branch, the outer-scope
// step and the copies references get.
#include <string>

#include <gtest/gtest.h>

#include "vhcc/tests/sema/vh_sema_env.h"

namespace vh {
namespace {

using test::named;

// Each test begins in a newly opened program scope. The yystype_record passed to a call takes both
// the name in and the identifier and lists out.
class VhIdent : public ::testing::Test {
 protected:
  void SetUp() override {
    test::init_environment();
    scope_ = test::open_program_scope();
  }
  void TearDown() override {
    // Set to 1 by the port-map test. If it stayed set, an undeclared name in a later test would
    // become a signal instead of an error.
    in_port_map_aspect = 0;
    currentscope = pofscope = predefined_VHDL_scope;
  }
  // Returns null when the name is already taken in a way that cannot be overloaded or completed.
  id_record* declare(const std::string& name, int id_class) {
    yystype_record v = named(name);
    declare_ident(&v, id_class);
    return v.id;
  }
  scope_record* scope_ = nullptr;
};

TEST_F(VhIdent, DeclarationEntersANewIdentifier) {
  yystype_record v = named("clk");
  declare_ident(&v, IC_SIGNAL);
  ASSERT_NE(v.id, nullptr);
  // The same identifier is handed on in three places: id, list, and a one-cell list of which head
  // and tail are the same cell.
  EXPECT_EQ(v.list, v.id);
  EXPECT_EQ(as_cons(v.head)->car, v.id);
  EXPECT_EQ(v.head, v.tail);
  // The type is not known when the name is read. It stays ptr2unknown until
  // declare_and_transfer_type fills it in.
  EXPECT_EQ(v.id->type, ptr2unknown);
  EXPECT_EQ(v.id->declared, 1);
  EXPECT_EQ(v.id->used, 0);
  // Found by another spelling: names are looked up without regard to case.
  EXPECT_EQ(search_an_IDtree(scope_, "CLK", 0), v.id);
  EXPECT_EQ(test::errors() + test::warnings(), 0);
}

TEST_F(VhIdent, Redeclarations) {
  // A repeated label is a warning, the other clashes are errors. An enumeration literal and a
  // function do not overload each other, in either order, though each can overload its own class.
  const struct {
    int first;
    int second;
    int errors, warnings;
    const char* ending;
  } kCases[] = {
      {IC_VARIABLE, IC_SIGNAL, 1, 0, "\"x\" has already been declared as a variable\n"},
      {IC_ATTRIBUTE, IC_SIGNAL, 1, 0, "\"x\" has already been declared as an attribute\n"},
      {IC_LABEL, IC_LABEL, 0, 1, "\"x\" has already been declared as a label\n"},
      {IC_ENUMLIT, IC_FUNCTION, 1, 0, "\"x\" has already been declared as an enumeration literal\n"},
      {IC_FUNCTION, IC_ENUMLIT, 1, 0, "\"x\" has already been declared as a function\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.ending);
    test::reset_messages();
    // A new scope for each row, as the x of the row before would otherwise clash with the first
    // declaration here.
    scope_ = test::open_program_scope();
    id_record* first = declare("x", c.first);
    ::testing::internal::CaptureStderr();
    yystype_record v = named("x");
    declare_ident(&v, c.second);
    const std::string err = ::testing::internal::GetCapturedStderr();
    // The null id tells the caller of the clash, while head is still filled, so code that walks
    // the list has something to work on.
    EXPECT_EQ(v.id, nullptr);
    // The list holds a stand-in of the same name, in no scope: the
    // conflicting identifier is on a chain already, and listing it again
    // would close that chain into a loop.
    id_record* listed = as_id(as_cons(v.head)->car);
    ASSERT_NE(listed, nullptr);
    EXPECT_NE(listed, first);
    EXPECT_STREQ(listed->name, first->name);
    EXPECT_EQ(test::errors(), c.errors);
    EXPECT_EQ(test::warnings(), c.warnings);
    EXPECT_NE(err.find(c.ending), std::string::npos) << err;
    // The tree keeps the first declaration; the refused one does not displace it.
    EXPECT_EQ(search_an_IDtree(scope_, "x", 0), first);
  }
}

TEST_F(VhIdent, ForwardDeclarationsAreCompleted) {
  const struct {
    int forward, full;
  } kCases[] = {{IC_FORWARD_TYPE, IC_TYPE},
                {IC_EXTERNAL_FILE, IC_VARIABLE},
                {IC_FORWARD_PROCEDURE, IC_PROCEDURE},
                {IC_FORWARD_FUNCTION, IC_FUNCTION}};
  for (const auto& c : kCases) {
    scope_ = test::open_program_scope();
    // Enters the forward identifier directly, not yet declared. The full declaration below spells
    // it F and must still find it.
    id_record* fwd = create_and_insert_id(currentscope, test::S("f"), c.forward, 0, 0, 0, 0);
    yystype_record v = named("F");
    declare_ident(&v, c.full);
    EXPECT_EQ(v.id, fwd);  // the same record: earlier references point to it
    EXPECT_EQ(fwd->id_class, c.full);
    EXPECT_EQ(fwd->declared, 1);
    // Completion is not overloading. A procedure or function chained to its own forward record
    // would appear as two candidates.
    EXPECT_EQ(fwd->overload, nullptr);
  }
  EXPECT_EQ(test::errors() + test::warnings(), 0);
}

TEST_F(VhIdent, OverloadedLiteralsAndFunctionsChain) {
  yystype_record a = named("red");
  declare_enumlitid(&a);
  yystype_record b = named("RED");
  declare_enumlitid(&b);
  ASSERT_NE(b.id, nullptr);
  EXPECT_NE(b.id, a.id);
  // The new record points to the older one, so the chain runs from the newest to the oldest,
  // starting at the one in the tree.
  EXPECT_EQ(b.id->overload, a.id);
  EXPECT_EQ(search_an_IDtree(scope_, "red", 0), b.id);  // the newest is in the tree
  EXPECT_EQ(b.id->value->const_kind, CK_ENUMLIT);
  // The value of a literal refers back to its own identifier, so a constant can be traced to the
  // name it came from.
  EXPECT_EQ(b.id->value->value.id, b.id);
  type_record* t1 = new_type(TC_ENUMERATION);
  type_record* t2 = new_type(TC_ENUMERATION);
  a.id->type = t1;
  b.id->type = t2;
  // For an overloaded name the result is a list of types, newest first; for a name with one
  // meaning it is the bare type. A caller has to tell the two forms apart.
  slisp_object* types = lookup_type(b.id);
  ASSERT_EQ(length(types), 2);
  EXPECT_EQ(nth(0, types), t2);
  EXPECT_EQ(nth(1, types), t1);
  EXPECT_EQ(lookup_type(a.id), t1);  // not overloaded: the type itself

  // In an inner pof scope with no local one, the outer function is chained.
  id_record* outer_f = declare("f", IC_FUNCTION);
  yystype_record p = named("p");
  enter_new_pof_scope(&p, IC_PROCEDURE);
  id_record* inner_f = declare("f", IC_FUNCTION);
  // The search for a function to chain goes beyond the current scope, so a call inside p can still
  // choose the f declared outside.
  EXPECT_EQ(inner_f->overload, outer_f);
  EXPECT_EQ(test::errors(), 0);
}

TEST_F(VhIdent, CharacterLiteralCandidates) {
  const_record* a = new_const(CK_ENUMLIT);
  const_record* b = new_const(CK_ENUMLIT);
  a->type = new_type(TC_ENUMERATION);
  b->type = new_type(TC_ENUMERATION);
  // Constants are chained by the same kind of link, newest first. lookup_type(b) therefore gives
  // two candidates and lookup_type(a) the bare type.
  b->overload = a;
  slisp_object* types = lookup_type(b);
  ASSERT_EQ(length(types), 2);
  EXPECT_EQ(nth(0, types), b->type);
  EXPECT_EQ(nth(1, types), a->type);
  EXPECT_EQ(lookup_type(a), a->type);
  // A record that is neither an identifier nor a constant has no candidate types and gives null.
  EXPECT_EQ(lookup_type(new_type(TC_INTEGER)), nullptr);
}

TEST_F(VhIdent, UndeclaredNameReportsAtEveryUseFromOneIdentifier) {
  yystype_record inner_block_owner = named("blk");
  (void)inner_block_owner;
  enter_new_scope();  // an inner block: undeclared names still go to the pof scope
  ::testing::internal::CaptureStderr();
  yystype_record v1 = named("ghost");
  EXPECT_EQ(refdef_ident(currentscope, &v1, 1, IC_VARIABLE), 1);
  yystype_record v2 = named("Ghost");
  // The second use finds the record entered by the first, in spite of the capital G. The error is
  // reported again, but no second identifier is made, hence two errors and one record.
  EXPECT_EQ(refdef_ident(currentscope, &v2, 1, IC_VARIABLE), 1);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(test::errors(), 2);
  ASSERT_NE(v1.id, nullptr);
  EXPECT_EQ(v1.id, v2.id);
  EXPECT_EQ(v1.id->undeclared, 1);
  EXPECT_EQ(search_an_IDtree(pofscope, "ghost", 0), v1.id);
  // The name went to the enclosing pof scope, so uses in other inner blocks of the same unit will
  // share it.
  EXPECT_EQ(search_an_IDtree(currentscope, "ghost", 0), nullptr);
  EXPECT_NE(err.find("error: Variable ghost is undeclared"), std::string::npos) << err;
  // A field goes to the scope itself.
  yystype_record f = named("fld");
  refdef_ident(currentscope, &f, 1, IC_FIELD);
  EXPECT_EQ(search_an_IDtree(currentscope, "fld", 0), f.id);
}

TEST_F(VhIdent, ForwardClassEnteredSilently) {
  yystype_record v = named("later_proc");
  // For a forward class a missing name is no error. The result is 0, and the identifier is left
  // neither declared nor undeclared until its declaration arrives.
  EXPECT_EQ(refdef_ident(currentscope, &v, 1, IC_FORWARD_PROCEDURE), 0);
  ASSERT_NE(v.id, nullptr);
  EXPECT_EQ(v.id->undeclared, 0);
  EXPECT_EQ(v.id->declared, 0);
  EXPECT_EQ(test::errors(), 0);
  // The message of a forward class names the completed class.
  ::testing::internal::CaptureStderr();
  yystype_record u = named("undef_f");
  // Unlike later_proc, undef_f is in the scope before the reference, entered with a last argument
  // of 1, and this time the use is reported.
  create_and_insert_id(currentscope, test::S("undef_f"), IC_FORWARD_FUNCTION, 0, 0, 0, 1);
  refdef_ident(currentscope, &u, 1, IC_FORWARD_FUNCTION);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("error: Function undef_f is undeclared"), std::string::npos) << err;
}

TEST_F(VhIdent, PortMapActualsBecomeDeclaredSignals) {
  // VCC and GND pass in any spelling shown here, but KYP_SUPPLY1 and KYP_SUPPLY0 do so in capitals
  // alone: their other spellings warn like an ordinary unknown name.
  const struct {
    const char* name;
    bool warned;
  } kCases[] = {{"VCC", false},         {"gnd", false},         {"GnD", false},
                {"KYP_SUPPLY1", false}, {"KYP_SUPPLY0", false}, {"kyp_supply1", true},
                {"Kyp_Supply0", true},  {"net7", true}};
  in_port_map_aspect = 1;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    test::reset_messages();
    test::open_program_scope();  // names differing in case only are one name
    ::testing::internal::CaptureStderr();
    yystype_record v = named(c.name);
    EXPECT_EQ(refdef_ident(currentscope, &v, 1, IC_SIGNAL), 1);
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_NE(v.id, nullptr);
    // The actual is entered as a declared and used signal, not as an undeclared name, so later
    // references treat it like one from a signal declaration.
    EXPECT_EQ(v.id->declared, 1);
    EXPECT_EQ(v.id->used, 1);
    EXPECT_EQ(v.id->undeclared, 0);
    EXPECT_EQ(v.id->id_class, IC_SIGNAL);
    EXPECT_EQ(test::errors(), 0);
    EXPECT_EQ(test::warnings(), c.warned ? 1 : 0);
    if (c.warned) {
      EXPECT_NE(err.find(std::string("Signal ") + c.name + " is not defined"), std::string::npos);
    }
  }
  // A second use finds the now declared signal and says nothing.
  test::reset_messages();
  // The current scope is still the one opened for the last row. net7 has to stay last in the table
  // for this lookup to find it.
  yystype_record again = named("net7");
  refdef_ident(currentscope, &again, 1, IC_SIGNAL);
  EXPECT_EQ(test::errors() + test::warnings(), 0);
}

TEST_F(VhIdent, ReferenceFlagsDirectionAndConstantCopy) {
  id_record* c = declare("k", IC_CONSTANT);
  const_record* value = new_const(CK_INTEGER);
  value->value.i = 99;
  bind_value(c, value);
  c->type = ptr2int;
  yystype_record p = named("proc");
  // Moves into another pof scope, so that the read of k below comes from outside the one that
  // declared it.
  enter_new_pof_scope(&p, IC_PROCEDURE);
  yystype_record r = named("k");
  EXPECT_EQ(refdef_ident(currentscope, &r, 1, IC_CONSTANT), 1);
  EXPECT_EQ(r.id, c);
  EXPECT_EQ(c->used, 1);
  EXPECT_EQ(c->direction, 1);  // read outside its declaring pof scope
  EXPECT_EQ(r.vtype, ptr2int);
  ASSERT_NE(r.constant, nullptr);
  EXPECT_NE(r.constant, value);
  // The reference hands out a copy of the constant. Writing 5 into it must leave the 99 of the
  // declaration alone, or one use would change the value seen by the next.
  r.constant->value.i = 5;
  EXPECT_EQ(value->value.i, 99);
  // Writing sets assigned; a label's read does not set used.
  id_record* v = declare("v", IC_VARIABLE);
  yystype_record w = named("v");
  // Access 2 is a write: it sets assigned and leaves used at 0. Direction stays 0 as well, because
  // v is declared in the scope that uses it.
  refdef_ident(currentscope, &w, 2, IC_VARIABLE);
  EXPECT_EQ(v->assigned, 1);
  EXPECT_EQ(v->used, 0);
  EXPECT_EQ(v->direction, 0);
  id_record* l = declare("lbl", IC_LABEL);
  yystype_record lr = named("lbl");
  refdef_ident(currentscope, &lr, 1, IC_LABEL);
  EXPECT_EQ(l->used, 0);
  EXPECT_EQ(test::errors(), 0);
}

TEST_F(VhIdent, NotYetDeclaredLocalNameResolvesOneScopeOut) {
  // An identifier of the current scope entered but neither declared nor
  // undeclared (a name being declared) resolves to the outer one.
  id_record* outer = declare("n", IC_SIGNAL);
  yystype_record p = named("proc");
  enter_new_pof_scope(&p, IC_PROCEDURE);
  // The last arguments are 0, so this n is in the tree but not declared. The lookup meets it first
  // and must step past it to the signal outside.
  id_record* local = create_and_insert_id(currentscope, test::S("n"), IC_VARIABLE, 0, 0, 0, 0);
  ASSERT_NE(local, nullptr);
  yystype_record r = named("n");
  refdef_ident(currentscope, &r, 1, IC_SIGNAL);
  EXPECT_EQ(r.id, outer);
  EXPECT_EQ(test::errors(), 0);
}

TEST_F(VhIdent, TypeAndValueTransferAlongTheChain) {
  id_record* a = declare("a", IC_SIGNAL);
  id_record* b = declare("b", IC_SIGNAL);
  a->next = b;
  // declare has set these flags already. They are cleared to show that the transfer sets them
  // again, also on b, which is reached through a->next.
  a->declared = b->declared = 0;
  EXPECT_EQ(declare_and_transfer_type(a, ptr2bit), nullptr);
  EXPECT_EQ(a->type, ptr2bit);
  EXPECT_EQ(b->type, ptr2bit);
  EXPECT_EQ(b->declared, 1);
  const_record* k = make_integer(3);
  bind_value(a, k);
  // The chained identifiers share one constant record, not copies: a change made through a->value
  // would be seen in b too.
  EXPECT_EQ(a->value, k);
  EXPECT_EQ(b->value, k);
}

TEST_F(VhIdent, PofScopeOpensAndForwardScopesReopen) {
  yystype_record e = named("ent");
  slisp_object* header = enter_new_pof_scope(&e, IC_ENTITY);
  ASSERT_NE(header, nullptr);
  // The new scope and its owner refer to each other, and pofscope moves along with currentscope.
  EXPECT_EQ(currentscope->owner, e.id);
  EXPECT_EQ(pofscope, currentscope);
  EXPECT_EQ(e.id->own_scope, currentscope);
  // An entity has no type at all, in contrast to a declared signal, which begins with ptr2unknown.
  EXPECT_EQ(e.id->type, nullptr);
  EXPECT_EQ(get(e.id, pkey_head), header);
  scope_record* entity_scope = currentscope;
  leave_old_scope();
  // A forward procedure's saved scope is reopened: unused forward -> warning 8.
  scope_record* host = currentscope;
  yystype_record f = named("fp");
  enter_new_pof_scope(&f, IC_FORWARD_PROCEDURE);
  scope_record* saved = currentscope;
  // Keeping the scope in saved_scope is what lets the full declaration go on where the forward one
  // stopped.
  f.id->saved_scope = saved;
  leave_old_scope();
  // Puts the enclosing pof scope back, so that the full declaration below is looked up beside the
  // forward one.
  pofscope = host;
  ::testing::internal::CaptureStderr();
  yystype_record g = named("fp");
  // No header is returned, since a saved scope is reopened and no new one is made.
  EXPECT_EQ(enter_new_pof_scope(&g, IC_PROCEDURE), nullptr);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(currentscope, saved);
  EXPECT_EQ(pofscope, saved);
  // Nothing referred to fp between the forward and the full declaration, so one warning says it
  // was not needed.
  EXPECT_EQ(test::warnings(), 1);
  EXPECT_EQ(test::errors(), 0);
  EXPECT_NE(err.find("Forward declaration of procedure fp was not needed"), std::string::npos)
      << err;
  EXPECT_NE(entity_scope, saved);
}

}  // namespace
}  // namespace vh
