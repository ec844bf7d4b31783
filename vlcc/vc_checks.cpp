// Declaration and instance checks (see vc_checks.h).
#include "vlcc/vc_checks.h"

#include "vlcc/vc_tree.h"

namespace vc {

namespace {

constexpr std::int32_t kPortNetRegBits = ID_INPUT | ID_OUTPUT | ID_INOUT | ID_NET | ID_REG;

bool in_range(const vc_id* id, std::int32_t bit) {
  if (!id || !(id->idclass & kPortNetRegBits)) return false;
  const vc_decl* d = decl_of(id);
  if (!d || !d->is_vector || !vector_of(d) || !vector_of(d)->range) return false;
  const vc_range* r = vector_of(d)->range;
  std::int32_t lo = r->left_value < r->right_value ? r->left_value : r->right_value;
  std::int32_t hi = r->left_value < r->right_value ? r->right_value : r->left_value;
  return bit >= lo && bit <= hi;
}

}  // namespace

int vc_is_vector_net(const vc_id* id) {
  if (!id || !(id->idclass & kPortNetRegBits)) return 0;
  const vc_decl* d = decl_of(id);
  return d && d->is_vector == 1 ? 1 : 0;
}

int vc_is_bitnum_in_range(const vc_id* id, std::int32_t bit) {
  return in_range(id, bit) || (id && in_range(id->second, bit)) ? 1 : 0;
}

}  // namespace vc
