#pragma once

#include <QString>

namespace velmora {

inline const QString kAppTitle = QStringLiteral("Velmora");

enum class BoxKind { Question, Warning, Information, Critical };
enum class BoxAnswer { Ok, Yes, No };

// Every message box of the program goes through this seam: modal, titled
// "Velmora", one of four kinds. Tests answer the boxes from a script.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    virtual BoxAnswer show(BoxKind kind, const QString &text) = 0;

    bool question(const QString &text) { return show(BoxKind::Question, text) == BoxAnswer::Yes; }
    void warning(const QString &text) { show(BoxKind::Warning, text); }
    void information(const QString &text) { show(BoxKind::Information, text); }
    void critical(const QString &text) { show(BoxKind::Critical, text); }
};

} // namespace velmora
