// File-name helpers and the banner line (see sim_file_names.h).
#include "sim/sim_file_names.h"

#include <cstring>
#include <string>

#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_syscalls.h"
#include "sim/sim_control_settings.h"

namespace {

// The one path buffer of sim_sysfile and sim_outmodelfile.
std::string path_buffer;

}  // namespace

// A null base leaves out the dot as well. Neither argument may point into the shared buffer, which
// is cleared before they are read.
char* sim_sysfile(const char* base, const char* ext) {
  path_buffer.clear();
  if (base != nullptr) path_buffer.append(base).push_back('.');
  path_buffer.append(ext != nullptr ? ext : "");
  return path_buffer.data();
}

// With model "m1", output model "out/m2" and name "a.log", the result is "out/a.log".
char* sim_outmodelfile(char* name) {
  if (name == nullptr || *name == '\0') return name;
  if (name[0] == '.' || std::strchr(name, '/') != nullptr) return name;
  if (modelname == nullptr || out_modelname == nullptr || std::strcmp(modelname, out_modelname) == 0) return name;
  const char* slash = std::strrchr(out_modelname, '/');
  // Built in a local string first, because name may itself lie in path_buffer, for example as a
  // result of sim_sysfile.
  std::string result = slash != nullptr ? std::string(static_cast<const char*>(out_modelname), slash + 1) : std::string();
  result += name;
  path_buffer = result;
  return path_buffer.data();
}

// The name must not be null. The returned block may differ from current, so the caller has to
// store it back.
char* make_file_name(const char* name, char* current) {
  const size_t len = std::strlen(name);
  if (current != nullptr && std::strlen(current) >= len) {
    // The name may be a part of current, hence memmove; on the longer path below it cannot be,
    // since no tail of a string exceeds the string.
    std::memmove(current, name, len + 1);
    return current;
  }
  const size_t old = current != nullptr ? std::strlen(current) + 1 : 0;
  char* copy = static_cast<char*>(current != nullptr ? m_realloc(current, len + 5, old) : m_alloc(len + 5));
  std::memcpy(copy, name, len + 1);
  return copy;
}

void version_info_file(FILE* stream) {
  if (stream == nullptr) return;
  // The first flag set decides. Every format must take the same three strings: release, model name
  // and date.
  const char* format = natg_flag       ? "KYP/ATG       Test Generator %s %s %s\n"
                       : tap_flag      ? "KYP/VAV       Compiler %s %s %s\n"
                       : kyp_duve_flag ? "KYP/VEZI      Testability Advisor %s %s %s\n"
                       : kyp_tap_flag  ? "KYP/VAV      Testability Advisor %s %s %s\n"
                       : iddq_flag     ? "KYP/IDDQ      Simulator %s %s %s\n"
                       : fault_sim_flag ? "KYP/VOZO      Simulator %s %s %s\n"
                                        : "KYP/LSIM      Simulator %s %s %s\n";
  std::fprintf(stream, format, KYP_RELEASE_STRING, modelname != nullptr ? modelname : "",
               xpt_ctime(xpt_time()));
}

