// The serial verdict of one fault: the faulty strobe trace against the good
// one, vector by vector, under the fault simulator's detection rules.
#include <cstring>
#include <fstream>

#include "lib/xpt/xpt_fileguard.h"
#include "lib/xpt/xpt_fltio.h"
#include "programs/kyp_sfsim/sfsim.h"
#include "sim/kernel/sim_fault_counts.h"
#include "sim/sim_logic.h"

// Walks the good and the faulty trace in step, turns each pair of differing state letters into
// table indexes, and lets a detection table judge the difference as hard, probable or neither.
// Counts gather in the fault record from vector to vector, and the end of sfsim_compare_strobes
// turns them into the final status and the global totals. Thresholds, pin counts and names come
// from the global settings, so the logs of both runs must be read first. This list collects one
// fault's detection lines for sfsim_compare_with_vozo; nothing here empties it, so sfsim_run
// clears it before each fault.
std::vector<std::string> sfsim_fault_lines;

namespace {

// A letter's position is its state number and indexes ACTIVE, the detection tables and
// logic_state_str: 'X' is 2, 'Z' is 8. The order must stay in step with those tables.
constexpr const char kStateLetters[] = "01XLHWVAZNPQJGKRFTBDEUC";

// One side of the comparison: the stream, its current line and whether it
// could be read.
struct trace_side {
  std::ifstream in;
  std::string line;
  bool bad = false;
};

// Reads the next vector line: comment lines ("--") skipped, the vector
// number read and blanked. False at the end of the file or for a line
// without a number or with a smaller number than `vector`.
bool read_trace_line(trace_side& side, int& vector) {
  for (;;) {
    if (!std::getline(side.in, side.line)) return false;
    const size_t start = side.line.find_first_not_of(' ');
    // A blank line leaves the loop too; having no digits, it then ends the trace.
    if (start == std::string::npos || side.line.compare(start, 2, "--") != 0) break;
  }
  size_t at = side.line.find_first_not_of(' ');
  if (at == std::string::npos) at = side.line.size();
  long number = 0;
  size_t digits = 0;
  // The cap stops the number at nine significant digits, so it always fits an int.
  while (at + digits < side.line.size() && side.line[at + digits] >= '0' && side.line[at + digits] <= '9' &&
         number < 100000000) {
    number = number * 10 + (side.line[at + digits] - '0');
    ++digits;
  }
  // An equal number is accepted, so several lines may belong to one vector.
  if (digits == 0 || number < vector) return false;
  vector = static_cast<int>(number);
  // Blanking keeps the line's length and makes the first state letter the first non-blank, where
  // get_signal_value starts counting pins.
  for (size_t i = 0; i < digits; ++i) side.line[at + i] = ' ';
  return true;
}

// Cuts a line at its first '-' (dropping the blanks before it); true when
// the text from there on is exactly "-- Scan Out".
bool cut_scan_out(std::string& line) {
  // No state letter is a '-', so the first one begins a trailing comment: "01X -- Scan Out" is cut
  // to "01X" and gives true.
  const size_t dash = line.find('-');
  if (dash == std::string::npos) return false;
  const bool scan_out = line.compare(dash, std::string::npos, "-- Scan Out") == 0;
  line.erase(dash);
  const size_t end = line.find_last_not_of(' ');
  line.erase(end == std::string::npos ? 0 : end + 1);
  return scan_out;
}

void record_detection(sfsim_fault& f, int good, int faulty, int vector, int pin) {
  f.detect_good = good;
  f.detect_faulty = faulty;
  f.detect_vector = vector;
  f.detect_pin = pin;
}

// Pins count from 1, as entry 0 of the names is an empty placeholder. A number out of range gives
// an empty name.
const std::string& pin_name(int pin) {
  static const std::string none;
  return pin >= 1 && static_cast<size_t>(pin) < sfsim.sfsim_detect_pin_names.size()
             ? sfsim.sfsim_detect_pin_names[static_cast<size_t>(pin)]
             : none;
}

void write_detection(const sfsim_fault& f, FILE* dct, int vector, int good, int faulty, int pin) {
  const std::string line = sfsim_detect_line(sfsim_fault_name(f), vector, good, faulty, pin_name(pin));
  sfsim_fault_lines.push_back(line);
  if (dct != nullptr) {
    std::fputs(line.c_str(), dct);
    std::fflush(dct);
  }
}

// The detection rule for one pin whose two states differ.
void sfsim_count_detection(sfsim_fault& f, FILE* dct, int good, int faulty, int vector, int pin) {
  // PROBABLE stays open here so that a later pin of the same vector can still make the fault
  // DETECTED.
  if (f.status != UNDETECTED && f.status != PROBABLE && f.status != ATG_GAVE_UP && f.status != ATG_WONT) return;
  int g = good;
  int b = faulty;
  // The mapped states serve the table lookup only; the line and the record keep the original ones.
  if (sfsim.ignore_strg_detect) {
    g = ACTIVE[static_cast<size_t>(g)];
    b = ACTIVE[static_cast<size_t>(b)];
  }
  const int kind = sfsim.tester_detects_z ? Z_DETECT_TABLE[static_cast<size_t>(g)][static_cast<size_t>(b)]
                                          : DETECT_TABLE[static_cast<size_t>(g)][static_cast<size_t>(b)];
  if (kind == 1) {
    ++f.hard_detections;
    write_detection(f, dct, vector, good, faulty, pin);
    // With a threshold of 2, the first hard difference only sets entry_marker and the second gives
    // DETECTED, even on another pin of the same vector. A threshold of 0 never gives DETECTED
    // here, so the comparison goes on and the final step decides.
    if (sfsim.detection_threshold != 0 && f.hard_detections >= sfsim.detection_threshold) {
      if (f.status == PROBABLE && f.detect_vector != vector) return;
      f.status = DETECTED;
      ++total_faults_detected;
      record_detection(f, good, faulty, vector, pin);
    } else {
      f.entry_marker = 1;
    }
  } else if (kind == 2) {
    // A probable difference counts at most once per vector and not after a hard one: at vectors 4,
    // 4 and 7 with a threshold of 3, the count ends at 2.
    if (f.entry_marker == 1 || f.detect_vector == vector || sfsim.probable_threshold == 0 ||
        f.possible_detections >= sfsim.probable_threshold)
      return;
    ++f.possible_detections;
    record_detection(f, good, faulty, vector, pin);
    // With keepsim_probables the status stays open, so later vectors can still bring a hard
    // detection.
    if (f.possible_detections >= sfsim.probable_threshold && !sfsim.keepsim_probables) f.status = PROBABLE;
  }
}

// Compares one pair of vector lines; true when the comparison of this
// fault is to stop.
bool get_signal_value(sfsim_fault& f, FILE* dct, std::string good, std::string faulty, int vector) {
  const bool good_scan = cut_scan_out(good);
  const bool faulty_scan = cut_scan_out(faulty);
  if (good_scan != faulty_scan)
    report_error(3, 400131, "Good scan_out comment does not match falt run for vector %d.\n", vector);
  // With 5 ordinary and 3 scan pins, a scan line covers pins 6 to 8 and any other line pins 1 to
  // 5.
  const int first = good_scan ? sfsim.sfsim_num_detect_pins + 1 : 1;
  const int last = good_scan ? sfsim.sfsim_total_num_detect_pins : sfsim.sfsim_num_detect_pins;
  if (good.size() != faulty.size()) {
    report_error(2, 400132,
                 "Good spt strlen %d in %s not equal to\n                falt spt strlen %d in %s vector %d\n",
                 static_cast<int>(good.size()), sfsim.good_spt.c_str(), static_cast<int>(faulty.size()),
                 sfsim.falt_spt.c_str(), vector);
    return true;
  }
  // For a blank line the search gives npos; the minimum turns that into the line's length, and the
  // loop ends at its first pin.
  const size_t g0 = std::min(good.find_first_not_of(' '), good.size());
  const size_t f0 = std::min(faulty.find_first_not_of(' '), faulty.size());
  for (int pin = first; pin <= last; ++pin) {
    const size_t gi = g0 + static_cast<size_t>(pin - 1);
    const size_t fi = f0 + static_cast<size_t>(pin - 1);
    if (gi >= good.size()) break;
    const auto gc = static_cast<unsigned char>(good[gi]);
    const auto fc = fi < faulty.size() ? static_cast<unsigned char>(faulty[fi]) : static_cast<unsigned char>(' ');
    if ((gc & 0x80) || (fc & 0x80))
      report_error(3, 400133, "Invalid (non-ascii) value in spt at vector %d, pin %d.\n", vector, pin);
    if (gc == fc) continue;
    // strchr would match a zero byte at the terminator and give an index past the last state,
    // hence the separate test.
    const char* gs = gc != 0 ? std::strchr(kStateLetters, gc) : nullptr;
    if (gs == nullptr) report_error(3, 400148, "get_signal_value: faulty logic symbol %c.\n", gc);
    const char* fs = fc != 0 ? std::strchr(kStateLetters, fc) : nullptr;
    if (fs == nullptr) report_error(3, 400148, "get_signal_value: faulty logic symbol %c.\n", fc);
    sfsim_count_detection(f, dct, static_cast<int>(gs - kStateLetters), static_cast<int>(fs - kStateLetters), vector,
                          pin);
  }
  // Tested only after the whole line, so all its pins had their say before DETECTED or PROBABLE
  // stops the fault.
  return !(f.status == UNDETECTED || f.status == ATG_GAVE_UP || f.status == ATG_WONT);
}

}  // namespace

