// Yosys' internal gate cells on the suite's primitives, for a netlist that
// Yosys wrote with "write_verilog -noattr -noexpr" after synth/techmap:
//     vlcc netlist.v -v yosys_cells.v
// $_DFF_P_ and $_DFF_N_ are the suite's flip-flop kyp_dff1 (Q, D, CK, SET,
// CLR; set and clear active low, held inactive). A scan flow maps
// $_DFF_P_ in its map file as scan_cells.map maps dff.
module \$_BUF_ (A, Y);  input A; output Y; buf (Y, A); endmodule
module \$_NOT_ (A, Y);  input A; output Y; not (Y, A); endmodule
module \$_AND_ (A, B, Y);  input A, B; output Y; and (Y, A, B); endmodule
module \$_NAND_ (A, B, Y); input A, B; output Y; nand (Y, A, B); endmodule
module \$_OR_ (A, B, Y);   input A, B; output Y; or (Y, A, B); endmodule
module \$_NOR_ (A, B, Y);  input A, B; output Y; nor (Y, A, B); endmodule
module \$_XOR_ (A, B, Y);  input A, B; output Y; xor (Y, A, B); endmodule
module \$_XNOR_ (A, B, Y); input A, B; output Y; xnor (Y, A, B); endmodule
// Y = A & ~B and Y = A | ~B.
module \$_ANDNOT_ (A, B, Y); input A, B; output Y; wire nb; not (nb, B); and (Y, A, nb); endmodule
module \$_ORNOT_ (A, B, Y);  input A, B; output Y; wire nb; not (nb, B); or (Y, A, nb); endmodule
// Y = S ? B : A.
module \$_MUX_ (A, B, S, Y);
  input A, B, S; output Y;
  wire ns, a, b;
  not (ns, S); and (a, A, ns); and (b, B, S); or (Y, a, b);
endmodule
module \$_DFF_P_ (C, D, Q); input C, D; output Q; kyp_dff1 ff (Q, D, C, 1'b1, 1'b1); endmodule
module \$_DFF_N_ (C, D, Q);
  input C, D; output Q;
  wire nc;
  not (nc, C);
  kyp_dff1 ff (Q, D, nc, 1'b1, 1'b1);
endmodule
