#pragma once
// The network adapters as GetAdaptersAddresses lists them: here each link's alias is its friendly
// name and its index the adapter's interface index.
#include <string_view>
#include <vector>

namespace plat::net {

// The interface indexes of the adapters whose friendly name is exactly `friendlyName`, in index
// order, in this network namespace; empty when the list cannot be had (its answer is waited for
// at most a second).
std::vector<unsigned> AdapterIndexesNamed(std::string_view friendlyName);

} // namespace plat::net
