// Tester resources: the vocabulary and binding tables, records and parts,
// binding variables to pins, clearing, and resources through SDB files.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tester/spec/spec_resource.h"
#include "tester/spec/tests/spec_sdb_support.h"

namespace {

using spectest::add_var;
using spectest::read_sdb;
using spectest::val;
using spectest::write_sdb;

struct SpecResources : ::testing::Test {
  void SetUp() override { ss_statusClear(0); }
  void TearDown() override { ss_statusClear(0); }
};

void set_value(SpecInstance* in, SpecSymbol* v, const char* text) {
  SpecValue x = val(text);
  ss_setVarCell(in, v, 4, &x);
}

std::vector<SpecResource*> resources_of(SpecInstance* in) {
  std::vector<SpecResource*> out;
  for (void* r = lst_orderedFirst(in->resources); r; r = lst_orderedSucc(in->resources))
    out.push_back(static_cast<SpecResource*>(r));
  return out;
}

TEST_F(SpecResources, VocabularyAndBindingTables) {
  // Spot rows of each table (the index is the stored code).
  struct Word {
    const char* const* table;
    int code;
    const char* word;
  } words[] = {{ResourceTypeString, 0, "timing_system"}, {ResourceTypeString, 4, "search"},
               {ResourceModeString, 6, "cycle"},         {ResourceModeString, 17, "periodSearch"},
               {ResourceModeString, 20, "powerSearch"},  {ResourceFormString, 11, "pulse"},
               {ResourceFormString, 20, "voltageLevel"}, {ResourceFormString, 27, "binary"},
               {ResourceNameString, 10, "Clk_Vih"},      {ResourceNameString, 18, "Vpl_limit"},
               {ResourceNameString, 26, "DownDelay"},    {ResourceNameString, 34, "SearchFor"}};
  for (const Word& w : words) EXPECT_STREQ(w.table[w.code], w.word) << w.code;
  struct Row {
    int name;
    const char* sheet;
    int type, mode, form;
  } rows[] = {{0, "timing_sets", 0, 6, 11},        {4, "timing_sets", 0, 1, 13},
              {7, "timing_sets", 0, 3, 0},         {13, "reference_levels", 1, 8, 20},
              {15, "reference_levels", 1, 7, 20},  {17, "active_loads", 2, 10, 22},
              {22, "active_loads", 2, 10, 21},     {24, "power_supplies", 3, 14, 24},
              {26, "power_supplies", 3, 15, 25},   {34, "searches", 4, 16, 26}};
  for (const Row& r : rows) {
    const SpecResourceBindingRow& b = ResourceBindingTable[r.name];
    EXPECT_STREQ(b.sheet, r.sheet) << r.name;
    EXPECT_EQ(b.type, r.type) << r.name;
    EXPECT_EQ(b.mode, r.mode) << r.name;
    EXPECT_EQ(b.form, r.form) << r.name;
  }
  // Keyword symbols of every instance: kind and code.
  SpecInstance* in = nullptr;
  ss_instance(&in);
  struct Key {
    const char* name;
    int kind, code;
  } keys[] = {{"$in", 16, 0},           {"$cycle", 16, 6},       {"$dnri", 17, 19},     {"$Clk_Vih", 18, 10},
              {"$comparator", 19, 8},   {"$voltageLevel", 20, 20}, {"$Vcm", 21, 15},     {"$pulldown", 22, 13},
              {"$voltage", 23, 22},     {"$Idd", 24, 22},        {"$disconnect", 25, 15}, {"$delay", 26, 25},
              {"$Vlimit", 27, 28},      {"$levelSearch", 28, 19}, {"$binary", 29, 27},  {"$SearchFor", 30, 34}};
  for (const Key& k : keys) {
    SpecSymbol* s = nullptr;
    ss_getSymbolID(in, k.name, 0, &s);
    ASSERT_NE(s, nullptr) << k.name;
    EXPECT_EQ(s->type, k.kind) << k.name;
    EXPECT_EQ(s->intValue, k.code) << k.name;
  }
  ss_free(in);
}

TEST_F(SpecResources, RecordsKeepSixPartsAndGiveTheirTexts) {
  SpecInstance* in = nullptr;
  ss_instance(&in);
  SpecResource* r = nullptr;
  ASSERT_EQ(ss_newResource(in, &r), 0);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->partCount, 0);
  for (const SpecResourcePart& p : r->parts) {
    EXPECT_EQ(p.name, -1);
    EXPECT_EQ(p.cell, 9);
    EXPECT_TRUE(SpecIsUndefined(p.value));
  }
  ss_setResource(in, r, 3, 42, 14, 23);
  for (int i = 0; i < 7; ++i) ss_setResourceCon(in, r, 23 + (i % 6), 1.5 + i);
  int type, value, mode, form, parts;
  ASSERT_EQ(ss_getResource(in, r, &type, &value, &mode, &form, &parts), 0);
  EXPECT_EQ(type, 3);
  EXPECT_EQ(value, 42);
  EXPECT_EQ(mode, 14);
  EXPECT_EQ(form, 23);
  EXPECT_EQ(parts, 6);
  int name = -1;
  const char* text = nullptr;
  ss_getResourcePart(in, r, 0, &name, &text);
  EXPECT_EQ(name, 23);
  EXPECT_STREQ(text, "1.5");
  ss_getResourcePart(in, r, 5, &name, &text);
  EXPECT_STREQ(text, "6.5");
  // A null record is refused with code 8.
  EXPECT_EQ(ss_getResource(in, nullptr, &type, &value, &mode, &form, &parts), 0x800);
  EXPECT_NE(std::string(ss_statusMsg()).find("(getting resource)"), std::string::npos);
  ss_statusClear(0);
  ss_freeResource(in, r);
  ss_free(in);
}

