// The strobe-check command words (see sim_strobe_check_cmd.h).
#include "sim/testmode/sim_strobe_check_cmd.h"

#include <strings.h>

#include <string>

#include "lib/xpt/sim_core_links.h"
#include "sim/kernel/sim_cmd_args.h"

// Reads the words from left to right and writes each setting through the pointers in `s`, so later
// words override earlier ones. The first word is always taken as the level: "summary" alone sets
// level 0 and leaves the report as it was. A null argument text counts as empty, and an unknown
// later word is reported without stopping the loop.
void sim_read_strobe_check_words(char* args, const sim_strobe_check_settings& s, const char* command,
                                 int bad_word_number) {
  const char* p = args != nullptr ? args : "";
  std::string w;
  if (get_token(&p, w, 0) <= 0) return;
  if (sim_on_word(w)) *s.level = 1;
  else if (w[0] == '2' || w[0] == 'A' || w[0] == 'a' || strcasecmp(w.c_str(), "all") == 0) *s.level = 2;
  else *s.level = 0;
  while (get_token(&p, w, 0) > 0) {
    const char* t = w.c_str();
    if (strcasecmp(t, "off") == 0) *s.report = 0;
    else if (strcasecmp(t, "on") == 0 || strcasecmp(t, "summary") == 0) *s.report = 1;
    else if (strcasecmp(t, "all") == 0) *s.report = 2;
    else if (strcasecmp(t, "allow_events") == 0) *s.allow_events = 1;
    else if (strcasecmp(t, "no_allow_events") == 0) *s.allow_events = 0;
    else if (strcasecmp(t, "allow_charged") == 0) *s.allow_charged = 1;
    else if (strcasecmp(t, "no_allow_charged") == 0) *s.allow_charged = 0;
    else sim_xpt_err(2, bad_word_number, "Invalid %s command option '%s'. Ignored.", command, t);
  }
}