// The element name is the one last read by sfsim_read_falt_log, so that must have run for this
// same fault.
std::string sfsim_fault_name(const sfsim_fault& fault) {
  return sfsim.sfsim_falt_el_name + " SA" + std::to_string(fault.rec.type);
}

std::string sfsim_detect_line(const std::string& fault_name, int vector, int good, int faulty,
                              const std::string& pin) {
  // "%27s v:%-6d g:%s f:%s d:%-8s\n", without a length limit.
  std::string line;
  if (fault_name.size() < 27) line.assign(27 - fault_name.size(), ' ');
  line += fault_name;
  std::string number = std::to_string(vector);
  if (number.size() < 6) number.resize(6, ' ');
  std::string pin_field = pin;
  if (pin_field.size() < 8) pin_field.resize(8, ' ');
  line += " v:" + number + " g:" + logic_state_str[good] + " f:" + logic_state_str[faulty] + " d:" + pin_field + "\n";
  return line;
}

std::string sfsim_dct_name_field(const std::string& line) {
  // The name may hold blanks, so it runs up to the first " v:"; headings without that mark give an
  // empty name.
  const size_t v = line.find(" v:");
  if (v == std::string::npos) return {};
  const size_t begin = line.find_first_not_of(" \t");
  if (begin >= v) return {};
  const size_t end = line.find_last_not_of(" \t", v - 1);
  return line.substr(begin, end - begin + 1);
}

