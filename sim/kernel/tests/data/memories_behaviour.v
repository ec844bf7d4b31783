// Behavioural bodies of the library memories for Icarus Verilog, for
// known controls: a write shows its data on
// DO, a read the stored word; two writes with different data at one
// address store X; the read port reads after both writes; FC = 1 sets
// every word to FCV. The multi-port RAM's A holds ports A, B, C from the
// left (A[8:6] is port A).
module kyp_ram (DO, DI, WE, A);
  output DO;
  input DI, WE;
  input [2:0] A;
  reg mem [0:7];
  reg q;
  assign DO = q;
  always @(DI or WE or A)
    if (WE) begin mem[A] = DI; q = DI; end
    else q = mem[A];
endmodule

module kyp_mpram (DO, DIA, WEA, DIB, WEB, REC, A);
  output DO;
  input DIA, WEA, DIB, WEB, REC;
  input [8:0] A;
  reg mem [0:7];
  reg q;
  assign DO = q;
  always @(DIA or WEA or DIB or WEB or A) begin
    if (WEA && WEB && A[8:6] == A[5:3] && DIA !== DIB) mem[A[8:6]] = 1'bx;
    else begin
      if (WEA) mem[A[8:6]] = DIA;
      if (WEB) mem[A[5:3]] = DIB;
    end
    q = mem[A[2:0]];
  end
endmodule

module kyp_cram (DO, DI, WE, FC, FCV, A);
  output DO;
  input DI, WE, FC, FCV;
  input [2:0] A;
  reg mem [0:7];
  reg q;
  integer i;
  assign DO = q;
  always @(DI or WE or FC or FCV or A)
    if (FC) begin
      for (i = 0; i < 8; i = i + 1) mem[i] = FCV;
      q = FCV;
    end else if (WE) begin mem[A] = DI; q = DI; end
    else q = mem[A];
endmodule
