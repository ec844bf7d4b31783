// Classification of a finished primitive.
#include "udp2kyp/udp_classes.h"

#include "udp2kyp/udp_model.h"
#include "udp2kyp/udp_verout.h"

namespace udp {

void vDeinitUdpConv() {
  std::unique_ptr<UdpInp> u = pTakeCurrentUdp();
  vAddUdpVerOut();
  if (!u) return;
  vAddUnknownUdp(*u);
}

}  // namespace udp
