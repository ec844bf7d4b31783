// Four flip-flops whose outputs reach the output vector through one
// assignment of a whole vector to a whole vector.
module v4(CK,d,y);
input CK;
input [3:0] d;
output [3:0] y;
  wire [3:0] q;
  dff DFF_0(CK,q[0],d[0]);
  dff DFF_1(CK,q[1],d[1]);
  dff DFF_2(CK,q[2],d[2]);
  dff DFF_3(CK,q[3],d[3]);
  assign y = q;
endmodule
