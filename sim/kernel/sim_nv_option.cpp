// Strobe condition lists (see sim_nv_option.h).
#include "sim/kernel/sim_nv_option.h"

#include <cstdio>
#include <string>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_symtab.h"
#include "sim/kernel/sim_cmd_args.h"
#include "sim/kernel/sim_dff.h"
#include "sim/sim_command_output.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"

// Turns condition commands into stored vector ranges and net groups and answers whether a list
// applies at the current vector. A command goes through sim_process_nv_option_cmd, which picks a
// parser by the first word and then prints the list; the print itself runs the activity test,
// without recording it. The ranges are kept ordered by first vector, which lets the test stop
// early and resume from a saved scan position. Code that changes the ranges must keep that order
// and leave the scan position valid.
sim_nv_option sim_nv_option_no_detect_strobe;
sim_nv_option sim_nv_option_no_iddq_strobe;
sim_nv_option sim_nv_option_set_iddq_strobe;
sim_nv_option sim_nv_option_no_togs_strobe;
sim_nv_option sim_nv_option_set_togs_strobe;

namespace {

// True when `word` begins with `keyword`, letters compared without case.
bool starts_with_keyword(const std::string& word, const char* keyword) {
  // Only `word` is lowered, so `keyword` must be given in lower case. "VECTORS" matches "vec";
  // "ve" does not, as it ends too soon.
  std::size_t i = 0;
  for (; keyword[i] != '\0'; ++i) {
    if (i >= word.size()) return false;
    char a = word[i];
    char b = keyword[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

// Reads "n", "n-m" or "n - m" ranges until the text ends.
void parse_vector_ranges(const char* cursor, const char* name, sim_nv_option* list) {
  std::string low;
  std::string tok;
  while (get_token(&cursor, low, 0) > 0) {
    int err = 0;
    int first = sim_get_token_int(low.c_str(), &err, 0);
    if (err) {
      sim_xpt_err(2, 21702, "Invalid %s vector number '%s'.\nRemainder of command ignored.", name, low.c_str());
      return;
    }
    // Only a warning: the range is still stored, unlike the errors here that end the parsing.
    if (first < vector_count)
      sim_xpt_err(2, 21703, "Command %s vector number '%s' less than current vector.", name, low.c_str());
    int last = first;
    // Looks ahead on a copy of the cursor, since the next token may be the start of another range.
    // For "5 7" the token read is "7", not "-", so the cursor stays before it and 5 is stored as 5
    // to 5.
    const char* after = cursor;
    if (get_token(&after, tok, 0) > 0 && tok == "-") {
      cursor = after;
      if (get_token(&cursor, tok, 0) == 0) {
        sim_xpt_err(2, 21704, "Invalid %s vector range at '%s'.\nRemainder of command ignored.", name, low.c_str());
        return;
      }
      last = sim_get_token_int(tok.c_str(), &err, 0);
      if (err) {
        sim_xpt_err(2, 21705, "Invalid %s vector range at '%s'.\nRemainder of command ignored.", name, tok.c_str());
        return;
      }
      if (last < first) {
        sim_xpt_err(2, 21706,
                    "Command %s range high vector number '%s' less than low vector number %d.\n"
                    "Remainder of command ignored.",
                    name, tok.c_str(), first);
        return;
      }
    }
    sim_add_nv_option_range(list, first, last);
  }
}

// Reads net expressions into one new group, appended when it holds a net.
void parse_net_group(const char* cursor, const char* name, sim_nv_option* list) {
  // The group is built locally and stored only at the end, so an invalid name drops the nets
  // already read by this command too.
  std::vector<int> group;
  while (sim_symbol* s = parse_exp(&cursor, SIM_SYM_NET)) {
    if (s->kind != SIM_SYM_NET) {
      sim_xpt_err(2, 21707, "Invalid %s net name.\nRemainder of command ignored.", name);
      return;
    }
    int net = static_cast<int>(s->value.num);
    // Numbers outside 1 to net_count are skipped without a message; the group then consists of the
    // remaining nets.
    if (net < 1 || net > net_count) continue;
    group.push_back(net);
  }
  // An empty group must not be stored: group_applies would find no inactive net in it and report
  // it as true at every vector.
  if (!group.empty()) list->groups.push_back(std::move(group));
}

bool group_applies(const std::vector<int>& group) {
  for (int net : group)
    if (sim_get_net_active_state(net) != 1) return false;
  return true;
}

}  // namespace

void sim_process_nv_option_cmd(const char* args, const char* name, sim_nv_option* list) {
  if (list == nullptr) return;
  std::string word;
  const char* cursor = args;
  if (cursor != nullptr && get_token(&cursor, word, 0) > 0) {
    if (starts_with_keyword(word, "delete")) {
      // This resets the code to 0 as well, so the print at the end writes nothing after a delete.
      sim_clear_all_nv_option(list);
    } else if (starts_with_keyword(word, "vec")) {
      parse_vector_ranges(cursor, name, list);
    } else if (starts_with_keyword(word, "net")) {
      parse_net_group(cursor, name, list);
    } else {
      sim_xpt_err(2, 21708,
                  "Invalid %s option '%s'. Expecting 'net',\n'vector', or 'delete' keyword. Remainder of "
                  "command ignored.",
                  name, word.c_str());
    }
  }
  sim_print_nv_option(list, name);
}

int sim_nv_option_is_active(sim_nv_option* list, int update) {
  if (sim_nv_option_is_empty(list)) return 0;
  auto& ranges = list->ranges;
  if (!ranges.empty()) {
    const int v = vector_count;
    // The saved position is only good for moving forward. At a vector before the recorded one,
    // ranges already passed may apply again, so the walk restarts at 0.
    std::size_t i = v < list->scan_vector ? 0 : list->scan;
    if (i > ranges.size()) i = 0;
    // Ranges before the scan position ended before an earlier tested
    // vector; from it on, every range that has begun is a candidate.
    for (; i < ranges.size() && ranges[i].first <= v; ++i) {
      // With ranges 2-4 and 6-9 at vector 5, the first has ended and is passed, and the second
      // begins later and stops the walk at index 1. At vector 6 the test resumes there and matches
      // at once.
      if (ranges[i].last >= v) {
        if (update) {
          list->scan = i;
          list->scan_vector = v;
        }
        return 1;
      }
    }
    // The position is recorded on a miss too, so that ended ranges are not walked again at the
    // next vector.
    if (update) {
      list->scan = i;
      list->scan_vector = v;
    }
  }
  // One fully active group is enough; within a group every net must be active.
  for (const auto& group : list->groups)
    if (group_applies(group)) return 1;
  return 0;
}

int sim_nv_option_is_empty(const sim_nv_option* list) {
  return list == nullptr || list->code == 0 || (list->ranges.empty() && list->groups.empty()) ? 1 : 0;
}

void sim_clear_all_nv_option(sim_nv_option* list) {
  if (list == nullptr) return;
  *list = sim_nv_option{};
}

void sim_print_nv_option(sim_nv_option* list, const char* name) {
  if (list == nullptr || list->code == 0) return;
  if (list->ranges.empty() && list->groups.empty()) {
    std::fprintf(sim_stdout, "Option %s contains no vectors or net expressions.\n", name);
    return;
  }
  // Passes 0 for `update`, so printing a list does not disturb the scan position of the strobe
  // tests.
  std::fprintf(sim_stdout, "Option %s is currently %s.\n", name,
               sim_nv_option_is_active(list, 0) ? "active (true)" : "inactive (false)");
  std::fprintf(sim_stdout, "Option %s contains the following:\n", name);
  for (const auto& group : list->groups) {
    std::fprintf(sim_stdout, "%s net", name);
    for (int net : group) std::fprintf(sim_stdout, " %s", sim_get_esc_net_name(net));
    std::fprintf(sim_stdout, "\n");
  }
  const std::size_t n = list->ranges.size();
  // Eight ranges share a line, and the eighth ends it. Ten ranges give a line of eight and a line
  // of two, which the check after the loop closes; sixteen need no extra line end.
  for (std::size_t i = 0; i < n; ++i) {
    if (i % 8 == 0) std::fprintf(sim_stdout, "%s vector", name);
    const sim_nv_range& r = list->ranges[i];
    std::fprintf(sim_stdout, " %d", r.first);
    if (r.last != r.first && r.last != 0) std::fprintf(sim_stdout, "-%d", r.last);
    if (i % 8 == 7) std::fprintf(sim_stdout, "\n");
  }
  if (n % 8 != 0) std::fprintf(sim_stdout, "\n");
}

void sim_add_nv_option_range(sim_nv_option* list, int first, int last) {
  if (list == nullptr || first < 0) return;
  auto& ranges = list->ranges;
  if (ranges.empty()) {
    ranges.push_back({first, last});
    list->scan = 0;
    return;
  }
  const sim_nv_range& tail = ranges.back();
  if (first >= tail.first) {
    // A longer range with the same start is appended rather than merged, so 5-10 may be followed
    // by 5-20.
    if (first == tail.first && last <= tail.last) return;
    // An index past every range now points at the appended one, so a scan
    // that had passed all earlier ranges sees it.
    ranges.push_back({first, last});
    return;
  }
  std::size_t p = 0;
  while (ranges[p].first < first) ++p;  // tail.first > first ends the walk
  if (ranges[p].first == first && ranges[p].last >= last) return;
  // Only the direct neighbour is compared. With 5-10 and 20-30 stored, 7-8 is dropped as covered
  // by 5-10, while 7-12 is inserted between them.
  if (p > 0 && ranges[p - 1].first <= first && ranges[p - 1].last >= last) return;
  ranges.insert(ranges.begin() + static_cast<std::ptrdiff_t>(p), {first, last});
  // The insertion shifts later indices, and the new range may lie before the saved position, so
  // the next test must start from the first range.
  list->scan = 0;
  list->scan_vector = 0;
}
