// The moment a mark was sent, as the journal reads it back from the stored
// text: both readers (of text and of the engine's UTF-8 bytes) agree, and a
// moment read is written back as a text that reads as the same moment.
#include "Require.h"
#include "journal/JournalRules.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

using namespace velmora;

// A zone without daylight-saving gaps: a wall-clock reading that a gap skips
// would come back shifted, which says nothing about the reader.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    setenv("TZ", "UTC", 1);
    tzset();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QString text = QString::fromUtf8(bytes);
    const qint64 moment = journal::storedMoment(QStringView(text));
    require(journal::storedMoment(QUtf8StringView(bytes)) == moment);
    if (moment == journal::kNoMoment) {
        require(!journal::parseStoredDateTime(text).isValid());
        return 0;
    }
    const QDate day = journal::momentDay(moment);
    const QTime time = journal::momentTime(moment);
    require(day.isValid() && time.isValid());
    const QDateTime parsed = journal::parseStoredDateTime(text);
    require(parsed.date() == day && parsed.time() == time);
    const QString stored = journal::storedDateTime(QDateTime(day, time));
    require(journal::storedMoment(QStringView(stored)) == moment);
    return 0;
}
