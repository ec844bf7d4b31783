# The Tcl packages of the installation's lib folder: `package require kyp`
# loads the coverage browser (libkyptcl.so), `package require winpipes` the
# pipes, signals and DDE extension (libwinpipes.so).
package ifneeded kyp 1.0 [list load [file join $dir libkyptcl.so] Kyp]
package ifneeded winpipes 1.0 [list load [file join $dir libwinpipes.so] Winpipes]
