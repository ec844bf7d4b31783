// Spec-sheet instance creation, validity checks, attributes and stubs.
#include "tester/spec/spec_instance.h"

#include "tester/spec/spec_resource.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "tester/spec/spec_expr.h"

namespace {

SpecStatus bad(const char* context) {
  SpecError1(8, context, nullptr);
  return SpecStatusMask;
}

SpecSymbol* enter(SpecInstance* in, const char* name, int type, double value = 0, void* routine = nullptr) {
  SpecSymbol* s = sym_create(name, type, value, routine);
  if (type != SYM_SHEET && type != SYM_TESTER_SHEET) lst_hashInsert(in->symbols, s);
  return s;
}

struct Builtin1 {
  const char* name;
  double (*fn)(double);
};
struct Builtin2 {
  const char* name;
  double (*fn)(double, double);
};

double frexp2(double x, double) {
  int e;
  return std::frexp(x, &e);
}
double ldexp2(double x, double e) { return std::ldexp(x, static_cast<int>(e)); }
double modf2(double x, double) {
  double i;
  return std::modf(x, &i);
}

const Builtin1 kFn1[16] = {{"ACOS", ::acos},   {"ASIN", ::asin}, {"ATAN", ::atan},   {"CEIL", ::ceil},
                           {"COS", ::cos},     {"COSH", ::cosh}, {"EXP", ::exp},     {"FABS", ::fabs},
                           {"FLOOR", ::floor}, {"LOG", ::log},   {"LOG10", ::log10}, {"SIN", ::sin},
                           {"SINH", ::sinh},   {"SQRT", ::sqrt}, {"TAN", ::tan},     {"TANH", ::tanh}};
const Builtin2 kFn2[5] = {{"ATAN2", ::atan2}, {"FREXP", frexp2}, {"LDEXP", ldexp2}, {"MODF", modf2}, {"POW", ::pow}};

}  // namespace

SpecStatus ss_initSheet(SpecInstance* in, SpecSymbol* sheet) {
  if (ss_invalid(in) || !sheet) return bad("(creating new sheet set)");
  std::string name = sheet->name + ":" + "Set1";
  sheet->setCount = 1;
  sheet->currentSet = 0;
  sheet->sets.assign(1, enter(in, name.c_str(), SYM_SET));
  sheet->exprTables.assign(1, SpecExprTable{});
  expr_tablesChanged();
  return SpecStatusMask;
}

SpecStatus ss_instance(SpecInstance** out) {
  auto* in = new (std::nothrow) SpecInstance;
  if (!in) {
    *out = nullptr;
    SpecError1(10, "(creating new spec instance)", nullptr);
    return SpecStatusMask;
  }
  in->self = in;
  in->symbols = lst_hashNew(SPEC_SYMBOL_TABLE_BUCKETS, sym_HashName, sym_IsEqual);
  in->selections.push_back(enter(in, "Select1", SYM_SELECTION));
  in->sites.push_back(enter(in, "Site1", SYM_SITE));
  in->sheets.push_back(enter(in, "Sheet1", SYM_SHEET));
  ss_initSheet(in, in->sheets[0]);
  in->resources = lst_orderedNew();
  in->previousChanges = lst_orderedNew();
  in->latestChanges = lst_orderedNew();
  enter(in, "PI", SYM_CONSTANT, 3.141592653589793);
  enter(in, "E", SYM_CONSTANT, 2.718281828459045);
  enter(in, "DEG", SYM_CONSTANT, 57.29577951308232);
  for (const Builtin1& f : kFn1) enter(in, f.name, SYM_FUNCTION1, 0, reinterpret_cast<void*>(f.fn));
  for (const Builtin2& f : kFn2) enter(in, f.name, SYM_FUNCTION2, 0, reinterpret_cast<void*>(f.fn));
  resource_init(in);
  *out = in;
  return SpecStatusMask;
}

