# Prints the faults of a fault list with the names of their elements and
# pins, which the coverage reports give as numbers only:
#
#     tclsh8.6 fault_names.tcl <circuit> <fault list> [<status> ...]
#
# Statuses by number (0 UNDETECTED, the default; 1 DETECTED, 2 PROBABLE,
# 3 UNDETECTABLE, ...). Loads the browser extension of the installation
# ($KYP_ROOT/lib/libkyptcl.so) and reads the list line by line: "--" lines
# are history, then the header "format checksum count", then one fault a
# line: element, pin (1 the output), stuck-at value, status.
if {[llength $argv] < 2} {
  puts stderr "usage: tclsh8.6 fault_names.tcl <circuit> <fault list> \[<status> ...\]"
  exit 1
}
if {![info exists env(KYP_ROOT)]} {
  puts stderr "fault_names.tcl: KYP_ROOT is not set (the installation, with lib/libkyptcl.so)"
  exit 1
}
load [file join $env(KYP_ROOT) lib libkyptcl.so] Kyp
lassign $argv model list
set wanted [lrange $argv 2 end]
if {$wanted eq ""} { set wanted 0 }
# A circuit or list that cannot be read ends the script with one line.
if {[catch {kyp circuit load $model} c]} {
  puts stderr "fault_names.tcl: cannot load circuit $model: $c"
  exit 1
}
if {[catch {open $list} f]} {
  puts stderr "fault_names.tcl: cannot read fault list $list: $f"
  exit 1
}
set header 1
while {[gets $f line] >= 0} {
  if {[string match --* $line]} continue
  if {$header} { set header 0; continue }
  lassign $line element pin value status
  if {$status ni $wanted} continue
  puts "[$c gatename $element] ([$c gatetypename $element]) pin [$c gatepinname $element [expr {$pin - 1}]] stuck-at-$value status $status"
}
close $f
