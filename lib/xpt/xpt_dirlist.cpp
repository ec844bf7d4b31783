// Directory listing and wildcard iteration: see xpt_dirlist.h.
#include "lib/xpt/xpt_dirlist.h"

#include <dirent.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "lib/xpt/xpt_wild.h"

namespace {

// The last listing: the names, and the null-terminated array over them.
std::vector<std::string> listed_names;
std::vector<char*> listed_array;

// The wildcard iteration: whether one is set up, and the index in the
// listing of the next name to try.
bool wild_ready = false;
std::size_t wild_next = 0;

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

int xpt_init_wild_file(const char* directory, const char* expression, xpt_wild_report_fn report) {
  wild_ready = false;
  wild_next = 0;
  if (!xpt_dir_contents(directory)) return report ? report("directory could not be opened.", expression) : -1;
  if (!expression || xpt_regcomp(expression) != 0) return report ? report("xpt_regcomp error", expression) : -1;
  wild_ready = true;
  return 0;
}

const char* xpt_next_wild_file() {
  if (!wild_ready) return nullptr;
  // The listing may have been replaced since: the cursor stays inside it.
  while (wild_next + 1 < listed_array.size()) {
    const char* name = listed_array[wild_next++];
    if (xpt_regexec(name)) return name;
  }
  wild_ready = false;
  return nullptr;
}
