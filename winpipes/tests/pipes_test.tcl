# nmpipe and ntkill in a stock tclsh: argument checks, data through a FIFO
# written by a child process, background errors, the end of data, and
# signals to a child that records what it received.
source [file join [file dirname [info script]] common.tcl]
set dir [private_dir pipes]
set ::env(LOGFILE) ""
load $::lib Winpipes
equal "package" [package provide winpipes] 1.0
check "no dde without Tk" {[info commands dde] eq ""}

# --- nmpipe argument checks --------------------------------------------------
expect_error "nmpipe no args" {nmpipe} {wrong # args: should be "nmpipe name outcmd exitcmd"}
expect_error "nmpipe 2 args" {nmpipe a b} {wrong # args: should be "nmpipe name outcmd exitcmd"}
expect_error "backslash" {nmpipe {a\b} x y} {pipe name (a\b) is invalid as it includes backslashes}
foreach bad {a/b .. . /etc/passwd} {
    expect_error "slash $bad" [list nmpipe $bad x y] "pipe name ($bad) is invalid as it includes slashes"
}
set n246 [string repeat x 246]
expect_error "246 chars" [list nmpipe $n246 x y] "pipe name ($n246) too long (max 245 characters)"
set n245 [string repeat y 245]
proc out {tag data} { lappend ::chunks($tag) $data }
proc finished {tag} { lappend ::ended($tag) 1; set ::done($tag) 1 }
set p245 [nmpipe $n245 {out p245} {finished p245}]
equal "245 chars accepted" $p245 [file join $dir $n245]
exec $::peer write $p245 text "" &
wait_for ::done(p245) 10000 "end of pipe p245"
check "no data from an empty client" {![info exists ::chunks(p245)]}

# --- a name in use fails and leaves the existing FIFO alone -----------------
proc out {tag data} { lappend ::chunks($tag) $data }
proc finished {tag} { lappend ::ended($tag) 1; set ::done($tag) 1 }
set path [nmpipe p1 {out p1} {finished p1}]
equal "result is the FIFO path" $path [file join $dir p1]
equal "FIFO type" [file type $path] fifo
if {![catch {nmpipe p1 x y} msg]} { fail "second nmpipe on a name in use succeeded" }
check "name in use message ($msg)" {[string match "failed to make named pipe : *" $msg]}
equal "errorCode" [lrange $::errorCode 0 1] {POSIX EEXIST}
check "FIFO still there" {[file exists $path]}

# --- data with blanks, braces and brackets is one list element ---------------
set text "a {b} \[exit 1\] \"q\" \$v  end"
exec $::peer write $path text $text &
wait_for ::done(p1) 10000 "end of pipe p1"
equal "one chunk" [llength $::chunks(p1)] 1
equal "data verbatim" [lindex $::chunks(p1) 0] $text
equal "exitcmd once" $::ended(p1) 1
check "FIFO removed at the end" {![file exists $path]}
# later passes of the event loop find no source: exitcmd stays at one call
after 200 {set ::pause 1}; vwait ::pause
equal "exitcmd still once" $::ended(p1) 1

# --- the name can be used again; 10000 bytes arrive in order ----------------
set path [nmpipe p1 {out p2} {finished p2}]
set pattern 0123456789abcdefghijklmnopqrstuvwxyz
set want [string range [string repeat $pattern 300] 0 9999]
exec $::peer write $path count 10000 &
wait_for ::done(p2) 10000 "end of pipe p2"
equal "10000 bytes in order" [join $::chunks(p2) ""] $want
foreach c $::chunks(p2) { check "chunk of at most 4096 bytes" {[string length $c] <= 4096} }
check "several chunks" {[llength $::chunks(p2)] >= 3}

# --- a NUL byte cuts the chunk; errors in outcmd go to bgerror --------------
set ::bgerrors {}
proc bgerror {msg} { lappend ::bgerrors $msg }
proc failing {data} { lappend ::chunks(p3) $data; error "outcmd failed" }
set path [nmpipe p3 failing {finished p3}]
exec $::peer write $path count 9000 &
wait_for ::done(p3) 10000 "end of pipe p3"
after 100 {set ::pause 1}; vwait ::pause
check "every chunk delivered despite errors" {[llength $::chunks(p3)] >= 3}
equal "all data" [join $::chunks(p3) ""] [string range $want 0 8999]
check "errors went to bgerror" {[llength $::bgerrors] == [llength $::chunks(p3)]}
equal "bgerror message" [lindex $::bgerrors 0] "outcmd failed"

set path [nmpipe p4 {out p4} {finished p4}]
exec $::peer write $path hex 6162006364 &
wait_for ::done(p4) 10000 "end of pipe p4"
equal "data cut at NUL" [lindex $::chunks(p4) 0] ab

# --- an error in exitcmd also goes to bgerror -------------------------------
set ::bgerrors {}
set path [nmpipe p5 {out p5} {set ::done(p5) 1; error "exit failed"}]
exec $::peer write $path text x &
wait_for ::done(p5) 10000 "end of pipe p5"
after 50 {set ::pause 1}; vwait ::pause
equal "exitcmd error" $::bgerrors {{exit failed}}

# --- a character cut at the 4096-byte chunk boundary rebuilds the same string
# (4095 bytes, then a two-byte character across the first boundary and a
# three-byte one across the second).
set saved_encoding [encoding system]
encoding system utf-8
set path [nmpipe p6 {out p6} {finished p6}]
encoding system $saved_encoding
set bytes "[string repeat a 4095]\xc3\xa9[string repeat b 4093]\xe2\x82\xacend"
binary scan $bytes H* hex
exec $::peer write $path hex $hex &
wait_for ::done(p6) 10000 "end of pipe p6"
# each chunk is whole characters: a script that writes the chunks out as
# UTF-8 (as `puts` to a file would) gets the bytes the client sent
set want [encoding convertfrom utf-8 $bytes]
set got ""
set out ""
foreach c $::chunks(p6) {
    append got $c
    append out [encoding convertto utf-8 $c]
}
check "same string across the split" {$got eq $want}
check "same bytes written out" {$out eq $bytes}
# an unfinished character at the end of data is still delivered
set path [nmpipe p7 {out p7} {finished p7}]
exec $::peer write $path hex 61c3 &
wait_for ::done(p7) 10000 "end of pipe p7"
equal "unfinished character at the end" [string length [join $::chunks(p7) ""]] 2

# --- a FIFO still open when its process exits is removed, so the name can be
# used again; the package is found through the lib folder's index
set kid [open [list | [info nameofexecutable] << "
    lappend auto_path [list [file dirname $::lib]]
    puts \[package require winpipes\]
    puts \[nmpipe left {puts} {puts}\]
    flush stdout
    exit 0
"] r]
set got [split [string trim [read $kid]] \n]
catch {close $kid}
equal "package require in a child" [lindex $got 0] 1.0
equal "child made its FIFO" [lindex $got 1] [file join $dir left]
check "FIFO removed at exit" {![file exists [file join $dir left]]}
set path [nmpipe left {out left} {finished left}]
exec $::peer write $path text again &
wait_for ::done(left) 10000 "end of pipe left"
equal "name used again" $::chunks(left) again

# --- a FIFO left by a server killed outright (SIGTERM, SIGKILL) is taken
# over by the next server of the name; a live server's name stays refused
# and its pipe undisturbed; a name that is not a FIFO is never touched
foreach sig {TERM KILL} {
    set kid [open [list | [info nameofexecutable] << "
        load [list $::lib] Winpipes
        puts \[nmpipe killed-$sig {puts} {puts}\]
        puts \[pid\]
        flush stdout
        after 30000
    "] r]
    set made [gets $kid]
    set kidpid [gets $kid]
    equal "child made its FIFO ($sig)" $made [file join $dir killed-$sig]
    if {![catch {nmpipe killed-$sig x y} msg]} { fail "name of a live server taken ($sig)" }
    equal "live server's name in use ($sig)" [lrange $::errorCode 0 1] {POSIX EEXIST}
    exec kill -$sig $kidpid
    catch {close $kid}
    equal "killed child left its FIFO ($sig)" [file type $made] fifo
    set path [nmpipe killed-$sig [list out killed-$sig] [list finished killed-$sig]]
    equal "taken over ($sig)" $path $made
    exec $::peer write $path text "after $sig" &
    wait_for ::done(killed-$sig) 10000 "end of pipe killed-$sig"
    equal "data through the taken-over FIFO ($sig)" [join $::chunks(killed-$sig) ""] "after $sig"
    check "taken-over FIFO removed at the end ($sig)" {![file exists $path]}
}
# the live server of the name in this process: a second nmpipe fails and the
# first still gets its client's data
set path [nmpipe live {out live} {finished live}]
if {![catch {nmpipe live x y} msg]} { fail "second nmpipe of a live name succeeded" }
exec $::peer write $path text "still mine" &
wait_for ::done(live) 10000 "end of pipe live"
equal "live server undisturbed" [join $::chunks(live) ""] "still mine"
foreach {what make} {"a plain file" {close [open $p w]} "a directory" {file mkdir $p}} {
    set p [file join $dir notfifo]
    eval $make
    if {![catch {nmpipe notfifo x y} msg]} { fail "nmpipe over $what succeeded" }
    equal "name in use by $what" [lrange $::errorCode 0 1] {POSIX EEXIST}
    check "$what left alone" {[file exists $p] && [file type $p] ne "fifo"}
    file delete -force $p
}

# --- ntkill argument checks -------------------------------------------------
expect_error "ntkill no args" {ntkill} {wrong # args: should be "ntkill ?signal? pid"}
expect_error "ntkill 3 args" {ntkill -1 2 3} {wrong # args: should be "ntkill ?signal? pid"}
expect_error "ntkill bad pid" {ntkill abc} {expected integer but got "abc"}
set badsig "invalid signal: must be -n where n is a number or -HUP or -INT or -KILL"
foreach s {HUP -hup -Kill -x - INT} {
    expect_error "signal $s" [list ntkill $s 1] $badsig
}

# --- queries ----------------------------------------------------------------
equal "self runs" [ntkill -0 [pid]] 1
equal "pid 0" [ntkill -0 0] 0
equal "unknown pid" [ntkill -0 999999999] 0
set z [exec true &]
after 300 {set ::pause 1}; vwait ::pause
equal "ended child (zombie) is not running" [ntkill -0 $z] 0

# --- pid 0 and negative pids reach no group ---------------------------------
foreach {sig msg} {-INT "cannot send Ctrl-C signal" -HUP "cannot send Ctrl-Break signal" -KILL "cannot forcibly kill process"} {
    foreach p {0 -1} {
        if {![catch {ntkill $sig $p} m]} { fail "ntkill $sig $p succeeded" }
        check "ntkill $sig $p message ($m)" {[string match "$msg : *" $m]}
        equal "errorCode" [lindex $::errorCode 0] POSIX
    }
}

# --- signals to a child that records them -----------------------------------
proc watched {} {
    set rec [file join $::dir rec-[incr ::nrec]]
    set ch [open [list | $::peer watch $rec] r]
    set childpid [gets $ch]
    check "child pid ($childpid)" {[string is integer -strict $childpid]}
    return [list $ch $childpid $rec]
}
proc outcome {ch} {
    fconfigure $ch -blocking 1
    set line [gets $ch]
    close $ch
    return $line
}
proc record {rec} {
    set f [open $rec]; set t [string trim [read $f]]; close $f; return $t
}
set ::dir $dir
set ::nrec 0
# table: signal argument, recorded signal, exit seen by the waiter
foreach {sig recorded exitline} [list -INT INT "exit [expr {64 + 2}]" "" TERM "exit [expr {64 + 15}]" \
        -HUP TERM "exit [expr {64 + 15}]" -2 TERM "exit [expr {64 + 15}]" -1 INT "exit 66"] {
    lassign [watched] ch childpid rec
    equal "running before $sig" [ntkill -0 $childpid] 1
    if {$sig eq ""} { equal "result" [ntkill $childpid] "" } else { equal "result" [ntkill $sig $childpid] "" }
    equal "waiter after '$sig'" [outcome $ch] $exitline
    equal "recorded after '$sig'" [record $rec] $recorded
    equal "not running after $sig" [ntkill -0 $childpid] 0
}
foreach sig {-KILL -15 -9 -3 --4} {
    lassign [watched] ch childpid rec
    equal "result" [ntkill $sig $childpid] ""
    equal "waiter after $sig sees the kill" [outcome $ch] "signal 9"
    equal "nothing recorded after $sig" [record $rec] ""
}
if {![catch {ntkill -KILL 999999999} m]} { fail "kill of unknown pid succeeded" }
equal "kill of unknown pid" $m "cannot forcibly kill process : No such process"
equal "errorCode" [lrange $::errorCode 0 1] {POSIX ESRCH}
if {![catch {ntkill -INT 999999999} m]} { fail "Ctrl-C to unknown group succeeded" }
equal "Ctrl-C to unknown group" $m "cannot send Ctrl-C signal : No such process"
# a child of `exec ... &` runs in this shell's group: the message says that
# a process group was expected, and the child still runs
set bg [exec sleep 30 &]
foreach {sig msg} {-INT "cannot send Ctrl-C signal" -HUP "cannot send Ctrl-Break signal"} {
    if {![catch {ntkill $sig $bg} m]} { fail "ntkill $sig of a child in our group succeeded" }
    equal "ntkill $sig of a running non-leader" $m "$msg : process $bg runs, but no process group has that id\
 (a process group was expected: start the process as the leader of its own group, or use -KILL)"
    equal "errorCode" [lrange $::errorCode 0 1] {POSIX ESRCH}
    equal "child still runs" [ntkill -0 $bg] 1
}
equal "-KILL reaches it" [ntkill -KILL $bg] ""

file delete -force $dir
done
