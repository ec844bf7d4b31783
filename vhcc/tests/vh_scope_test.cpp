// Scopes and identifier trees: the AVL tree against a std::map, lookups
// through scopes, packages and aliases, scope levels and case choices.
#include <algorithm>
#include <cctype>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vhcc/bmg/bg_generator.h"
#include "vhcc/tests/vh_test_env.h"

namespace vh {
namespace {

using test::S;

// Calls the identifier trees, scopes and case-choice sets directly, without a scanner or parser.
// Tree operations are compared with a std::map after each random step, and small hand-built cases
// fix the exact shapes, levels and messages. The functions work on the globals currentscope,
// pofscope and casescope, which entering and leaving a scope move, so the order of calls within a
// test matters. The fixture supplies the file name and line that messages print and clears the
// globals afterwards.
class VhScope : public ::testing::Test {
 protected:
  void SetUp() override {
    test::init_world();
    test::reset_messages();
    // Points into the fixture object itself, which is why TearDown sets it back to null before the
    // object goes away.
    file_name = file_;
    yylineno = 1;
  }
  void TearDown() override {
    // Levels are counted from currentscope, so a pointer left behind would make the next test's
    // first scope an inner one.
    currentscope = pofscope = casescope = nullptr;
    predefined_VHDL_scope = nullptr;
    file_name = nullptr;
  }
  char file_[6] = "t.vhd";
};

std::string lowered(std::string s) {
  // The cast matters for high bytes: tolower is undefined for a negative char.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Checks the tree below node: returns its height; every balance byte must
// equal its height difference and keys must be strictly ascending.
int check_subtree(id_record* node, std::vector<id_record*>& in_order) {
  if (!node) return 0;
  int hl = check_subtree(node->left, in_order);
  // Appending between the two recursive calls yields the nodes in key order. The vector is not
  // cleared here, so the caller must pass an empty one; the caller also compares the keys.
  in_order.push_back(node);
  int hr = check_subtree(node->right, in_order);
  EXPECT_LE(std::abs(hr - hl), 1) << node->name;
  // The byte is the height difference shifted by one: 0 means the left side is higher, 1 level, 2
  // the right side higher. A leaf therefore has 1.
  EXPECT_EQ(static_cast<int>(node->balance), hr - hl + 1) << node->name;
  return 1 + std::max(hl, hr);
}

// A global, because avl_operate hands its callback the identifier and nothing else. It must be
// cleared before each walk.
std::vector<id_record*> walked;
int collect(id_record* id) {
  walked.push_back(id);
  // 0 lets the walk go on; -1 would end it.
  return 0;
}

TEST_F(VhScope, RandomTreeOperationsAgainstAMap) {
  // A fixed seed makes a failing step repeatable.
  std::mt19937 rng(7);
  std::vector<std::string> pool;
  for (int i = 0; i < 1500; ++i) {
    std::string s;
    int len = 1 + static_cast<int>(rng() % 8);
    // 13 is the number of characters in the literal. Few characters and short names make equal
    // keys likely, which the duplicate cases need.
    for (int j = 0; j < len; ++j) s.push_back("abcdefgXYZ_09"[rng() % 13]);
    pool.push_back(s);
  }
  // Shares the generator by reference and draws once per letter, so a change here shifts the whole
  // sequence of operations that follows.
  auto random_case = [&](std::string s) {
    for (char& c : s)
      if (std::isalpha(static_cast<unsigned char>(c)) && rng() % 2)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      else
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  enter_new_scope();
  scope_record* scope = currentscope;
  // Keyed by the lower-case name, so its order is the order the tree must have. The underscore
  // tells the foldings apart: it sorts before lower-case letters but after capitals.
  std::map<std::string, id_record*> model;
  // Identifiers taken out of the tree, kept so that a later step can insert the same record again.
  std::vector<id_record*> removed;
  for (int step = 0; step < 20000; ++step) {
    std::string name = random_case(pool[rng() % pool.size()]);
    std::string key = lowered(name);
    // Two of four outcomes insert, so the tree grows despite the removals.
    switch (rng() % 4) {
      case 0:
      case 1: {
        id_record* id;
        if (!removed.empty() && rng() % 3 == 0) {  // a removed identifier comes back
          id = removed.back();
          removed.pop_back();
          // The record brings its own name, so the key drawn for this step no longer applies.
          key = lowered(id->name);
        } else {
          id = make_id(IC_SIGNAL, S(name));
        }
        id_record* got = insert_id(scope, id);
        if (model.count(key)) {
          // A duplicate is refused with null and the tree keeps the earlier record; the model is
          // left alone to match.
          ASSERT_EQ(got, nullptr);
        } else {
          ASSERT_EQ(got, id);
          model[key] = id;
        }
        break;
      }
      case 2: {
        // Removal goes by name, so a fresh record serves as the key. The call returns its own
        // argument whether or not the name was there, and the model has to tell which it was.
        id_record* probe = make_id(IC_SIGNAL, S(name));
        ASSERT_EQ(remove_id(scope, probe), probe);
        auto it = model.find(key);
        if (it != model.end()) {
          // The node must come out as a new one would be, with no children and balance 1; stale
          // links would be carried into the tree when it is inserted again.
          ASSERT_EQ(it->second->left, nullptr);
          ASSERT_EQ(it->second->right, nullptr);
          ASSERT_EQ(it->second->balance, 1);
          removed.push_back(it->second);
          model.erase(it);
        }
        break;
      }
      default: {
        auto it = model.find(key);
        ASSERT_EQ(search_an_IDtree(scope, name.c_str(), 0),
                  it == model.end() ? nullptr : it->second);
        break;
      }
    }
    // The whole tree is verified after each step, so a failure points at the operation that caused
    // it.
    std::vector<id_record*> in_order;
    check_subtree(scope->ids, in_order);
    // Must come before the loop, which advances the map iterator in step with the vector and would
    // run past the end if the sizes differed.
    ASSERT_EQ(in_order.size(), model.size());
    auto m = model.begin();
    for (std::size_t i = 0; i < in_order.size(); ++i, ++m) ASSERT_EQ(in_order[i], m->second);
    // Starts at 1 to compare neighbours. "Less than" and not "less or equal" also rules out two
    // spellings of one name.
    for (std::size_t i = 1; i < in_order.size(); ++i)
      ASSERT_LT(compare_names(in_order[i - 1]->name, in_order[i]->name), 0);
    walked.clear();
    ASSERT_EQ(avl_operate(scope->ids, collect), 0);
    // avl_operate has to visit in the same ascending order as the recursive check.
    ASSERT_EQ(walked, in_order);
  }
}

TEST_F(VhScope, CaseInsensitiveNamesAndSmallTrees) {
  scope_record* s = enter_new_scope();
  id_record* clk = create_and_insert_id(s, S("Clk"), IC_SIGNAL, 1, 0, 0, 0);
  ASSERT_NE(clk, nullptr);
  // The class differs from the first entry, but the name alone decides.
  EXPECT_EQ(create_and_insert_id(s, S("CLK"), IC_VARIABLE, 1, 0, 0, 0), nullptr);
  EXPECT_EQ(search_an_IDtree(s, "cLk", 0), clk);

  scope_record* t = enter_new_scope();
  id_record* a = create_and_insert_id(t, S("a"), IC_SIGNAL, 1, 0, 0, 0);
  id_record* b = create_and_insert_id(t, S("b"), IC_SIGNAL, 1, 0, 0, 0);
  id_record* c = create_and_insert_id(t, S("c"), IC_SIGNAL, 1, 0, 0, 0);
  // Ascending insertion leans the tree to the right: the third name makes the root a two levels
  // too heavy, and one rotation lifts b to the top.
  EXPECT_EQ(t->ids, b);
  EXPECT_EQ(b->balance, 1);
  walked.clear();
  avl_operate(t->ids, collect);
  EXPECT_EQ(walked, (std::vector<id_record*>{a, b, c}));
  // avl_operate stops at -1.
  walked.clear();
  // The second visit returns -1, which ends the walk before c and is passed on as the result.
  EXPECT_EQ(avl_operate(t->ids, [](id_record* id) {
              walked.push_back(id);
              return walked.size() == 2 ? -1 : 0;
            }),
            -1);
  EXPECT_EQ(walked.size(), 2u);
  // Removing the root of the full three-node tree puts its left child there.
  remove_id(t, b);
  EXPECT_EQ(t->ids, a);
  // With a as the new root, c hangs to its right, so the order a before c is kept.
  EXPECT_EQ(a->right, c);
  EXPECT_EQ(b->left, nullptr);
  EXPECT_EQ(b->balance, 1);
  // An absent name changes nothing.
  char zz[] = "zz";
  remove_id(t, make_id(IC_SIGNAL, zz));
  EXPECT_EQ(t->ids, a);
  // The removed identifier can be inserted again.
  EXPECT_EQ(insert_id(t, b), b);
  EXPECT_EQ(search_an_IDtree(t, "B", 0), b);
}

TEST_F(VhScope, NamesOfAnyLengthAndHighBytes) {
  scope_record* s = enter_new_scope();
  // The names made from this differ in character 301 alone, so a comparison that stopped early
  // would treat them as equal.
  const std::string base(300, 'q');
  id_record* x = create_and_insert_id(s, S(base + "X"), IC_SIGNAL, 1, 0, 0, 0);
  id_record* y = create_and_insert_id(s, S(base + "y"), IC_SIGNAL, 1, 0, 0, 0);
  ASSERT_NE(x, nullptr);
  ASSERT_NE(y, nullptr);
  EXPECT_EQ(search_an_IDtree(s, (base + "x").c_str(), 0), x);
  EXPECT_EQ(search_an_IDtree(s, (lowered(base) + "Y").c_str(), 0), y);
  EXPECT_EQ(create_and_insert_id(s, S(base + "x"), IC_SIGNAL, 1, 0, 0, 0), nullptr);
  id_record* hi = create_and_insert_id(s, S("caf\xc3\xa9"), IC_SIGNAL, 1, 0, 0, 0);
  // The ASCII letters match regardless of case, while the two high bytes have to be equal as they
  // are.
  EXPECT_EQ(search_an_IDtree(s, "CAF\xc3\xa9", 0), hi);
  // Character literals of any byte have a slot of their own.
  const_record* e_acute = new_const(CK_CHARACTER);
  scope_char(s, '\xe9') = e_acute;
  EXPECT_EQ(scope_char(s, '\xe9'), e_acute);
  // "i" is 0x69, which is 0xe9 without its top bit. The slot must be empty, or the two characters
  // would share one.
  EXPECT_EQ(scope_char(s, 'i'), nullptr);
  EXPECT_EQ(scope_char(s, '\x7f'), nullptr);
}

TEST_F(VhScope, LookupOrderPackagesAndAliases) {
  scope_record* predefined = enter_new_scope();
  // Not linked to the scopes below: lookups reach this scope through the global, after the
  // enclosing scopes.
  predefined_VHDL_scope = predefined;
  id_record* pre_bit = create_and_insert_id(predefined, S("bit"), IC_TYPE, 1, 0, 0, 0);
  id_record* pre_only = create_and_insert_id(predefined, S("only"), IC_TYPE, 1, 0, 0, 0);

  // Starts a second chain, so outer becomes an outermost scope with level -1 instead of a child of
  // the predefined one.
  currentscope = nullptr;
  scope_record* outer = enter_new_scope();
  scope_record* inner = enter_new_scope();
  EXPECT_EQ(outer->level, -1);
  EXPECT_EQ(inner->level, 0);
  id_record* outer_bit = create_and_insert_id(outer, S("bit"), IC_SIGNAL, 1, 0, 0, 0);
  // The predefined scope also has "bit", but enclosing scopes are searched first.
  EXPECT_EQ(search_all_IDtrees(inner, "BIT", 0), outer_bit);
  id_record* inner_bit = create_and_insert_id(inner, S("Bit"), IC_SIGNAL, 1, 0, 0, 0);
  // The innermost declaration hides the one further out.
  EXPECT_EQ(search_all_IDtrees(inner, "bit", 0), inner_bit);
  EXPECT_EQ(search_all_IDtrees(inner, "only", 0), pre_only);
  EXPECT_EQ(search_all_IDtrees(inner, "nowhere", 0), nullptr);
  EXPECT_NE(pre_bit, nullptr);

  // Two used packages hold "x": the first in lowered key order wins, even
  // when a use clause passed its name with capitals.
  auto package = [&](const char* name) {
    id_record* p = make_id(IC_PACKAGE, S(name));
    p->own_scope = new_scope();
    return p;
  };
  id_record* zeta = package("Zeta");
  id_record* alpha = package("alpha");
  id_record* x_zeta = make_id(IC_SIGNAL, S("x"));
  id_record* x_alpha = make_id(IC_SIGNAL, S("X"));
  insert_id(zeta->own_scope, x_zeta);
  insert_id(alpha->own_scope, x_alpha);
  id_record* y_zeta = make_id(IC_SIGNAL, S("y"));
  insert_id(zeta->own_scope, y_zeta);
  // A copy, because an identifier has one pair of tree links and cannot sit in two trees. The copy
  // still leads to the package's own scope.
  id_record* zeta_use = copy_id(zeta);
  ASSERT_EQ(ins(&inner->uses, zeta_use, "Zeta"), zeta_use);
  id_record* alpha_use = copy_id(alpha);
  ASSERT_EQ(ins(&inner->uses, alpha_use, "alpha"), alpha_use);
  EXPECT_EQ(inner->uses->left, alpha_use);  // "alpha" before "zeta"
  // The key is lowered before it is compared, so another spelling of a package already in use is a
  // duplicate.
  EXPECT_EQ(ins(&inner->uses, copy_id(zeta), "ZETA"), nullptr);
  EXPECT_EQ(search_an_IDtree(inner, "x", 0), x_alpha);
  EXPECT_EQ(search_an_IDtree(inner, "Y", 0), y_zeta);
  // A use clause belongs to its scope: outer does not see the packages that inner uses.
  EXPECT_EQ(search_an_IDtree(outer, "y", 0), nullptr);
  // The scope's own tree comes before its packages.
  id_record* own_x = create_and_insert_id(inner, S("x"), IC_SIGNAL, 1, 0, 0, 0);
  EXPECT_EQ(search_an_IDtree(inner, "x", 0), own_x);

  // Aliases: one step only.
  id_record* a = create_and_insert_id(inner, S("a"), IC_SIGNAL, 1, 0, 0, 0);
  id_record* b = create_and_insert_id(inner, S("b"), IC_SIGNAL, 1, 0, 0, 0);
  id_record* c = create_and_insert_id(inner, S("c"), IC_SIGNAL, 1, 0, 0, 0);
  // The first argument is the alias and the second its target, giving the chain a to b to c.
  putprop(a, b, pkey_alias_id);
  putprop(b, c, pkey_alias_id);
  // b is returned as it stands although it is an alias too; looking up b itself gives c.
  EXPECT_EQ(search_an_IDtree(inner, "a", 0), b);
  EXPECT_EQ(search_all_IDtrees(inner, "B", 0), c);
}

TEST_F(VhScope, LevelsPofScopesAndLeaving) {
  scope_record* top = enter_new_scope();
  // Both levels start at -1, so the first scope inside has level 0.
  EXPECT_EQ(top->level, -1);
  EXPECT_EQ(top->pof_level, -1);
  EXPECT_EQ(pofscope, top);
  EXPECT_STREQ(top->owner->name, "Predefined Scope");
  EXPECT_EQ(top->owner->id_class, IC_PROGRAM);

  // An architecture body with its own identifier: a pof scope.
  in_model = 1;
  yystype_record arch{};
  arch.id = make_id(IC_ENTITY, S("rtl"));
  cons_cell* head = new_cons(new_id(IC_SIGNAL), nullptr);
  arch.head = head;
  // The returned header is a list of two, the head and an empty second entry, and is also stored
  // on the owner under pkey_head.
  slisp_object* header = enter_brand_new_pof_scope(&arch, IC_ENTITY);
  scope_record* arch_scope = currentscope;
  EXPECT_EQ(arch_scope->level, 0);
  EXPECT_EQ(arch_scope->pof_level, 0);
  EXPECT_EQ(arch_scope->owner, arch.id);
  EXPECT_EQ(arch_scope->in_model, 1);
  EXPECT_EQ(arch.id->own_scope, arch_scope);
  EXPECT_EQ(pofscope, arch_scope);
  EXPECT_EQ(get(arch.id, pkey_head), header);
  EXPECT_EQ(length(header), 2);
  EXPECT_EQ(nth(0, header), head);
  EXPECT_EQ(nth(1, header), nullptr);

  id_record* sig = create_and_insert_id(arch_scope, S("s"), IC_SIGNAL, 1, 1, 0, 0);
  EXPECT_EQ(sig->pof_level, 0);
  EXPECT_EQ(sig->sub_level, 0);
  EXPECT_EQ(sig->decl_scope, arch_scope);
  EXPECT_EQ(sig->used, 1);
  EXPECT_EQ(sig->assigned, 0);

  // A plain scope, then a process pof scope named by its token only.
  scope_record* block = enter_new_scope();
  EXPECT_EQ(block->level, 1);
  // level counts plain scopes as well, pof_level does not: the block moves the first from 0 to 1
  // and leaves the second at 0.
  EXPECT_EQ(block->pof_level, 0);
  id_record* local = create_and_insert_id(block, S("v"), IC_VARIABLE, 1, 0, 0, 0);
  EXPECT_EQ(local->sub_level, 1);
  // decl_scope names the enclosing pof scope, not the block holding the identifier; sub_level 1
  // records that it lies one plain scope further in.
  EXPECT_EQ(local->decl_scope, arch_scope);
  // No identifier in the value, just a token: the owner is then made from the token's text.
  yystype_record proc{};
  char pname[] = "p1";
  proc.token = new_token(258, pname);
  enter_brand_new_pof_scope(&proc, IC_ENTITY);
  scope_record* proc_scope = currentscope;
  id_record* p = proc_scope->owner;
  EXPECT_STREQ(p->name, "p1");
  // The name must be a copy, as pname is a local array that the owner could outlive.
  EXPECT_NE(p->name, pname);
  EXPECT_EQ(p->type, ptr2unknown);
  EXPECT_EQ(proc_scope->level, 2);
  EXPECT_EQ(proc_scope->pof_level, 1);

  // Leaving a process scope files its owner with the owner two scopes out.
  in_process = 1;
  leave_old_scope();
  EXPECT_EQ(currentscope, block);
  EXPECT_EQ(pofscope, proc_scope);  // the grammar resets it
  // From the process the way out leads over the block to the architecture, whose owner holds the
  // list.
  slisp_object* processes = get(arch.id, pkey_pof);
  EXPECT_EQ(length(processes), 1);
  EXPECT_EQ(nth(0, processes), p);
  // The same owner again is not filed twice; a parameter owner never.
  currentscope = proc_scope;
  leave_old_scope();
  EXPECT_EQ(length(get(arch.id, pkey_pof)), 1);
  yystype_record param{};
  param.id = make_id(IC_FUNCTION_PARAMETER, S("f"));
  // Entered from the block, so two scopes out is the architecture again and an entry would show up
  // in its list.
  enter_brand_new_pof_scope(&param, IC_FUNCTION_PARAMETER);
  leave_old_scope();
  EXPECT_EQ(length(get(arch.id, pkey_pof)), 1);
  // Cleared before the plain scope and the architecture are left, which are not processes.
  in_process = 0;

  leave_old_scope();
  EXPECT_EQ(currentscope, arch_scope);
  leave_old_scope();
  EXPECT_EQ(currentscope, top);
  // The outermost scope is never left.
  ::testing::internal::CaptureStderr();
  // The request is refused with a message and currentscope stays, so the scope chain does not
  // become empty.
  leave_old_scope();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "vhcc: Compiler Error, attempting to leave level -1 scope.\n"
            "`t.vhd', line 1, abort: Internal compiler error.  See \"stderr\" for details\n");
  EXPECT_EQ(currentscope, top);
  in_model = 0;
}

TEST_F(VhScope, DuplicateCaseChoices) {
  // Collects what the body writes to standard error, so each step can be compared on its own.
  auto run = [](auto body) {
    ::testing::internal::CaptureStderr();
    body();
    return ::testing::internal::GetCapturedStderr();
  };
  enter_new_case_scope();
  EXPECT_EQ(casescope->level, 0);
  std::string out = run([] {
    yylineno = 10;
    check_in_case_item(1);
    yylineno = 11;
    check_in_case_item(2);
    check_in_case_item(3);
    yylineno = 12;
    check_in_case_item(2);
  });
  EXPECT_EQ(out,
            "`t.vhd', line 12, error: Duplicated case: 2. Last reference to the same case was \n"
            "          encountered at line 11\n");
  // A later duplicate names the line recorded last; a range 1 to 3 after
  // the choices above reports each value once.
  out = run([] {
    yylineno = 13;
    check_in_case_item(2);
  });
  EXPECT_NE(out.find("encountered at line 12"), std::string::npos);

  // Nested case statements keep separate sets.
  enter_new_case_scope();
  EXPECT_EQ(casescope->level, 1);
  // 1 is already in the outer set, but the inner one started empty.
  out = run([] { check_in_case_item(1); });
  EXPECT_EQ(out, "");
  leave_old_case_scope();
  out = run([] {
    yylineno = 20;
    for (int v = 4; v <= 6; ++v) check_in_case_item(v);
    // The sign is part of the key, so -4 does not clash with 4.
    check_in_case_item(-4);
  });
  EXPECT_EQ(out, "");

  // Constants: enumeration literals by name, wide values by their decimal
  // text, character literals never.
  id_record* lit = make_id(IC_ENUMLIT, S("Idle"));
  const_record* e = new_const(CK_ENUMLIT);
  e->value.id = lit;
  const_record* ch = new_const(CK_CHARACTER);
  ch->value.c = 'a';
  const_record* charlit = new_const(CK_ENUMLIT);  // a character literal: no identifier
  // Binary 101, so its decimal text is "5", the same key as the integer 5.
  Gv& five = *gvNew(0, "101", 0);
  const_record* w = new_const(CK_WIDE);
  w->wide = &five;
  out = run([&] {
    yylineno = 30;
    check_case_choice(e);
    check_case_choice(ch);
    check_case_choice(charlit);
    check_case_choice(w);
    yylineno = 31;
    // Second round: the named literal is reported, while the two character forms pass silently
    // again.
    check_case_choice(e);
    check_case_choice(ch);
    check_case_choice(charlit);
    check_in_case_item(5);
  });
  EXPECT_EQ(out,
            "`t.vhd', line 30, error: Duplicated case: 5. Last reference to the same case was \n"
            "          encountered at line 20\n"
            "`t.vhd', line 31, error: Duplicated case: Idle. Last reference to the same case was "
            "\n          encountered at line 30\n"
            "`t.vhd', line 31, error: Duplicated case: 5. Last reference to the same case was \n"
            "          encountered at line 30\n");
  leave_old_case_scope();
  EXPECT_EQ(casescope, nullptr);
  // Leaving with no case scope open is allowed and changes nothing.
  leave_old_case_scope();
  EXPECT_EQ(casescope, nullptr);
  EXPECT_EQ(vc::number_of_errors, 5);
}

}  // namespace
}  // namespace vh
