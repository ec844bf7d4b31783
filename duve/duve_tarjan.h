// Strongly connected components of the net graph: an edge runs from a net
// to every output net of each of its fanout elements that the filter lets
// through. Tarjan's search with an explicit stack (no recursion, so long
// chains and rings of any length are safe), visiting nets in increasing
// number and successors in fanout order.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// Component number (from 1) of every net, index 0 to net_count (entry 0 is
// 0). Nets of one component share the number.
std::vector<int32_t> dft_net_components(const std::function<bool(int el)>& through);
