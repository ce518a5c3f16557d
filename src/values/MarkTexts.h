#pragma once

#include <QString>

// What the checks before a mark goes say, in their warning and question boxes.
// The judging area checks the mark and the request, the link the connection.
namespace velmora::marktext {

inline const QString kNotConnected = QStringLiteral("Соединение с сервером не установлено!");
inline const QString kNoWorkstation = QStringLiteral("Не указано рабочее место судьи!");
inline const QString kEnterMark = QStringLiteral("Введите оценку!");
inline const QString kNoAthlete = QStringLiteral("Не получено имя спортсмена!");

// A mark already went for the request: asked before it goes again.
inline QString alreadySent(const QString &athlete) {
    return QStringLiteral("Вы уже отправили оценку по ") + athlete +
           QStringLiteral(". Хотите отправить повторно?");
}

} // namespace velmora::marktext
