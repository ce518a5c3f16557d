#pragma once

#include <QString>

// What the prompt line (panel 1 of the status bar) says. The start sequence,
// the workstation choice and the server link all write it; each text is
// written here once.
namespace velmora::prompt {

inline const QString kConnect = QStringLiteral("Установите соединение с сервером");
inline const QString kWaiting = QStringLiteral("Ожидание запроса оценок");
inline const QString kEnterMark = QStringLiteral("Введите и отправьте оценку");
// A mark or message whose connection ended before the server had it.
inline const QString kMarkWaits = QStringLiteral("Оценка будет отправлена, когда вернется связь");
inline const QString kMessageWaits = QStringLiteral("Сообщение будет отправлено, когда вернется связь");

} // namespace velmora::prompt
