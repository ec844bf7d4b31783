// Runs vlcc as a process in a scratch folder and reads back what it wrote:
// the compiled circuit decoded by tests/data/ckt_dump.py (Python's struct
// module, independent of the suite's record layer) into one line per
// element and per net.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/kyp_test.h"
#include "vlcc/tests/vc_loads.h"

namespace vctest {

// One element of a decoded .ckt: its name from the .nnm, type code, the
// names of its pin nets (output first) and its parameter words.
struct DumpElement {
  std::string name;
  int type = 0;
  std::vector<std::string> pins;
  std::vector<int> words;
};

// One net of the .nnm: driver and load counts.
struct DumpNet {
  int drivers = 0;
  int loads = 0;
};

struct Dump {
  bool ok = false;
  std::string error;
  std::vector<DumpElement> elements;
  std::map<std::string, DumpNet> nets;

  // The element of that name (a default record when absent).
  DumpElement element(const std::string& name) const {
    for (const auto& e : elements) {
      if (e.name == name) return e;
    }
    return {};
  }
  int count_type(int type) const {
    int n = 0;
    for (const auto& e : elements) n += e.type == type ? 1 : 0;
    return n;
  }
};

inline std::vector<std::string> split(const std::string& text, char sep) {
  std::vector<std::string> out;
  if (text.empty()) return out;
  std::stringstream in(text);
  std::string piece;
  while (std::getline(in, piece, sep)) out.push_back(piece);
  return out;
}

struct Vlcc {
  kyp::test::TempDir dir;
  std::map<std::string, std::string> env;
  std::vector<std::string> unset_env{"KYP_ENABLE_TRANIF"};

  void write(const std::string& name, const std::string& text) {
    kyp::test::write_file(dir / name, text);
  }
  kyp::test::RunResult run(std::vector<std::string> args) {
    args.insert(args.begin(), kyp::test::bin("vlcc"));
    kyp::test::RunOptions opt;
    opt.cwd = dir.path();
    opt.env = env;
    opt.unset_env = unset_env;
    auto r = kyp::test::run(args, opt);
    expect_circuits_load(dir.path(), r.status);
    return r;
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(dir / name); }
  std::string file(const std::string& name) const { return kyp::test::read_file(dir / name); }

  Dump dump(const std::string& model) {
    const auto script = kyp::test::source_dir() / "vlcc" / "tests" / "data" / "ckt_dump.py";
    kyp::test::RunOptions opt;
    opt.cwd = dir.path();
    auto r = kyp::test::run({"python3", script.string(), model}, opt);
    Dump d;
    d.ok = r.status == 0;
    d.error = r.out + r.err;
    std::stringstream in(r.out);
    std::string line;
    while (std::getline(in, line)) {
      const auto f = split(line, ' ');
      if (f.size() == 4 && f[0] == "net") {
        d.nets[f[1]] = DumpNet{std::stoi(f[2]), std::stoi(f[3])};
      } else if (f.size() >= 2) {
        DumpElement e;
        e.name = f[0];
        e.type = std::stoi(f[1]);
        if (f.size() > 2) e.pins = split(f[2], ',');
        if (f.size() > 3) {
          for (const auto& w : split(f[3], ',')) e.words.push_back(std::stoi(w));
        }
        d.elements.push_back(e);
      }
    }
    return d;
  }
};

inline bool has(const std::string& text, const std::string& what) {
  return text.find(what) != std::string::npos;
}

inline int occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

}  // namespace vctest
