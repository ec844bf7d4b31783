// Advice option 4: test-mode inputs, picked one after the other by their
// control scores; each pick withdraws its score from the fan-in and clears
// the fan-out cone.
#include <cstdio>
#include <string>

#include "duve/duve_advice.h"
#include "duve/duve_advisor.h"
#include "duve/duve_data.h"
#include "duve/duve_outfile.h"
#include "duve/duve_scores.h"
#include "duve/tap.h"
#include "sim/control/sim_messages.h"
#include "sim/control/sim_options.h"
#include "sim/control/sim_startup.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/testmode/sim_cell_level.h"

namespace {

constexpr const char* kSeparator = "\n  ---------------------------------------------------------------------\n\n";

dft_net_rec& nd(int n) { return net_data[static_cast<size_t>(n)]; }
// Returns a reference, so an assignment through it changes the net's record. Any v other than 0
// selects score1.
float& score(int n, int v) { return v == 0 ? nd(n).score0 : nd(n).score1; }
int rounded(float s) { return static_cast<int>(s + 0.5); }

// Takes (k, v) out of the scores: back to raw demand, withdraw k's score
// from its fan-in, zero S_v(k) and the fan-out cone, weight and normalise
// again. The normaliser is undone and redone only where normalize_scores
// applied it (at least 0.0001), so a small normaliser does not collapse the
// scores.
void commit_choice(int k, int v) {
  const double V = dft_vector_count;
  // Decided once, so that the loop that undoes the normaliser and the one that applies it again
  // agree.
  const bool normalised = score_normalizer >= 0.0001;
  for (int n = 1; n <= net_count; ++n) {
    // The reciprocal of the weight applied below. With 100 vectors, 40 transitions and a
    // normaliser of 4, a score of 8 becomes 8 * 4 * 0.5 = 16 here and, if untouched, 16 * 2 / 4 =
    // 8 again at the end. The vector count must not be 0.
    const double back = (V / 10.0 + nd(n).transitions) / V;
    for (int x = 0; x < 2; ++x) {
      double s = score(n, x);
      if (normalised) s *= score_normalizer;
      score(n, x) = static_cast<float>(s * back);
    }
  }
  // Has to come while the scores are raw and before S_v(k) is zeroed, because that score is the
  // amount to withdraw.
  withdraw_control_demand(k, v, score(k, v));
  for (int n = 1; n <= net_count; ++n) net_visited[n] = 0;
  // The fan-out walk starts from fresh marks, with k itself already marked as visited.
  net_visited[k] = 1;
  score(k, v) = 0;
  const sim_net& net = net_array[k];
  for (int x = 0; x < net.fanouts; ++x) {
    const int e = net.conn[x].el;
    // State elements are not entered, so the outputs of storage elements directly fed by k keep
    // their scores.
    if (e > 0 && !is_state(e)) clear_fanout_scores(sim_get_el_out_net_num(e));
  }
  for (int n = 1; n <= net_count; ++n) {
    const double w = V / (V / 10.0 + nd(n).transitions);
    for (int x = 0; x < 2; ++x) {
      double s = static_cast<double>(score(n, x)) * w;
      if (normalised) s /= score_normalizer;
      score(n, x) = static_cast<float>(s);
    }
  }
}

}  // namespace

int pick_test_mode_input() {
  compute_tap();
  for (;;) {
    float b = 1.0f;
    int k = 0, value = 0;
    for (int n = 1; n <= net_count; ++n) {
      const dft_net_rec& r = nd(n);
      // The bound b rises with each better net, so the net with the largest single score wins and
      // the first of equals stays. A net whose two scores are both 4 is taken for value 1, since
      // value 0 needs a strictly larger score.
      if (!(r.score0 > b || r.score1 > b)) continue;
      if (r.flags & (DFT_NET_NO_TMI | DFT_NET_TMI_UNFIT)) continue;
      if (cell_level_on && !net_array[n].toggle_monitored) continue;
      if (r.score0 > r.score1) {
        b = r.score0;
        value = 0;
      } else {
        b = r.score1;
        value = 1;
      }
      k = n;
    }
    if (k == 0) return 0;
    const scoap_rec& s = scoap_data[k];
    // v[0] CC0, v[1] CC1, v[3] SC0, v[4] SC1.
    if (value == 0 ? (s.v[3] != 0 || s.v[0] > 2) : (s.v[4] != 0 || s.v[1] > 2)) return k;
    std::fprintf(sim_stdout,
                 "\n Net %s though seemingly controllable is not being controlled to %d (control score %d).\n",
                 sim_get_net_name(k), value, rounded(score(k, value)));
    commit_choice(k, value);
  }
}

