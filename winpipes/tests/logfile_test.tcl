# LOGFILE in a stock tclsh: the set-up traces "tk command not found..." (no
# Tk); the trace goes to puts when dde_verbosity exists, else to LOGFILE,
# which is emptied only when it is a regular file of this user. A symlink
# and a file of another owner are left alone, and nothing is ever deleted.
source [file join [file dirname [info script]] common.tcl]
set dir [private_dir logfile]
set notk "tk command not found...is Tk installed correctly?"

proc write_file {path text} { set f [open $path w]; puts -nonewline $f $text; close $f }
proc read_file {path} { set f [open $path]; set t [read $f]; close $f; return $t }

# Loads the library in a child tclsh with LOGFILE set; returns its stdout.
proc load_child {logfile {prelude ""}} {
    set ::env(LOGFILE) $logfile
    set out [exec [info nameofexecutable] << "$prelude\nload [list $::lib] Winpipes\nputs loaded\n"]
    unset ::env(LOGFILE)
    return $out
}

# own regular file: emptied, then the trace line appended
set own [file join $dir own.log]
write_file $own "old contents\n"
equal "child output" [load_child $own] loaded
equal "own log file" [read_file $own] "'$notk'\n"

# missing file: created with the trace
set fresh [file join $dir fresh.log]
load_child $fresh
equal "new log file" [read_file $fresh] "'$notk'\n"

# symlink: neither the link nor its target is touched
set target [file join $dir target.txt]
set link [file join $dir link.log]
write_file $target "keep me\n"
file link -symbolic $link $target
load_child $link
equal "symlink still a link" [file type $link] link
equal "target untouched" [read_file $target] "keep me\n"

# a directory named by LOGFILE stays
set sub [file join $dir sub]
file mkdir $sub
load_child $sub
equal "directory stays" [file type $sub] directory

# a file of another owner: left as it is, no trace written there
if {[exec id -u] eq "0"} {
    set other [file join $dir other.log]
    write_file $other "not yours\n"
    exec chown 65534 $other
    load_child $other
    equal "foreign file untouched" [read_file $other] "not yours\n"
    equal "owner unchanged" [file attributes $other -owner] [exec id -nu 65534]
} else {
    puts "skipped: a file of another owner needs root to make"
}

# dde_verbosity: the trace is printed, and the log file is left empty
set quiet [file join $dir quiet.log]
write_file $quiet "x"
set out [load_child $quiet "set dde_verbosity 1"]
equal "trace printed" $out "$notk\nloaded"
equal "log emptied, nothing appended" [read_file $quiet] ""

file delete -force $dir
done
