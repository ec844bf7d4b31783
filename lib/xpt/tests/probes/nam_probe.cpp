// Loads hierarchy name files in processes of their own, for the tests that
// must watch a corrupt file end the process.
//   nam_probe load <file> <nets> <elements> [dump]
//       loads the file (read_nam), prints "loaded <models> <components>" and
//       exits 0; a corrupt file ends the process with status 2.
//   nam_probe fuzz <nets> <elements> <file>...
//       loads each file in a child process that then runs every query over
//       the loaded hierarchy; prints one line per file: the child's exit
//       status, or 128 + the signal that ended it (a crash, or the 20-second
//       alarm of an endless load).
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_nam.h"
#include "lib/xpt/xpt_nam_query.h"

namespace {

void set_counts(const char* nets, const char* elements) {
  kyp_env.ckt_nets = std::atoi(nets);
  kyp_env.ckt_elements = std::atoi(elements);
}

int load(const char* file, int dump) {
  int fd = ::open(file, O_RDONLY);
  if (fd < 0) return 3;
  read_nam(fd, dump);
  ::close(fd);
  return 0;
}

// Every query over what was loaded, then the release.
void exercise() {
  int C = xpt_nam_data.comp_count;
  for (int c = 0; c <= C; ++c) {
    xpt_nam_inst* inst = get_nam_data_for_comp(c, 1);
    for (xpt_nam_port* p = inst->ports; p; p = p->next) {
      std::string name = inst->path ? std::string(inst->path) + "." + p->name : p->name;
      get_netnum_from_netname(name.c_str(), 1);
      int model = 0, port = 0;
      bGetModelPortFromNet(inst->path, p->net, &model, &port);
    }
    xpt_free_nam_inst(inst);
    xpt_get_nam_scomp_name(c);
  }
  xpt_free_nam_inst(xpt_get_all_hier_struct(nullptr));
  for (int m = 0; m <= xpt_nam_data.model_count + 1; ++m) {
    const char* name = xpt_get_nam_smodel_name(m);
    if (name) xpt_free_nam_inst(get_all_inst_struct(name, 1, 0));
    xpt_get_nam_port_name(m, 0);
    xpt_get_nam_model_flag(m);
  }
  xpt_free_nam_data();
}

}  // namespace

int main(int argc, char** argv) {
  xpt_init_xpt_env("probe", "Hierarchy Probe", KYP_RELEASE_STRING, "Loads hierarchy name files.");
  if (argc < 2) return 9;
  std::string what = argv[1];
  if (what == "load" && argc >= 5) {
    set_counts(argv[3], argv[4]);
    int rc = load(argv[2], argc > 5);
    if (rc != 0) return rc;
    std::printf("loaded %d %d\n", xpt_nam_data.model_count, xpt_nam_data.comp_count);
    return 0;
  }
  if (what == "fuzz" && argc >= 4) {
    set_counts(argv[2], argv[3]);
    std::fflush(stdout);
    for (int i = 4; i < argc; ++i) {
      pid_t pid = fork();
      if (pid < 0) return 8;
      if (pid == 0) {
        int null_fd = ::open("/dev/null", O_WRONLY);
        dup2(null_fd, 1);  // standard error stays: a sanitizer report lands there
        alarm(20);
        if (load(argv[i], 0) != 0) _exit(3);
        exercise();
        std::fflush(stdout);
        _exit(0);
      }
      int status = 0;
      while (waitpid(pid, &status, 0) < 0) {
      }
      int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      std::printf("%d\n", code);
    }
    return 0;
  }
  return 9;
}
