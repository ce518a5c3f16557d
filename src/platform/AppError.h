#pragma once

#include <QString>
#include <exception>
#include <new>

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
// Error number of a failed allocation.
inline constexpr int kOutOfMemoryError = 7;

// A caught failure as a number and a description: an AppError as it is, a
// failed allocation as kOutOfMemoryError "Недостаточно памяти", any other
// exception as kGeneralError with its own text.
inline AppError failureOf(const std::exception &failure) {
    if (const auto *error = dynamic_cast<const AppError *>(&failure))
        return *error;
    if (dynamic_cast<const std::bad_alloc *>(&failure))
        return AppError(kOutOfMemoryError, QStringLiteral("Недостаточно памяти"));
    return AppError(kGeneralError, QString::fromLocal8Bit(failure.what()));
}

// The message text of a caught failure: "Ошибка " + number + `separator` +
// description, with ", " where a handler has no form of its own.
inline QString failureText(const std::exception &failure, QStringView separator = u", ") {
    const AppError error = failureOf(failure);
    return QStringLiteral("Ошибка ") + QString::number(error.number()) + separator.toString() +
           error.description();
}

// Runs a step whose failure is passed over without a word: a handler run from
// the event loop lets nothing escape into it, and a step that is defined to be
// passed over when it fails (the close sequence's) goes no further.
template <typename Step> void passOver(Step &&step) noexcept {
    try {
        step();
    } catch (...) {
    }
}

} // namespace velmora
