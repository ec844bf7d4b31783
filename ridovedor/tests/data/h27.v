// Two instances of the s27 core under a top with a flip-flop of its own:
// one module copy serves both instances, the chain runs through both.
module h27(CK,A0,A1,A2,A3,B0,B1,B2,B3,Z0,Z1,Z2);
input CK,A0,A1,A2,A3,B0,B1,B2,B3;
output Z0,Z1,Z2;
  wire Y0,Y1;
  core u1 (CK,A0,A1,Y0,A2,A3);
  dff TOPFF (CK,Z2,Y0);
  core u2 (CK,B0,B1,Y1,B2,B3);
  and OUT0 (Z0,Y0,Y1);
  or OUT1 (Z1,Y0,B0);
endmodule
module core(CK,G0,G1,G17,G2,G3);
input CK,G0,G1,G2,G3;
output G17;

  wire G5,G10,G6,G11,G7,G13,G14,G8,G15,G12,G16,G9;

  dff DFF_0(CK,G5,G10);
  dff DFF_1(CK,G6,G11);
  dff DFF_2(CK,G7,G13);
  not NOT_0(G14,G0);
  not NOT_1(G17,G11);
  and AND2_0(G8,G14,G6);
  or OR2_0(G15,G12,G8);
  or OR2_1(G16,G3,G8);
  nand NAND2_0(G9,G16,G15);
  nor NOR2_0(G10,G14,G11);
  nor NOR2_1(G11,G5,G9);
  nor NOR2_2(G12,G1,G7);
  nor NOR2_3(G13,G2,G12);

endmodule
