// Fuzz-style robustness of the stimulus readers: every truncation of a valid
// sample and a seeded set of byte flips must give the readers' messages,
// never a crash or a hang (run under the sanitizers in CI). Vector files and
// timeplate definitions go through the probe process; memory-load text and
// filter-definition files are read in process.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_prim.h"
#include "sim/kernel/tests/kernel_model.h"
#include "sim/sim_ram.h"
#include "sim/sim_vec.h"
#include "sim/stimulus/sim_memload.h"
#include "sim/stimulus/sim_vec_source.h"
#include "tests/support/kyp_test.h"

namespace {

namespace fs = std::filesystem;

// The sample's truncations and `flips` copies with one to three random bytes
// changed (fixed seed).
std::vector<std::string> mutants(const std::string& sample, int flips, unsigned seed) {
  std::vector<std::string> out;
  for (size_t n = 0; n < sample.size(); ++n) out.push_back(sample.substr(0, n));
  std::mt19937 rng(seed);
  for (int i = 0; i < flips; ++i) {
    std::string m = sample;
    const int k = 1 + static_cast<int>(rng() % 3);
    for (int j = 0; j < k; ++j) m[rng() % m.size()] = static_cast<char>(rng() % 256);
    out.push_back(m);
  }
  return out;
}

void quiet(int, int, const char*, va_list) {}

TEST(StimulusFuzz, VectorFilesAndTimeplateDefinitions) {
  kyp::test::TempDir dir;
  kyp::test::write_file(dir / "ao.v",
                        "module ao (y, z, a, b, c, d);\n output y, z;\n input a, b, c, d;\n and g1 (y, a, b);\n"
                        " or g2 (z, c, d);\nendmodule\n");
  kyp::test::write_file(dir / "in.txt", "net a\nnet b\nbus hex H c d\nbus jedec J y z\n");
  kyp::test::RunOptions opt;
  opt.cwd = dir.path();
  ASSERT_EQ(kyp::test::run({kyp::test::bin("vlcc"), "ao.v"}, opt).status, 0);
  const std::string sample =
      "${\ntimeplate tp \"x\" period 100ns\n a b := input [ 0ns:D, 20ns:S, 80ns:D ];\n"
      " y := output [ 0ns:X, 90ns:Q'edge ];\nend\nprint ok\n$}\n"
      "@0 11 3 HH ! c\n@100 00 X LL\n01 Z\\\n HL\nSTROBE_IDDQ\n@12.5 1 1 2 XX -- x\n$tp 10 1 HX\n";
  const fs::path probe = fs::read_symlink("/proc/self/exe").parent_path() / "sim_vecfile_probe";
  int runs = 0;
  for (const std::string& m : mutants(sample, 120, 17)) {
    kyp::test::write_file(dir / "t.vec", m);
    auto r = kyp::test::run({"timeout", "-k", "5", "20", probe.string(), "ao", "t.vec", "--in", "in.txt"}, opt);
    ASSERT_EQ(r.status, 0) << "input:\n" << m << "\n" << r.out << r.err;
    ASSERT_NE(r.out.find("end stop "), std::string::npos) << m << "\n" << r.out;
    ++runs;
  }
  EXPECT_GT(runs, 200);
}

TEST(StimulusFuzz, MemoryLoadText) {
  kernel_test::KernelModel model(8);
  model.add(RAM, {1, 3, 4, 5, 6, 7, 8});
  model.add(RAM, {2, 3, 4, 5, 6, 7, 8});
  model.connect();
  uint32_t addresses = 0;
  ASSERT_EQ(sim_setup_ram(1, &addresses) + sim_setup_ram(2, &addresses), 0);
  sim_vec* vec = sim_new_vec("MEM");
  sim_add_net_to_vec(vec, 1);
  sim_add_net_to_vec(vec, 2);
  vec->width = 2;
  std::vector<uint8_t> values(2);
  vec->values = values.data();
  auto saved = sim_links.vmessage;
  sim_links.vmessage = quiet;
  const std::string sample = "01\n@3 1X ! c\n@99999999999999 11\nH0 -- x\n@ 4x 10\\\n\nEnd\n11\n";
  for (std::string m : mutants(sample, 400, 5)) {
    FILE* f = fmemopen(m.data(), m.size() + 1, "r");
    ASSERT_NE(f, nullptr);
    sim_load_ram_memory(vec, f, "m.mem");
    std::fclose(f);
  }
  sim_links.vmessage = saved;
  vec->values = nullptr;
  sim_free_vec(vec);
  el_supp_array[1].storage = el_supp_array[2].storage = nullptr;
}

TEST(StimulusFuzz, FilterDefinitionFiles) {
  kyp::test::TempDir dir;
  const std::string sample =
      "# comment\ngen python3 gen.py %s\npct echo %% %s\n1bad x\nnospace\nlong " + std::string(400, 'a') +
      " %s\n\tindented x\n";
  auto saved = sim_links.vmessage;
  sim_links.vmessage = quiet;
  const fs::path file = dir / "defs";
  for (const std::string& m : mutants(sample, 300, 9)) {
    kyp::test::write_file(file, m);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    sim_reset_filter_defs();
    readFilterDefFile(file.c_str());
    // Expansion of any definition read never leaves a "%" conversion behind.
    std::string out;
    EXPECT_TRUE(sim_filter_expand("a %% b %s", "x", &out));
    EXPECT_EQ(out, "a % b x");
  }
  sim_links.vmessage = saved;
  sim_reset_filter_defs();
}

}  // namespace
