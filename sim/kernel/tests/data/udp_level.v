// A level-sensitive sequential UDP: a transparent latch with an active-low
// reset (no edge rows).
primitive udp_latch (q, d, en, rn);
  output q;
  reg q;
  input d, en, rn;
  table
  //  d en rn : q : q+
      ?  ?  0 : ? : 0 ;
      0  1  ? : ? : 0 ;
      1  1  1 : ? : 1 ;
      ?  0  1 : ? : - ;
      0  x  ? : 0 : 0 ;
      1  x  1 : 1 : 1 ;
      ?  0  x : 0 : 0 ;
  endtable
endprimitive

module udp_level (q, d, en, rn);
  output q;
  input d, en, rn;
  udp_latch l (q, d, en, rn);
endmodule