void sfsim_compare_strobes(sfsim_fault& f, FILE* dct) {
  trace_side good;
  trace_side faulty;
  // Only regular files are compared: a device or a FIFO could not end.
  if (!xpt_not_regular(sfsim.good_spt)) good.in.open(sfsim.good_spt);
  if (!good.in.is_open()) report_error(3, 400126, "Cannot compare '%s'\n", sfsim.good_spt.c_str());
  if (!xpt_not_regular(sfsim.falt_spt)) faulty.in.open(sfsim.falt_spt);
  if (!faulty.in.is_open()) report_error(3, 400127, "Cannot compare '%s'\n", sfsim.falt_spt.c_str());
  int vector = 0;
  bool any_vector = false;
  for (;;) {
    // Both reads share `vector`: the good line raises it first, and a faulty line with a smaller
    // number then counts as the end of its trace.
    good.bad = !read_trace_line(good, vector);
    if (!read_trace_line(faulty, vector)) {
      // End of the faulty trace.
      if (!good.bad)
        report_error(2, 400129, "Cannot read compare '%s' vector %d\n", sfsim.falt_spt.c_str(), vector);
      else if (!any_vector)
        report_error(2, 400128, "Cannot read compare '%s' vector %d\n", sfsim.good_spt.c_str(), vector);
      if (vector != sfsim.sfsim_expected_vector_count)
        report_error(2, 400130, "Vector count, %d, in '%s' does not match expected value %d\n", vector,
                     sfsim.falt_spt.c_str(), sfsim.sfsim_expected_vector_count);
      break;
    }
    any_vector = true;
    if (good.bad) {
      report_error(2, 400128, "Cannot read compare '%s' vector %d\n", sfsim.good_spt.c_str(), vector);
      if (vector != sfsim.sfsim_expected_vector_count)
        report_error(2, 400130, "Vector count, %d, in '%s' does not match expected value %d\n", vector,
                     sfsim.falt_spt.c_str(), sfsim.sfsim_expected_vector_count);
      break;
    }
    if (get_signal_value(f, dct, good.line, faulty.line, vector)) break;
  }
  // The final status.
  if (f.status != DETECTED) {
    // A hard difference below the threshold still makes the fault DETECTED in the end.
    if (f.entry_marker == 1) {
      f.status = DETECTED;
      ++total_faults_detected;
    } else if (f.entry_marker == PROBABLE) {
      // entry_marker starts as the status from the fault list, so a resimulated PROBABLE fault
      // without a hard difference becomes PROBABLE again.
      f.status = PROBABLE;
    } else if (sfsim.probable_threshold != 0 && f.possible_detections >= sfsim.probable_threshold) {
      f.status = PROBABLE;
      // Probable differences write no line when found; this one line shows the last one recorded.
      write_detection(f, dct, f.detect_vector, f.detect_good, f.detect_faulty, f.detect_pin);
    }
    if (f.status == PROBABLE) ++probable_detected;
  }
}
