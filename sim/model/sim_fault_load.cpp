// Fault list and toggle list loading (see sim_fault_load.h).
#include "sim/model/sim_fault_load.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>

#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_fltio.h"
#include "lib/xpt/xpt_prim.h"
#include "sim/kernel/sim_dead_ends.h"
#include "sim/kernel/sim_dff.h"
#include "sim/kernel/sim_fault_counts.h"
#include "sim/kernel/sim_fe_index.h"
#include "sim/kernel/sim_run_inputs.h"
#include "sim/model/sim_fault_load_checks.h"
#include "sim/sim_udp.h"
#include "sim/model/sim_model_settings.h"
#include "sim/sim_command_output.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"

namespace {

// Builds the run's fault origins from a fault list: one array sized from the header's count, with
// each element's faults pointing into it at a consecutive slice. read_flt_file drives the load; it
// checks each record's element, order, pin and type, then fill_origin sets up the origin and
// working_status turns the stored status into the one the run starts with. The counters move while
// records are being read, so sig_faults is final only after the last one. A record that is refused
// ends the load, with discard emptying the slices before the message is raised.
constexpr int kMaxOriginsPerElement = 1023;

struct file_closer {
  void operator()(FILE* f) const { std::fclose(f); }
};
using file_ptr = std::unique_ptr<FILE, file_closer>;

// Discards a partly loaded list before a fatal message.
void discard(file_ptr& file) {
  // A zero count is what makes a slice empty, so the elements' faults pointers can stay as they
  // are.
  for (int e = 1; e <= element_count; ++e) el_array[e].fault_count = 0;
  sig_faults = 0;
  fault_total = 0;
  file.reset();
}

// The working status of a fault loaded with status s.
int working_status(int s) {
  // The mapping also counts, so it must run exactly once per record. sig_faults starts at the
  // header's count and only drops here: 10 records with 2 undetectable and 1 ignored leave 7.
  switch (s) {
    case DETECTED: ++total_faults_detected; return DETECTED;
    case PROBABLE:
      if (resim_probables == 1) return UNDETECTED;
      ++probable_detected;
      return PROBABLE;
    case UNDETECTABLE: ++undetectable_faults; --sig_faults; return UNDETECTABLE;
    case IGNORE: --sig_faults; return IGNORE;
    case ATG_GAVE_UP: return resim_atg_gave_up == 1 ? UNDETECTED : ATG_GAVE_UP;
    case HYPERACTIVE: case OSCILLATES: return resim_hyperactives == 1 ? UNDETECTED : s;
    case ATG_WONT: return resim_atg_wont == 1 ? UNDETECTED : ATG_WONT;
    case SUSPENDED: case UNEXPECTED: case EQUIVALENT: return UNDETECTED;
    default: return UNDETECTED;
  }
}

void fill_origin(fault_origin& o, const xpt_flt_rec& r, int el, int k, int net) {
  int s = r.status;
  if (s != UNDETECTABLE) {
    // An invalid net number gives no flags, so neither supply rule below can apply to it.
    const uint8_t flags = net >= 1 && net <= net_count ? net_array[net].flags : 0;
    // A net tied to 1 looks the same when stuck at 1, and likewise for 0, so such a fault cannot
    // be seen. This is tested before the weight: a fault of weight 0 on such a net becomes
    // undetectable, not ignored.
    if ((r.type == 1 && (flags & SIM_NET_SUPPLY1)) || (r.type == 0 && (flags & SIM_NET_SUPPLY0))) s = UNDETECTABLE;
    else if (r.weight == 0) s = IGNORE;
  }
  o.faulty_state = 0;
  o.step_mark = 0;
  o.stuck_at = r.type;
  o.status = static_cast<uint8_t>(working_status(s));
  // Keeps the status from before the re-simulation switches. A HYPERACTIVE record with
  // resim_hyperactives at 1 gets the status UNDETECTED but the mark HYPERACTIVE.
  o.detect_mark = static_cast<uint8_t>(s);
  // The weight is clamped to one byte: 300 is stored as 255.
  o.weight = static_cast<uint8_t>(r.weight >= 256 ? 255 : (r.weight < 0 ? 0 : r.weight));
  o.pin = r.pin;
  o.net = net;
  // k counts from 1 while the id holds the place from 0, so an element's first fault has place 0.
  o.id = make_fault_id(el, k - 1);
  o.text = r.text;
  // Pin 1 is an output, so its faulty value is known at once. On other pins both output fields
  // keep the LS_AX that read_flt_file gave them.
  if (r.pin == 1) {
    o.faulty_output = r.type;
    o.new_faulty_output = r.type;
  } else if (el_array[el].type == DFF1) {
    o.faulty_state = sim_get_dff1_init_state(r.pin, r.type);
  }
  if (el_array[el].type >= KYP_UDP_FIRST && el_array[el].type <= KYP_UDP_LAST) sim_initialize_udp_foa(el, &o);
}

// A record after the last one the header counts: the list was damaged or
// edited, and its extra faults would be dropped without a word. Refused
// like an unreadable record, at that record's line; true when refused.
bool refuse_uncounted_records(file_ptr& file) {
  if (xpt_read_flt_end(file.get())) return false;
  const int line = xpt_fault_file_line;
  discard(file);
  sim_xpt_err(4, 21629, "Error while reading fault file line number %d.", line);
  return true;
}

FILE* open_list(const char* name) {
  FILE* f = sim_open_regular_input(name);
  if (f != nullptr) return f;
  return sim_open_regular_input((std::string(name) + ".flt").c_str());
}

}  // namespace

