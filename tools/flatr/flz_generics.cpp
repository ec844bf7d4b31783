#include "tools/flatr/flz_generics.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "lib/xpt/xpt_endian.h"
#include "lib/xpt/xpt_prim.h"
#include "tools/flatr/flz_messages.h"

namespace {

// Generic words of a leaf type: the primitive table's count for primitives, 7
// for user-defined primitives, -1 for any other type.
int leaf_generic_count(int32_t type) {
  if (type >= 1 && type <= 127) {
    const kyp_prim_desc* d = xpt_GetPrimitive(type);
    return d ? d->generic_words : 0;
  }
  if (type >= KYP_UDP_FIRST && type <= KYP_UDP_LAST) return 7;
  return -1;
}

// The decimal text of a parent's value for generic `name` of module m, or
// "0" (marking the expression failed) when m does not declare it.
std::string flzGenericValueText(const std::string& name, flz_smodel* m, const std::vector<int32_t>& parent,
                                bool& failed) {
  if (m->generic_table) {
    const char* hit = xhtLookupEntry(m->generic_table, name.c_str());
    if (xht_error_of(hit) == 0 && hit) {
      int32_t index = 0;
      std::memcpy(&index, hit, 4);
      if (index >= 0 && static_cast<size_t>(index) < parent.size())
        return std::to_string(parent[static_cast<size_t>(index)]);
      failed = true;
      return "0";
    }
  }
  if (!m->generic_error) flzError(-408, name, m->name);
  failed = true;
  return "0";
}

}  // namespace

std::string flzSubstGenerics(const std::string& expr, flz_smodel* m, const std::vector<int32_t>* parent) {
  std::string out;
  out.reserve(expr.size());
  bool failed = false;
  size_t i = 0;
  while (i < expr.size()) {
    const unsigned char c = static_cast<unsigned char>(expr[i]);
    if (xrDigit(c) || c == ' ' || c == '*' || c == '+' || c == '-' || c == '/') {
      out += static_cast<char>(c);
      ++i;
    } else if (c == '\0') {
      ++i;
    } else if (xrLetter(c) || c == '\\') {
      size_t end = expr.find(' ', i);
      if (end == std::string::npos) end = expr.size();
      const std::string name(expr, i, end - i);
      if (parent) {
        out += flzGenericValueText(name, m, *parent, failed);
      } else {
        out += '0';
        failed = true;
      }
      i = end;
    } else {
      flzError(-715, expr);
    }
  }
  if (!m->generic_error) m->generic_error = failed ? 1 : 0;
  return out;
}

namespace {

// An expression that under- or overflows the 256-value stack ends the run
// with status 255; the exit handlers remove the outputs' temporaries.
[[noreturn]] void stack_fault(const char* text) {
  std::fputs(text, stderr);
  std::exit(255);
}

}  // namespace

int32_t xrEvalPostfix(const std::string& text) {
  // Values are kept in 64 bits so that a result outside 32 bits is seen.
  std::vector<int64_t> stack;
  auto push = [&](int64_t v) {
    if (stack.size() == 256) stack_fault("Stack runs out of memory, exiting...\n");
    if (v < INT32_MIN || v > INT32_MAX) flzError(-715, text);
    stack.push_back(v);
  };
  auto pop = [&]() -> int64_t {
    if (stack.empty()) stack_fault("Trying to pop off empty stack, exiting...\n");
    const int64_t v = stack.back();
    stack.pop_back();
    return v;
  };
  int64_t number = 0;
  int sign = 1;
  bool pending = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (xrDigit(c)) {
      number = number * 10 + (c - '0');
      if (number > int64_t{INT32_MAX} + 1) flzError(-715, text);
      pending = true;
    } else if (c == ' ') {
      if (pending) push(sign * number);
      number = 0;
      sign = 1;
      pending = false;
    } else if (c == '*' || c == '+' || c == '/') {
      const int64_t e = pop();
      const int64_t g = pop();
      if (c == '/' && e == 0) flzError(-715, text);
      push(c == '*' ? g * e : c == '+' ? g + e : g / e);
      number = 0;
      sign = 1;
      pending = false;
    } else if (c == '-') {
      if (i + 1 == text.size() || text[i + 1] == ' ') {
        const int64_t e = pop();
        const int64_t g = pop();
        push(g - e);
        number = 0;
        sign = 1;
        pending = false;
      } else {
        sign = -1;
      }
    } else {
      return -1;
    }
  }
  if (pending) {
    const int64_t v = sign * number;
    if (v < INT32_MIN || v > INT32_MAX) flzError(-715, text);
    return static_cast<int32_t>(v);
  }
  return static_cast<int32_t>(pop());
}

int flzGetGenerics(const unsigned char* rec, const flz_smodel* inst_model, flz_smodel* m, std::vector<int32_t>& out,
                   const std::vector<int32_t>* parent) {
  const int32_t type = flz_word(rec, 1);
  int c = 0;
  if (inst_model) {
    c = inst_model->generics;
  } else {
    c = leaf_generic_count(type);
    if (c < 0) c = 0;
  }
  out.assign(static_cast<size_t>(c), 0);
  if ((type == PULLUP || type == PULLDOWN) && !inst_model && c >= 1) out[0] = 1;
  const int pins = flz_word(rec, 2);
  const int32_t s = flz_word(rec, 3 + 2 * pins);
  const int32_t n = flz_word(rec, 4 + 2 * pins);
  if (c >= 1) {
    // The loader checked every counted text to lie inside the record.
    size_t pos = 20 + 8 * static_cast<size_t>(pins) + static_cast<size_t>(s);
    const int todo = n < c ? n : c;
    for (int i = 0; i < todo; ++i) {
      const int16_t len = xpt_get_be16s(rec + pos);
      const std::string expr(reinterpret_cast<const char*>(rec + pos + 2), static_cast<size_t>(len));
      pos += 2 + static_cast<size_t>(len);
      out[static_cast<size_t>(i)] = xrEvalPostfix(flzSubstGenerics(expr, m, parent));
    }
  }
  if (n == 0 || n == c || n == 2) return 0;
  return n < c ? -108 : -109;
}

void flzAssignGenerics(std::vector<unsigned char>& rec, const std::vector<int32_t>& values, const flz_smodel* m) {
  const int32_t type = flz_word(rec.data(), 1);
  const int count = leaf_generic_count(type);
  if (count < 0) flzError(-716, "flzAssignGenerics");
  const int pins = flz_word(rec.data(), 2);
  const size_t size = static_cast<size_t>(pins) * 8 + static_cast<size_t>(count) * 4 + 12;
  rec.resize(size, 0);
  flz_set_word(rec.data(), 0, static_cast<int32_t>(size));
  for (int i = 0; i < count; ++i) {
    const int32_t v = static_cast<size_t>(i) < values.size() ? values[static_cast<size_t>(i)] : 0;
    flz_set_word(rec.data(), 3 + 2 * pins + i, v);
    if (v < 0) flzError(-110, m->name, v);
  }
}

void flzTopLevelGens(flz_smodel* top, std::vector<unsigned char>& rec) {
  std::vector<int32_t> values;
  const int code = flzGetGenerics(rec.data(), nullptr, top, values, nullptr);
  if (code != 0) flzError(code, top->name);
  flzAssignGenerics(rec, values, top);
}
