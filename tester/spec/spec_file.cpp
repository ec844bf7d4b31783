// File life cycle of a spec-sheet instance (see spec_file.h).
#include "tester/spec/spec_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "tester/spec/spec_check.h"
#include "tester/spec/spec_clipboard.h"
#include "tester/spec/spec_notes.h"
#include "tester/spec/spec_registry.h"
#include "tester/spec/spec_sdb.h"
#include "tester/spec/spec_sheet.h"
#include "tester/spec/spec_specfile.h"
#include "tester/spec/spec_status.h"
#include "tester/spec/spec_variable.h"

namespace {

SpecStatus refuse(const char* context) {
  SpecError1(8, context, nullptr);
  return SpecStatusMask;
}

const char* mode_word(const char* mode) {
  if (std::strcmp(mode, "r") == 0) return "reading";
  if (std::strcmp(mode, "w") == 0) return "writing";
  return "reading/writing";
}

// The constant mode texts the instance may keep by pointer.
const char* const kModeRW = "rw";

bool writable(const char* path) { return path && access(path, W_OK) == 0; }

char* own_copy(const char* s) {
  size_t n = std::strlen(s) + 1;
  char* p = static_cast<char*>(std::malloc(n));
  if (p) std::memcpy(p, s, n);
  return p;
}

// Closes the stream; true when there was none or it closed cleanly.
bool close_stream(SpecInstance* in) {
  if (!in->file) return true;
  bool ok = std::fclose(in->file) == 0;
  in->file = nullptr;
  return ok;
}

}  // namespace

SpecStatus ss_new(SpecInstance** out) {
  ss_openClipBoard();
  ss_infoLogClear(0);
  return ss_instance(out);
}

SpecStatus ss_open(SpecInstance** out, const char* path, const char* mode) {
  *out = nullptr;
  if (!path) return SpecError1(1, "<nil>", nullptr), SpecStatusMask;
  if (!mode) return SpecError1(0, "<nil>", nullptr), SpecStatusMask;
  bool isW = std::strcmp(mode, "w") == 0;
  if (!isW && std::strcmp(mode, "r") != 0 && std::strcmp(mode, "rw") != 0)
    return SpecError1(0, mode, nullptr), SpecStatusMask;
  if (!isW) {
    struct stat st {};
    if (stat(path, &st) != 0) return SpecError1(2, path, nullptr), SpecStatusMask;
    if (!S_ISREG(st.st_mode)) return SpecError1(3, path, nullptr), SpecStatusMask;
  }
  ss_openClipBoard();
  ss_infoLogClear(0);
  SpecInstance* in = nullptr;
  ss_instance(&in);
  if (SpecStatusMask != 0) {
    if (in) ss_free(in);
    SpecError2(4, path, mode_word(mode), nullptr);
    return SpecStatusMask;
  }
  in->file = std::fopen(path, isW ? "w" : "r");
  if (!in->file) {
    ss_free(in);
    SpecError2(4, path, mode_word(mode), nullptr);
    return SpecStatusMask;
  }
  in->path = own_copy(path);
  if (!in->path) {
    ss_free(in);
    SpecError1(10, "(opening SDB)", nullptr);
    return SpecStatusMask;
  }
  in->mode = mode;
  if (!isW) {
    ss_notification(0, 0);
    SpecStatus r = ss_readSDBfile(in, in->file);
    std::string sheetName, setName;
    auto note_view = [&] {
      if (in->currentSheet >= 0 && in->currentSheet < static_cast<int>(in->sheets.size())) {
        SpecSymbol* sh = in->sheets[in->currentSheet];
        sheetName = sh->name;
        if (sh->currentSet >= 0 && sh->currentSet < static_cast<int>(sh->sets.size()))
          setName = sh->sets[sh->currentSet]->name;
      }
    };
    if (r == 0 || r == 0x40) {
      note_view();
      ss_cleanupSheetSets(in);
    } else if (r & SPEC_STATUS_NOT_SDB) {
      ss_statusClear(0);
      std::rewind(in->file);
      r = ss_readSPECfile(in, in->file);
      note_view();
    }
    if (r == 0 || r == 0x40) {
      ss_selectSheet(in, sheetName.c_str());
      ss_selectSpecSet(in, setName.c_str());
      ss_selectSite(in, "Site1");
      ss_selectSelection(in, "Select1", 1);
      int cell = 0;
      SpecSymbol* dbg = nullptr;
      SpecStatus keep = SpecStatusMask;
      ss_lookupSpec(in, "SPEC_DEBUG_ON", &cell, &dbg);
      SpecStatusMask = keep;  // a missing debug variable is no error
      Spec.debug = dbg ? 1 : 0;
    }
    if (r == 0) ss_checkExpressions(in, 1);
    ss_notification(1, 1);
  }
  in->changeStatus = 0;
  *out = in;
  return SpecStatusMask;
}