TEST_F(SpecResources, BindingsMakeAndShareResources) {
  SpecInstance* in = nullptr;
  ss_instance(&in);
  SpecSymbol* vih = add_var(in, 0, "vih");
  set_value(in, vih, "3.3V");
  add_var(in, 0, "vol");
  add_var(in, 0, "tper");
  // Two "Vih" bindings of one pin word and text: one resource, two records.
  ss_bindVariable(in, "d0", 5, 0, 12, "vih", 0, -1, 0);
  EXPECT_EQ(ss_bindDone(in, "Sheet1", "Set1", "vih", 1), 0);
  ss_bindVariable(in, "d0", 5, 0, 12, "vih", 0, -1, 0);
  EXPECT_EQ(ss_bindDone(in, nullptr, "Set1", "vih", 2), 0);
  ASSERT_EQ(SpecStatusMask, 0) << ss_statusMsg();
  auto rs = resources_of(in);
  ASSERT_EQ(rs.size(), 1u);
  SpecResource* r = rs[0];
  ASSERT_EQ(r->bindings.size(), 2u);
  EXPECT_EQ(r->bindings[0].variable, "vih");
  EXPECT_EQ(r->bindings[0].sheet, 0);
  EXPECT_EQ(r->bindings[0].set, 0);
  EXPECT_EQ(r->bindings[1].sheet, -1);
  EXPECT_EQ(r->bindings[1].set, -1);
  EXPECT_EQ(r->type, 1);
  EXPECT_EQ(r->mode, 7);
  EXPECT_EQ(r->form, 20);
  EXPECT_EQ(r->parts[0].reference, vih);
  EXPECT_EQ(r->parts[0].cell, 9);
  // The resource row on the new tester sheet, users lists, the part's
  // own variable placed on that row.
  int sheet = -1;
  ss_getSheetIndex(in, "reference_levels", &sheet);
  ASSERT_GE(sheet, 0);
  EXPECT_EQ(in->sheets[sheet]->type, SYM_TESTER_SHEET);
  ASSERT_EQ(in->sheets[sheet]->items.size(), 1u);
  EXPECT_EQ(in->sheets[sheet]->items[0]->type, ITEM_RESOURCE);
  EXPECT_EQ(in->sheets[sheet]->items[0]->resource, r);
  EXPECT_EQ(ss_getResourcePin(r)->name, "d0");
  ASSERT_EQ(vih->bindings.size(), 1u);
  SpecSymbol* own = r->parts[0].variable;
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->name.compare(0, 8, "resource"), 0);
  EXPECT_EQ(own->sheetId, sheet);
  EXPECT_EQ(own->sheetPosition, 0);
  int name = -1;
  const char* text = nullptr;
  ss_getResourcePart(in, r, 0, &name, &text);
  EXPECT_EQ(name, 12);
  EXPECT_STREQ(text, "vih");

  // The search mode follows the type of the second name; the second name
  // adds a constant part. A null pin name binds "AllPins".
  struct Search {
    int second, mode;
  } searches[] = {{13, 19}, {1, 16}, {16, 18}, {23, 20}};
  for (const Search& s : searches) {
    ss_bindVariable(in, nullptr, 0, s.second, 32, "vol", 0, s.second, 1.5);
    ss_bindDone(in, "Sheet1", "Set1", "vol", 0);
    SpecResource* last = resources_of(in).back();
    EXPECT_EQ(last->mode, s.mode) << s.second;
    EXPECT_EQ(last->pin->name, "AllPins");
    ASSERT_EQ(last->partCount, 2);
    EXPECT_EQ(last->parts[1].name, s.second);
    EXPECT_EQ(last->parts[1].value, 1.5);
  }
  // Names 2 to 7 take the caller's form, the others the table's.
  ss_bindVariable(in, "clk", 3, 0, 4, "tper/2", 13, -1, 0);
  ss_bindDone(in, nullptr, nullptr, "tper", 0);
  EXPECT_EQ(resources_of(in).back()->form, 13);
  ss_bindVariable(in, "clk", 3, 0, 1, "tper", 13, -1, 0);
  ss_bindDone(in, nullptr, nullptr, "tper", 0);
  EXPECT_EQ(resources_of(in).back()->form, 11);
  EXPECT_EQ(resources_of(in).back()->mode, 6);

  // A failing expression drops the pending binding and clears the status.
  size_t before = resources_of(in).size();
  testing::internal::CaptureStderr();
  ss_bindVariable(in, "clk", 3, 0, 0, "tper +* 2", 0, -1, 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(SpecStatusMask, 0);
  EXPECT_NE(err.find("Expression syntax error"), std::string::npos) << err;
  EXPECT_EQ(ss_bindDone(in, nullptr, nullptr, "tper", 0), 0);
  EXPECT_EQ(resources_of(in).size(), before);

  // Clearing: resource sheets cut, users lists and item texts dropped.
  ss_setSpecItem(in, vih, "item");
  ss_clearResources(in);
  EXPECT_EQ(SpecStatusMask, 0);
  EXPECT_TRUE(resources_of(in).empty());
  EXPECT_TRUE(in->pins.empty());
  EXPECT_EQ(in->sheets.size(), 1u);
  EXPECT_TRUE(vih->bindings.empty());
  EXPECT_EQ(vih->item, nullptr);
  ss_free(in);
}

