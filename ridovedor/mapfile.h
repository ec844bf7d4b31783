// Mapfile: the technology library's flip-flop and scan cells, the gates the
// stitcher inserts and the names it makes up.
//
// STAND-IN: this version only checks that the map file opens; the rule,
// gate and define lines are not read yet.
#pragma once

namespace rv {

// 1 in full-scan runs ("-sf"); scan port naming differs in full scan.
extern int scan_full;

class Mapfile {
 public:
  // Reads the map file: 1 when it was read, else "Can't open map file %s"
  // (or the line's error) and 0.
  int read(const char* path);
};

}  // namespace rv
