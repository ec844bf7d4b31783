// The parse tree's constructors.
#include "vlcc/vc_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/vcmsg/vcmsg.h"
#include "vlcc/tests/vc_test_util.h"
#include "vlcc/vc_eval.h"
#include "vlcc/vc_globals.h"

namespace {

using namespace vctest;

class VcTree : public VcFixture {};

// A net `name` declared with range [left:right].
vc::vc_id* vector_net(const char* name, int left, int right) {
  vc::vc_id* id = vc::makeid(name, vc::ID_NET);
  vc::vc_decl* d = vc::decl_of(id);
  // makeid alone gives a net that the select constructors reject as not a vector; the flag and the
  // bit table are therefore both filled in by hand.
  d->is_vector = 1;
  d->bits = vc::make_vector_net(id, 0, vc::makerange(num(left), num(right)));
  return id;
}

// Returns the declared index of each bit in storage order, so a net declared [3:0] gives 3, 2, 1,
// 0.
std::vector<int> bit_indices(const vc::vc_id* id) {
  const vc::vc_vector* v = vc::vector_of(vc::decl_of(id));
  std::vector<int> out;
  for (std::int64_t i = 0; i < v->width(); ++i) out.push_back(v->bits[i].bit);
  return out;
}

TEST_F(VcTree, DetailRecordsByClass) {
  vc::vc_id* m = vc::makeid("m", vc::ID_MODULE);
  ASSERT_NE(vc::module_of(m), nullptr);
  vc::vc_module* mod = vc::module_of(m);
  EXPECT_EQ(list_isempty(mod->ports), 1);
  EXPECT_EQ(list_isempty(mod->instance_nodes), 1);
  EXPECT_EQ(dict_isempty(mod->parameter_dict), 1);
  EXPECT_EQ(mod->instantiation_count, 0);
  EXPECT_EQ(mod->specblock, nullptr);
  // A module record takes over the global time unit in force when it is made.
  EXPECT_EQ(mod->timescale, vc::timescale);
  for (int cls : {vc::ID_INPUT, vc::ID_OUTPUT, vc::ID_INOUT, vc::ID_NET, vc::ID_REG}) {
    vc::vc_id* id = vc::makeid("d", cls);
    ASSERT_NE(vc::decl_of(id), nullptr);
    EXPECT_EQ(vc::decl_of(id)->delay, nullptr);
  }
  for (int cls : {vc::ID_INSTANCE, vc::ID_GATE_INSTANCE, vc::ID_MODULE_INSTANCE, vc::ID_UDP_INSTANCE}) {
    vc::vc_inst* inst = vc::inst_of(vc::makeid("i", cls));
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(inst->parameter_values, nullptr);
    EXPECT_EQ(inst->scalar_connections, nullptr);
    EXPECT_EQ(inst->scalar_count, 0);
  }
  EXPECT_NE(vc::param_of(vc::makeid("p", vc::ID_PARAMETER)), nullptr);
  EXPECT_NE(vc::param_of(vc::makeid("s", vc::ID_SPECPARAM)), nullptr);
  vc::vc_udp* u = vc::udp_of(vc::makeid("u", vc::ID_UDP));
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(list_isempty(u->input_decls), 1);
  EXPECT_EQ(u->output, nullptr);
  // 36 is 4 | 32, two class bits at once, and such a combined class gets no detail record either.
  // The int{} wrappers give the list a single element type next to the plain 36.
  for (int cls : {int{vc::ID_PORTNAME}, int{vc::ID_SYSDUMMY}, int{vc::ID_UDP_TERMINAL}, int{vc::ID_UDP_REG}, 36}) {
    EXPECT_EQ(vc::makeid("x", cls)->detail, nullptr) << cls;
  }
}

TEST_F(VcTree, NamesAreOwnCopiesOfAnyLength) {
  std::string name(5000, 'q');
  vc::vc_id* id = vc::makeid(name, vc::ID_NET);
  // Changing the caller's string after the call would show up in id->name if the record had kept a
  // pointer to it.
  name[0] = 'z';
  EXPECT_EQ(std::string(id->name), std::string(5000, 'q'));
  // A function call keeps its name even after the token ring was reused.
  vc::vc_token* t = vc::make_token(300, "my_function", 0, 12);
  vc::vc_expr* call = vc::makeexpr(vc::EX_FUNCALL, 0, 0, t, makelist(), nullptr);
  // This argument points into the token's own text, so the expression has to copy it before the
  // slot is used again.
  vc::vc_expr* hier = vc::makeexpr(vc::EX_HIERNAME, 0, 0, const_cast<char*>(t->text.c_str()), nullptr, nullptr);
  // The token t took one slot, so a full ring of further tokens ends exactly on that slot and
  // overwrites it.
  for (int i = 0; i < vc::kTokenRingSize; ++i) vc::make_token(301, "other", 0, 13);
  EXPECT_EQ(t->text, "other");  // the slot was reused
  auto* saved = static_cast<vc::vc_saved_token*>(call->a.p);
  EXPECT_STREQ(saved->text, "my_function");
  EXPECT_EQ(saved->line, 12);
  EXPECT_EQ(saved->code, 300);
  EXPECT_STREQ(hier->text(), "my_function");
}

TEST_F(VcTree, TheTokenRingHoldsFourThousandNinetySixTokens) {
  vc::vc_token* first = vc::make_token(1, "a", 0, 1);
  vc::vc_token* t = nullptr;
  // Together with the first token these calls fill the ring once, each in a slot other than the
  // first; the next call wraps round to it.
  for (int i = 1; i < vc::kTokenRingSize; ++i) {
    t = vc::make_token(2, "b", 1, 2);
    EXPECT_NE(t, first);
  }
  EXPECT_EQ(vc::make_token(3, std::string(3000, 'c'), 2, 3), first);
  EXPECT_EQ(first->text.size(), 3000u);
  EXPECT_EQ(first->flags, 2);
}

TEST_F(VcTree, VectorBitsRunFromTheLeftBound) {
  EXPECT_EQ(bit_indices(vector_net("a", 0, 3)), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(bit_indices(vector_net("b", 3, 0)), (std::vector<int>{3, 2, 1, 0}));
  // Bounds may be negative: [-1:1] is three bits wide and its middle bit has index 0.
  EXPECT_EQ(bit_indices(vector_net("c", -1, 1)), (std::vector<int>{-1, 0, 1}));
  vc::vc_id* r = vc::makeid("r", vc::ID_REG);
  vc::vc_vector* v = vc::make_vector_reg(r, vc::makerange(num(2), num(1)));
  EXPECT_EQ(v->vectored, 0);
  EXPECT_EQ(v->bits[0].owner, r);
  EXPECT_EQ(v->bits[1].fanout, nullptr);  // made with the first entry
  EXPECT_EQ(v->bits[1].initial_state, 0);
  EXPECT_EQ(v->bits[1].flattened, nullptr);
  // A range of equal bounds still makes a vector, of one bit, and the second argument comes back
  // as its vectored flag.
  EXPECT_EQ(vc::make_vector_net(r, 1, vc::makerange(num(0), num(0)))->vectored, 1);
}

TEST_F(VcTree, SelectsOutsideTheRangeAreReportedAndClamped) {
  vc::vc_id* w = vector_net("w", 3, 0);
  // File name and line number are globals that form the prefix of each message. The error count is
  // global too and is reset so that the check below sees this test's errors alone.
  vc::current_input_file = "m.v";
  vc::yylineno = 9;
  vc::reset_error_counts();
  testing::internal::CaptureStderr();
  vc::vc_bitselect* ok = vc::makebitselect(w, num(2));
  vc::vc_bitselect* bad = vc::makebitselect(w, num(7));
  // Only the left bound 5 lies outside [3:0], yet both bounds are replaced: the select becomes
  // [3:0], and the valid right bound 1 turns into 0.
  vc::vc_partselect* pbad = vc::makepartselect(w, num(5), num(1));
  // A range written against the declared direction is accepted as long as both bounds lie inside
  // it, and it keeps its written order.
  vc::vc_partselect* pok = vc::makepartselect(w, num(0), num(3));
  // A select on a scalar has no range to clamp to, so the result is null after the message and a
  // caller has to check for it.
  vc::vc_bitselect* scalar = vc::makebitselect(vc::makeid("s", vc::ID_NET), num(0));
  vc::vc_partselect* pscalar = vc::makepartselect(vc::makeid("t", vc::ID_INPUT), num(1), num(0));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err,
            "`m.v', line 9, ERROR: bit select w[7] not within range of `w'\n"
            "`m.v', line 9, ERROR: part select w[5:1] not within range of `w'\n"
            "`m.v', line 9, ERROR: identifier `s' not a vector net\n"
            "`m.v', line 9, ERROR: identifier `t' not a vector net\n");
  EXPECT_EQ(vc::get_hard_error_count(), 4);
  EXPECT_EQ(vc::vc_eval_expr(ok->index), 2);
  EXPECT_EQ(vc::vc_eval_expr(bad->index), 3);  // the left bound
  EXPECT_EQ(vc::vc_eval_expr(pbad->left), 3);
  EXPECT_EQ(vc::vc_eval_expr(pbad->right), 0);
  EXPECT_EQ(vc::vc_eval_expr(pok->left), 0);
  EXPECT_EQ(scalar, nullptr);
  EXPECT_EQ(pscalar, nullptr);
}

TEST_F(VcTree, ASecondDeclarationWidensTheSelectableRange) {
  vc::vc_id* p = vector_net("p", 3, 0);
  // The record stays that of the port [3:0], with both class bits set, and second leads to the net
  // declaration [7:0]. Bit 6 is outside the first range but inside the second, so it passes
  // without a message or clamping.
  p->idclass = vc::ID_INPUT | vc::ID_NET;
  p->second = vector_net("p", 7, 0);
  testing::internal::CaptureStderr();
  vc::vc_bitselect* s = vc::makebitselect(p, num(6));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(vc::vc_eval_expr(s->index), 6);
}

TEST_F(VcTree, DriveStrengthHighzBothHalves) {
  vc::reset_error_counts();
  testing::internal::CaptureStderr();
  // The error does not stop the record from being made: s keeps both values as given. The pair 1,
  // -1 adds no error, hence the count of 1 below.
  vc::vc_drive_strength* s = vc::make_drive_strength(4, 4);
  vc::vc_drive_strength* t = vc::make_drive_strength(1, -1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("ERROR: illegal drive strength (highz0, highz1) or (highz1, highz0)"),
            std::string::npos);
  EXPECT_EQ(vc::get_hard_error_count(), 1);
  EXPECT_EQ(s->strength0, 4);
  EXPECT_EQ(t->strength1, -1);
}

TEST_F(VcTree, PathDelaysLandInTheirTransitionCells) {
  vc::vc_expr* r = num(1);
  vc::vc_expr* f = num(2);
  // Two written values (r, f): the grammar passes r, f, r, r, f, f and nulls.
  vc::vc_pathdelval* d = vc::make_pathdelval(2, r, f, r, r, f, f, nullptr, nullptr, nullptr,
                                             nullptr, nullptr, nullptr);
  // The first index is the state the signal leaves, the second the one it enters, so delay[S0][SZ]
  // belongs to the change from 0 to z.
  enum { S0, S1, SX, SZ };
  EXPECT_EQ(d->count, 2);
  EXPECT_EQ(d->delay[S0][S1], r);
  EXPECT_EQ(d->delay[S0][SZ], r);
  EXPECT_EQ(d->delay[SZ][S1], r);
  EXPECT_EQ(d->delay[S1][S0], f);
  EXPECT_EQ(d->delay[S1][SZ], f);
  EXPECT_EQ(d->delay[SZ][S0], f);
  // Cells without a value stay null: the diagonal, where nothing changes, and the row and column
  // of x, since the last six arguments were null.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(d->delay[i][i], nullptr);
    EXPECT_EQ(d->delay[i][SX], nullptr);
    EXPECT_EQ(d->delay[SX][i], nullptr);
  }
  // Twelve values land in the order of the transitions.
  vc::vc_expr* v[12];
  // Each value is a node of its own, so comparing pointers reveals any two delays that were
  // swapped.
  for (int i = 0; i < 12; ++i) v[i] = num(i);
  d = vc::make_pathdelval(12, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11]);
  // Entry i is the {from, to} cell of argument i, with 2 for x and 3 for z. The first six cells
  // avoid x and the last six involve it; together they cover the table except its diagonal.
  const int cells[12][2] = {{0, 1}, {1, 0}, {0, 3}, {3, 1}, {1, 3}, {3, 0},
                            {0, 2}, {2, 1}, {1, 2}, {2, 0}, {2, 3}, {3, 2}};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(d->delay[cells[i][0]][cells[i][1]], v[i]);
}

