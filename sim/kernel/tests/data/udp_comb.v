// Combinational UDPs: a multiplexer that resolves an unknown select when
// both data inputs agree, and a majority gate written with b and ?.
primitive udp_mux (y, a, b, s);
  output y;
  input a, b, s;
  table
  //  a b s : y
      0 ? 0 : 0 ;
      1 ? 0 : 1 ;
      ? 0 1 : 0 ;
      ? 1 1 : 1 ;
      0 0 x : 0 ;
      1 1 x : 1 ;
  endtable
endprimitive

primitive udp_maj (y, a, b, c);
  output y;
  input a, b, c;
  table
      1 1 ? : 1 ;
      1 ? 1 : 1 ;
      ? 1 1 : 1 ;
      0 0 ? : 0 ;
      0 ? 0 : 0 ;
      ? 0 0 : 0 ;
  endtable
endprimitive

module udp_comb (y1, y2, a, b, c, s);
  output y1, y2;
  input a, b, c, s;
  udp_mux m (y1, a, b, s);
  udp_maj j (y2, a, b, c);
endmodule
