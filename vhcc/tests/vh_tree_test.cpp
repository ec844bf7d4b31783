// Tree objects, constructors, string functions, class words, the allocator.
#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "vhcc/bmg/bg_generator.h"
#include "vhcc/tests/vh_test_env.h"

namespace vh {
namespace {

// Checks how tree records are built and copied, the string helpers, the words for identifier
// classes and the block allocator. The VhTree cases need init_world first, because constructors
// take their types from the predefined handles and make_integer reads the shared constants. The
// VhEalloc cases have no fixture and measure distances between returned pointers, so the order of
// requests matters: each one starts where the last left the current block.
class VhTree : public ::testing::Test {
 protected:
  void SetUp() override { test::init_world(); }
};

TEST_F(VhTree, MakeIntegerSharesZeroToThirtyTwo) {
  EXPECT_EQ(make_integer(0), predefined_const[0]);
  EXPECT_EQ(make_integer(32), predefined_const[32]);
  EXPECT_EQ(make_integer(32), make_integer(32));
  // 33 and -1 lie just outside the shared range. From there on, each call must build a record of
  // its own, even for equal numbers.
  for (int n : {33, -1, 1000000, INT32_MIN}) {
    const_record* a = make_integer(n);
    const_record* b = make_integer(n);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->value.i, n);
    EXPECT_EQ(a->const_kind, CK_INTEGER);
    EXPECT_EQ(a->type, ptr2int);
  }
}

TEST_F(VhTree, MakeIntegerBeforeThePredefinedWorldGivesNull) {
  const_record* saved = predefined_const[5];
  // make_integer reads the table and does not fill it, so an empty slot comes back as null. The
  // table is filled once per process, so the slot must be restored or later tests would see the
  // gap.
  predefined_const[5] = nullptr;
  EXPECT_EQ(make_integer(5), nullptr);
  predefined_const[5] = saved;
}

TEST_F(VhTree, ConstructorsSetTheirDefaults) {
  id_record* id = new_id(IC_SIGNAL);
  EXPECT_EQ(id->kind, KIND_ID);
  EXPECT_EQ(id->port_mode, 3);
  EXPECT_EQ(id->balance, 1);
  EXPECT_EQ(id->pof_level, -1);
  EXPECT_EQ(id->declared + id->used + id->assigned, 0);
  EXPECT_EQ(id->type, nullptr);

  char name[] = "clk";
  id_record* m = make_id(IC_VARIABLE, name);
  // The record keeps the caller's pointer and not a copy of the text, so the buffer must live as
  // long as the name is used.
  EXPECT_EQ(m->name, name);
  // With flags of 0 or 1, a sum of 3 means that all three are set, whereas new_id leaves them at
  // zero.
  EXPECT_EQ(m->declared + m->used + m->assigned, 3);

  m->own_scope = new_scope();
  m->used = 0;
  id_record* c = copy_id(m);
  EXPECT_NE(c, m);
  EXPECT_EQ(c->name, m->name);
  EXPECT_EQ(c->own_scope, m->own_scope);
  EXPECT_EQ(c->used, 0);
  // declared was 1 in m, so copy_id clears it while it shares the name and the scope.
  EXPECT_EQ(c->declared, 0);

  EXPECT_EQ(new_const(CK_BOOLEAN)->type, ptr2bool);
  EXPECT_EQ(new_const(CK_REAL)->type, nullptr);
  const_record* w = new_const(CK_WIDE);
  ASSERT_NE(w->type, nullptr);
  EXPECT_EQ(w->type->type_class, TC_ARRAY);
  EXPECT_EQ(w->type->base, ptr2bit_vector);
  // Each wide constant gets an array type record of its own, so changing one type does not affect
  // another constant.
  EXPECT_NE(new_const(CK_WIDE)->type, w->type);

  EXPECT_EQ(new_type(TC_INTEGER)->base, ptr2int);
  EXPECT_EQ(new_type(TC_ARRAY)->base, nullptr);
  scope_record* s = new_scope();
  EXPECT_EQ(s->level, 999);
  EXPECT_EQ(s->pof_level, 999);
  EXPECT_EQ(s->ids, nullptr);

  token_record* t = new_token(264, "and");
  EXPECT_EQ(t->kind, KIND_TOKEN);
  EXPECT_EQ(t->code, 264);
  cons_cell* cell = new_cons(t, nullptr);
  EXPECT_EQ(cell->kind, KIND_CONS);
  EXPECT_EQ(cell->reserved, 0);
  EXPECT_EQ(cell->car, t);
}

TEST_F(VhTree, InitYylvalKeepsOnlyTheStatus) {
  yystype_record v{};
  v.status = 5;
  v.id = new_id(1);
  v.vleft = 3;
  v.head = new_cons(nullptr, nullptr);
  init_yylval(&v);
  EXPECT_EQ(v.status, 5);
  EXPECT_EQ(v.id, nullptr);
  EXPECT_EQ(v.vleft, 0);
  EXPECT_EQ(v.head, nullptr);
}

TEST_F(VhTree, CopyConstDuplicatesStringsOnly) {
  const_record* s = make_string(test::S("ab"));
  const_record* cs = copy_const(s);
  EXPECT_NE(cs->value.s, s->value.s);
  EXPECT_STREQ(cs->value.s, "ab");
  // Writing to the copy's text must leave the source alone, which holds only if the copy has its
  // own buffer.
  cs->value.s[0] = 'x';
  EXPECT_STREQ(s->value.s, "ab");

  // 40 is above the shared range, so this record belongs to the test alone.
  const_record* i = make_integer(40);
  const_record* ci = copy_const(i);
  EXPECT_NE(ci, i);
  EXPECT_EQ(ci->value.i, 40);
  EXPECT_EQ(ci->type, i->type);
}

TEST_F(VhTree, StringFunctions) {
  char a[] = "ab";
  // With nothing to append, the result is the first argument itself, so a caller may be holding
  // its own buffer.
  EXPECT_EQ(concat_string(a, nullptr), a);
  char* b = concat_string(nullptr, "cd");
  EXPECT_STREQ(b, "cd");
  EXPECT_EQ(concat_string(nullptr, nullptr), nullptr);
  EXPECT_STREQ(concat_string(a, "cd"), "abcd");
  EXPECT_STREQ(save_string("xy"), "xy");
  EXPECT_EQ(save_string(nullptr), nullptr);

  EXPECT_STREQ(get_new_temp("VHDL_TEMP__", 12), "VHDL_TEMP__12");
  EXPECT_STREQ(get_pin_element("bus", -3), "bus(-3)");
  // Long names are built whole: two names that differ only past 127
  // characters stay different.
  const std::string long1 = std::string(200, 'n') + "a";
  const std::string long2 = std::string(200, 'n') + "b";
  EXPECT_EQ(std::string(get_pin_element(long1.c_str(), 7)), long1 + "(7)");
  EXPECT_STRNE(get_pin_element(long1.c_str(), 7), get_pin_element(long2.c_str(), 7));
  // The largest int adds ten digits after a name of 201 characters, and none may be cut off.
  EXPECT_EQ(std::string(get_new_temp(long1.c_str(), 2147483647)), long1 + "2147483647");
}

TEST_F(VhTree, ClassWords) {
  EXPECT_STREQ(idclass_name(0), "unknown identifier class");
  EXPECT_STREQ(idclass_cName(0), "Unknown identifier class");
  EXPECT_STREQ(idclass_name(11), "signal");
  EXPECT_STREQ(idclass_cName(11), "Signal");
  EXPECT_STREQ(idclass_name(28), "entity/architecture");
  EXPECT_STREQ(idclass_cName(28), "Entity");
  EXPECT_STREQ(idclass_name(26), "library logical name");
  EXPECT_STREQ(idclass_cName(31), "Temp");
  // Words exist for classes 0 to 31. A class on either side of that range gives null.
  EXPECT_EQ(idclass_name(32), nullptr);
  EXPECT_EQ(idclass_cName(40), nullptr);
  EXPECT_EQ(idclass_name(-1), nullptr);
  // Every other capitalised word is the word with a capital first letter.
  for (int c = 0; c < 32; ++c) {
    // Here the two tables differ by more than a capital: "entity/architecture" against "Entity".
    if (c == 28) continue;
    std::string w = idclass_name(c);
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF.
    w[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(w[0])));
    EXPECT_EQ(w, idclass_cName(c)) << c;
  }
}