SpecStatus ss_free(SpecInstance* in) {
  if (!in) return bad("(freeing spec)");
  if (in->file && std::fclose(in->file) != 0) SpecError1(7, in->path ? in->path : "", nullptr);
  in->file = nullptr;
  if (in->resources) {
    std::vector<SpecResource*> records;
    for (void* r = lst_orderedFirst(in->resources); r; r = lst_orderedSucc(in->resources))
      records.push_back(static_cast<SpecResource*>(r));
    lst_orderedDeleteAll(in->resources);
    for (SpecResource* r : records) resource_free(in, r);
  }
  auto drop = [&](std::vector<SpecSymbol*>& v) {
    for (SpecSymbol* s : v) {
      lst_hashDelete(in->symbols, s);
      sym_free(s);
      sym_freeNode(s);
    }
    v.clear();
  };
  for (SpecSymbol* sheet : in->sheets)
    for (SpecSymbol* set : sheet->sets) {
      lst_hashDelete(in->symbols, set);
      sym_free(set);
      sym_freeNode(set);
    }
  for (SpecSymbol* sheet : in->sheets) sheetItem_freeAll(sheet);
  drop(in->selections);
  drop(in->sites);
  drop(in->sheets);
  drop(in->variables);
  drop(in->pins);
  for (SpecOrderedList* l : {in->previousChanges, in->latestChanges})
    if (l)
      for (void* c = lst_orderedFirst(l); c; c = lst_orderedSucc(l)) delete static_cast<SpecChange*>(c);
  for (SpecOrderedList* l : {in->resources, in->previousChanges, in->latestChanges})
    if (l) {
      lst_orderedDeleteAll(l);
      std::free(l);
    }
  lst_deleteHashList(in->symbols, [](void* item) {
    auto* s = static_cast<SpecSymbol*>(item);
    if (!s->name.empty()) {
      sym_free(s);
      sym_freeNode(s);
    }
  });
  std::free(in->path);
  std::free(in->title);
  in->self = nullptr;
  delete in;
  return SpecStatusMask;
}

int ss_invalid(const SpecInstance* in) { return !in || in->self != in; }
int ss_specSetInvalid(const SpecInstance* in, int set) {
  if (ss_invalid(in) || ss_sheetInvalid(in, in->currentSheet)) return 1;
  return set < 0 || set >= in->sheets[in->currentSheet]->setCount;
}
int ss_sheetInvalid(const SpecInstance* in, int sheet) {
  return ss_invalid(in) || sheet < 0 || sheet >= static_cast<int>(in->sheets.size());
}
int ss_siteInvalid(const SpecInstance* in, int site) {
  return ss_invalid(in) || site < 0 || site >= static_cast<int>(in->sites.size());
}
int ss_selectInvalid(const SpecInstance* in, int selection) {
  return ss_invalid(in) || selection < 0 || selection >= static_cast<int>(in->selections.size());
}
int ss_symbolInvalid(const SpecSymbol* s) { return !s || s->self != s; }

