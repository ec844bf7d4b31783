// Scopes, identifier trees and case-choice checks (see vh_scope.h).
#include "vhcc/vh_scope.h"

#include <string>
#include <vector>

#include "vhcc/bmg/bg_generator.h"
#include "vhcc/vh_exprutil.h"
#include "vhcc/vh_gram_actions.h"
#include "vhcc/vh_ident.h"
#include "vhcc/vh_msg.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_slisp.h"

namespace vh {

// Keeps the chains of open scopes and finds names in the balanced trees that hang from them.
// Opening a scope links a new record to the current one through outer and leaving follows that
// link back, so opens and closes must pair up; lookups climb the same chain. Insertion and
// deletion recurse down to the key and rebalance on the way back, passing up a flag that tells the
// parent whether the subtree's height changed. Case choices reuse these trees: each choice becomes
// an identifier in casescope, so a name already present there is a duplicate.
scope_record* currentscope = nullptr;
scope_record* pofscope = nullptr;
scope_record* casescope = nullptr;

namespace {

enum : std::uint8_t { LEFT_HEAVY = 0, BALANCED = 1, RIGHT_HEAVY = 2 };

// A byte of a name as the trees compare it: A-Z lowered, signed char.
inline int key_byte(char c) {
  // Only ASCII letters fold, whatever the locale. Bytes from 0x80 up become negative and sort
  // before the terminating zero, so a name extended by such a byte comes before its own prefix.
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return static_cast<signed char>(c);
}

id_record* find_in_tree(id_record* node, const char* name) {
  while (node) {
    int c = compare_names(name, node->name);
    if (c == 0) return node;
    node = c < 0 ? node->left : node->right;
  }
  return nullptr;
}

// In-order walk without recursion; stops when fn returns false.
template <class Fn>
bool walk_in_order(id_record* root, Fn fn) {
  // Holds the ancestors whose left side is being walked, so it never grows deeper than the tree.
  std::vector<id_record*> stack;
  id_record* node = root;
  while (node || !stack.empty()) {
    while (node) {
      stack.push_back(node);
      node = node->left;
    }
    node = stack.back();
    stack.pop_back();
    // The right link is read after fn returns, so fn must not relink or remove the node it is
    // given.
    if (!fn(node)) return false;
    node = node->right;
  }
  return true;
}

// ---- Insertion -------------------------------------------------------------

// After the left subtree of *p grew and *p was already left-heavy.
void rotate_after_left_growth(id_record** p) {
  id_record* node = *p;
  id_record* l = node->left;
  // Growth on the outer side needs one rotation. Inserting c, b, a makes c the node and b its left
  // child; b rises with a and c below it.
  if (l->balance == LEFT_HEAVY) {
    node->left = l->right;
    l->right = node;
    node->balance = BALANCED;
    *p = l;
  } else {
    // Growth on the inner side: the grandchild rises above both and its subtrees are shared out.
    // Inserting c, a, b lifts b over a and c.
    id_record* g = l->right;
    l->right = g->left;
    g->left = l;
    node->left = g->right;
    g->right = node;
    // The side that was shorter under g decides who ends up lopsided. If g was left-heavy, l gets
    // the full left subtree and node the shorter right one, so node becomes right-heavy. A freshly
    // inserted g is balanced and leaves both balanced.
    node->balance = g->balance == LEFT_HEAVY ? RIGHT_HEAVY : BALANCED;
    l->balance = g->balance == RIGHT_HEAVY ? LEFT_HEAVY : BALANCED;
    *p = g;
  }
  (*p)->balance = BALANCED;
}

// After the right subtree of *p grew and *p was already right-heavy.
void rotate_after_right_growth(id_record** p) {
  id_record* node = *p;
  id_record* r = node->right;
  // Mirror of the left case: inserting a, b, c needs the single rotation, while a, c, b lifts b
  // from between the two.
  if (r->balance == RIGHT_HEAVY) {
    node->right = r->left;
    r->left = node;
    node->balance = BALANCED;
    *p = r;
  } else {
    id_record* g = r->left;
    r->left = g->right;
    g->right = r;
    node->right = g->left;
    g->left = node;
    node->balance = g->balance == RIGHT_HEAVY ? LEFT_HEAVY : BALANCED;
    r->balance = g->balance == LEFT_HEAVY ? RIGHT_HEAVY : BALANCED;
    *p = g;
  }
  (*p)->balance = BALANCED;
}

// Takes the address of the parent's link, so a rotation can replace the subtree's root in place.
// On return grew says whether this subtree became one level higher, which is all the caller needs
// to update its own balance.
id_record* insert_rec(id_record** p, id_record* id, const char* key, bool& grew) {
  id_record* node = *p;
  if (!node) {
    // The links live in the record itself and are overwritten here, so a record can belong to only
    // one tree at a time, be it an ids or a uses tree.
    id->left = id->right = nullptr;
    id->balance = BALANCED;
    *p = id;
    grew = true;
    return id;
  }
  int c = compare_names(key, node->name);
  if (c == 0) {
    // With grew false the callers return without touching balances, so a duplicate leaves the
    // whole tree as it was.
    grew = false;
    return nullptr;
  }
  id_record* result;
  if (c < 0) {
    result = insert_rec(&node->left, id, key, grew);
    if (!grew) return result;
    // Filling the shorter side keeps the height, so the growth stops here. A balanced node becomes
    // higher and passes the growth up. A node already leaning left is rotated, which restores its
    // old height and also stops the growth.
    switch (node->balance) {
      case RIGHT_HEAVY: node->balance = BALANCED; grew = false; break;
      case BALANCED: node->balance = LEFT_HEAVY; break;
      default: rotate_after_left_growth(p); grew = false; break;
    }
  } else {
    result = insert_rec(&node->right, id, key, grew);
    if (!grew) return result;
    switch (node->balance) {
      case LEFT_HEAVY: node->balance = BALANCED; grew = false; break;
      case BALANCED: node->balance = RIGHT_HEAVY; break;
      default: rotate_after_right_growth(p); grew = false; break;
    }
  }
  return result;
}

// ---- Deletion --------------------------------------------------------------

// After the left subtree of *p shrank; `shrank` says whether *p did too.
void rebalance_left_shrank(id_record** p, bool& shrank) {
  id_record* node = *p;
  // Losing a level on the taller side lowers the whole subtree, so shrank stays true and the
  // parent must adjust as well.
  if (node->balance == LEFT_HEAVY) {
    node->balance = BALANCED;
  } else if (node->balance == BALANCED) {
    // The right side still sets the height, so nothing above changes.
    node->balance = RIGHT_HEAVY;
    shrank = false;
  } else {
    id_record* r = node->right;
    if (r->balance != LEFT_HEAVY) {
      node->right = r->left;
      r->left = node;
      // A balanced sibling arises only in deletion. With heights 0 on the left and 2 on the right,
      // r having two children of height 1, the rotated subtree is still 3 high, so the climb ends.
      if (r->balance == BALANCED) {
        node->balance = RIGHT_HEAVY;
        r->balance = LEFT_HEAVY;
        shrank = false;
      } else {
        node->balance = BALANCED;
        r->balance = BALANCED;
      }
      *p = r;
    } else {
      // The inner grandchild is the taller one and rises above both. The subtree ends one level
      // lower, so shrank stays true.
      id_record* g = r->left;
      r->left = g->right;
      g->right = r;
      node->right = g->left;
      g->left = node;
      node->balance = g->balance == RIGHT_HEAVY ? LEFT_HEAVY : BALANCED;
      r->balance = g->balance == LEFT_HEAVY ? RIGHT_HEAVY : BALANCED;
      g->balance = BALANCED;
      *p = g;
    }
  }
}

// After the right subtree of *p shrank.
void rebalance_right_shrank(id_record** p, bool& shrank) {
  id_record* node = *p;
  // Same three outcomes as for the left side, with the directions swapped.
  if (node->balance == RIGHT_HEAVY) {
    node->balance = BALANCED;
  } else if (node->balance == BALANCED) {
    node->balance = LEFT_HEAVY;
    shrank = false;
  } else {
    id_record* l = node->left;
    if (l->balance != RIGHT_HEAVY) {
      node->left = l->right;
      l->right = node;
      if (l->balance == BALANCED) {
        node->balance = LEFT_HEAVY;
        l->balance = RIGHT_HEAVY;
        shrank = false;
      } else {
        node->balance = BALANCED;
        l->balance = BALANCED;
      }
      *p = l;
    } else {
      id_record* g = l->right;
      l->right = g->left;
      g->left = l;
      node->left = g->right;
      g->right = node;
      node->balance = g->balance == LEFT_HEAVY ? RIGHT_HEAVY : BALANCED;
      l->balance = g->balance == RIGHT_HEAVY ? LEFT_HEAVY : BALANCED;
      g->balance = BALANCED;
      *p = g;
    }
  }
}

// Unlinks the greatest record of the subtree *p into `pred`.
void unlink_greatest(id_record** p, id_record*& pred, bool& shrank) {
  id_record* node = *p;
  if (node->right) {
    unlink_greatest(&node->right, pred, shrank);
    if (shrank) rebalance_right_shrank(p, shrank);
    return;
  }
  // Without a right child this is the greatest record; its left subtree, possibly empty, moves up
  // into its place.
  pred = node;
  *p = node->left;
  shrank = true;
}

void delete_rec(id_record** p, const char* key, bool& shrank) {
  id_record* node = *p;
  if (!node) {
    // The key is absent: shrank false stops rebalancing all the way up.
    shrank = false;
    return;
  }
  int c = compare_names(key, node->name);
  if (c < 0) {
    delete_rec(&node->left, key, shrank);
    if (shrank) rebalance_left_shrank(p, shrank);
    return;
  }
  if (c > 0) {
    delete_rec(&node->right, key, shrank);
    if (shrank) rebalance_right_shrank(p, shrank);
    return;
  }
  // With one child or none, the remaining subtree takes the node's place and is one level lower
  // than before.
  if (!node->right) {
    *p = node->left;
    shrank = true;
  } else if (!node->left) {
    *p = node->right;
    shrank = true;
  } else {
    // The in-order predecessor record takes the node's place, children and
    // balance; records move, their contents stay.
    id_record* pred = nullptr;
    unlink_greatest(&node->left, pred, shrank);
    // The node's left link is read only now, because unlinking may have rotated that subtree or
    // emptied it when the predecessor was the left child itself.
    pred->left = node->left;
    pred->right = node->right;
    pred->balance = node->balance;
    *p = pred;
    if (shrank) rebalance_left_shrank(p, shrank);
  }
  // Cleared last, since the links and the balance were still needed above.
  node->left = node->right = nullptr;
  node->balance = BALANCED;
}

// The identifier for name in this scope's tree or a package it uses.
id_record* search_scope_and_uses(scope_record* scope, const char* name) {
  // The scope's own declarations come first and so hide names from used packages.
  if (id_record* hit = find_in_tree(scope->ids, name)) return hit;
  id_record* hit = nullptr;
  walk_in_order(scope->uses, [&](id_record* package) {
    // Only the package's own tree is searched, not the packages it uses in turn; a package without
    // a scope is passed over.
    if (package->own_scope) hit = find_in_tree(package->own_scope->ids, name);
    return hit == nullptr;
  });
  return hit;
}

void check_choice_key(const std::string& key) {
  if (!casescope) return;
  // Only the innermost case scope is asked, so a nested case statement may repeat a choice of the
  // one around it.
  if (id_record* earlier = search_an_IDtree(casescope, key.c_str(), IC_CASE_CHOICE)) {
    xptMsgManager(package_name, module_name, SEV_ERROR, 138, key,
                  static_cast<int>(earlier->case_line));
    earlier->case_line = yylineno;
    return;
  }
  id_record* choice = make_id(IC_CASE_CHOICE, save_string(key.c_str()));
  choice->case_line = yylineno;
  insert_id(casescope, choice);
}

}  // namespace

int compare_names(const char* a, const char* b) {
  for (;; ++a, ++b) {
    int ca = key_byte(*a);
    int cb = key_byte(*b);
    if (ca != cb) return ca < cb ? -1 : 1;
    // Both bytes are equal here, so a zero ends both names at once.
    if (ca == 0) return 0;
  }
}

scope_record* enter_new_scope() {
  scope_record* s = new_scope();
  if (currentscope) {
    s->level = static_cast<std::int16_t>(currentscope->level + 1);
    // Inherited unchanged; enter_brand_new_pof_scope raises it afterwards for a scope that starts
    // a region of its own.
    s->pof_level = currentscope->pof_level;
  } else {
    s->level = -1;
    s->pof_level = -1;
    s->owner = make_id(IC_PROGRAM, save_string("Predefined Scope"));
    pofscope = s;
  }
  s->outer = currentscope;
  currentscope = s;
  return s;
}

slisp_object* enter_brand_new_pof_scope(yystype_record* value, int id_class) {
  id_record* owner = value->id;
  if (!owner) {
    owner = new_id(id_class);
    owner->name = save_string(value->token ? value->token->text : nullptr);
    owner->type = ptr2unknown;
  }
  scope_record* s = enter_new_scope();
  s->pof_level = static_cast<std::int16_t>(s->pof_level + 1);
  s->owner = owner;
  s->in_model = in_model;
  pofscope = s;
  // search_scope_and_uses reaches a package's names through this link. An owner made above for an
  // unresolved name is not linked back to its scope.
  if (value->id) value->id->own_scope = s;
  cons_cell* header = new_cons(value->head, new_cons(nullptr, nullptr));
  putprop(owner, header, pkey_head);
  return header;
}

slisp_object* enter_new_pof_scope(yystype_record* value, int id_class) {
  declare_ident(value, id_class);
  id_record* id = value->id;
  // Every class but a function drops its type, in the record and in the parser's value alike.
  if (id && id->id_class != IC_FUNCTION) {
    id->type = nullptr;
    value->vtype = nullptr;
  }
  // Relinking the saved scope under the current one brings back the names declared with the
  // forward declaration. A null id skips this and gets a new owner below.
  if (id && id->saved_scope) {
    scope_record* s = id->saved_scope;
    s->outer = currentscope;
    currentscope = pofscope = s;
    if (!s->outer || s->pof_level != s->outer->pof_level + 1)
      yyerror("Compiler error, forward pof scope has bad scope level");
    char* shown = underscore_to_index(save_string(id->name));
    if (id_class != id->id_class)
      xptMsgManager(package_name, module_name, SEV_ERROR, id_class == IC_PROCEDURE ? 29 : 30,
                    shown);
    if (!id->used && !id->assigned) {
      const char* word = idclass_name(id->id_class);
      const char* cword = idclass_cName(id->id_class);
      xptMsgManager(package_name, module_name, SEV_WARNING, 8, word ? word : "", shown,
                    cword ? cword : "", shown);
    }
    return nullptr;
  }
  return enter_brand_new_pof_scope(value, id_class);
}

void leave_old_scope() {
  scope_record* s = currentscope;
  if (!s) return;
  // Refusing keeps currentscope from becoming null through this function.
  if (s->level < 0) {
    yyerror("Compiler Error, attempting to leave level -1 scope");
    return;
  }
  id_record* owner = s->owner;
  if (s == pofscope && in_process && owner && owner->id_class != IC_PROCEDURE_PARAMETER &&
      owner->id_class != IC_FUNCTION_PARAMETER && s->outer && s->outer->outer &&
      s->outer->outer->owner) {
    id_record* architecture = s->outer->outer->owner;
    slisp_object* processes = get(architecture, pkey_pof);
    // A scope can be closed more than once when it was reopened, so the owner is filed only if not
    // listed yet.
    if (!member(owner, processes)) {
      processes = nconc(processes, new_cons(owner, nullptr));
      // Stored again because appending to an empty list yields a new first cell.
      putprop(architecture, processes, pkey_pof);
    }
  }
  currentscope = s->outer;
}

void enter_new_case_scope() {
  scope_record* s = new_scope();
  s->level = casescope ? static_cast<std::int16_t>(casescope->level + 1) : 0;
  s->outer = casescope;
  casescope = s;
}

void leave_old_case_scope() {
  // A surplus call with no open case scope does nothing.
  if (casescope) casescope = casescope->outer;
}

id_record* search_an_IDtree(scope_record* scope, const char* name, int /*id_class*/) {
  if (!scope || !name) return nullptr;
  id_record* hit = search_scope_and_uses(scope, name);
  if (hit && pkey_alias_id) {
    if (id_record* target = as_id(get(hit, pkey_alias_id))) return target;
  }
  return hit;
}

id_record* search_own_IDtree(const scope_record* scope, const char* name) {
  return scope && name ? find_in_tree(scope->ids, name) : nullptr;
}

id_record* search_all_IDtrees(scope_record* scope, const char* name, int id_class) {
  for (scope_record* s = scope; s; s = s->outer) {
    if (id_record* hit = search_an_IDtree(s, name, id_class)) return hit;
  }
  // Also reached at once when the starting scope is null.
  return predefined_VHDL_scope ? search_an_IDtree(predefined_VHDL_scope, name, id_class)
                               : nullptr;
}

id_record* ins(id_record** root, id_record* id, const char* key) {
  bool grew = false;
  return insert_rec(root, id, key ? key : "", grew);
}

id_record* insert_id(scope_record* scope, id_record* id) {
  return ins(&scope->ids, id, id->name);
}

id_record* remove_id(scope_record* scope, id_record* id) {
  bool shrank = false;
  delete_rec(&scope->ids, id->name ? id->name : "", shrank);
  return id;
}

id_record* create_and_insert_id(scope_record* scope, char* name, int id_class, int declared,
                                int used, int assigned, int undeclared) {
  id_record* id = new_id(id_class);
  id->name = name;
  id->pof_level = static_cast<std::int8_t>(scope->pof_level);
  // Counts the plain scopes opened inside the region: level 3 with pof_level 1 gives 2.
  id->sub_level = static_cast<std::int8_t>(scope->level - scope->pof_level);
  id->declared = static_cast<std::uint8_t>(declared);
  id->used = static_cast<std::uint8_t>(used);
  id->assigned = static_cast<std::uint8_t>(assigned);
  id->undeclared = static_cast<std::uint8_t>(undeclared);
  // The enclosing region is recorded, even when the scope that receives the identifier is a plain
  // one nested in it.
  id->decl_scope = pofscope;
  return insert_id(scope, id);
}

int avl_operate(id_record* root, int (*fn)(id_record*)) {
  // The walk stops on false, so fn's -1 is turned into false; any other result continues.
  return walk_in_order(root, [fn](id_record* id) { return fn(id) != -1; }) ? 0 : -1;
}

void check_in_case_item(int n) { check_choice_key(std::to_string(n)); }

void check_case_choice(const const_record* choice) {
  if (!choice) return;
  if (choice->const_kind == CK_ENUMLIT || choice->const_kind == CK_ENUMLIT2) {
    if (choice->value.id && choice->value.id->name) check_choice_key(choice->value.id->name);
    return;
  }
  if (choice->const_kind == CK_CHARACTER) return;  // character literals: never duplicates
  if (choice->wide) {
    if (const char* text = gvToString(2, choice->wide)) check_choice_key(text);
    return;
  }
  // Same key text as check_in_case_item builds, so 5 given either way is found as one duplicate.
  check_choice_key(std::to_string(choice->value.i));
}

}  // namespace vh
