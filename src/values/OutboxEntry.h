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
};

} // namespace velmora
