// s27 with flip-flops that have an active-low set and clear, plus two
// flip-flops outside the chain, for the repairs: target repairs of set,
// clear and clock on the chain elements, source repairs on the others.
module r27(CK,G0,G1,G17,G2,G3,S,R,X);
input CK,G0,G1,G2,G3,S,R;
output G17,X;

  wire Y,G5,G10,G6,G11,G7,G13,G14,G8,G15,G12,G16,G9;

  dffsr DFF_0(CK,S,R,G10,G5);
  dffsr DFF_1(CK,S,R,G11,G6);
  dffsr DFF_2(CK,S,R,G13,G7);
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

  dffsr SRC(CK,S,R,G11,Y);
  dffsr SRC2(CK,S,R,Y,X);
endmodule
