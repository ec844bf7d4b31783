// Run-time interpretation of printf-style message formats over typed
// arguments (see vcfmt.h).
#include "lib/vcmsg/vcfmt.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vc {

std::int64_t FmtArg::as_int() const {
  switch (kind_) {
    case Kind::Int:
    case Kind::Char: return i_;
    case Kind::UInt: return static_cast<std::int64_t>(u_);
    case Kind::Real: return static_cast<std::int64_t>(d_);
    case Kind::Text: return std::strtoll(std::string(s_).c_str(), nullptr, 10);
  }
  return 0;
}

std::uint64_t FmtArg::as_uint() const {
  switch (kind_) {
    case Kind::UInt: return u_;
    default: return static_cast<std::uint64_t>(as_int());
  }
}

double FmtArg::as_real() const {
  switch (kind_) {
    case Kind::Real: return d_;
    case Kind::UInt: return static_cast<double>(u_);
    case Kind::Text: return std::strtod(std::string(s_).c_str(), nullptr);
    default: return static_cast<double>(i_);
  }
}

std::string FmtArg::as_text() const {
  char buf[64];
  switch (kind_) {
    case Kind::Text: return std::string(s_);
    case Kind::Char: return std::string(1, static_cast<char>(i_));
    case Kind::Int: std::snprintf(buf, sizeof buf, "%" PRId64, i_); return buf;
    case Kind::UInt: std::snprintf(buf, sizeof buf, "%" PRIu64, u_); return buf;
    case Kind::Real: std::snprintf(buf, sizeof buf, "%g", d_); return buf;
  }
  return {};
}

namespace {

// Prints one numeric or character conversion through snprintf with a
// conversion text rebuilt from the parsed flags, width and precision and the
// C type that matches the captured argument.
template <class T>
void append_c(std::string& out, const std::string& spec, T value) {
  int n = std::snprintf(nullptr, 0, spec.c_str(), value);
  if (n <= 0) return;
  std::string buf(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(buf.data(), buf.size(), spec.c_str(), value);
  buf.resize(static_cast<std::size_t>(n));
  out += buf;
}

}  // namespace

std::string vcformat(std::string_view format, std::initializer_list<FmtArg> args) {
  std::string out;
  out.reserve(format.size() + 32);
  const FmtArg* next = args.begin();
  const FmtArg* end = args.end();
  std::size_t i = 0;
  while (i < format.size()) {
    char c = format[i];
    if (c != '%') {
      out += c;
      ++i;
      continue;
    }
    std::size_t start = i++;
    if (i < format.size() && format[i] == '%') {
      out += '%';
      ++i;
      continue;
    }
    std::string flags;
    while (i < format.size() && std::strchr("-+ #0", format[i])) flags += format[i++];
    std::string width;
    while (i < format.size() && format[i] >= '0' && format[i] <= '9') width += format[i++];
    std::string precision;
    bool has_precision = false;
    if (i < format.size() && format[i] == '.') {
      has_precision = true;
      ++i;
      while (i < format.size() && format[i] >= '0' && format[i] <= '9') precision += format[i++];
    }
    while (i < format.size() && std::strchr("hlLqjzt", format[i])) ++i;
    if (i >= format.size()) {  // a lone '%' at the end: print it as written
      out.append(format.substr(start));
      break;
    }
    char conv = format[i++];
    std::string base = "%" + flags + width + (has_precision ? "." + precision : "");
    if (!std::strchr("diuxXocsfeEgG", conv)) {  // unknown conversion: print as written
      out.append(format.substr(start, i - start));
      continue;
    }
    if (next == end) continue;  // missing argument: prints nothing
    const FmtArg& a = *next++;
    switch (conv) {
      case 'd':
      case 'i':
        if (a.kind() == FmtArg::Kind::Text) {
          append_c(out, base + "s", a.as_text().c_str());
        } else if (a.kind() == FmtArg::Kind::UInt) {
          append_c(out, base + PRIu64, a.as_uint());
        } else {
          append_c(out, base + PRId64, a.as_int());
        }
        break;
      case 'u': append_c(out, base + PRIu64, a.as_uint()); break;
      case 'x': append_c(out, base + PRIx64, a.as_uint()); break;
      case 'X': append_c(out, base + PRIX64, a.as_uint()); break;
      case 'o': append_c(out, base + PRIo64, a.as_uint()); break;
      case 'c':
        if (a.kind() == FmtArg::Kind::Text) {
          append_c(out, base + "s", a.as_text().c_str());
        } else {
          append_c(out, base + "c", static_cast<int>(static_cast<unsigned char>(a.as_int())));
        }
        break;
      case 's': append_c(out, base + "s", a.as_text().c_str()); break;
      default: append_c(out, base + conv, a.as_real()); break;
    }
  }
  return out;
}

}  // namespace vc
