// Directory listing and wildcard iteration: see xpt_dirlist.h.
#include "lib/xpt/xpt_dirlist.h"

#include <dirent.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The last listing: the names, and the null-terminated array over them.
std::vector<std::string> listed_names;
std::vector<char*> listed_array;

}  // namespace

char** xpt_dir_contents(const char* directory) {
  DIR* dir = directory ? opendir(directory) : nullptr;
  if (!dir) return nullptr;
  std::vector<std::string> names;
  while (const dirent* e = readdir(dir)) names.emplace_back(e->d_name);
  closedir(dir);
  std::sort(names.begin(), names.end());
  listed_names = std::move(names);
  listed_array.clear();
  for (auto& n : listed_names) listed_array.push_back(n.data());
  listed_array.push_back(nullptr);
  return listed_array.data();
}
