#pragma once
// Family values in a wide property tree: enumerations as their schema texts, numbers in
// decimal, booleans as "true"/"false" (read also as "1"/"0"). A number or boolean text that
// does not convert reads as the fallback.
#include <string>

#include <boost/property_tree/ptree.hpp>

namespace vexa::tree_values {

using Tree = boost::property_tree::wptree;

template <class E>
using ToText = const wchar_t* (*)(E);
template <class E>
using FromText = E (*)(const wchar_t*);

// Throws the schema's invalid-value exception for a value without a text.
template <class E>
void putEnum(Tree& tree, const wchar_t* path, E value, ToText<E> toText)
{
    tree.put(path, std::wstring(toText(value)));
}

template <class T>
void putValue(Tree& tree, const wchar_t* path, T value)
{
    tree.put(path, value);
}

template <class T>
T readValue(const Tree& tree, const wchar_t* path, T fallback)
{
    const boost::optional<T> value = tree.get_optional<T>(path);
    return value ? *value : fallback;
}

// Throws the schema's invalid-value exception for a text that names no value.
template <class E>
E readEnum(const Tree& tree, const wchar_t* path, E fallback, ToText<E> toText, FromText<E> fromText)
{
    const std::wstring text = tree.get<std::wstring>(path, std::wstring(toText(fallback)));
    return fromText(text.c_str());
}

} // namespace vexa::tree_values
