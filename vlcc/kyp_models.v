// Verilog models of the suite's own primitives under the names the circuit
// printer vlogdump writes them (KYP_DEL, KYP_DFF1, WIRED_BUS ...), in plain
// Verilog for simulators other than vlcc: Icarus Verilog reads this file as
// it is ("iverilog circuit.v kyp_models.v"). vlcc does not need it: its
// primitive library kyplib.ver defines the same names as the primitives
// themselves.
//
// A wired net's drivers come as one concatenation in the last port,
// "WIRED_AND w (z, {d1, d2, d3})"; the port is an inout of 256 bits whose
// bits beyond the drivers stay unconnected (high impedance, so they take no
// part in the resolution; the simulator warns about the width). WIRED_REG
// resolves as a tri net: the charge a trireg keeps with no driver on is not
// modelled; WIRED_F0 and WIRED_F1 read a weak 0 or 1 while every driver is
// off. The printed delays and strengths of these models are parameter
// values the models do not use; the memories (KYP_RAM ...) have no model.
//
// Set and clear inputs are active at 0, those of KYP_NOR_LATCH at 1; a
// latch is transparent while its enable is 1. The set/reset latches give X
// in the suite's simulators when both inputs leave their active level at
// once; here the order of the two changes decides.

primitive kyp_models_dff1 (Q, D, CK, SET, CLR);
  output Q;
  reg Q;
  input D, CK, SET, CLR;
  table
  //  D  CK    SET CLR : Q : Q+
      ?  ?     0   1   : ? : 1 ;
      ?  ?     1   0   : ? : 0 ;
      ?  ?     0   0   : ? : x ;
      0  (01)  1   ?   : ? : 0 ;
      1  (01)  ?   1   : ? : 1 ;
      0  (0x)  1   ?   : 0 : 0 ;
      1  (0x)  ?   1   : 1 : 1 ;
      0  (x1)  1   ?   : 0 : 0 ;
      1  (x1)  ?   1   : 1 : 1 ;
      ?  (?0)  ?   ?   : ? : - ;
      ?  (1x)  ?   ?   : ? : - ;
      *  ?     ?   ?   : ? : - ;
      ?  ?     (?1) ?  : ? : - ;
      ?  ?     ?   (?1) : ? : - ;
  endtable
endprimitive

primitive kyp_models_dlatch (Q, D, EN, SET, CLR);
  output Q;
  reg Q;
  input D, EN, SET, CLR;
  table
  //  D  EN  SET CLR : Q : Q+
      ?  ?   0   1   : ? : 1 ;
      ?  ?   1   0   : ? : 0 ;
      ?  ?   0   0   : ? : x ;
      0  1   1   ?   : ? : 0 ;
      1  1   ?   1   : ? : 1 ;
      ?  0   1   1   : ? : - ;
      0  x   1   ?   : 0 : 0 ;
      1  x   ?   1   : 1 : 1 ;
  endtable
endprimitive

primitive kyp_models_nand_latch (Q, SET, CLR);
  output Q;
  reg Q;
  input SET, CLR;
  table
  //  SET CLR : Q : Q+
      0   ?   : ? : 1 ;
      1   0   : ? : 0 ;
      1   1   : ? : - ;
      1   x   : 0 : 0 ;
      x   1   : 1 : 1 ;
  endtable
endprimitive

primitive kyp_models_nor_latch (Q, SET, CLR);
  output Q;
  reg Q;
  input SET, CLR;
  table
  //  SET CLR : Q : Q+
      ?   1   : ? : 0 ;
      1   0   : ? : 1 ;
      0   0   : ? : - ;
      0   x   : 0 : 0 ;
      x   0   : 1 : 1 ;
  endtable
endprimitive

primitive kyp_models_memcell (Q, D);
  output Q;
  reg Q;
  input D;
  table
  //  D : Q : Q+
      0 : ? : 0 ;
      1 : ? : 1 ;
      x : ? : - ;
  endtable
endprimitive

module KYP_DFF1 (Q, D, CK, SET, CLR);
  output Q;
  input D, CK, SET, CLR;
  kyp_models_dff1 ff (Q, D, CK, SET, CLR);
endmodule

module KYP_DLATCH (Q, D, EN, SET, CLR);
  output Q;
  input D, EN, SET, CLR;
  kyp_models_dlatch latch (Q, D, EN, SET, CLR);
endmodule

module KYP_NAND_LATCH (Q, SET, CLR);
  output Q;
  input SET, CLR;
  kyp_models_nand_latch latch (Q, SET, CLR);
endmodule

module KYP_NOR_LATCH (Q, SET, CLR);
  output Q;
  input SET, CLR;
  kyp_models_nor_latch latch (Q, SET, CLR);
endmodule

module KYP_MEMCELL (Q, D);
  output Q;
  input D;
  kyp_models_memcell mc (Q, D);
endmodule

module KYP_DEL (Z, A);
  output Z;
  input A;
  buf (Z, A);
endmodule

// A wired net of net kind KIND under the name NAME; PULL is a weak pull
// gate on Z ("pulldown (weak0) (Z);") or nothing.
`define KYP_WIRED_NET(NAME, KIND, PULL) \
module NAME (Z, A); \
  output Z; \
  inout [255:0] A; \
  KIND Z; \
  PULL \
  genvar i; \
  generate \
    for (i = 0; i < 256; i = i + 1) begin : driver \
      assign Z = A[i]; \
    end \
  endgenerate \
endmodule

`KYP_WIRED_NET(WIRED_BUS, tri, )
`KYP_WIRED_NET(WIRED_AND, wand, )
`KYP_WIRED_NET(WIRED_OR, wor, )
`KYP_WIRED_NET(WIRED_REG, tri, )
`KYP_WIRED_NET(WIRED_TRI0, tri0, )
`KYP_WIRED_NET(WIRED_TRI1, tri1, )
`KYP_WIRED_NET(WIRED_F0, tri, pulldown (weak0) (Z);)
`KYP_WIRED_NET(WIRED_F1, tri, pullup (weak1) (Z);)

`undef KYP_WIRED_NET