SpecStatus ss_setChangeStatus(SpecInstance* in, int v) {
  if (!ss_invalid(in)) in->changeStatus = v;
  return SpecStatusMask;
}
SpecStatus ss_getChangeStatus(SpecInstance* in, int* out) {
  *out = ss_invalid(in) ? 1 : in->changeStatus;
  return SpecStatusMask;
}
SpecStatus ss_getSDBname(SpecInstance* in, const char** out) {
  if (ss_invalid(in)) return bad("(SDB inquiry)");
  *out = in->path ? in->path : "";
  return SpecStatusMask;
}
SpecStatus ss_setSDBtitle(SpecInstance* in, const char* title) {
  if (ss_invalid(in)) return bad("(SDB set title)");
  std::free(in->title);
  in->title = nullptr;
  if (title) {
    size_t n = std::strlen(title) + 1;
    in->title = static_cast<char*>(std::malloc(n));
    if (!in->title) {
      SpecError1(10, "(SDB set title)", nullptr);
      return SpecStatusMask;
    }
    std::memcpy(in->title, title, n);
  }
  return SpecStatusMask;
}
SpecStatus ss_getSDBtitle(SpecInstance* in, const char** out) {
  if (ss_invalid(in)) return bad("(SDB get title)");
  *out = in->title ? in->title : "";
  return SpecStatusMask;
}
SpecStatus ss_setSpecVersion(SpecInstance* in, int a, int b, int c) {
  if (!in) return bad("(ss_setSpecVersion)");
  in->version[0] = a, in->version[1] = b, in->version[2] = c;
  return SpecStatusMask;
}
SpecStatus ss_getSpecVersion(SpecInstance* in, int* a, int* b, int* c) {
  if (!in) return bad("(ss_getSpecVersion)");
  *a = in->version[0], *b = in->version[1], *c = in->version[2];
  return SpecStatusMask;
}
SpecStatus ss_setShowColumn(SpecInstance* in, int column, int v) {
  if (ss_invalid(in)) return bad("setting column config");
  in->changeStatus = 1;
  if (static_cast<unsigned>(column) <= 8) in->showColumns[column] = v;
  return SpecStatusMask;
}
SpecStatus ss_getShowColumn(SpecInstance* in, int column, int* v) {
  if (ss_invalid(in)) return bad("getting column config");
  if (static_cast<unsigned>(column) <= 8) *v = in->showColumns[column];
  if (*v) {
    if (column == 1) *v = Spec.nameWidth;
    if (column == 3) *v = Spec.exprWidth;
  }
  return SpecStatusMask;
}
SpecStatus ss_setCoord(SpecInstance* in, int a, int b, int c, int d) {
  if (ss_invalid(in)) return bad("setting coordinate");
  in->coords[0] = a, in->coords[1] = b, in->coords[2] = c, in->coords[3] = d;
  return SpecStatusMask;
}
SpecStatus ss_getCoord(SpecInstance* in, int* a, int* b, int* c, int* d) {
  if (ss_invalid(in)) return bad("getting coordinate");
  *a = in->coords[0], *b = in->coords[1], *c = in->coords[2], *d = in->coords[3];
  return SpecStatusMask;
}
SpecStatus ss_testerControl(int v) {
  if (v < 0 || v > 3) return bad("(setting tester control)");
  Spec.testerControl = v;
  return SpecStatusMask;
}

int specServerRequired() { return 0; }
SpecStatus ziviDavadoEditorStartUp() { return SpecStatusMask; }
int ziviDavadoServerShutDown(int x) { return x; }
int ziviDavadoServerConnect(const char* host) {
  std::fprintf(stderr, "Stub: Connecting to ZiviDavado server on %s\n", host ? host : "");
  return 0;
}
void ziviDavadoConnectGui(int a, int b, int c) { std::fprintf(stderr, "ziviDavadoConnectGui %d %d %d\n", a, b, c); }
int ziviDavadoServerStartUp(const char* host, const char* server) {
  std::fprintf(stderr, "Stub: Startup ZiviDavado %s server on %s\n", server ? server : "", host ? host : "");
  return 1;
}
int ziviDavadoGetEnvironment(const char** out) {
  const char* e = std::getenv("SPECEDITOR");
  if (!e) {
    std::fputs("...need to setenv SPECEDITOR\n", stderr);
    *out = nullptr;
    return 0;
  }
  *out = e;
  return 1;
}
int ziviDavadoTesterDbmConnect(int n) {
  std::fprintf(stderr, "Stub: Tester DBM Connect %d\n", n);
  return 0;
}
const char* ziviDavadoTesterDbmGetSDB() {
  std::fputs("Stub: Tester DBM Get SDB\n", stderr);
  return "stub_sdb_name";
}
int ziviDavadoTesterConnect() {
  std::fputs("Stub: Tester Connect\n", stderr);
  return 0;
}
int ziviDavadoTesterAcquire() {
  std::fputs("Stub: Tester Acquire\n", stderr);
  return 0;
}
int ziviDavadoAcquireRestore() {
  std::fputs("Stub: Acquire Restore\n", stderr);
  return 0;
}
int ziviDavadoGetCommSocket() { return 0; }
