module mid (x, y, z);
  input [7:0] x; input y; output [3:0] z;
  leaf u1 (y, x[3:0], z[1:0]);
  leaf u2 (.q(z[3:2]), .b(x[7:4]), .a(x[0]));
  leaf u3 (x[5], {x[1], y, x[2], x[3]}, {z[0], z[3]});
  later u4 (x[6:5], , y);
  leaf u5 (.a(y), .b(x[4:1]), .q());
endmodule
module leaf (a, b, q);
  input a; input [3:0] b; output [1:0] q;
endmodule
module later (p, q, r); input [1:0] p; input q; input r; endmodule
module top (i, o); input [7:0] i; output [3:0] o; wire w;
  mid m1 (i, w, o);
  mid m2 (.x(i), .y(i[2]), .z());
  leaf u9 (w, i[7:4], o[3:2]);
endmodule
