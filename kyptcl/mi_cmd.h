// The command procedure of a module-index object: a block tree read from a
// module index file alone, without its circuit, answering the block
// subcommands of a circuit object. The package entry registers no command
// that makes such objects; a caller that does creates the command with
// Tcl_CreateCommand(interp, name, KypMICmd, tree, KypDeleteMI), the tree
// made by createCktTree and filled by cktTreeLoadIndex (ckt_tree.h).
#pragma once

#include <tcl.h>

// `<mi> children [<block>]`, `<mi> gatecount [-deep] [<block>]` and
// `<mi> destroy`, in the forms and with the messages of the circuit object.
int KypMICmd(ClientData data, Tcl_Interp* interp, int argc, const char** argv);

// The delete procedure of a module-index command: releases the object's
// share of its tree (the interpreter calls it once, on destroy, rename to
// the empty name, or with the interpreter).
void KypDeleteMI(ClientData data);
