-- The standard logic package compiled by vhcc before every run's sources.
-- Its package ombrel_std_logic_1164 is visible in every source without a
-- use clause. It declares nothing yet: the compiler's own logic states and
-- vectors (logic_state, logic_vector, bit, bit_vector) are predefined.
package ombrel_std_logic_1164 is
end ombrel_std_logic_1164;
