// Loading the compiled circuit file (see sim_read_circuit.h).
//
// The circuit file is read through one buffered stream; each element record
// goes into one reusable buffer. Every count and number that the file gives
// is checked before it is used, so that a truncated or corrupted file ends
// the run with a "Please recompile" message instead of a crash.
#include "sim/sim_read_circuit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_pools.h"
#include "lib/xpt/sim_symtab.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_fileguard.h"
#include "lib/xpt/xpt_fltio.h"
#include "lib/xpt/xpt_prim.h"
#include "lib/xpt/xpt_syscalls.h"
#include "lib/xpt/xpt_util.h"
#include "lib/xpt/xptio.h"
#include "sim/sim_ckt_params.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_fault.h"
#include "sim/sim_load_checks.h"
#include "sim/sim_load_msg.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/sim_udp.h"

// Builds the in-memory circuit from two files: one supplies names and the connection counts of
// nets, the other supplies ports, element records and pins. read_circuit runs the stages in a
// fixed order, because ports need the symbols from the name file and pins fill connection lists
// prepared from its counts. The helpers share the global counts and arrays set from the header,
// while sim_param_state gathers findings across elements for a verdict at the end. Code after a
// level 4 sim_load_err relies on that call not returning; level 2 reports and goes on.
int ckt_file = 0;
event_link dummy_fault_event;
// Null until a load has completed, then points at the static event above.
event_link* dummy_fault_ptr = nullptr;