SpecStatus ss_launchOpen(SpecInstance** out, int* opened, const char* path, const char* mode) {
  if (!path || !*path) return SpecStatusMask;
  for (const SpecInstanceEntry& e : Spec.instances)
    if (e.instance && e.instance->path && std::strcmp(e.instance->path, path) == 0) {
      *out = e.instance;
      *opened = 0;
      return SpecStatusMask;
    }
  *opened = 1;
  return ss_open(out, path, mode);
}

SpecStatus ss_setFileMode(SpecInstance* in, const char* mode) {
  if (ss_invalid(in)) return refuse("(setting file mode)");
  in->mode = mode;
  return SpecStatusMask;
}

SpecStatus ss_save(SpecInstance* in) {
  if (ss_invalid(in)) return refuse("(saving SDB)");
  const char* path = in->path ? in->path : "";
  if (in->mode && std::strcmp(in->mode, "r") == 0) return SpecError1(5, path, nullptr), SpecStatusMask;
  close_stream(in);
  if (in->path) in->file = std::fopen(in->path, "w");
  if (in->file && writable(in->path)) {
    ss_writeSDBfile(in, in->file);
    ss_noteAdd(in, 16, -1, nullptr, -1, nullptr);
    if (SpecStatusMask == 0) in->changeStatus = 0;
  } else {
    SpecError1(6, path, nullptr);
  }
  return SpecStatusMask;
}

SpecStatus ss_saveAs(SpecInstance* in, const char* path) {
  if (ss_invalid(in)) return refuse("(saving new SDB)");
  if (path) {
    close_stream(in);
    char* copy = own_copy(path);
    if (!copy) return SpecError1(10, "(saving new SDB)", nullptr), SpecStatusMask;
    std::free(in->path);
    in->path = copy;
    in->file = std::fopen(in->path, "w");
    in->mode = kModeRW;
    return ss_save(in);
  }
  if (!in->path) return SpecStatusMask;
  std::string bak = std::string(in->path) + ".bak";
  FILE* f = std::fopen(bak.c_str(), "w");
  if (f && writable(bak.c_str())) {
    // The writer reports failures with the instance's own path; the backup
    // is a side copy, so its stream must not replace the instance's.
    ss_writeSDBfile(in, f);
    if (std::fclose(f) != 0) SpecError1(7, bak.c_str(), nullptr);
  } else {
    if (f) std::fclose(f);
    SpecError1(6, bak.c_str(), nullptr);
  }
  return SpecStatusMask;
}

SpecStatus ss_close(SpecInstance* in) {
  if (ss_invalid(in)) return refuse("(closing SDB)");
  if (!in->mode || std::strcmp(in->mode, "r") != 0) {
    close_stream(in);
    if (in->path) in->file = std::fopen(in->path, "w");
    if (in->file && writable(in->path)) ss_writeSDBfile(in, in->file);
    else SpecError1(6, in->path ? in->path : "", nullptr);
  }
  in->self = nullptr;
  ss_free(in);
  return SpecStatusMask;
}

SpecStatus ss_copy(const char* source, const char* destination) {
  if (!source || !destination) return SpecError1(1, "<nil>", nullptr), SpecStatusMask;
  FILE* in = std::fopen(source, "r");
  // The destination is opened only once the source is: opening it first
  // would empty it even when nothing can be copied, and a destination that
  // is the source itself would be emptied before it is read.
  struct stat si {}, so {};
  bool same = in && fstat(fileno(in), &si) == 0 && stat(destination, &so) == 0 && si.st_dev == so.st_dev &&
              si.st_ino == so.st_ino;
  FILE* out = in && !same ? std::fopen(destination, "w") : nullptr;
  if (!in) SpecError2(4, source, "reading", nullptr);
  else if (!out) SpecError2(4, destination, "writing", nullptr);
  else {
    char line[512];
    while (std::fgets(line, sizeof line, in)) std::fputs(line, out);
  }
  if (in && std::fclose(in) != 0) SpecError1(7, source, nullptr);
  if (out && std::fclose(out) != 0) SpecError1(7, destination, nullptr);
  return SpecStatusMask;
}

SpecStatus ss_exit(SpecInstance* in, int flag) {
  if (ss_invalid(in)) return refuse("(exiting)");
  ss_noteAdd(in, 17, flag, nullptr, 0, nullptr);
  return SpecStatusMask;
}
