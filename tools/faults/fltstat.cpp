// Fault status names and the merge table built from the status priorities.
#include "tools/faults/fltstat.h"

#include <cctype>
#include <string>

#include "lib/xpt/xpt_fltio.h"

namespace {

struct StatusName {
  const char* name;
  int code;
};

constexpr StatusName k_names[] = {
    {"UNDETECTED", UNDETECTED},  {"UND", UNDETECTED},    {"DETECTED", DETECTED},
    {"DET", DETECTED},           {"PROBABLE", PROBABLE}, {"PROB", PROBABLE},
    {"UNDETECTABLE", UNDETECTABLE}, {"UNBL", UNDETECTABLE}, {"ATG_GAVE_UP", ATG_GAVE_UP},
    {"AGU", ATG_GAVE_UP},        {"HYPERACTIVE", HYPERACTIVE}, {"HYPER", HYPERACTIVE},
    {"SUSPENDED", SUSPENDED},    {"SUSP", SUSPENDED},    {"UNEXPECTED", UNEXPECTED},
    {"UNEX", UNEXPECTED},        {"IGNORE", IGNORE},     {"IGN", IGNORE},
    {"ATG_WONT", ATG_WONT},      {"WONT", ATG_WONT},     {"OSCILLATE", OSCILLATES},
    {"OSCILLATES", OSCILLATES},  {"OSC", OSCILLATES},
};

// Merge priority of each status 0..11 and of the no-status mark.
constexpr int k_priority[FLT_MERGE_SIZE] = {
    2,   // UNDETECTED
    8,   // DETECTED
    7,   // PROBABLE
    8,   // UNDETECTABLE
    4,   // ATG_GAVE_UP
    5,   // HYPERACTIVE
    1,   // SUSPENDED
    9,   // UNEXPECTED
    10,  // IGNORE
    3,   // ATG_WONT
    6,   // OSCILLATES
    0,   // EQUIVALENT
    0,   // no status yet
};

}  // namespace

int lookup_fault_status(const char* name) {
  if (!name) return -1;
  std::string upper(name);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const StatusName& n : k_names)
    if (upper == n.name) return n.code;
  return -1;
}

void init_merge_table(MergeTable table) {
  for (int in = 0; in < FLT_MERGE_SIZE; ++in)
    for (int cur = 0; cur < FLT_MERGE_SIZE; ++cur)
      table[in][cur] = k_priority[cur] < k_priority[in] ? in : cur;
  // A fault found detected (or probably detected) and proven undetectable
  // at once is a contradiction the user must look at.
  table[DETECTED][UNDETECTABLE] = UNEXPECTED;
  table[UNDETECTABLE][DETECTED] = UNEXPECTED;
  table[PROBABLE][UNDETECTABLE] = UNEXPECTED;
  table[UNDETECTABLE][PROBABLE] = UNEXPECTED;
}