namespace {

constexpr int kMaxPins = 32767;
constexpr size_t kInitialBuffer = 20502;

// Reads the port records and pairs the two nets of each bidirectional port.
void read_ports(std::FILE* ckt, const std::string& ckt_name) {
  int total = in_pin_count + out_pin_count;
  // Indexed by port number from 1, so slot 0 stays unused.
  port_array = static_cast<sim_port*>(m_alloc(sizeof(sim_port) * static_cast<size_t>(total + 4)));
  for (int i = 1; i <= total; ++i) {
    kyp_ckt_port r{};
    if (xptfGetCktPorts(ckt, &r, 1) != 1)
      sim_load_err(4, 21522, "Cannot read model file %s. Please recompile.", ckt_name.c_str());
    // Net 0 passes this test; such a record is skipped below and leaves its port slot unfilled.
    if (r.net < 0 || r.net > ckt_file_net_count)
      sim_load_err(4, 21922, "Ckt file corrupted. Please recompile (references net %d, net count is %d)\n", r.net,
                   ckt_file_net_count);
    if (r.port < 1 || r.port > total)
      sim_load_err(4, 21923, "Ckt file corrupted. Please recompile (references top-level pin %d, pin count is %d)\n",
                   r.port, total);
    if (r.net < 1 || r.net > net_count) continue;
    // The file lists outputs before inputs: with 3 outputs and 2 inputs, records 1 to 3 are
    // outputs and 4 and 5 are inputs.
    int kind = i <= out_pin_count ? SIM_PORT_OUTPUT : SIM_PORT_INPUT;
    sim_net& n = net_array[r.net];
    n.port_kind = static_cast<uint8_t>(kind);
    // The slot follows the port number in the record, not the reading order, which is kept as the
    // third field.
    port_array[r.port] = sim_port{r.net, r.port, i, kind};
    if (kind != SIM_PORT_INPUT || n.symbol == nullptr) continue;
    size_t len = std::strlen(n.symbol->name);
    // Five characters is the shortest name that leaves something before the four-character suffix.
    if (len < 5 || !xpt_strcaseeq(n.symbol->name + len - 4, "___I")) continue;
    std::string partner(n.symbol->name, len - 4);
    sim_symbol* s = sim_lookup_specific_type(partner.c_str(), SIM_SYM_NET);
    sim_net* o = s ? sim_get_valid_net_ptr(static_cast<int>(s->value.num)) : nullptr;
    if (o == nullptr) continue;
    // Both sides are marked only once the partner is found; sim_get_bid_input_net_num and
    // sim_get_bid_output_net_num depend on this flag to move between them.
    n.flags |= SIM_NET_SPLIT_BIDIR;
    o->flags |= SIM_NET_SPLIT_BIDIR;
  }
}

// Reads the element records, connects their pins and applies their
// parameters. Returns the highest user-defined primitive type seen (0: none).
int read_elements(std::FILE* ckt, const std::string& ckt_name, int64_t file_size, sim_param_state& params) {
  // Bytes of the file read so far: the header and the port records.
  int64_t offset = KYP_CKT_HEADER_SIZE + 8 * (static_cast<int64_t>(in_pin_count) + out_pin_count);
  // Starts at 5125 words and only grows, so words of an earlier, longer record may remain behind
  // the current one; the lengths below must come from body_words.
  std::vector<int32_t> buffer(kInitialBuffer / sizeof(int32_t));
  int max_udp = 0;
  for (int n = 1; n <= element_count; ++n) {
    kyp_ckt_element h{};
    if (xptfGetCktElement(ckt, &h) != 0)
      sim_load_err(4, 21505, "Cannot read model file %s. Please recompile.", ckt_name.c_str());
    // The three-word record header counts towards both the file offset and the record's own size.
    offset += 12;
    const int pins = h.pins;
    const int64_t size = h.size;
    if (pins > kMaxPins)
      sim_load_err(4, 21506, "Number of pins %d on element %s exceeds maximum of %d.", pins, sim_get_el_name(n),
                   kMaxPins);
    if (pins < 0)
      sim_load_err(4, 21509, "Element %s record size is incorrect in ckt file. Please recompile.", sim_get_el_name(n));
    // What remains after the header and two words per pin are the parameters: 60 bytes with 4 pins
    // give 15 - 8 - 3 = 4.
    int64_t words = size / 4 - 2 * static_cast<int64_t>(pins) - 3;
    // An unusual count is only printed here; a negative one is stopped by the size test further
    // down.
    if (words < 0 || words > 32)
      std::printf("Words: %d,  Ports: %d,  Params: %d\n", static_cast<int>(size / 4), pins, static_cast<int>(words));
    max_el_npins = std::max(max_el_npins, pins);
    int type = h.type;
    bool udp = type > KYP_UDP_FIRST - 1;
    // Two separate ranges are valid, 1 to 127 and the user-defined one; a number between them is
    // refused.
    if ((!udp && (type < 1 || type > 127)) || (udp && type > KYP_UDP_LAST))
      sim_load_err(4, 21524, "Invalid primitive type (%d) for element %s. Invalid ckt file.\n Please recompile.",
                   type, sim_get_el_name(n));
    if (udp) max_udp = std::max(max_udp, type);
    // Two pins leave room for one input, and a one-input AND, OR or XOR just passes it on, while
    // the negated forms invert it. This must come before the type is stored, so that later code
    // sees the simpler primitive.
    if (pins == 2 && (type == AND_GATE || type == OR_GATE || type == XOR_GATE)) type = BUF;
    if (pins == 2 && (type == NAND_GATE || type == NOR_GATE || type == XNOR_GATE)) type = INV;
    sim_el& e = el_array[n];
    e.type = static_cast<int16_t>(type);
    e.pins = alloc_pin_array(pins);
    e.on_list = 0;
    e.pending_fault_events = 0;
    e.saved_state = 0;
    e.state = type == DFF1 ? sim_get_dff1_init_state(0, 2) : 0;
    const int64_t body = size - 12;
    if (body % 4 != 0)
      sim_load_err(4, 21507,
                   "Invalid number of bytes (%d) requested for element #%d.  Cannot read model file %s. Please "
                   "recompile.",
                   static_cast<int>(body), n, ckt_name.c_str());
    // Guarantees two words per pin in the body, which the pin loops index without further checks:
    // 3 pins need at least 36 bytes.
    if (size < 12 + 8 * static_cast<int64_t>(pins))
      sim_load_err(4, 21509, "Element %s record size is incorrect in ckt file. Please recompile.", sim_get_el_name(n));
    // A body larger than what is left of the file cannot be read whole.
    if (body > file_size - offset)
      sim_load_err(4, 21507, "Cannot read model file %s. Please recompile.", ckt_name.c_str());
    offset += body;
    size_t body_words = static_cast<size_t>(body / 4);
    if (body_words > buffer.size()) buffer.resize(body_words);
    if (body_words > 0 && xptfGetWordArray(ckt, buffer.data(), static_cast<int>(body_words)) != 0)
      sim_load_err(4, 21507, "Cannot read model file %s. Please recompile.", ckt_name.c_str());
    // The nets of a large circuit are spread over memory: fetch all of this
    // element's net records and connection lists before connecting.
    for (int p = 1; p <= pins; ++p) {
      // The net numbers are still unchecked at this point, hence the range test even for a
      // prefetch.
      int32_t net = buffer[2 * (p - 1) + 1];
      if (net >= 1 && net <= net_count) __builtin_prefetch(&net_array[net]);
    }
    // A separate pass, because finding the connection slot means reading the net record that the
    // first pass has just requested.
    for (int p = 1; p <= pins; ++p) {
      int32_t net = buffer[2 * (p - 1) + 1];
      if (net >= 1 && net <= net_count && net_array[net].conn)
        __builtin_prefetch(&net_array[net].conn[net_array[net].fanout_cursor]);
    }
    for (int p = 1; p <= pins; ++p) {
      // The no-fault bit shares the word with the direction and must be masked off, or a marked
      // pin would match neither 1 nor 2.
      int32_t dir = buffer[2 * (p - 1)] & ~KYP_CKT_PIN_NOFAULT;
      int32_t net = buffer[2 * (p - 1) + 1];
      int direction;
      if (dir == 1) {
        // The counter stops at 255 instead of wrapping to 0; the pin itself is still connected.
        if (e.outputs < UINT8_MAX) ++e.outputs;
        direction = SIM_DIR_OUTPUT;
      } else if (dir == 2) {
        ++e.inputs;
        direction = SIM_DIR_INPUT;
      } else {
        sim_load_err(4, 21508, "Element %s has an invalid pin direction.\n Pin number %d. Invalid ckt file. Please recompile.",
                     sim_get_el_name(n), p);
        direction = SIM_DIR_INPUT;
      }
      // sim_connect_pin is reached only with a net number inside the array.
      if (net < 1 || net > net_count)
        sim_load_err(4, 21922, "Ckt file corrupted. Please recompile (references net %d, net count is %d)\n", net,
                     ckt_file_net_count);
      sim_connect_pin(net, n, p, direction);
    }
    // Parameters follow the pin words: the 60-byte record with 4 pins has 12 body words, 8 of them
    // for pins, leaving 4. They are applied after the pins, when the element's input and output
    // counts are complete.
    int param_count = static_cast<int>(body_words) - 2 * pins;
    sim_apply_element_params(n, buffer.data() + 2 * pins, param_count, params);
  }
  return max_udp;
}

// The name file gives each net's driver and fanout counts, the circuit file
// the pins: every slot the counts made must have been filled by a pin, or
// the simulation would follow an empty connection.
void check_net_connections() {
  for (int net = 1; net <= net_count; ++net) {
    const sim_net& n = net_array[net];
    // A net without fanouts or drivers has no slots, so its list is not touched.
    const int slots = n.fanouts + n.drivers;
    for (int i = 0; i < slots; ++i) {
      if (n.conn[i].el < 1 || n.conn[i].el > element_count)
        sim_load_err(4, 21601, "Net %s has an invalid fanout list.\nInvalid ckt file (or virtual TM 0/1 and TPO ckt).",
                     sim_get_net_name(net));
    }
  }
}

}  // namespace

