#pragma once

#include <QString>

#include <exception>
#include <string>

namespace zorvex {

// The one exception base of the system: it carries the message text the user sees.
// Commands catch it at their boundary and show the text in the message box.
class Exception : public std::exception {
public:
    explicit Exception(QString message);

    const QString& message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    QString message_;
    std::string utf8_;
};

} // namespace zorvex
