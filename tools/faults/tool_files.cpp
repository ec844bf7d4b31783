// Input names and output guards of the fault-list tools (see tool_files.h).
#include "tools/faults/tool_files.h"

#include <sys/stat.h>

#include <cstdio>

#include "lib/xpt/xpt_fileguard.h"

// Resolves input names to readable paths and stops an output from landing on an input. The first
// path that stat finds is final: a directory named top hides top.flt, because the extension is
// tried only when the plain name is missing.
std::string find_input(const std::string& name, const char* ext, const char* program) {
  struct stat st;
  std::string path = name;
  if (::stat(path.c_str(), &st) != 0) {
    // A null ext limits the search to the name as written.
    if (!ext) return "";
    path = name + ext;
    if (::stat(path.c_str(), &st) != 0) return "";
  }
  std::string why;
  if (!xpt_require_regular(path, &why)) {
    std::fprintf(stderr, "%s: %s %s, not read\n", program, path.c_str(), why.c_str());
    return "";
  }
  return path;
}

bool refuse_output_over_input(const std::string& output, const std::vector<std::string>& inputs,
                              const char* program) {
  std::string which;
  if (!xpt_output_is_input(output, inputs, &which)) return false;
  std::fprintf(stderr, "%s: output file %s is the input file %s, nothing written\n", program, output.c_str(),
               which.c_str());
  return true;
}
