#pragma once

#include <QString>
#include <QtGlobal>

namespace velmora {

// One mark or message that has not reached the competition server, as it is
// kept beside the stored marks until the server's machine acknowledges it.
struct OutboxEntry {
    qint64 key = -1; // the store's key; -1 while not kept
    bool mark = false;
    QString message;      // the wire message, as it goes
    QString athlete;      // a mark's athlete
    QString markText;     // a mark's mark; a message's text
    qint64 record = -1;   // the mark's record among the stored marks, -1: none
    bool givenUp = false; // the judge chose not to send it
    QString server = {};  // the server it was given for; empty: not known (kept by an earlier version)
};

// What the journal kept of a mark before it went: its record among the stored
// marks and its waiting entry, written in one step; and, where either could
// not be written, why.
struct KeptMark {
    qint64 record = -1; // -1: not stored
    qint64 key = -1;    // the waiting entry's key; -1: not kept
    QString failure;    // "Ошибка " + number + ", " + description; empty when both were kept
};

} // namespace velmora
