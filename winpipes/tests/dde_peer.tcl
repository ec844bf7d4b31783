# A second wish for the DDE test: loads winpipes, asks for the application
# name given as the fourth argument, prints the name it got and serves DDE
# until the test tells it to exit.
source [file join [file dirname [info script]] common.tcl]
wm withdraw .
load $::lib Winpipes
puts [tk appname [lindex $argv 3]]
flush stdout
