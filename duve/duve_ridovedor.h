// The advisor's side of the scan stitcher: the ridovedor settings and the
// map_file command, the list of elements chosen for scan, and the writers
// of the stitcher command file and the stitched scan file.
#pragma once

#include <cstdio>
#include <string>

// Registers map_file and the ridovedor prefix command with its subcommands.
void initialize_ridovedor();

// 1 when a map file name is set (also "null"); otherwise prints a notice
// on standard output and returns 0 (callers then write no command file).
int verify_map_file();

// Appends an element (above 0) to the scan chain list; returns it.
int ScanChainAdd(int el);

// The repair section of the command file; sets the repair count.
void ScanViolPrint(FILE* cmd_file);

// The chain section of the command file and, when given, the scan section
// of the stitched scan file; empties the list. Returns the command file.
FILE* ScanChainPrint(FILE* cmd_file, FILE* stitched);

// The SAFE lines of the stitched scan file (called by ScanChainPrint).
void ScanSafePrint(FILE* stitched);

// The element's instance path and, when `mapped` is given, its name after
// stitching. 1 when a mapped instance holds the element, else 0 (the path
// then holds what the walk left and `mapped` the element's own full name).
int get_usr_el_mapname(int el, std::string& instance, std::string* mapped);

// The longest point-separated prefix of the element's name that names an
// instance of the hierarchy; 0 when none does.
int get_usr_el_anyname(int el, std::string& instance);

// (Re)builds the model map from the map file.
void readmap();

// The value of one attribute of a rule line's attribute text; false when
// the key is not there.
bool readmap_attribute(const char* key, const std::string& text, std::string& value);
