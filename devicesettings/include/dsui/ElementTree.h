#pragma once
// The content of the device-settings page: a root group with the host-name
// group and the configuration group, each with a button and a text area. Built
// afresh in every call and copied into the caller's rows by FillTool.
#include <memory>
#include <string>
#include <vector>

namespace kvr {
class ITextManager;
}
namespace vexa {
class PrinterConfig;
}

namespace dsui {

struct DeviceSettingsPage;
class ElementVisitor;

class Element {
public:
    Element(std::wstring id, std::wstring text)
        : m_id(std::move(id))
        , m_text(std::move(text))
    {
    }
    virtual ~Element() = default;
    virtual void accept(ElementVisitor& visitor);

    const std::wstring& id() const { return m_id; }
    const std::wstring& text() const { return m_text; }
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }

protected:
    void setText(std::wstring text) { m_text = std::move(text); }

private:
    std::wstring m_id;
    std::wstring m_text;
    bool m_enabled { true };
};

class Group : public Element {
public:
    using Element::Element;
    // The group itself, then each child in order.
    void accept(ElementVisitor& visitor) override;
    const std::vector<std::unique_ptr<Element>>& children() const { return m_children; }

protected:
    Element& add(std::unique_ptr<Element> child);
    // The flag of the group and every child.
    void setEnabledAll(bool enabled);

private:
    std::vector<std::unique_ptr<Element>> m_children;
};

class Button : public Element {
public:
    using Element::Element;
};

class TextArea : public Element {
public:
    using Element::Element;
};

class PrinterHostnameGroup : public Group {
public:
    PrinterHostnameGroup(vexa::PrinterConfig& config, kvr::ITextManager& texts);
};

class PrinterConfigGroup : public Group {
public:
    PrinterConfigGroup(vexa::PrinterConfig& config, kvr::ITextManager& texts);
};

class DeviceSettingsGroup : public Group {
public:
    DeviceSettingsGroup(vexa::PrinterConfig& config, kvr::ITextManager& texts);
};

class ElementVisitor {
public:
    virtual ~ElementVisitor() = default;
    virtual void visit(Element& element) = 0;
};

// Copies each element's text and flag into the first row that carries its id.
class FillTool : public ElementVisitor {
public:
    explicit FillTool(DeviceSettingsPage& page)
        : m_page(page)
    {
    }
    void visit(Element& element) override;

private:
    DeviceSettingsPage& m_page;
};

// The description of the device configuration shown on the page.
std::wstring DeviceDescription(vexa::PrinterConfig& config, kvr::ITextManager& texts);

} // namespace dsui
