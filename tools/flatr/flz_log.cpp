#include "tools/flatr/flz_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "lib/xpt/xpt_fileguard.h"
#include "tools/flatr/flz_messages.h"

namespace {

struct log_state {
  std::string path;
  int fd = -1;              // the log, open without truncation until started
  char* buffer = nullptr;   // the memory stream's text
  std::size_t size = 0;
  bool started = false;
  std::vector<std::string> inputs;
};

log_state& state() {
  static log_state s;
  return s;
}

[[noreturn]] void refuse(const std::string& output, const std::string& input) {
  std::fprintf(stderr, "h***flz: The output file %s is the input file %s: nothing was written.\n", output.c_str(),
               input.c_str());
  std::fputs("\n*** FATAL ERROR in Flatr --- CANNOT CONTINUE *****\n\n", stderr);
  std::exit(44);
}

}  // namespace

void flz_log_open(const std::string& path) {
  log_state& s = state();
  s.path = path;
  s.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (s.fd < 0) flzError(-724, path);
  err_file = ::open_memstream(&s.buffer, &s.size);
  if (!err_file) flzError(-725, 0);
}

void flz_log_input(const std::string& path) {
  log_state& s = state();
  for (const std::string& p : s.inputs)
    if (p == path) return;
  s.inputs.push_back(path);
}

void flz_log_start(const std::vector<std::string>& outputs) {
  log_state& s = state();
  if (s.started || s.fd < 0) return;
  s.started = true;
  std::vector<std::string> all = outputs;
  all.insert(all.begin(), s.path);
  std::string output, input;
  if (xpt_outputs_over_inputs(all, s.inputs, &output, &input)) {
    if (err_file) std::fclose(err_file);
    err_file = nullptr;
    refuse(output, input);
  }
  // Closing the memory stream leaves its text in s.buffer.
  if (err_file) std::fclose(err_file);
  err_file = nullptr;
  FILE* log = ::ftruncate(s.fd, 0) == 0 ? ::fdopen(s.fd, "w") : nullptr;
  if (!log) {
    std::free(s.buffer);
    s.buffer = nullptr;
    flzError(-724, s.path);
  }
  s.fd = -1;  // owned by the stream now
  if (s.buffer && s.size > 0) std::fwrite(s.buffer, 1, s.size, log);
  std::free(s.buffer);
  s.buffer = nullptr;
  err_file = log;
}

bool flz_log_close() {
  flz_log_start();
  if (!err_file) return true;
  const bool ok = std::fflush(err_file) == 0 && !std::ferror(err_file);
  const bool closed = std::fclose(err_file) == 0;
  err_file = nullptr;
  return ok && closed;
}
