# The coverage browser's Tcl package: `package require kyp` loads
# libkyptcl.so from this folder.
package ifneeded kyp 1.0 [list load [file join $dir libkyptcl.so] Kyp]
