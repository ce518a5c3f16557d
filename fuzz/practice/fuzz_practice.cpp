// What a workstation sends the practice server, and a list of athletes
// loaded from a file: bytes from outside. The stream read as reads cut
// anywhere gives what it gives as one read, every mark's fields and every
// text are pieces of what came, and nothing stays held once let go of; every
// athlete read from a file can be asked for, and a skipped row names a line
// of the file.
#include "Require.h"
#include "platform/Windows1251.h"
#include "practice/Athletes.h"
#include "practice/ClientReader.h"

#include <cstdint>

using namespace velmora;
using namespace velmora::practice;

namespace {

// Passed-over text that came in pieces, joined.
QList<ClientMessage> joined(const QList<ClientMessage> &messages) {
    QList<ClientMessage> whole;
    for (const ClientMessage &m : messages) {
        if (m.kind == ClientKind::Garbage && !whole.isEmpty() && whole.last().kind == ClientKind::Garbage)
            whole.last().text += m.text;
        else
            whole.append(m);
    }
    return whole;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QString read = cp1251::decode(bytes);

    ClientReader one;
    QList<ClientMessage> whole = one.take(read);
    whole += one.release();
    require(!one.holding());
    for (const ClientMessage &m : whole) {
        require(read.contains(m.text));
        require(read.contains(m.mark.mark) && read.contains(m.mark.judge) && read.contains(m.mark.athlete) &&
                read.contains(m.mark.workstation));
        if (m.kind == ClientKind::Mark)
            require(!m.mark.workstation.contains(QLatin1Char('|')));
    }

    if (!read.isEmpty() && read.size() <= ClientReader::kMostHeld) {
        const uint seed = static_cast<uchar>(bytes.at(0));
        ClientReader cut;
        QList<ClientMessage> pieces;
        qsizetype at = 0;
        for (uint step = seed % 7 + 1; at < read.size(); step = (step * 5 + seed) % 13 + 1) {
            const qsizetype length = qMin<qsizetype>(step, read.size() - at);
            pieces += cut.take(read.sliced(at, length));
            at += length;
        }
        pieces += cut.release();
        require(!cut.holding());
        require(joined(pieces) == joined(whole));
    }

    const AthletesFile file = readAthletesFile(bytes);
    const qsizetype lines = bytes.count('\n') + 1;
    for (const Athlete &athlete : file.athletes)
        require(athleteProblem(athlete).isEmpty());
    for (const SkippedRow &row : file.skipped)
        require(row.line >= 2 && row.line <= lines && !row.reason.isEmpty());
    return 0;
}
