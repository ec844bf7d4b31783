// A sequential UDP with edge rows on seven inputs: the simulator keeps five
// edge tables (warning 22226), dropping the notifier's one-row table first
// and then the last one-row "-" table (warning 22227 twice).
primitive udp_seven (q, ck, a, b, c, d, e, notifier);
  output q;
  reg q;
  input ck, a, b, c, d, e, notifier;
  table
  //  ck   a b c d e n : q : q+
      r    0 ? ? ? ? ? : ? : 0 ;
      r    1 ? ? ? ? ? : ? : 1 ;
      ?    * ? ? ? ? ? : ? : - ;
      ?    ? * ? ? ? ? : ? : - ;
      ?    ? ? * ? ? ? : ? : - ;
      ?    ? ? ? * ? ? : ? : - ;
      ?    ? ? ? ? * ? : ? : - ;
      ?    ? ? ? ? ? * : ? : x ;
      f    ? ? ? ? ? ? : ? : - ;
  endtable
endprimitive

module udp_many_edges (q, ck, a, b, c, d, e, n);
  output q;
  input ck, a, b, c, d, e, n;
  udp_seven u (q, ck, a, b, c, d, e, n);
endmodule
