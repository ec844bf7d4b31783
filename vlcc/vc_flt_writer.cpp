// The initial fault list <model>.flt (see vc_writers.h): a stuck-at-0 and a
// stuck-at-1 fault, status UNDETECTED and weight 1, on every pin of every
// element whose faults are not ignored, in element order and pin order.
//
// Left out are the pins the compiled circuit marks as carrying no faults
// (the direction word's bit 8: elements of fault-suppressed instances and
// primitives, except the pins on port-fault nets of instances with port
// faults enabled, and wire gates whose faults are ignored) and what the
// fault-list loader refuses: an element holds at most 1023 faults, so only
// the first 511 pins of an element are listed.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "lib/xpt/xpt_fltio.h"
#include "lib/xpt/xptio.h"
#include "vlcc/vc_flatten.h"
#include "vlcc/vc_outfiles.h"
#include "vlcc/vc_tree.h"
#include "vlcc/vc_writers.h"

namespace vc {

namespace {

// The most faults the loader accepts on one element, and the pins that
// leaves room for (two faults each).
constexpr std::int32_t kMaxFaultsPerElement = 1023;
constexpr std::int32_t kMaxFaultPins = kMaxFaultsPerElement / 2;

// 1 when pin i of e carries faults.
bool pin_has_faults(const xpInst* e, std::int32_t i, bool wire_ignored) {
  if (e->kind == XP_WIRE) return !wire_ignored;
  return !(e->flags & XPINST_FAULT_IGNORED) || (pin_flags(e)[i] & XPPIN_KEEP_FAULTS);
}

template <class F>
void for_each_fault_pin(const ckthead* ckt, F fn) {
  for (xreflist* c = ckt->elements->next; c != ckt->elements; c = c->next) {
    auto* e = static_cast<xpInst*>(c->value);
    const bool wire_ignored = e->kind == XP_WIRE && wgate_is_flt_ignored(e);
    const std::int32_t pins = e->pin_count < kMaxFaultPins ? e->pin_count : kMaxFaultPins;
    for (std::int32_t i = 0; i < pins; ++i) {
      if (pin_has_faults(e, i, wire_ignored)) fn(e->element_number, i + 1);
    }
  }
}

}  // namespace

void put_flt(vc_id* module) {
  ckthead* ckt = module_of(module)->circuit;
  const std::string model = module->name;
  // The header carries the modification time of the circuit file just
  // written (its temporary file keeps that time when renamed into place).
  const std::string ckt_temp = vc_output_temp_name(model + ".ckt");
  const int fd = ckt_temp.empty() ? -1 : ::open(ckt_temp.c_str(), O_RDONLY);
  xpt_set_ckt_stamp(fd, KYP_CKT_VERSION, 0);
  if (fd >= 0) ::close(fd);

  std::int64_t count = 0;
  for_each_fault_pin(ckt, [&](std::int32_t, std::int32_t) { count += 2; });

  vc_outfile* out = vc_open_output(model + ".flt");
  std::FILE* fp = out->fp;
  xpt_put_flt_header(fp, static_cast<int>(count));
  for_each_fault_pin(ckt, [&](std::int32_t element, std::int32_t pin) {
    for (std::uint8_t type = 0; type < 2; ++type) {
      xpt_flt_rec r{};
      r.element = element;
      r.pin = static_cast<std::int16_t>(pin);
      r.type = type;
      r.status = UNDETECTED;
      r.weight = 1;
      if (xpt_put_flt(fp, &r, 1) != 1) vc_output_check(out, false);
    }
  });
  vc_close_output(out);
}

}  // namespace vc
