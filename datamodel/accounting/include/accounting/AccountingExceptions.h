#pragma once
// Failures of the accounting component: one small type per failure, each with a fixed text.
#include <exception>

namespace vexa {

// A document that cannot be read, and the base of the failures of the managers and fields.
class AccountLogicXmlManagerFailure : public std::exception {
public:
    const char* what() const noexcept override { return "Accounting failure"; }
};

class TicketUndefined : public AccountLogicXmlManagerFailure {
public:
    const char* what() const noexcept override { return "There is no ticket defined for this accounting configuration"; }
};

class InvalidAccountLogicXmlFile : public AccountLogicXmlManagerFailure {
public:
    const char* what() const noexcept override { return "The Xml File is invalid"; }
};

class FieldNotFound : public AccountLogicXmlManagerFailure {
public:
    const char* what() const noexcept override { return "Field Not Found In Collection"; }
};

class InvalidTicketEncoding : public AccountLogicXmlManagerFailure {
public:
    const char* what() const noexcept override { return "The ticket encoding has not been created"; }
};

class InvalidCurrentValue : public AccountLogicXmlManagerFailure {
public:
    const char* what() const noexcept override { return "The current value is invalid"; }
};

class InvalidCurrentValueID : public AccountLogicXmlManagerFailure {
public:
    const char* what() const noexcept override { return "The id of the current value is invalid"; }
};

class InvalidEnumValues : public AccountLogicXmlManagerFailure {
public:
    const char* what() const noexcept override { return "The call of this method ony works for enum fields"; }
};

class FieldCreationFailure : public std::exception {
public:
    const char* what() const noexcept override { return "Field Creation Failure"; }
};

// A download that did not leave its document in the temporary folder.
class AccountServiceFailure : public std::exception {
public:
    const char* what() const noexcept override { return "Account service failure"; }
};

class InvalidAccountFileException : public AccountServiceFailure {
public:
    const char* what() const noexcept override { return "Account file not found or out of date"; }
};

} // namespace vexa
