// The scan design-rule report of a scan run: the file <out_model>.scan.err
// written once at start-up, the per-element rule results the scan
// operations read, and the "Report on Scan Violations:" section of the
// diagnosis report.
#pragma once

#include <cstdint>
#include <cstdio>

struct num_descr;

// Rule results and refusal counts of one state element (indexed by its
// ff_index). A rule value 2 means the pin is declared safe in the scan file,
// 1 that it is not, 0 that no rule record named it.
struct ps_ff_rule_rec {
  uint8_t clr_rule;       // clear-rule value
  uint8_t set_rule;       // set-rule value
  uint8_t drives_state;   // the element drives a pin of another state element
  int32_t gate_count;     // scan-ins refused or altered by an open latch enable
  int32_t clr_count;      // ... by an active clear
  int32_t set_count;      // ... by an active set
};

// ff_count records, allocated zeroed on first need; null before.
extern ps_ff_rule_rec* ps_all_ff_array;

// The record of state element `gate`, allocating the array when absent;
// null when the gate is not a state element of the model.
ps_ff_rule_rec* ps_ff_rules(int gate);

// The pad width printed after a name in the report: 15 below 15
// characters, 29 - length from 15 to 28, 0 from 29 on.
int ps_name_pad(const char* name);

// Writes the report body and summary for the scan list into `out`; returns
// 1 when at least one element is unsafe for scan.
int ps_check_scan_rules_inform(FILE* out, num_descr* scan_list);

// Fills ps_all_ff_array from the rule records of every scan element.
void ps_record_scan_rule_results(num_descr* scan_list);

// The scan-rule check of a scan run, called once after the gate model is
// built: warning 2007 when a partial-scan file names every state element,
// the report <out_model>.scan.err (written under a temporary name and
// renamed; an open or write failure is message 2005 and ends the run), and
// the rule results.
void ps_check_out_all_scan_rules();

// Writes the violations section into diag_file; nothing without a scan
// list or without rule results.
void ps_report_on_scan_violations();
