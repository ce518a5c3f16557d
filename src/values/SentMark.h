#pragma once

#include <QDateTime>
#include <QString>

namespace velmora {

// One mark as the judge sent it: built once when it goes, and carried as it
// is to the wire message, the outbox and the journal.
struct SentMark {
    QString athlete; // as the last request named the athlete
    int sport = -1;  // sport index
    int workstationIndex = -1;
    QString workstationName; // as the workstation list shows it
    QString mark;            // the normalised mark text
    QString judgeName;
    QString group;    // the group of the request the mark answers, followed by ". "
    QDateTime moment; // when the mark was sent
};

} // namespace velmora
