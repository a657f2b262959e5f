// Structural invariants of a network, checked by the tests after every operation.
#pragma once

#include <string>

class Network;

namespace network_test {

// Empty when every invariant holds, else a description of the first ones broken: arrays contiguous
// with positions and owners right, every arc in its source's array with its source and parent right
// and its destination alive and knowing it, labels parented by their element, leaders, compartments,
// hits and the drag node naming live elements, membership and ids answering for every element, and
// at most one multiple-concentration node. Nested label networks are checked too.
std::string check_network(Network &net);

}  // namespace network_test

// Fails the current test with the broken invariants.
#define EXPECT_NETWORK_SOUND(net) EXPECT_EQ(::network_test::check_network(net), "")
#define ASSERT_NETWORK_SOUND(net) ASSERT_EQ(::network_test::check_network(net), "")
