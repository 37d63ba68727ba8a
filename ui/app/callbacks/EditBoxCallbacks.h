#pragma once
// Edit boxes of the setting windows: numbers within bounds and names of limited length. A result
// of 2 has the edit box put its previous text back.
#include "toolkit/components/Widget.h"

#include <optional>
#include <string>

class HandlingPresenter;

class MorvuiEditBoxCallback : public qelan::ICallback<std::wstring, qelan::ChangeEvent<std::wstring>> {
public:
    // The last accepted text.
    virtual std::wstring GetText() const = 0;
    // The same under the name the setting windows read it by.
    std::wstring GetCurrentText() const { return GetText(); }
};

class MorvuiFloatEditBoxCallback : public MorvuiEditBoxCallback {
public:
    MorvuiFloatEditBoxCallback(float minimum, float maximum, float initial, int decimals, HandlingPresenter* listener);
    int Execute(qelan::IStatefulWidget<std::wstring>* source, qelan::ChangeEvent<std::wstring>* event) override;
    std::wstring GetText() const override { return m_text; }
    float GetValue() const { return m_value; }
    // Leaves the text as it is.
    void SetValue(float value) { m_value = value; }

    // A finite number written whole (',' read as '.'); nullopt for anything else, non-finite
    // values included.
    static std::optional<float> ParseNumber(const std::wstring& text);

private:
    bool HasAcceptableDecimals(const std::wstring& text) const;
    std::wstring CutDecimals(const std::wstring& text) const;
    int Refuse(qelan::IStatefulWidget<std::wstring>* source, const std::wstring& typed, const std::wstring& old);

    float m_minimum { 0.0f };
    float m_maximum { 0.0f };
    float m_value { 0.0f };
    float m_initialValue { 0.0f };
    HandlingPresenter* m_listener { nullptr };
    std::wstring m_text;
    int m_decimals { 0 };
};

class MorvuiIntegerEditBoxCallback : public MorvuiEditBoxCallback {
public:
    MorvuiIntegerEditBoxCallback(int minimum, int maximum, int initial, HandlingPresenter* listener);
    int Execute(qelan::IStatefulWidget<std::wstring>* source, qelan::ChangeEvent<std::wstring>* event) override;
    std::wstring GetText() const override { return m_text; }
    int GetValue() const { return m_value; }

    // An optional sign and decimal digits within 32 bits; nullopt for anything else.
    static std::optional<int> ParseNumber(const std::wstring& text);

private:
    int m_minimum { 0 };
    int m_maximum { 0 };
    int m_value { 0 };
    int m_initialValue { 0 };
    HandlingPresenter* m_listener { nullptr };
    std::wstring m_text;
};

class MorvuiStringEditBoxCallback : public qelan::ICallback<std::wstring, qelan::ChangeEvent<std::wstring>> {
public:
    MorvuiStringEditBoxCallback(int maxLength, std::wstring initial, HandlingPresenter* listener);
    int Execute(qelan::IStatefulWidget<std::wstring>* source, qelan::ChangeEvent<std::wstring>* event) override;
    std::wstring GetText() const { return m_text; }

private:
    int m_maxLength { 0 };
    std::wstring m_text;
    HandlingPresenter* m_listener { nullptr };
};
