// The program environment (see xpt_env.h).
#include "lib/xpt/xpt_env.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

#include "lib/xpt/xpt_err.h"
#include "lib/xpt/xpt_prim.h"
#include "lib/xpt/xpt_syscalls.h"

// The one record that the functions below fill and xpt_err reads: product and prog_id go into each
// message prefix, so a message printed before xpt_init_xpt_env has both words empty.
kyp_env_rec kyp_env;

namespace {

std::string upper(std::string s) {
  // The cast to unsigned char is needed because toupper is undefined for negative values other
  // than EOF, which a plain char above 127 may become.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string kyp_root() {
  const char* root = std::getenv("KYP_ROOT");
  return root ? root : "/kyp";
}

// Writes root + "/" + sub into the caller's buffer.
char* install_dir(char* buffer, unsigned size, const char* sub) {
  // Sizes above 60 also keep the unsigned "size - 6" in the message below from wrapping around.
  if (!buffer || size <= 60) return buffer;
  std::string root = kyp_root();
  // The 5 covers the slash, a three-letter `sub` and the terminator. With size 64 a root of 58
  // characters passes and one of 59 is refused, which matches the "size - 6" reported. A longer
  // `sub` needs a larger allowance.
  if (root.size() + 5 >= size) {
    xpt_err(stdout, XPT_ERROR, 500028, "KYP_ENV: KYP_ROOT '%s' is too long (%zu characters, at most %u).\n",
            root.c_str(), root.size(), size - 6);
    xpt_exit(91);
  }
  std::snprintf(buffer, size, "%s/%s", root.c_str(), sub);
  return buffer;
}

// A path without a slash comes back whole; one that ends in a slash, such as "/", gives the empty
// text, which callers must check for.
std::string last_component(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

const char* xpt_init_xpt_env(const char* prog_id, const char* long_name, const char* release,
                             const char* description) {
  // A failed copy is only noted here, so that the other fields are still reset and the primitive
  // table is still built before the message is printed.
  bool copied = true;
  try {
    std::string id = prog_id ? prog_id : "";
    kyp_env.product = "KYP";
    kyp_env.prog_id = upper(id);
    kyp_env.prog_id_lower = lower(id);
  } catch (const std::bad_alloc&) {
    copied = false;
  }
  kyp_env.long_name = long_name;
  kyp_env.release = release;
  kyp_env.description = description;
  kyp_env.debug_level = 0;
  kyp_env.vhdl_names = 0;
  kyp_env.vhdl_names_2 = 0;
  kyp_env.nam_loaded = 0;
  kyp_env.check_nnm_file = 0;
  kyp_env.ckt_name.clear();
  xpt_init_kyp_prim();
  if (!copied) std::printf("ERROR: xpt_init_xpt_env out of memory (malloc)\n");
  return prog_id;
}

void xpt_set_xpt_env_ckt(const char* ckt_name, int32_t vhdl_names, int32_t vhdl_names_2) {
  try {
    kyp_env.ckt_name = ckt_name ? ckt_name : "";
  } catch (const std::bad_alloc&) {
    xpt_err(stdout, XPT_ERROR, 500020, "KYP_ENV INIT CKT: out of memory (malloc).\n");
    xpt_exit(91);
  }
  kyp_env.vhdl_names = vhdl_names;
  kyp_env.vhdl_names_2 = vhdl_names_2;
}

char* xpt_getkypbind(char* buffer, unsigned size) { return install_dir(buffer, size, "bin"); }

char* xpt_getkyplibd(char* buffer, unsigned size) { return install_dir(buffer, size, "lib"); }

std::string xpt_kyp_bin_dir() { return kyp_root() + "/bin"; }

std::string xpt_kyp_lib_dir() { return kyp_root() + "/lib"; }

char* xpt_gethomed(char* buffer, size_t size) {
  if (!buffer || size == 0) return buffer;
  const char* home = std::getenv("HOME");
  // The strict comparison leaves room for the terminator: a HOME of 7 characters needs a size of
  // 8.
  if (home && std::strlen(home) < size) {
    std::memcpy(buffer, home, std::strlen(home) + 1);
  } else {
    buffer[0] = '\0';
  }
  return buffer;
}

char* xpt_getcwd(char* buffer, size_t size) {
  if (!buffer || size == 0) return buffer;
  // getcwd returns null when the path does not fit, so callers must test the result and not the
  // buffer.
  return getcwd(buffer, size);
}

std::string kyp_sysfile(const char* name, const char* ext) {
  std::string s = name ? name : "";
  s += '.';
  if (ext) s += ext;
  return s;
}

std::string xpt_flatr_sysfile(const char* name, const char* ext) { return lower(kyp_sysfile(name, ext)); }

std::string xpt_dup_strip_sysfile(const char* name, const char* ext) {
  if (!name) return {};
  std::string s = name;
  std::string_view e = ext ? ext : "";
  // Only one leading dot is dropped. A null or empty `ext` matches an empty ending, so "top."
  // becomes "top".
  if (!e.empty() && e.front() == '.') e.remove_prefix(1);
  auto dot = s.rfind('.');
  if (dot != std::string::npos && lower(s.substr(dot + 1)) == lower(std::string(e))) s.erase(dot);
  return s;
}

std::string xpt_default_modelname(const char* ext) {
  std::string e = ext ? ext : "";
  if (e.size() + 1 >= 1024) return {};
  std::string cwd;
  {
    std::string buf(4096, '\0');
    // ERANGE means that the path did not fit, so the buffer doubles (4096, 8192, ...) and the call
    // is repeated; other errors give no default name.
    while (!getcwd(buf.data(), buf.size())) {
      if (errno != ERANGE) return {};
      buf.resize(buf.size() * 2);
    }
    // Assigning through c_str() stops at the terminator and drops the unused rest of the buffer.
    cwd = buf.c_str();
  }
  if (cwd.find('/') == std::string::npos) return {};
  std::string candidate = last_component(cwd);
  // In "/work/alu/run" with "ckt" this tries "run.ckt", then "alu.ckt" below. Both names are
  // relative, so both are looked up in the working directory. In "/" the candidate is empty and is
  // skipped.
  if (!candidate.empty() && xpt_read_access((candidate + "." + e).c_str())) return candidate;
  cwd.erase(cwd.rfind('/'));
  candidate = last_component(cwd);
  if (!candidate.empty() && xpt_read_access((candidate + "." + e).c_str())) return candidate;
  return {};
}

char* xpt_get_default_modelname(char* buffer, size_t size, const char* ext) {
  if (!buffer || size == 0) return buffer;
  buffer[0] = '\0';
  std::string name = xpt_default_modelname(ext);
  // A name that does not fit is no default at all (a cut name would be wrong).
  if (name.size() < size) std::memcpy(buffer, name.c_str(), name.size() + 1);
  return buffer;
}
