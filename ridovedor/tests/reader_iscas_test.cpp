// The Verilog reader on every ISCAS-85/-89 netlist, against a Python reader
// written apart from it (tests/data/netlist_oracle.py): cells, ports and
// directions, modules with their five offsets, instances in order with their
// cell, name, three offsets and the net on every pin, nets with their master
// ports. Also on CRLF copies, whose offsets count the carriage returns. The
// s38417 declaration of 23,709 wires is the case where names must not be
// overwritten by later tokens: every net must come out under its own name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/kyp_test.h"

namespace fs = std::filesystem;
using kyp::test::TempDir;

namespace {

std::string probe() { return (kyp::test::kyp_root().parent_path() / "tests/bin/rv_read_probe").string(); }
std::string oracle() { return (kyp::test::source_dir() / "ridovedor/tests/data/netlist_oracle.py").string(); }

void compare(const std::vector<std::string>& args, const std::string& what) {
  std::vector<std::string> p = {probe()}, o = {"python3", oracle()};
  p.insert(p.end(), args.begin(), args.end());
  o.insert(o.end(), args.begin(), args.end());
  auto a = kyp::test::run(p);
  auto b = kyp::test::run(o);
  ASSERT_EQ(b.status, 0) << what << "\n" << b.err;
  EXPECT_EQ(a.status, 0) << what << "\n" << a.err;
  // First differing line only: the outputs are large.
  std::size_t i = 0;
  while (i < a.out.size() && i < b.out.size() && a.out[i] == b.out[i]) ++i;
  if (i != a.out.size() || i != b.out.size()) {
    std::size_t line = a.out.rfind('\n', i);
    line = line == std::string::npos ? 0 : line + 1;
    ADD_FAILURE() << what << ": outputs differ at\n  reader: " << a.out.substr(line, a.out.find('\n', i) - line)
                  << "\n  oracle: " << b.out.substr(line, b.out.find('\n', i) - line);
  }
  // Only the reading lines: no error, no warning.
  EXPECT_EQ(a.err.find("ERR"), std::string::npos) << what << "\n" << a.err;
}

}  // namespace

TEST(RvReaderIscas, EveryNetlistAgreesWithThePythonReader) {
  KYP_REQUIRE_CIRCUITS(dir);
  TempDir tmp;
  kyp::test::write_file(tmp / "dff3.v",
                        "module dff (CK,Q,D);\ninput CK,D;\noutput Q;\nreg Q;\nalways @ (posedge CK)\n  Q <= D;\nendmodule\n");
  kyp::test::write_file(tmp / "dff2.v", "module dff (Q,D);\ninput D;\noutput Q;\nendmodule\n");
  int files = 0;
  for (const char* sub : {"iscas85", "iscas89"}) {
    for (const auto& entry : fs::directory_iterator(dir / sub)) {
      if (entry.path().extension() != ".v") continue;
      std::string text = kyp::test::read_file(entry.path());
      std::vector<std::string> args;
      if (text.find("module dff") == std::string::npos && text.find(" dff ") != std::string::npos)
        args = {"-library", (tmp / (text.find("dff DFF_0(CK") != std::string::npos ? "dff3.v" : "dff2.v")).string()};
      args.push_back("-source");
      args.push_back(entry.path().string());
      compare(args, entry.path().filename().string());
      // The same netlist with CRLF line ends.
      std::string crlf;
      for (char c : text) {
        if (c == '\n') crlf += '\r';
        crlf += c;
      }
      fs::path copy = tmp / ("crlf_" + entry.path().filename().string());
      kyp::test::write_file(copy, crlf);
      args.back() = copy.string();
      compare(args, copy.filename().string());
      ++files;
    }
  }
  EXPECT_GE(files, 20);
}
