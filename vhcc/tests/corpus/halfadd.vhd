entity halfadd is
  port (a, b : in bit; s, c : out bit);
end halfadd;

architecture rtl of halfadd is
begin
  s <= a xor b;
  c <= a and b;
end rtl;
