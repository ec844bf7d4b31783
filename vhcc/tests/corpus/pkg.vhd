package util is
  type state is (idle, run, stop);
  constant zero : integer := 0;
  function inv2 (a : bit) return bit;
  procedure clear (v : inout integer);
end util;

package body util is
  function inv2 (a : bit) return bit is
  begin
    return not a;
  end inv2;

  procedure clear (v : inout integer) is
  begin
    v := 0;
  end clear;
end util;

use work.util.all;

entity user is
  port (a : in bit; b : out bit);
end user;

architecture rtl of user is
begin
  b <= inv2(a);
end rtl;
