// Importer fixture: a cell whose input port A reaches three gate inputs and
// whose output port Y is driven by two gates through a wired element; a
// tri-state buffer and a MOS switch drive one output (another wired net);
// a flip-flop.
module cellA(A, B, Y, Z);
  input A, B;
  output Y, Z;
  and g1(n1, A, B);
  or  g2(n2, A, B);
  xor g3(Z, A, n2);
  buf g4(Y, n1);
  buf g5(Y, n2);
endmodule
module top(a, b, c, en, clk, y, z, w, q, m);
  input a, b, c, en, clk;
  output y, z, w, q, m;
  cellA u1(.A(a), .B(b), .Y(y), .Z(z));
  nand n1(w, a, c);
  bufif1 t1(m, c, en);
  nmos s1(m, b, en);
  kyp_dff1 ff(q, c, clk, en, en);
endmodule
