#pragma once
// Points, sizes, lengths and rectangles of the framework's object model. The point and size
// wrappers hold a plain pair; for lengths the interfaces are over TLength<double>, whose
// lengths compare with and assign from any ITLength<double>.
#include "quorb/Comparison.h"
#include "quorb/RurorExport.h"

namespace quorb::geometry {

template <class T>
class ITPoint2D : public extends<IObject> {
public:
    virtual const T& X() const = 0;
    virtual const T& Y() const = 0;
    virtual void SetTo(const ITPoint2D& other) = 0;
    virtual void SetTo(const T& x, const T& y) = 0;
};

template <class T>
class ITSize2D : public extends<IObject> {
public:
    virtual const T& Width() const = 0;
    virtual const T& Height() const = 0;
    virtual void SetTo(const ITSize2D& other) = 0;
    virtual void SetTo(const T& width, const T& height) = 0;
};

// A length: Value() units of MetersPerUnit() metres each.
template <class T>
class ITLength : public extends<IObject> {
public:
    virtual const T& Value() const = 0;
    virtual double MetersPerUnit() const = 0;
};

// The abstract length: comparable with and assignable from any ITLength, in its own unit.
template <class T>
class TLength : public extends<ITLength<T>, ITAssignable<ITLength<T>, ITComparable<ITLength<T>>>> { };

// The plain pairs the wrappers hold.
template <class T>
struct TPoint2D {
    T first {};
    T second {};
};
template <class T>
struct TVector2D {
    T first {};
    T second {};
};

// What a wrapper of T stores and hands out: plain values for numbers; see InchLength.h for
// lengths.
template <class T>
struct wrapper_traits {
    using interface_type = T;
    using storage_type = T;
    static void Assign(storage_type& target, const interface_type& value) { target = value; }
    // The argument's component asked whether it equals the wrapper's own.
    static bool Equal(const interface_type& argument, const storage_type& own) { return argument == own; }
    static storage_type Default() { return storage_type {}; }
};

namespace detail {

template <class T>
class TPoint2DWrapperBase : public virtual ITPoint2D<typename wrapper_traits<T>::interface_type>,
                            public virtual ITEquatable<ITPoint2D<typename wrapper_traits<T>::interface_type>> {
public:
    using Traits = wrapper_traits<T>;
    using I = typename Traits::interface_type;

    const I& X() const override { return m_pair.first; }
    const I& Y() const override { return m_pair.second; }
    void SetTo(const ITPoint2D<I>& other) override
    {
        Traits::Assign(m_pair.first, other.X());
        Traits::Assign(m_pair.second, other.Y());
    }
    void SetTo(const I& x, const I& y) override
    {
        Traits::Assign(m_pair.first, x);
        Traits::Assign(m_pair.second, y);
    }
    bool Equals(const ITPoint2D<I>& other) const override
    {
        return Traits::Equal(other.X(), m_pair.first) && Traits::Equal(other.Y(), m_pair.second);
    }

protected:
    TPoint2DWrapperBase() : m_pair { Traits::Default(), Traits::Default() } { }
    TPoint2D<typename Traits::storage_type> m_pair;
};

template <class T>
class TSize2DWrapperBase : public virtual ITSize2D<typename wrapper_traits<T>::interface_type> {
public:
    using Traits = wrapper_traits<T>;
    using I = typename Traits::interface_type;

    const I& Width() const override { return m_pair.first; }
    const I& Height() const override { return m_pair.second; }
    void SetTo(const ITSize2D<I>& other) override
    {
        Traits::Assign(m_pair.first, other.Width());
        Traits::Assign(m_pair.second, other.Height());
    }
    void SetTo(const I& width, const I& height) override
    {
        Traits::Assign(m_pair.first, width);
        Traits::Assign(m_pair.second, height);
    }

protected:
    TSize2DWrapperBase() : m_pair { Traits::Default(), Traits::Default() } { }
    TVector2D<typename Traits::storage_type> m_pair;
};

} // namespace detail

template <class T>
class TPoint2DWrapper : public detail::TPoint2DWrapperBase<T> {
public:
    using Storage = typename wrapper_traits<T>::storage_type;
    TPoint2DWrapper() = default;
    TPoint2DWrapper(const Storage& x, const Storage& y) { this->m_pair = { x, y }; }
    explicit TPoint2DWrapper(const TPoint2D<Storage>& pair) { this->m_pair = pair; }
    TPoint2DWrapper(const TPoint2DWrapper& other) : IInterface(other), IStringProperties(other),
        IProperties(other), IDiscardable(other), IObject(other),
        ITPoint2D<typename wrapper_traits<T>::interface_type>(other),
        ITEquatable<ITPoint2D<typename wrapper_traits<T>::interface_type>>(other),
        detail::TPoint2DWrapperBase<T>(other)
    {
    }
    TPoint2DWrapper& operator=(const TPoint2DWrapper& other)
    {
        this->m_pair = other.m_pair;
        return *this;
    }
};

template <class T>
class TSize2DWrapper : public detail::TSize2DWrapperBase<T> {
public:
    using Storage = typename wrapper_traits<T>::storage_type;
    TSize2DWrapper() = default;
    TSize2DWrapper(const Storage& width, const Storage& height) { this->m_pair = { width, height }; }
    TSize2DWrapper(const TSize2DWrapper& other) : IInterface(other), IStringProperties(other),
        IProperties(other), IDiscardable(other), IObject(other),
        ITSize2D<typename wrapper_traits<T>::interface_type>(other),
        detail::TSize2DWrapperBase<T>(other)
    {
    }
    TSize2DWrapper& operator=(const TSize2DWrapper& other)
    {
        this->m_pair = other.m_pair;
        return *this;
    }
};

namespace ortho {

template <class T>
class ITRectangle2D : public extends<IObject> {
public:
    // The corner with the smallest x and y.
    virtual const geometry::ITPoint2D<T>& Position() const = 0;
    virtual const geometry::ITSize2D<T>& Size() const = 0;
};

} // namespace ortho

} // namespace quorb::geometry