void read_flt_file() {
  sim_fe_index_clear();  // the elements' lists start empty
  sim_forget_swept_faults();
  fault_total = 0;
  sig_faults = 0;
  if (fault_file_name != nullptr && strcasecmp(fault_file_name, "null") == 0) {
    sim_xpt_err(2, 21623, "Zero faults specified in 'null' fault file.");
    return;
  }
  file_ptr file;
  // With dfta_flag set, a missing name is accepted silently and a file that cannot be opened
  // raises a message of level 4. Otherwise both cases give a level 2 message and leave the run
  // with no faults.
  if (dfta_flag) {
    if (fault_file_name == nullptr) return;
    file.reset(sim_open_regular_input(fault_file_name));
    if (!file) sim_xpt_err(4, 21624, "Cannot open fault file %s.", fault_file_name);
  } else {
    if (fault_file_name != nullptr) file.reset(open_list(fault_file_name));
    if (!file) {
      sim_xpt_err(2, 21625, "Cannot open fault file %s.", fault_file_name != nullptr ? fault_file_name : "");
      return;
    }
  }
  if (!file) return;
  const int count = xpt_read_flt_header(file.get(), nullptr);
  if (count < 0) {
    xpt_fault_io_error();
    discard(file);
    if (count == XPT_FLT_ERR_FORMAT)
      sim_xpt_err(4, 21626, "Unknown or obsolete fault file format in file %s.", fault_file_name);
    else if (count == XPT_FLT_ERR_STAMP)
      sim_xpt_err(4, 21627, "Fault file time stamp does not match the ckt file time stamp.");
    else
      sim_xpt_err(4, 21628, "Error while reading fault file line number %d.", xpt_fault_file_line);
    return;
  }
  // An empty list is valid only when no record follows the header. It returns before the
  // allocation, so fault_origin_array is left alone.
  if (count == 0) {
    refuse_uncounted_records(file);
    return;
  }
  sig_faults = count;
  FO_count += static_cast<uint64_t>(count);
  auto* origins = static_cast<fault_origin*>(m_alloc(sizeof(fault_origin) * static_cast<size_t>(count)));
  // Gives every origin a defined value first, because fill_origin sets the output fields for
  // faults on pin 1 only.
  for (int i = 0; i < count; ++i) {
    origins[i] = fault_origin{};
    origins[i].stuck_at = origins[i].faulty_output = origins[i].new_faulty_output = LS_AX;
  }
  fault_origin_array = origins;
  int current = 0;
  for (int i = 0; i < count; ++i) {
    xpt_flt_rec r{};
    if (xpt_read_flt(file.get(), &r, 1) != 1) {
      const int line = xpt_fault_file_line;
      discard(file);
      sim_xpt_err(4, 21629, "Error while reading fault file line number %d.", line);
      return;
    }
    const int e = r.element;
    if (e < 1 || e > ckt_file_element_count) {
      discard(file);
      sim_xpt_err(4, 21630, "Invalid fault file element number %d. Element count is %d.", e, ckt_file_element_count);
      return;
    }
    sim_el& el = el_array[e];
    if (e != current) {
      // A count above zero here means that the element's slice was closed earlier. With records
      // for elements 5, 5, 7, 5 the fourth is refused, since element 7's origin already follows
      // the slice of element 5.
      if (el.fault_count != 0) {
        const int line = xpt_fault_file_line;
        discard(file);
        sim_xpt_err(4, 21631, "Invalid fault file order at element number %d. Line number %d.", e, line);
        return;
      }
      current = e;
      el.faults = &origins[i];
      el.effects = nullptr;
    } else if (el.fault_count >= kMaxOriginsPerElement) {
      discard(file);
      sim_xpt_err(4, 21633, "Too many fault origins at element number %d. Only %d allowed.", e, kMaxOriginsPerElement);
      return;
    }
    const int pins = el.outputs + el.inputs;
    if (r.pin > pins || r.pin < 1) {
      discard(file);
      sim_xpt_err(4, 21632, "Invalid fault file element pin number %d. Element pin count is %d.", r.pin, pins);
      return;
    }
    const int k = ++el.fault_count;
    ++fault_total;
    if (r.type > 1) {
      discard(file);
      sim_xpt_err(4, 21634, "Illegal fault type (%d).", r.type);
      return;
    }
    fill_origin(origins[i], r, e, k, sim_get_el_pin_net_num(e, r.pin));
  }
  if (refuse_uncounted_records(file)) return;
  file.reset();
  if (sig_faults != fault_total && !dfta_flag)
    sim_print_alog("Fault file contained %d faults, %d still active.\n", fault_total, sig_faults);
  // Taken after the last record, so the baselines include the detections carried over from the
  // list.
  base_total_faults_detected = total_faults_detected;
  base_probable_detected = probable_detected;
  KYP_RUN_CHECK(sim_check_fault_origins());
}
