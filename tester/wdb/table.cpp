// Value symbol tables: symbols, growth and the text form inside wdb.s.
#include "tester/wdb/table.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tester/util/pb_error.h"
#include "tester/util/pb_memory.h"
#include "tester/util/pb_string.h"
#include "tester/wdb/textio.h"

namespace {

bool blank(const char* text) {
  if (!text) return true;
  for (; *text; ++text)
    if (!std::isspace(static_cast<unsigned char>(*text))) return false;
  return true;
}

void drop_trailing_empty(WDBsymbolTable* t) {
  while (t->length > 0 && !t->symbols[t->length - 1] && t->values[t->length - 1] == -1) --t->length;
}

}  // namespace

WDBsymbolTable wdbTableEmpty() { return {0, -1, 0, 0, nullptr, nullptr}; }

void wdbTableFree(WDBsymbolTable* table) {
  for (int i = 0; i < table->capacity; ++i) std::free(table->symbols[i]);
  std::free(table->symbols);
  std::free(table->values);
  int radix = table->radix, props = table->props;
  *table = wdbTableEmpty();
  table->radix = radix;
  table->props = props;
}

int wdbTableGrow(WDBsymbolTable* t, int i) {
  if (i < t->capacity) return 0;
  if (i < 0 || i > INT_MAX - 8) return -2;
  int cap = (i / 8 + 1) * 8;
  void* s = XRealloc(t->symbols, static_cast<size_t>(cap) * sizeof(char*));
  if (!s) {
    PBpushError("tableRead", 82, nullptr);
    return -2;
  }
  t->symbols = static_cast<char**>(s);
  void* v = XRealloc(t->values, static_cast<size_t>(cap) * sizeof(int));
  if (!v) {
    PBpushError("tableRead", 82, nullptr);
    return -2;
  }
  t->values = static_cast<int*>(v);
  for (int k = t->capacity; k < cap; ++k) {
    t->symbols[k] = nullptr;
    t->values[k] = -1;
  }
  t->capacity = cap;
  return 0;
}

int wdbTableSetSymbol(WDBsymbolTable* t, int i, const char* text) {
  if (i < 0) return -2;
  if (blank(text)) {
    if (i >= t->length) return 0;
    std::free(t->symbols[i]);
    t->symbols[i] = nullptr;
    if (!t->symbols[t->length - 1]) drop_trailing_empty(t);
    return 0;
  }
  if (wdbTableGrow(t, i) != 0) return -2;
  char* copy = PBcopyStr(text);
  if (!copy) return -2;
  std::free(t->symbols[i]);
  t->symbols[i] = copy;
  if (i >= t->length) t->length = i + 1;
  return 0;
}

int wdbTableLookup(const WDBsymbolTable* t, const char* text) {
  if (!text) return -1;
  for (int i = 0; i < t->length; ++i)
    if (t->symbols[i] && std::strcmp(t->symbols[i], text) == 0) return i;
  return -1;
}

int wdbTableInsertEntries(WDBsymbolTable* t, int p, int n) {
  if (p < 0 || p >= t->length || n <= 0) return 0;
  if (n > INT_MAX - 8 - t->length || wdbTableGrow(t, t->length + n - 1) != 0) return -2;
  std::memmove(t->symbols + p + n, t->symbols + p, static_cast<size_t>(t->length - p) * sizeof(char*));
  std::memmove(t->values + p + n, t->values + p, static_cast<size_t>(t->length - p) * sizeof(int));
  for (int k = p; k < p + n; ++k) {
    t->symbols[k] = nullptr;
    t->values[k] = -1;
  }
  t->length += n;
  return 0;
}

int wdbTableDeleteEntries(WDBsymbolTable* t, int f, int n) {
  if (f < 0 || f >= t->length || n <= 0) return 0;
  int m = std::min(n, t->length - f);
  for (int k = f; k < f + m; ++k) std::free(t->symbols[k]);
  std::memmove(t->symbols + f, t->symbols + f + m, static_cast<size_t>(t->length - f - m) * sizeof(char*));
  std::memmove(t->values + f, t->values + f + m, static_cast<size_t>(t->length - f - m) * sizeof(int));
  for (int k = t->length - m; k < t->length; ++k) {
    t->symbols[k] = nullptr;
    t->values[k] = -1;
  }
  bool to_end = n >= t->length - f;
  t->length -= m;
  if (to_end) drop_trailing_empty(t);
  return m;
}

int WDBtableSymbolWidth(const WDBsymbolTable* t) {
  if (!t) return 0;
  int w = 0;
  for (int i = 0; i < t->length; ++i)
    if (t->symbols[i]) w = std::max(w, static_cast<int>(std::strlen(t->symbols[i])));
  return w;
}

int wdbTableReadText(WDBsymbolTable* t, wdb::TextIn& in) {
  int want = t->length;
  t->length = 0;
  if (want < 0) {
    PBpushError("tableRead", 87, "table length");
    return -2;
  }
  for (int i = 0; i < want; ++i) {
    char* symbol = nullptr;
    long len = 0;
    // The symbol length; the symbol starts after the single line end.
    if (!in.number(&len) || len > INT_MAX) {
      PBpushError("tableRead", 87, "symbol length");
      return -2;
    }
    int c;
    while ((c = in.get()) == ' ' || c == '\t' || c == '\r') {
    }
    if (c != '\n') {
      PBpushError("tableRead", 87, "symbol length line");
      return -2;
    }
    if (len > 0) {
      std::string text;
      for (long k = 0; k < len; ++k) {
        c = in.get();
        if (c == -1 || c == '\n') {
          PBpushError("tableRead", 87, "symbol");
          return -2;
        }
        text.push_back(static_cast<char>(c));
      }
      if (in.get() != '\n') {
        PBpushError("tableRead", 87, "symbol");
        return -2;
      }
      symbol = PBcopyStr(text.c_str());
      if (!symbol) return -2;
    }
    long value = 0;
    if (!in.number(&value) || value < INT_MIN || value > INT_MAX || wdbTableGrow(t, i) != 0) {
      std::free(symbol);
      PBpushError("tableRead", 87, "value");
      return -2;
    }
    t->symbols[i] = symbol;
    t->values[i] = static_cast<int>(value);
    t->length = i + 1;
  }
  return 0;
}

int wdbTablePrintText(const WDBsymbolTable* t, wdb::TextOut& out) {
  for (int i = 0; i < t->length; ++i) {
    size_t n = t->symbols[i] ? std::strlen(t->symbols[i]) : 0;
    if (!out.line(static_cast<long>(n))) return -2;
    if (n > 0 && (!out.put(t->symbols[i], static_cast<long>(n)) || !out.put("\n", 1))) return -2;
    if (!out.line(t->values[i])) return -2;
  }
  return 0;
}

int tableRead(WDBsymbolTable* table, FILE* stream) {
  wdb::FileIn in(stream);
  return wdbTableReadText(table, in);
}

int tablePrint(const WDBsymbolTable* table, FILE* stream) {
  wdb::FileOut out(stream);
  return wdbTablePrintText(table, out);
}
