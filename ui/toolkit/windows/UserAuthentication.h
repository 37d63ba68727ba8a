#pragma once
// What the user-name prompt leaves behind: the name it held when it closed and whether that
// differs from the name it was opened with.
#include <string>

namespace qelan {

class IUserAuthenticationDialog {
public:
    virtual std::wstring GetUserName() = 0;
    virtual bool IsUserNameChanged() = 0;
    virtual ~IUserAuthenticationDialog() = default;
};

class UserAuthentication : public IUserAuthenticationDialog {
public:
    UserAuthentication(std::wstring userName, bool changed)
        : m_userName(std::move(userName))
        , m_changed(changed)
    {
    }
    std::wstring GetUserName() override { return m_userName; }
    bool IsUserNameChanged() override { return m_changed; }

private:
    std::wstring m_userName;
    bool m_changed { false };
};

} // namespace qelan
