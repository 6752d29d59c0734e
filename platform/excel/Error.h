#pragma once
#include <QString>
#include <stdexcept>

namespace excel {

// A workbook that cannot be opened, read or saved. The text is for users (Chinese) and names the file.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()), text_(message) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

} // namespace excel
