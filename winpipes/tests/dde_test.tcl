# DDE between wish processes under Xvfb: topics and unique names, winfo
# interps, send and dde exec/get across processes and to the process itself,
# renaming with tk appname, Tk loaded into a slave interpreter, trace lines
# printed literally, and topic lists longer than 80 bytes.
source [file join [file dirname [info script]] common.tcl]
wm withdraw .
set dir [private_dir dde]
set ::env(LOGFILE) ""
load $::lib Winpipes

# the topic is the application name: lower case, cut at its last "."
equal "initial topic" [tk appname] dde_test
equal "rename" [tk appname ddemain] ddemain
equal "rename to its own name keeps it" [tk appname ddemain] ddemain
equal "own name in another case" [tk appname DdeMain] ddemain
equal "send is a procedure" [info procs send] send

# --- argument checks ----------------------------------------------------------
set usage {wrong # args: should be "dde ?-convinfo? ?-async? option ?arg arg ...?"}
expect_error "no args" {dde} $usage
expect_error "only -convinfo" {dde -c} $usage
foreach bad {e x gets -async -as} {
    expect_error "bad option $bad" [list dde $bad] "bad option \"$bad\": must be get, exec, export, import, listen"
}
foreach ok {export import listen exp im li} { equal "option $ok" [dde $ok a b] "" }
equal "in-process exec with ex" [dde ex Tcl ddemain set ::selfx 5] 5
equal "in-process exec ran" $::selfx 5

# --- two more wish processes asking for the same name -----------------------
proc start_kid {name} {
    set ch [open [list | [info nameofexecutable] [file join $::testdir dde_peer.tcl] $::lib $::peer $::testdir $name] r]
    fconfigure $ch -blocking 0
    set ::kidline ""
    fileevent $ch readable [list apply {{ch} {
        if {[gets $ch line] >= 0} { set ::kidline $line } elseif {[eof $ch]} { set ::kidline "<eof>" }
    }} $ch]
    wait_for ::kidline 30000 "wish $name to start"
    fileevent $ch readable {}
    return [list $ch $::kidline]
}
lassign [start_kid ddemain] kid1 name1
equal "second wish" $name1 "ddemain #2"
lassign [start_kid ddemain] kid2 name2
equal "third wish" $name2 "ddemain #3"

set all [list ddemain "ddemain #2" "ddemain #3"]
equal "winfo interps here" [lsort [winfo interps]] $all
equal "winfo interps there" [lsort [send {ddemain #2} winfo interps]] $all
equal "winfo other forms still Tk's" [winfo exists .] 1

# --- send across processes ----------------------------------------------------
equal "send result" [send {ddemain #2} {expr {6 * 7}}] 42
equal "send words joined" [send {ddemain #3} string length abc] 3
equal "send a list" [send {ddemain #3} {set v {a b}}] "a b"
set code [catch {send {ddemain #3} {error "boom \{x\}"}} msg]
equal "send error code" $code 1
equal "send error message" $msg "boom {x}"
equal "send back into this process" [send {ddemain #2} {send ddemain {set ::back 7}}] 7
equal "nested send ran here" $::back 7
set code [catch {send nosuch {expr 1}} msg]
equal "unknown topic" [list $code $msg] [list 1 "Unsuccessful DDE connection.NO_CONV_ESTABLISHED - "]

# --- dde get ------------------------------------------------------------------
equal "get without arguments" [dde get] ""
set info [dde -convinfo get]
equal "one conversation per system topic and server" [llength $info] 12
equal "convinfo element" [lindex $info 0] "{Tcl} {} {System} {}"
set topics [dde get Tcl System Topics]
equal "System Topics from each server" [llength $topics] 6
check "topic list element" {[lsearch -exact $topics "{Tcl} {System} {Topics} {ddemain #2}"] >= 0}
equal "Tcl item" [dde get Tcl {ddemain #3} Tcl] "{{Tcl} {ddemain #3} {Tcl} {ddemain #3}}"

# --- tk appname renames the topic ---------------------------------------------
equal "rename there" [send {ddemain #3} tk appname Renamed] renamed
equal "reached by the new name" [send renamed {expr {1 + 1}}] 2
check "old name gone" {[catch {send {ddemain #3} {expr 1}}]}
equal "appname query" [send renamed tk appname] renamed

# --- trace lines are printed literally ----------------------------------------
rename puts real_puts
proc puts {args} { lappend ::traced [lindex $args end] }
set ::dde_verbosity 1
set ::traced {}
set cmd "set ::tr \"a\}b\"; list {\[exit 1\]}"
equal "exec with braces" [dde exec Tcl ddemain $cmd] [list {[exit 1]}]
equal "brace in a word" $::tr "a\}b"
catch {dde get Tcl "\[exit 1\]\}" x}
unset ::dde_verbosity
rename puts {}
rename real_puts puts
check "execute traced ($::traced)" {[lsearch -exact $::traced "NS - XTYP_EXECUTE hData- $cmd"] >= 0}
check "topic traced" {[lsearch -exact $::traced "Callback hsz1 - \[exit 1\]\}"] >= 0}
check "connect traced" {[lsearch -exact $::traced "TCL - XTYP_CONNECT"] >= 0}
check "refused topic traced" {[lsearch -exact $::traced "Didn't find this Topic."] >= 0}

# --- a peer of another uid is refused and runs nothing ------------------------
if {[exec id -u] eq "0" && [auto_execok setpriv] ne ""} {
    # open the directory and the socket to everybody, so only the peer check is left
    set sock [file join $dir dde-[pid].sock]
    file attributes $dir -permissions 0711
    file attributes $sock -permissions 0777
    rename puts real_puts
    proc puts {args} { lappend ::traced [lindex $args end] }
    set ::dde_verbosity 1
    set ::traced {}
    set ch [open [list | setpriv --reuid=65534 --regid=65534 --clear-groups $::peer dde $sock ddemain {set ::evil 1}] r]
    fconfigure $ch -blocking 0
    set ::peerout {}
    fileevent $ch readable [list apply {{ch} {
        if {[gets $ch line] >= 0} { lappend ::peerout $line } elseif {[eof $ch]} { set ::peerdone 1 }
    }} $ch]
    wait_for ::peerdone 15000 "the foreign peer"
    fconfigure $ch -blocking 1
    catch {close $ch}
    unset ::dde_verbosity
    rename puts {}
    rename real_puts puts
    file attributes $dir -permissions 0700
    file attributes $sock -permissions 0600
    equal "foreign peer answered 0 and dropped" $::peerout {0 closed}
    check "foreign command not run" {![info exists ::evil]}
    check "refusal traced ($::traced)" {[lsearch -exact $::traced "TCL - XTYP_CONNECT refused: peer uid 65534 is not this user."] >= 0}
    check "no execute traced" {[lsearch -glob $::traced "NS - XTYP_EXECUTE*"] < 0}
} else {
    puts "skipped: a peer of another uid needs root and setpriv"
}

# --- Tk loaded into a slave interpreter gets its own topic --------------------
interp create s1
s1 eval {load {} Tk}
check "slave topic listed" {[lsearch -exact [winfo interps] tk] >= 0}
equal "send to the slave" [send tk {set ::where slave}] slave
equal "it ran in the slave" [s1 eval {set ::where}] slave
check "not in the main interpreter" {![info exists ::where]}

# --- topic lists longer than 80 bytes are read whole --------------------------
# This process answers "<90 characters>\ttk": a cut answer would miss "tk".
set long [string repeat l 90]
equal "long name" [tk appname $long] $long
interp create s2
s2 eval {load {} Tk}
interp create s3
s3 eval {load {} Tk}
set names [lsort [winfo interps]]
equal "unique names behind a long one" $names [lsort [list "ddemain #2" renamed $long tk "tk #2" "tk #3"]]

# --- a peer that sends half a frame holds up nobody ---------------------------
set kidsock [file join $dir "dde-[send {ddemain #2} pid].sock"]
set staller [exec $::peer stall $kidsock 8000 &]
after 200 {set ::pause 1}; vwait ::pause
set t0 [clock milliseconds]
equal "send beside a stalled peer" [send {ddemain #2} {expr {2 + 3}}] 5
check "answered at once ([expr {[clock milliseconds] - $t0}] ms)" {[clock milliseconds] - $t0 < 3000}

# --- the other processes end, by `exit` sent to them -------------------------
foreach t [list "ddemain #2" renamed] ch [list $kid1 $kid2] {
    set t0 [clock milliseconds]
    equal "send $t exit" [send $t exit] ""
    fconfigure $ch -blocking 1
    catch {close $ch}
    check "$t ended at once ([expr {[clock milliseconds] - $t0}] ms)" {[clock milliseconds] - $t0 < 3000}
}
catch {exec kill $staller}
set t0 [clock milliseconds]
equal "only this process is left" [lsort [winfo interps]] [lsort [list $long tk "tk #2" "tk #3"]]
check "interps listed at once" {[clock milliseconds] - $t0 < 3000}
file delete -force $dir
done
