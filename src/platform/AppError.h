#pragma once

#include <QString>
#include <exception>

namespace velmora {

// A failure with a number and a description, as the handlers report it
// ("Ошибка " + number + ", " + description and the like). Adapters throw it;
// the handlers that trap failures catch it at their end.
class AppError : public std::exception {
public:
    AppError(int number, QString description) : m_number(number), m_description(std::move(description)) {}
    int number() const noexcept { return m_number; }
    const QString &description() const noexcept { return m_description; }
    const char *what() const noexcept override { return "velmora::AppError"; }

private:
    int m_number;
    QString m_description;
};

// Error number used for failures that have no number of their own.
inline constexpr int kGeneralError = 5;

} // namespace velmora
