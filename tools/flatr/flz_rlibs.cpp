/*
 * Finds the behaviour files of loaded modules, numbers their behaviour components and builds the
 * link library from the result. flzReadBehaviourFiles collects process names and object paths and
 * sets behav_model, which flzNumberBehaviourComps checks before it hands out numbers, so it must
 * run first for each module. process_list, object_list and flz_next_process grow over the whole
 * run, and flzBuild_SimLib consumes the two lists at the end. Library lookups go through libfile
 * over the directories set by build_resource_libs.
 */
#include "tools/flatr/flz_rlibs.h"
#include "tools/flatr/flz_log.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "tools/flatr/flz_messages.h"
#include "vhcc/xht/xht_file.h"

std::optional<flz_rlib_list> flz_rlibs;
std::string filename;
std::vector<flz_process> process_list;
std::vector<std::string> object_list;
int flz_next_process = 128;

namespace {

// The cast to unsigned char is needed because tolower is undefined for negative values other than
// EOF.
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Runs `argv` (argv[0] the program's path) without a shell and returns its
// exit status (128 + signal when killed, 127 when it could not start).
int run_program(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  // The pointers refer to the strings in argv, which must stay unchanged until the child has
  // started; execv needs the closing null.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // Puts text buffered so far ahead of anything the child prints.
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) return 127;
  // If execv returns, the start failed; _exit then ends the child without running the parent's
  // exit handlers.
  if (pid == 0) {
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  // A signal can interrupt the wait, so EINTR only repeats it.
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return 127;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 127;
}

bool put(FILE* f, const std::string& s) { return std::fwrite(s.data(), 1, s.size(), f) == s.size(); }

}  // namespace

void build_resource_libs(const char* path) {
  if (!path) return;
  flz_rlib_list list;
  std::string p(path);
  size_t from = 0;
  for (;;) {
    // "a:b/" gives "a/" and "b/"; the last part has no colon after it and ends the loop.
    const size_t colon = p.find(':', from);
    std::string dir = p.substr(from, colon == std::string::npos ? std::string::npos : colon - from);
    if (dir.empty() || dir.back() != '/') dir += '/';
    list.dirs.push_back(dir);
    if (colon == std::string::npos) break;
    from = colon + 1;
  }
  flz_rlibs = std::move(list);
}

bool is_rlib_specified() { return flz_rlibs.has_value(); }

std::optional<std::string> libfile(const std::string& name, const std::string& extension) {
  if (!flz_rlibs) return std::nullopt;
  const std::string tail = lower(name) + "." + lower(extension);
  // The directory order decides between duplicates. On a miss, filename keeps the path of the last
  // hit.
  for (const std::string& dir : flz_rlibs->dirs) {
    std::string path = dir + tail;
    if (file_exist(path.c_str())) {
      filename = path;
      return path;
    }
  }
  return std::nullopt;
}

void flzReadBehaviourFiles(flz_smodel* m, FILE* plb, flz_state* options) {
  if (plb) {
    // Lines of any length; from each line "%d %s" the name is kept.
    std::string line;
    // An int, so that EOF stays distinct from a byte of value 255.
    int c;
    bool more = true;
    while (more) {
      line.clear();
      while ((c = std::fgetc(plb)) != EOF && c != '\n') line.push_back(static_cast<char>(c));
      more = c != EOF;
      // Ends the loop after a final newline; a last line without one is still parsed.
      if (line.empty() && !more) break;
      std::istringstream in(line);
      long number;
      std::string name;
      // The number is only checked for presence. A name's position in the list decides which
      // component gets it, and lines that do not parse take no position.
      if (in >> number >> name) m->process_names.push_back(name);
    }
    std::fclose(plb);
    m->process_count = static_cast<int>(m->process_names.size());
  }
  std::optional<std::string> object;
  // A library module's object is searched in the library directories, any other one in the current
  // directory under the lower-case name.
  if (m->library) {
    object = libfile(m->name, "o");
  } else {
    object = lower(m->name) + ".o";
  }
  bool have_object = false;
  if (object) {
    if (FILE* f = std::fopen(object->c_str(), "r")) {
      std::fclose(f);
      flz_log_input(*object);
      object_list.push_back(*object);
      have_object = true;
    }
  }
  // plb is already closed here and serves only to tell whether a process list was given.
  if (have_object && plb) {
    options->behav_model = 1;
  } else if (have_object) {
    flzError(-705, m->name + ".plb", m->name);
  } else if (plb) {
    flzError(-704, m->name + ".o", m->name);
  } else {
    options->behav_model = 0;
  }
}

// Overwrites type words in place. The new numbers start at 128 themselves, so a second call on the
// same records would number them again.
void flzNumberBehaviourComps(flz_smodel* m, flz_state* options) {
  if (!options->behav_model) return;
  const int first = flz_next_process;
  for (size_t i = 0; i < m->comp_offsets.size(); ++i) {
    unsigned char* rec = flz_comp(m, i);
    const int32_t type = flz_word(rec, 1);
    if (type < 128 || type > 1024) continue;
    const int number = flz_next_process;
    // With 130 as the first free number, the module's first two behaviour components become 130
    // and 131 and take names 0 and 1.
    const int k = number - first;
    if (k >= m->process_count)
      flzError(-733, "behaviour component", k + 1, m->process_count, m->name);
    flz_set_word(rec, 1, number);
    process_list.push_back({m->process_names[static_cast<size_t>(k)], number});
    ++flz_next_process;
  }
}

void flzBuild_SimLib(flz_state* options) {
  const std::string tmp = "linkage.c.tmp";
  FILE* f = std::fopen(tmp.c_str(), "w");
  if (!f) flzError(-724, "linkage.c");
  std::string text;
  char line[64];
  // The names go into the C source unchanged, so each has to be a valid C identifier.
  for (const flz_process& p : process_list) text += "void " + p.name + "();\n";
  text += "\nextern void        (*apf[]) ();\nextern char         *apf_name[];\nextern unsigned char debug;\n\n"
          "init_apf()\n{\n";
  // Slot i belongs to process number 128 + i, because numbers and list entries are added together.
  for (size_t i = 0; i < process_list.size(); ++i) {
    std::snprintf(line, sizeof line, "    apf[%3d] = ", static_cast<int>(i));
    text += line + process_list[i].name + ";\n";
  }
  text += "\n";
  for (size_t i = 0; i < process_list.size(); ++i) {
    std::snprintf(line, sizeof line, "    apf_name[%3d] = \"", static_cast<int>(i));
    text += line + process_list[i].name + "\";\n";
  }
  text += "\n    if (debug >= 2)\n    {\n";
  for (const flz_process& p : process_list) text += "        printf(\"Linking vhcc model: " + p.name + "\\n\");\n";
  text += "    }\n}\n";
  const bool written = put(f, text);
  // The close result counts too, since buffered text may fail to reach the file only then.
  if ((std::fclose(f) != 0) | !written) {
    std::remove(tmp.c_str());
    flzError(-713);
  }
  if (std::rename(tmp.c_str(), "linkage.c") != 0) {
    std::remove(tmp.c_str());
    flzError(-713);
  }

  const int cc = run_program({"/bin/cc", "-c", "linkage.c"});
  if (cc != 0) flzError(-700, cc);

  // Archive under a temporary name so that a failing ar leaves the old
  // library in place.
  const std::string archive_tmp = "libvhcc.a.tmp";
  // "ar rc" adds to an existing archive, so a leftover temporary one would pass on its old
  // members.
  std::remove(archive_tmp.c_str());
  std::vector<std::string> ar = {"/bin/ar", "rc", archive_tmp, "linkage.o"};
  // The objects follow linkage.o with the newest first.
  for (auto it = object_list.rbegin(); it != object_list.rend(); ++it) ar.push_back(*it);
  const int status = run_program(ar);
  if (status != 0) {
    std::remove(archive_tmp.c_str());
    flzError(-700, status);
  }
  if (std::rename(archive_tmp.c_str(), "libvhcc.a") != 0) {
    std::remove(archive_tmp.c_str());
    flzError(-713);
  }
  options->behav_model = 0;
  std::remove("linkage.o");
}
