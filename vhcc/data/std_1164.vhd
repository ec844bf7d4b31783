-- The standard logic package compiled by vhcc before every run's sources.
-- Its package ombrel_std_logic_1164 is visible in every source without a
-- use clause, so designs written for the usual std_logic types compile
-- unchanged (their "library ieee; use ieee.std_logic_1164.all;" lines are
-- accepted and do nothing).
--
-- std_ulogic keeps its nine literals, but its encoding attribute gives each
-- literal a one-character code: the type becomes a multi-valued-logic type
-- and every signal of it is one net of the simulator's logic states
-- ('0' and 'L' are 0, '1' and 'H' are 1, 'Z' is high impedance, '-' is
-- don't-care, 'U', 'X' and 'W' are unknown). Without the encoding the
-- enumeration would take four bits.
--
-- std_logic and std_logic_vector are subtypes: std_logic of std_ulogic,
-- the vectors of the compiler's predefined logic_vector, whose elements
-- are nets of the same logic states; the compiler has no unconstrained
-- array types of its own.
package ombrel_std_logic_1164 is
  type std_ulogic is ('U', 'X', '0', '1', 'Z', 'W', 'L', 'H', '-');
  attribute enum_encoding : string;
  attribute enum_encoding of std_ulogic : type is "U U 0 1 Z U 0 1 D";
  subtype std_logic is std_ulogic;
  subtype std_ulogic_vector is logic_vector;
  subtype std_logic_vector is logic_vector;
end ombrel_std_logic_1164;
