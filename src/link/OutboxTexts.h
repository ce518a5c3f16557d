#pragma once

#include <QList>
#include <QString>

// The texts that tell the judge about marks and messages the server has not
// confirmed: plain functions over plain values, in correct Russian (case and
// number after a numeral, the singular for one item).
namespace velmora::outboxtext {

// One mark or message as the judge is told about it.
struct Item {
    bool mark = true;
    QString athlete; // a mark's athlete
    QString text;    // a mark's mark as sent (with a comma), or a message's text
};

// "1 оценка", "3 оценки", "5 оценок", "21 оценка"; `accusative`: "1 оценку", "21 оценку".
QString marksCount(int n, bool accusative = false);
// "1 сообщение", "3 сообщения", "5 сообщений" (the same in the accusative).
QString messagesCount(int n);

// "оценка 9.50 (Волкова Дарья)", the mark as the journal page shows it;
// "сообщение "Перерыв"", a long text shortened and its lines joined.
QString describe(const Item &item);

// The question at the first accepted connection about what an earlier run
// left unconfirmed. At most `kListedItems` are named, the rest counted.
inline constexpr int kListedItems = 10;
QString leftOverQuestion(const QList<Item> &items);
// The question, once another server accepts, about what was given for the
// server `servers[i]` and never confirmed there.
QString otherServerQuestion(const QList<Item> &items, const QStringList &servers, const QString &now);

// The warning before the close while something is unconfirmed: `kept` is
// offered again at the next start, `lost` could not be kept.
QString closeWarning(const QList<Item> &kept, const QList<Item> &lost);

// Said at once when a mark or message about to go could not be kept:
// `recordStored`, whether the journal has the mark all the same.
QString keepFailure(const Item &item, bool recordStored, const QString &failure);

} // namespace velmora::outboxtext