// The loads asked of the resource layer by an entire reload.
std::vector<SpecResource*> g_loaded;
void record_load(SpecInstance*, SpecResource* r) { g_loaded.push_back(r); }

TEST_F(SpecResources, ResourceRowsFollowSheetsAndReloadWhole) {
  SpecInstance* in = nullptr;
  ss_instance(&in);
  SpecSymbol* vih = add_var(in, 0, "vih");
  set_value(in, vih, "3.3V");
  ss_bindVariable(in, "d0", 5, 0, 12, "vih", 0, -1, 0);
  ASSERT_EQ(ss_bindDone(in, "Sheet1", "Set1", "vih", 1), 0);
  ss_bindVariable(in, "d1", 6, 0, 12, "vih", 0, -1, 0);
  ASSERT_EQ(ss_bindDone(in, "Sheet1", "Set1", "vih", 1), 0);
  ASSERT_EQ(SpecStatusMask, 0) << ss_statusMsg();
  auto rs = resources_of(in);
  ASSERT_EQ(rs.size(), 2u);
  SpecSymbol* own = rs[1]->parts[0].variable;
  ASSERT_NE(own, nullptr);
  ASSERT_EQ(own->sheetId, 1);
  // A plain sheet goes before the tester sheet: the part's own variable
  // moves with its row as the pin does.
  int added = -1;
  ss_addSheet(in, -1, "Levels", 0, &added);
  ASSERT_EQ(added, 1);
  EXPECT_EQ(rs[1]->pin->sheetId, 2);
  EXPECT_EQ(own->sheetId, 2);
  EXPECT_EQ(own->sheetPosition, 1);
  // An entire reload loads every resource row of the tester sheets, though
  // the variable they read sits on a plain sheet.
  for (SpecResource* r : rs) r->loadPending = 1;
  g_loaded.clear();
  auto saved = SpecResourceLoad;
  SpecResourceLoad = record_load;
  tester_resource_load(in, 1);
  SpecResourceLoad = saved;
  EXPECT_EQ(g_loaded, rs);
  for (SpecResource* r : rs) EXPECT_EQ(r->loadPending, 0);
  ss_free(in);
}

// Every resource word of an instance, written and read again.
struct PartView {
  int name;
  std::string text;
  std::string reference;
  int cell;
  bool constant;
  bool operator==(const PartView&) const = default;
};
struct ResourceView {
  std::string sheet, pin;
  int pinNumber, type, value, mode, form;
  std::vector<PartView> parts;
  bool operator==(const ResourceView&) const = default;
};

