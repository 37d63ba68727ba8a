#pragma once
#include <cstddef>

#include "quorb/IObject.h"
#include "quorb/RurorExport.h"

namespace quorb {

// A run of memory: a pointer and a size (bytes for void). Never owns what it points to.
template <class T>
struct qel_array_type {
    T* data { nullptr };
    std::size_t size { 0 };
};
using qel_byte_array = qel_array_type<void>;

template <class T>
class ITEquatable : public extends<IObject> {
public:
    virtual bool Equals(const T& other) const = 0;
};

template <class T>
class ITComparable : public extends<ITEquatable<T>> {
public:
    // 1 when this is greater, -1 when smaller, 0 otherwise.
    virtual int CompareTo(const T& other) const = 0;
};

template <class T, class C = ITComparable<T>>
class ITAssignable : public extends<C> {
public:
    virtual T& Assign(const T& other) = 0;
};

} // namespace quorb