TEST_F(VcTree, CombinableIdentifierClasses) {
  // The first number is the class an identifier already has and may combine several bits: 0x5000
  // is 0x1000 | 0x4000. The pair {36, 32} is accepted although 36 already contains 32, while {32,
  // 32} below is refused.
  const int ok[][2] = {{4, 32}, {8, 32}, {16, 32}, {8, 64}, {0x1000, 0x2000}, {0x1000, 0x4000},
                       {0x1000, 0x8000}, {0x5000, 0x8000}, {36, 32}};
  for (auto& p : ok) EXPECT_EQ(vc::not_mutually_exclusive_idclass(p[0], p[1]), 1) << p[0] << " " << p[1];
  const int bad[][2] = {{4, 64}, {32, 32}, {4, 4}, {16, 64}, {1, 2048}, {0x2000, 0x4000}, {128, 32}};
  for (auto& p : bad) EXPECT_EQ(vc::not_mutually_exclusive_idclass(p[0], p[1]), 0) << p[0] << " " << p[1];
}

TEST_F(VcTree, InstanceAttributesFromTheStatement) {
  xreflist* insts = makelist();
  vc::vc_id* i1 = vc::makeid("u1", vc::ID_INSTANCE);
  vc::vc_id* i2 = vc::makeid("u2", vc::ID_INSTANCE);
  list_append(i1, insts);
  list_append(i2, insts);
  vc::vc_delay* d1 = vc::makedelay(num(1), nullptr, nullptr);
  vc::vc_delay* d2 = vc::makedelay(num(2), nullptr, nullptr);
  vc::vc_drive_strength* s = vc::make_drive_strength(1, 2);
  xreflist* values = makelist();
  list_append(num(5), values);
  xreflist* ddps = makelist();
  // The first argument tells what the record carries: 0 a delay, 1 a drive strength, 2 a list of
  // parameter values.
  list_append(vc::make_ddp(0, d1), ddps);
  list_append(vc::make_ddp(1, s), ddps);
  list_append(vc::make_ddp(2, values), ddps);
  list_append(vc::make_ddp(0, d2), ddps);  // a later delay wins
  std::string master = "cell";
  vc::component_instantiation(master, ddps, insts, 42);
  // The instances must hold their own copy of the master name, since the caller's string changes
  // before they are checked.
  master = "xxxx";
  for (vc::vc_id* id : {i1, i2}) {
    vc::vc_inst* inst = vc::inst_of(id);
    EXPECT_STREQ(inst->master_name, "cell");
    EXPECT_EQ(inst->line, 42);
    // Both instances of the statement point to the same delay, strength and value list, so a
    // change made through one is seen through the other.
    EXPECT_EQ(inst->delay, d2);
    EXPECT_EQ(inst->strength, s);
    EXPECT_EQ(inst->parameter_values, values);
  }
  vc::vc_id* i3 = vc::makeid("u3", vc::ID_INSTANCE);
  // A delay set beforehand shows that a statement without attributes clears the fields instead of
  // leaving old values in place.
  vc::inst_of(i3)->delay = d1;
  xreflist* one = makelist();
  list_append(i3, one);
  vc::component_instantiation("and", makelist(), one, 7);
  EXPECT_EQ(vc::inst_of(i3)->delay, nullptr);
  EXPECT_EQ(vc::inst_of(i3)->strength, nullptr);
}

