#pragma once

#include "values/MarkTexts.h"
#include "values/PromptTexts.h"

#include <QString>

// Texts the server link shows: prompt line, connection indicator, message boxes.
namespace velmora::linktext {

// The prompt line's texts, under the names the link knows them by.
inline const QString &kPromptConnect = prompt::kConnect;
inline const QString &kPromptWaiting = prompt::kWaiting;
inline const QString &kPromptEnterMark = prompt::kEnterMark;
inline const QString &kPromptMarkWaits = prompt::kMarkWaits;
inline const QString &kPromptMessageWaits = prompt::kMessageWaits;

inline const QString kIndicatorUp = QStringLiteral("Соединение с сервером установлено");
inline const QString kIndicatorDown = QStringLiteral("Соединение с сервером не установлено");

inline const QString kRefused = QStringLiteral("Соединение не установлено!");
inline const QString kReceiveError = QStringLiteral("Ошибка приема данных. ");

// The checks before a mark goes, under the names the link knows them by.
inline const QString &kNotConnected = marktext::kNotConnected;
inline const QString &kNoWorkstation = marktext::kNoWorkstation;
inline const QString &kEnterMark = marktext::kEnterMark;
inline const QString &kNoAthlete = marktext::kNoAthlete;
inline const QString kEnterText = QStringLiteral("Введите текст сообщения!");
inline const QString kSendNotConnected = QStringLiteral("Соединение не установлено! Установите соединение.");

} // namespace velmora::linktext
