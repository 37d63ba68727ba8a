#pragma once
// The template store. So far only its failure types; the store itself comes with the
// configuration stores.
#include <exception>

namespace vexa {

class TemplateConfig {
public:
    // Only its subtype is thrown.
    class TemplateConfigException : public std::exception {
    };

    // A template file that cannot be read or belongs to another printer model.
    class InvalidTemplate : public TemplateConfigException {
    public:
        const char* what() const noexcept override { return "Invalid template"; }
    };
};

} // namespace vexa