TEST(VhEalloc, RoundsAndTakesBlocks) {
  // Sizes are rounded up to a multiple of 4, so requests of 1, 4, 5 and 1 bytes start at offsets
  // 0, 4, 8 and 16 from the first.
  auto* a = static_cast<char*>(ealloc(1));
  auto* b = static_cast<char*>(ealloc(4));
  auto* c = static_cast<char*>(ealloc(5));
  auto* d = static_cast<char*>(ealloc(1));
  EXPECT_EQ(b - a, 4);
  EXPECT_EQ(c - b, 4);
  EXPECT_EQ(d - c, 8);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) % 4, 0u);

  // Above the block size: a separate allocation; the block goes on.
  auto* big = static_cast<char*>(ealloc(EALLOC_BLOCK + 1));
  std::memset(big, 1, EALLOC_BLOCK + 4);
  auto* e = static_cast<char*>(ealloc(4));
  // e follows directly on d, whose single byte took up 4, so the large request used nothing of the
  // current block.
  EXPECT_EQ(e - d, 4);

  // A whole block never fits in the current one: it takes a fresh block,
  // which it fills exactly, so the next request takes another block.
  auto* whole = static_cast<char*>(ealloc(EALLOC_BLOCK));
  EXPECT_NE(whole, e + 4);
  std::memset(whole, 2, EALLOC_BLOCK);
  auto* f = static_cast<char*>(ealloc(4));
  // f must lie outside the range of the block that was just filled.
  EXPECT_TRUE(f < whole || f >= whole + EALLOC_BLOCK);
  auto* g = static_cast<char*>(ealloc(8));
  EXPECT_EQ(g - f, 4);

  // Filling the rest of a block exactly also moves on to a new block.
  const std::size_t rest = EALLOC_BLOCK - 12;  // f and g used 12 bytes
  auto* r = static_cast<char*>(ealloc(rest));
  // f is the first address of its block, so this range is that whole block. A request for exactly
  // the bytes that remain is not placed there.
  EXPECT_TRUE(r < f || r >= f + EALLOC_BLOCK);
}

// A request the system cannot serve ends the program through yyerror with
// status 1.
TEST(VhEalloc, ExhaustionEndsWithStatusOne) {
  // The next multiple of 4 above this size does not fit in size_t and would wrap to 0, yet the
  // request must fail and not pass as a tiny one. EXPECT_EXIT runs it in a child process, so the
  // exit does not end the test run.
  EXPECT_EXIT(ealloc(SIZE_MAX - 1), ::testing::ExitedWithCode(1),
              "vhcc:  Internal memory exhuasted\\.\n.*abort: Internal compiler error");
}

}  // namespace
}  // namespace vh
