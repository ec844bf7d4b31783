// The delay-file (SDF) scanner: cuts the text of a delay file into the
// tokens of the grammar (sim_sdf_parse.h). Keywords are recognised only
// right after "(", without regard to case; elsewhere every word is an
// identifier.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Token codes (single characters are their own codes; 0 is end of input).
enum sdf_token : int {
  SDF_REAL = 257, SDF_INTEGER = 258,
  SDF_CELL = 259, SDF_CELLTYPE, SDF_INSTANCE, SDF_DELAY, SDF_ABSOLUTE, SDF_INCREMENT, SDF_WIDTH, SDF_TIMINGCHECK,
  SDF_SETUP, SDF_HOLD, SDF_IOPATH, SDF_COND, SDF_CONDELSE, SDF_PORT, SDF_INTERCONNECT, SDF_NETDELAY, SDF_DEVICE,
  SDF_DELAYFILE, SDF_SDFVERSION, SDF_DESIGN, SDF_DATE, SDF_VENDOR, SDF_PROGRAM, SDF_VERSION, SDF_DIVIDER,
  SDF_VOLTAGE, SDF_PROCESS, SDF_TEMPERATURE, SDF_TIMESCALE, SDF_POSEDGE, SDF_NEGEDGE = 289,
  SDF_GE = 290, SDF_LE, SDF_LOGAND, SDF_LOGOR, SDF_CASEEQ, SDF_EQ, SDF_CASENE, SDF_NE, SDF_XNOR, SDF_NAND, SDF_NOR,
  SDF_SHL, SDF_SHR = 302, SDF_IDENTIFIER = 303, SDF_QSTRING = 304,
  SDF_CORRELATION = 305, SDF_DIFF, SDF_GLOBALPATHPULSE, SDF_NOCHANGE, SDF_PATHCONSTRAINT, SDF_PERIOD, SDF_PATHPULSE,
  SDF_RECOVERY, SDF_SETUPHOLD, SDF_SKEW, SDF_SKEWCONSTRAINT, SDF_SUM, SDF_TIMINGENV, SDF_PERIODCONSTRAINT,
  SDF_ARRIVAL, SDF_DEPARTURE, SDF_SLACK, SDF_WAVEFORM, SDF_EXCEPTION, SDF_NAME, SDF_PATHPERCENT, SDF_REMOVAL,
  SDF_RECREM, SDF_SCOND, SDF_CCOND, SDF_RETAIN = 330,
};

// The longest token text (longer tokens end the run with "token too large,
// exceeds YYLMAX").
inline constexpr size_t SDF_YYLMAX = 8191;

// The keyword code of a word (any case), or 0. Builds the keyword table on
// first use.
int sdf_lexinit_lookup(std::string_view word);

// Thrown for the scanner's fatal conditions (an unterminated comment, a
// token too large); `what()` is the text to print before the run ends.
struct sdf_scan_fatal {
  std::string text;
};

class sdf_scanner {
 public:
  explicit sdf_scanner(std::string_view input) : in_(input) {}
  // The next token code (0 at end of input); its text, line and value in
  // the members below.
  int lex();

  std::string text;   // the token's text (yytext)
  int line = 1;       // the current line (yylineno): newlines read so far + 1
  int ival = 0;       // INTEGER value
  float fval = 0;     // REAL value

 private:
  int finish(int code, size_t start);
  std::string_view in_;
  size_t pos_ = 0;
  bool keyword_flag_ = false;
};
