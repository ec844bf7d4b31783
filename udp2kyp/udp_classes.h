// The classification of a primitive at the end of its table and the class
// records the module writers read.
#pragma once

namespace udp {

// End of a table: counts the primitive, classifies it, writes its module
// through the writer of its class, frees the primitive.
void vDeinitUdpConv();

}  // namespace udp
