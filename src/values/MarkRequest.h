#pragma once

#include <QString>

namespace velmora {

// A request for marks as the server sent it, complete: the athlete, the sport
// and the group arrive together and are applied together.
struct MarkRequest {
    QString athlete; // as received
    int sport = 0;   // the sport index it names
    QString group;   // as received, blanks kept

    // The group as the judge sees it and the journal stores it: without
    // leading and trailing blanks.
    QString shownGroup() const;
};

// Leading and trailing blanks (spaces) removed.
QString trimBlanks(const QString &text);

} // namespace velmora