TEST_F(VcTree, TimescaleUnitsAndThePrecisionWarning) {
  vc::all_warnings_selected = 0;
  vc::timescale = 100.0;
  testing::internal::CaptureStderr();
  vc::build_timescale(10, "ns", 1, "ps");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // The unit is kept in picoseconds: 10 ns is 10 * 1000 = 10000, and 100 fs is 0.1. The precision
  // has no part in the value.
  EXPECT_DOUBLE_EQ(vc::timescale, 10000.0);
  vc::build_timescale(1, "us", 1, "us");
  EXPECT_DOUBLE_EQ(vc::timescale, 1e6);
  vc::build_timescale(100, "fs", 1, "fs");
  EXPECT_DOUBLE_EQ(vc::timescale, 0.1);
  vc::build_timescale(1, "s", 1, "s");
  EXPECT_DOUBLE_EQ(vc::timescale, 1e12);
  vc::build_timescale(10, "ms", 10, "ms");
  EXPECT_DOUBLE_EQ(vc::timescale, 1e10);
  vc::build_timescale(1, "ps", 1, "ps");
  EXPECT_DOUBLE_EQ(vc::timescale, 1.0);
  vc::build_timescale(1, "xs", 1, "xs");  // unknown unit: unchanged
  EXPECT_DOUBLE_EQ(vc::timescale, 1.0);

  vc::all_warnings_selected = 1;
  vc::current_input_file = "t.v";
  vc::yylineno = 1;
  testing::internal::CaptureStderr();
  vc::build_timescale(10, "ns", 1, "ps");
  // Unit and precision agree here, so this call adds nothing and the captured text holds the one
  // warning of the call before.
  vc::build_timescale(1, "ns", 1, "ns");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "`t.v', line 1, WARNING: time precision 1ps different from time unit 10ns - time "
            "precision ignored\n");
  // These globals outlive the test, and module records made later copy the time unit, so both are
  // set back.
  vc::all_warnings_selected = 0;
  vc::timescale = 100.0;
}

