#pragma once

namespace quorb {

// How a factory allocates: 0 with the object model's operator new flag clear, any other value
// with it set (the serializer factory sets it only for 2).
enum factory_stategy_enum {
    factory_strategy_plain = 0,
    factory_strategy_shared = 1,
    factory_strategy_managed = 2,
};

} // namespace quorb