void read_circuit() {
  sim_model_install_links();
  const std::string ckt_name = kyp_sysfile(modelname, "ckt");
  const std::string nnm_name = kyp_sysfile(modelname, "nnm");

  // Both files are read whole: a directory, a device or a FIFO in their
  // place would never end or cannot be read.
  for (const std::string* name : {&ckt_name, &nnm_name}) {
    std::string why;
    // A missing file is let through so that the open below reports it. The comparison depends on
    // the exact wording that xpt_require_regular produces.
    if (!xpt_require_regular(*name, &why) && why != "does not exist")
      sim_load_err(4, name == &ckt_name ? 21500 : 21501, "Cannot open model file %s (%s).", name->c_str(), why.c_str());
  }
  ckt_file = ::open(ckt_name.c_str(), O_RDONLY);
  if (ckt_file < 0) {
    // Zero is the value this global holds while no circuit file is open, as at the end of the
    // load.
    ckt_file = 0;
    sim_load_err(4, 21500, "Cannot open model file %s.", ckt_name.c_str());
  }
  std::FILE* nnm = std::fopen(nnm_name.c_str(), "r");
  if (nnm == nullptr) sim_load_err(4, 21501, "Cannot open model file %s.", nnm_name.c_str());
  // The stream takes over the descriptor, so the fclose at the end closes ckt_file as well and no
  // separate close may follow.
  std::FILE* ckt = ::fdopen(ckt_file, "rb");
  if (ckt == nullptr) sim_load_err(4, 21500, "Cannot open model file %s.", ckt_name.c_str());
  struct stat st {};
  // A failed fstat counts as size 0, which the header size test below then rejects.
  int64_t file_size = ::fstat(ckt_file, &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;

  kyp_ckt_header hdr{};
  if (xptfGetCktHeader(ckt, &hdr) != 0)
    sim_load_err(4, 21502, "Cannot read model file %s. Please recompile.", ckt_name.c_str());
  // The version is checked before the counts, since they mean something only in the expected
  // layout.
  if (hdr.version != KYP_CKT_VERSION)
    sim_load_err(4, 21504,
                 "Model %s did not expand correctly, or the ckt file is\n the wrong version. Please recompile (file "
                 "version %d, expected %d) .",
                 modelname, hdr.version, KYP_CKT_VERSION);
  // Negative counts, or more element records than the file can hold, make
  // the header unusable.
  const int64_t port_bytes = 8 * (static_cast<int64_t>(hdr.inputs) + hdr.outputs);
  if (hdr.inputs < 0 || hdr.outputs < 0 || hdr.elements < 0 || hdr.nets < 0)
    sim_load_err(4, 21502, "Cannot read model file %s. Please recompile.", ckt_name.c_str());
  if (KYP_CKT_HEADER_SIZE + port_bytes > file_size)
    sim_load_err(4, 21522, "Cannot read model file %s. Please recompile.", ckt_name.c_str());
  // Each element takes at least 12 bytes, so 120 remaining bytes allow 10 at most. This bounds the
  // element arrays before they are allocated, and dividing avoids an overflow in the product.
  if (hdr.elements > (file_size - KYP_CKT_HEADER_SIZE - port_bytes) / 12)
    sim_load_err(4, 21505, "Cannot read model file %s. Please recompile.", ckt_name.c_str());

  // The helpers loop over these globals, so they must be set before the name, port and element
  // stages.
  in_pin_count = ckt_file_in_pin_count = kyp_env.ckt_inputs = hdr.inputs;
  out_pin_count = ckt_file_out_pin_count = kyp_env.ckt_outputs = hdr.outputs;
  net_count = ckt_file_net_count = kyp_env.ckt_nets = hdr.nets;
  element_count = ckt_file_element_count = kyp_env.ckt_elements = hdr.elements;
  sim_param_state params;
  params.vhdl = (hdr.flags & KYP_CKT_FLAG_VERILOG) == 0;
  // A different delay option is not fatal for VHDL: it is reported and replaced by 2, before
  // element parameters are read.
  if (params.vhdl && sim_mintypmax_delay_option != 2) {
    sim_load_err(2, 21523, "Only 'typ' delays are supported for VHDL circuits.");
    sim_mintypmax_delay_option = 2;
  }
  xpt_set_xpt_env_ckt(modelname, params.vhdl, params.vhdl);
  ckt_file_date = static_cast<int32_t>(xpt_set_ckt_stamp(ckt_file, hdr.version, 0));

  // One extra record lets element numbers index directly from 1. read_elements increments the pin
  // counters without setting them first, so the records must start zeroed.
  el_array = static_cast<sim_el*>(m_alloc_lines(sizeof(sim_el) * (static_cast<size_t>(element_count) + 1)));
  el_supp_array = static_cast<sim_el_supp*>(m_alloc(sizeof(sim_el_supp) * (static_cast<size_t>(element_count) + 1)));
  // Both calls read on in the same stream, so their order has to match the file.
  read_net_names(nnm);
  read_component_names(nnm);
  std::fclose(nnm);

  read_ports(ckt, ckt_name);
  int max_udp = read_elements(ckt, ckt_name, file_size, params);
  check_net_connections();

  // Parameter count errors are collected over all elements and reported once here.
  if (params.wrong_count_seen)
    sim_load_err(4, 21510,
                 "Ckt file %s contained at least one error in the expected\n number of parameters for an element. "
                 "Invalid ckt file. Please recompile.",
                 ckt_name.c_str());
  if (params.load_flag && params.fanout_delay_flag && !dfta_flag)
    sim_load_err(2, 21511, "At least one non-zero TPLHF/TPHLF and LOAD found.\n Please run KYP/FODELAY to properly calculate load delays.");

  sim_create_port_arrays();
  sim_build_udp_types(max_udp);
  check_models();
  sim_validate_pin_hookup();
  sim_build_fanout_table();
  KYP_RUN_CHECK(sim_check_circuit_model());

  dummy_fault_ptr = &dummy_fault_event;
  std::fclose(ckt);
  ckt_file = 0;
  // Setting the variable to any value, even an empty one, stops the program after the circuit is
  // fully loaded and checked.
  if (xpt_getenv("EXIT_ON_READ") != nullptr) xpt_exit(1);
}
