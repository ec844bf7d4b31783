// The Verilog compiler's main sequence.
#pragma once

namespace vc {

// Runs vlcc on the command line: start-up, options, banner, log, then the
// phases in their fixed order, each checked by the hard-error count before
// the next. Returns 0 when every top level was written; aborts end the
// program with their own status.
int vlcc_main(int argc, char** argv);

}  // namespace vc