void advice_option4() {
  const std::string path = sim_sysfile(out_modelname, "4.duve");
  dft_out_file file;
  // A file that cannot be opened does not stop the option: the results still go to the screen and
  // option4, and later writes test is_open().
  if (!file.open(path)) std::fprintf(sim_stdout, "\nCan't write %s file.\n\n", path.c_str());
  auto finish = [&] {
    if (file.is_open() && !file.commit()) std::fprintf(sim_stdout, "\nCan't write %s file.\n\n", path.c_str());
  };
  if (dft_vector_count == 0) {
    std::fprintf(sim_stdout, "\nOption 4 cannot be advised without simulation of vectors.\n%s", kSeparator);
    if (file.is_open()) file.printf("Option 4 cannot be advised without simulation of vectors.\n");
    return finish();
  }
  if (dft_vector_count < init_vector_count) {
    std::fprintf(sim_stdout, "\nInitialization vector number has not been reached. Option 4 cannot be advised.\n%s",
                 kSeparator);
    if (file.is_open()) file.printf("-- Initialization vector number has not been reached. Option 4 cannot be advised.\n");
    return finish();
  }
  before_option();
  option4.clear();
  calc_cont_scores(1);
  if (file.is_open()) {
    file.printf("\n-- OPTION 4 \n");
    file.printf("--           Net                                              Control Score\n");
  }
  std::fprintf(sim_stdout,
               "\nOPTION 4: Test Mode Inputs\n--------------------------\n\n"
               "              Net                            Test Mode    Control Score\n"
               "              ---                            ---------    -------------\n");
  int p = 0;
  while (p < max_tmi) {
    const int n = pick_test_mode_input();
    if (n == 0) break;
    // The pick returns only the net, so the value is worked out again here. The comparison must
    // match the one in pick_test_mode_input, including ties going to 1.
    const int v = nd(n).score0 > nd(n).score1 ? 0 : 1;
    const int s = rounded(score(n, v));
    option4.add(n, s);
    ++p;
    std::string screen_name, file_name;
    if (cell_level_on) {
      // At cell level the net is named by a port; if none is found the name stays empty, and the
      // null pointer never reaches the string.
      const char* c = cl_lowest_input_else_any_port_from_net(n);
      screen_name = file_name = c != nullptr ? c : "";
    } else {
      screen_name = sim_get_net_name(n);
      file_name = sim_get_esc_net_name(n);
    }
    std::fprintf(sim_stdout, "\n%2d. %-40s     %s            %5d\n", p, screen_name.c_str(), v == 0 ? "0" : "1", s);
    if (file.is_open()) {
      // For value 0 and a net abc the two calls build one line: TM 0, abc, SINGLE, TM_0_PIN_abc,
      // then the score after the dashes.
      file.printf("%s %-21s SINGLE TM_%s_PIN_", v == 0 ? "TM 0" : "TM 1", file_name.c_str(), v == 0 ? "0" : "1");
      file.printf("%-21s -- %5d\n", file_name.c_str(), s);
      std::fflush(file.stream());
    }
    // Comes last because it zeroes the chosen score and rescales the others; the next pick depends
    // on the updated scores.
    commit_choice(n, v);
  }
  std::fprintf(sim_stdout, "%s", kSeparator);
  finish();
}
