// A nine-input combinational UDP (too many levels for a direct table: the
// simulator scans its rows): 1 when all inputs are 1, 0 when any is 0.
primitive udp_and9 (y, a, b, c, d, e, f, g, h, i);
  output y;
  input a, b, c, d, e, f, g, h, i;
  table
      1 1 1 1 1 1 1 1 1 : 1 ;
      0 ? ? ? ? ? ? ? ? : 0 ;
      ? 0 ? ? ? ? ? ? ? : 0 ;
      ? ? 0 ? ? ? ? ? ? : 0 ;
      ? ? ? 0 ? ? ? ? ? : 0 ;
      ? ? ? ? 0 ? ? ? ? : 0 ;
      ? ? ? ? ? 0 ? ? ? : 0 ;
      ? ? ? ? ? ? 0 ? ? : 0 ;
      ? ? ? ? ? ? ? 0 ? : 0 ;
      ? ? ? ? ? ? ? ? 0 : 0 ;
  endtable
endprimitive

module udp_wide (y, a, b, c, d, e, f, g, h, i);
  output y;
  input a, b, c, d, e, f, g, h, i;
  udp_and9 u (y, a, b, c, d, e, f, g, h, i);
endmodule
