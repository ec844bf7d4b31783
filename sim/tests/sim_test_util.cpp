// Helpers of the simulation core's tests (see sim_test_util.h).
#include "sim/tests/sim_test_util.h"

#include <cstdio>

namespace sim_test {

namespace {
// Appends the low 16 bits of v, high byte first, so 0x100 gives the bytes 01 00; higher bits are
// dropped.
void be16(std::string& out, int v) {
  out += static_cast<char>((v >> 8) & 0xff);
  out += static_cast<char>(v & 0xff);
}
void be32(std::string& out, int64_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xff);
}
}  // namespace

std::string Circuit::ckt_bytes() const {
  std::string body;
  for (const Element& e : elements) {
    // The record length counts its own word: 12 bytes for length, type and pin count, 8 per pin, 4
    // per parameter. An element with 3 pins and 4 parameters gives 12 + 24 + 16 = 52.
    be32(body, 12 + 8 * static_cast<int64_t>(e.pins.size()) + 4 * static_cast<int64_t>(e.params.size()));
    be32(body, e.type);
    be32(body, static_cast<int64_t>(e.pins.size()));
    for (auto [dir, net] : e.pins) be32(body, dir), be32(body, net);
    for (int32_t w : e.params) be32(body, w);
  }
  std::string out;
  be16(out, flags);
  be16(out, static_cast<int>(out_ports.size()));
  be16(out, static_cast<int>(in_ports.size()));
  be16(out, static_cast<int>(out_ports.size() + in_ports.size()));
  // An override changes the header word alone; the body still holds every element of the vector.
  be32(out, element_count ? *element_count : static_cast<int64_t>(elements.size()));
  be32(out, static_cast<int64_t>(body.size()));
  be32(out, net_count ? *net_count : static_cast<int64_t>(nets.size()));
  be32(out, 0);
  be32(out, version);
  for (auto [port, net] : out_ports) be32(out, port), be32(out, net);
  for (auto [port, net] : in_ports) be32(out, port), be32(out, net);
  return out + body;
}

std::string Circuit::nnm_text() const {
  std::string out;
  char line[256];
  for (size_t i = 0; i < nets.size(); ++i) {
    std::snprintf(line, sizeof line, "%5d\t%5d %5d %5d\t", static_cast<int>(i + 1), nets[i].drivers, nets[i].fanouts,
                  nets[i].type);
    // The name is appended outside the fixed buffer, so a long one is not cut at its 256 bytes.
    out += line + nets[i].name + "\n";
  }
  for (size_t i = 0; i < elements.size(); ++i) {
    std::snprintf(line, sizeof line, "%5d  ", static_cast<int>(i + 1));
    out += line + elements[i].name + "\n";
  }
  return out;
}

void Circuit::write(const std::filesystem::path& dir, const std::string& model) const {
  kyp::test::write_file(dir / (model + ".ckt"), ckt_bytes());
  kyp::test::write_file(dir / (model + ".nnm"), nnm_text());
}

void count_connections(Circuit& c) {
  for (Net& n : c.nets) n.drivers = n.fanouts = 0;
  for (const Element& e : c.elements)
    for (auto [dir, net] : e.pins) {
      // Nets count from 1. Pins on a net outside the list are skipped here but still written by
      // ckt_bytes. Bit 3 of the direction word is ignored: 1 and 9 count as drivers, other values
      // as fanouts.
      if (net < 1 || net > static_cast<int>(c.nets.size())) continue;
      ((dir & ~8) == 1 ? c.nets[net - 1].drivers : c.nets[net - 1].fanouts)++;
    }
}

kyp::test::RunResult load(const std::filesystem::path& dir, const std::string& model, std::vector<std::string> args,
                          kyp::test::RunOptions opt) {
  auto self = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  // Two insertions at the front give the order probe path, model, caller's arguments.
  args.insert(args.begin(), model);
  args.insert(args.begin(), (self / "sim_load_probe").string());
  opt.cwd = dir;
  return kyp::test::run(args, opt);
}

Circuit small_circuit() {
  Circuit c;
  c.nets = {{"a"}, {"b"}, {"n1"}, {"y"}};
  // Pins name nets by position from 1: g1 drives net 3 (n1) from nets 1 and 2, and g2 drives net 4
  // (y) from net 3.
  c.elements = {{"g1", 16, {{1, 3}, {2, 1}, {2, 2}}, {0, 0, 6, 6}}, {"g2", 23, {{1, 4}, {2, 3}}, {0, 0, 6, 6}}};
  c.out_ports = {{1, 4}};
  c.in_ports = {{2, 1}, {3, 2}};
  count_connections(c);
  return c;
}

}  // namespace sim_test
