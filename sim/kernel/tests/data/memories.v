// Memories of the primitive library on their own input pins: a RAM, a
// multi-port RAM and a flash-clear RAM, each with 3 address bits. The
// compiler gives the first address pins the leftmost bits of the connected
// bus: the multi-port RAM's bus lists ports A, B and C from the left.
module memories (r, m, c, rdi, rwe, ra0, ra1, ra2,
                 dia, wea, dib, web, rec, pa0, pa1, pa2, pb0, pb1, pb2, pc0, pc1, pc2,
                 cdi, cwe, fc, fcv, ca0, ca1, ca2);
  output r, m, c;
  input rdi, rwe, ra0, ra1, ra2;
  input dia, wea, dib, web, rec, pa0, pa1, pa2, pb0, pb1, pb2, pc0, pc1, pc2;
  input cdi, cwe, fc, fcv, ca0, ca1, ca2;
  kyp_ram u1 (r, rdi, rwe, {ra2, ra1, ra0});
  kyp_mpram u2 (m, dia, wea, dib, web, rec, {pa2, pa1, pa0, pb2, pb1, pb0, pc2, pc1, pc0});
  kyp_cram u3 (c, cdi, cwe, fc, fcv, {ca2, ca1, ca0});
endmodule