TEST_F(VcTree, ResetallKeepsThePrimitiveState) {
  vc::default_nettype = vc::NET_TRIREG;
  vc::in_cell_define = vc::in_alternate_iddq_define = vc::supress_faults = vc::enable_portfaults = 1;
  // Any non-null address will do as a marker: it is compared but never dereferenced, so its real
  // type does not matter.
  auto* marker = reinterpret_cast<const vc::vc_gate_descr*>(&vc::timescale);
  vc::kyp_seq_prim = marker;
  vc::init_compdirs();
  EXPECT_EQ(vc::default_nettype, vc::NET_WIRE);
  EXPECT_EQ(vc::in_cell_define, 0);
  EXPECT_EQ(vc::in_alternate_iddq_define, 0);
  EXPECT_EQ(vc::supress_faults, 0);
  EXPECT_EQ(vc::enable_portfaults, 0);
  EXPECT_EQ(vc::kyp_seq_prim, marker);
  // The marker is no real description, so it must not stay behind for code that would follow the
  // pointer.
  vc::kyp_seq_prim = nullptr;
}

TEST_F(VcTree, PortRecordsCopyTheirNames) {
  std::string name = "data";
  vc::vc_portexpr* pe = vc::makeportexpr(0, name.data());
  vc::vc_portbitselect* bs = vc::makeportbitselect(name, num(1));
  vc::vc_portpartselect* ps = vc::makeportpartselect(name, num(3), num(0));
  vc::vc_named_port* np = vc::make_named_port(name, pe);
  vc::vc_named_port_connect* nc = vc::make_named_port_connect(name, nullptr);
  vc::vc_defparam* dp = vc::make_defparam("u1.w", num(3));
  vc::vc_regvar* rv = vc::make_regvar(name, nullptr);
  // The new text has the same length as the old, so it overwrites the string's buffer in place and
  // a record that kept a pointer would now read XXXX.
  name = "XXXX";
  for (const char* s : {static_cast<const char*>(pe->value), static_cast<const char*>(bs->name),
                        static_cast<const char*>(ps->name), static_cast<const char*>(np->name),
                        static_cast<const char*>(nc->formal), static_cast<const char*>(rv->name)}) {
    EXPECT_STREQ(s, "data");
  }
  EXPECT_STREQ(dp->name, "u1.w");
  EXPECT_EQ(vc::makeport(7, pe)->value, nullptr);  // other kinds store no value
  EXPECT_EQ(vc::makeport(0, pe)->value, pe);
  EXPECT_EQ(vc::make_ddp(3, pe)->value, nullptr);
}

}  // namespace