std::vector<ResourceView> view(SpecInstance* in) {
  std::vector<ResourceView> out;
  for (SpecSymbol* sh : in->sheets)
    for (SpecSheetItem* it : sh->items) {
      if (it->type != ITEM_RESOURCE) continue;
      SpecResource* r = it->resource;
      if (!r) {
        ADD_FAILURE() << "resource row without resource on " << sh->name;
        continue;
      }
      ResourceView v{sh->name, r->pin ? r->pin->name : "", r->pin ? r->pin->pinNumber : -1, 0, 0, 0, 0, {}};
      int parts = 0;
      EXPECT_EQ(ss_getResource(in, r, &v.type, &v.value, &v.mode, &v.form, &parts), 0);
      for (int p = 0; p < parts; ++p) {
        int name = -1;
        const char* text = nullptr;
        ss_getResourcePart(in, r, p, &name, &text);
        const SpecResourcePart& rp = r->parts[p];
        v.parts.push_back({name, text ? text : "", rp.reference ? rp.reference->name : "", rp.cell,
                           rp.variable == nullptr});
      }
      out.push_back(v);
    }
  return out;
}

TEST_F(SpecResources, ResourcesComeBackFromSdbFiles) {
  SpecInstance* in = nullptr;
  ss_instance(&in);
  for (const char* n : {"tper", "vih", "vol", "iol", "vcc", "vdd_ramp"}) add_var(in, 0, n);
  struct Bind {
    const char* pin;
    int word, value, name;
    const char* text;
    int form, second;
    double constant;
  } binds[] = {
      {"clk", 3, 1, 1, "tper", 0, -1, 0},            // timing: cycle, pulse
      {"clk", 3, 2, 2, "tper/2", 4, -1, 0},          // timing with the caller's form rz
      {"clk", 3, 0, 4, "tper*0.75", 13, -1, 0},      // strobe, form edge
      {"d0", 5, 0, 12, "vih", 0, -1, 0},             // reference level
      {"d0", 5, 0, 13, "vol.max", 0, -1, 0},         // with a cell suffix
      {"d1", 6, 0, 15, "3.3V", 0, -1, 0},            // a number with a unit as expression text
      {"d0", 5, 0, 16, "iol", 0, -1, 0},             // the same pin on a second tester sheet
      {"vdd", 7, 0, 23, "vcc", 0, -1, 0},            // power supply
      {"vdd", 7, 0, 26, "vdd_ramp.nom", 0, -1, 0},   // power supply, disconnect delay
      {"d0", 5, 0, 32, "vol", 0, 13, -1.25},         // search of a level, negative constant
      {"clk", 3, 0, 29, "tper", 0, 1, 2e-9},         // search of a time
      {nullptr, 0, 0, 34, "iol", 0, 16, 1e-3},       // "AllPins", search of a load
  };
  for (const Bind& b : binds) {
    ss_bindVariable(in, b.pin, b.word, b.value, b.name, b.text, b.form, b.second, b.constant);
    ss_bindDone(in, "Sheet1", "Set1", "x", 0);
  }
  ASSERT_EQ(SpecStatusMask, 0) << ss_statusMsg();
  std::vector<ResourceView> first = view(in);
  ASSERT_EQ(first.size(), std::size(binds));
  std::string t1 = write_sdb(in);
  SpecInstance* b = nullptr;
  ASSERT_EQ(read_sdb(t1, &b), 0) << ss_statusMsg() << "\n" << t1;
  EXPECT_EQ(view(b), first) << t1;
  EXPECT_EQ(write_sdb(b), t1);
  // The number-like expression text is quoted and stays an expression; the
  // negative constant is written bare and stays a constant.
  EXPECT_NE(t1.find("$Vcm = \"3.3V\""), std::string::npos) << t1;
  EXPECT_NE(t1.find("$Vol = -1.25"), std::string::npos) << t1;
  ss_free(b);
  ss_free(in);
}

TEST_F(SpecResources, AResourceLineWithAnErrorLeavesNoRecord) {
  // A number in a reference-level line is no part: code 17, and the record
  // begun for that line is freed (the resources before it stay).
  std::string text =
      "version specdatabase 0 1 0;\n"
      "testersheet reference_levels {\n"
      "    reference_level (d1 (6)) {\n"
      "        $driver [0] $voltageLevel $Vil = \"0.2V\" ;\n"
      "    \t}\n"
      "    reference_level (d0 (5)) {\n"
      "        $driver [0] $voltageLevel $Vih = 3.3 ;\n"
      "    \t}\n"
      "\t}\n";
  SpecInstance* in = nullptr;
  EXPECT_EQ(read_sdb(text, &in), 0x100);
  auto rs = resources_of(in);
  ASSERT_EQ(rs.size(), 1u);
  EXPECT_EQ(rs[0]->pin->name, "d1");
  EXPECT_EQ(rs[0]->parts[0].name, 11);
  ss_statusClear(0);
  ss_free(in);
}

}  // namespace
