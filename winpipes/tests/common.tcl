# Shared helpers of the winpipes Tcl tests. Each test script is run as
#   tclsh8.6|wish8.6 <script> <libwinpipes.so> <winpipes_peer> <tests dir>
# and exits 1 on the first failed check (and on a watchdog time-out), 0 when
# all passed.
set ::lib [lindex $argv 0]
set ::peer [lindex $argv 1]
set ::testdir [lindex $argv 2]
set ::failures 0

proc fail {msg} {
    puts stderr "FAIL: $msg"
    flush stderr
    exit 1
}

proc check {what cond} {
    if {![uplevel 1 [list expr $cond]]} { fail $what }
}

proc equal {what got want} {
    if {$got ne $want} { fail "$what: got \"$got\", want \"$want\"" }
}

# Runs script, expects an error whose message is want.
proc expect_error {what script want} {
    if {![catch {uplevel 1 $script} msg]} { fail "$what: no error (result \"$msg\")" }
    if {$msg ne $want} { fail "$what: error \"$msg\", want \"$want\"" }
}

# A fresh private directory for the test's FIFOs and sockets.
proc private_dir {tag} {
    set dir [file join /tmp "wp-$tag-[pid]"]
    file delete -force $dir
    file mkdir $dir
    file attributes $dir -permissions 0700
    set ::env(WINPIPES_DIR) $dir
    return $dir
}

# Waits in the event loop until the variable is set, at most ms.
proc wait_for {varname ms what} {
    set id [after $ms [list set $varname __timeout__]]
    vwait $varname
    after cancel $id
    if {[set $varname] eq "__timeout__"} { fail "timed out waiting for $what" }
}

# The whole test may not take longer than 60 s.
after 60000 {fail "watchdog: test took longer than 60 s"}

proc done {} {
    puts "all checks passed"
    flush stdout
    exit 0
}
