/*
 * Builds the Russian texts for the outbox's questions and warnings: counts with the noun form a
 * numeral needs, one-line descriptions of each mark or message, and lists capped at kListedItems
 * with the rest only counted. Lines are joined with carriage returns. The pronoun and the
 * participle agree with what is meant: one mark, one message, or several items.
 */
#include "OutboxTexts.h"

#include <QStringList>
#include <algorithm>

namespace velmora::outboxtext {

namespace {

// The form of a word after a numeral: one, a few, many.
QString countForm(int n, const char *one, const char *few, const char *many) {
    // Numbers ending in 11 to 14 take the many form before the last digit is looked at. Example:
    // 21 ends in 1 and takes the one form; 12 takes many; 23 takes few; 25 takes many.
    const int lastTwo = n % 100;
    const int last = n % 10;
    if (lastTwo >= 11 && lastTwo <= 14)
        return QString::fromUtf8(many);
    if (last == 1)
        return QString::fromUtf8(one);
    if (last >= 2 && last <= 4)
        return QString::fromUtf8(few);
    return QString::fromUtf8(many);
}

// A message's text as one short line.
QString shortText(const QString &text) {
    constexpr qsizetype kLongest = 60;
    // simplified collapses newlines and runs of spaces into single spaces. A longer line is cut at
    // 60 characters and trimmed, so no space comes before the dots.
    const QString line = text.simplified();
    if (line.size() <= kLongest)
        return line;
    return line.left(kLongest).trimmed() + QStringLiteral("...");
}

// Marks and messages counted: "3 оценки и 1 сообщение".
QString counted(int marks, int messages, bool accusative) {
    // Empty when both counts are zero. accusative changes only the singular form of marks.
    QStringList parts;
    if (marks > 0)
        parts << marksCount(marks, accusative);
    if (messages > 0)
        parts << messagesCount(messages);
    return parts.join(QStringLiteral(" и "));
}

int marksAmong(const QList<Item> &items) {
    return static_cast<int>(
        std::count_if(items.cbegin(), items.cend(), [](const Item &i) { return i.mark; }));
}

// "ее" for one mark, "его" for one message, "их" for more.
QString them(const QList<Item> &items) {
    // Zero items take the plural as well.
    if (items.size() != 1)
        return QStringLiteral("их");
    return items.first().mark ? QStringLiteral("ее") : QStringLiteral("его");
}

// The items one a line, each with its server where `servers` are given; at
// most kListedItems named, the rest counted.
QString listed(const QList<Item> &items, const QStringList &servers) {
    QStringList lines;
    // servers.value(i) gives an empty string when servers is shorter than items, so that line
    // shows the prefix with no server name.
    for (qsizetype i = 0; i < items.size() && i < kListedItems; ++i)
        lines << describe(items.at(i)) +
                     (servers.isEmpty() ? QString() : QStringLiteral(", сервер ") + servers.value(i));
    if (items.size() > kListedItems) {
        const QList<Item> rest = items.mid(kListedItems);
        // The remainder is counted, not named: its size minus its marks gives the number of
        // messages.
        const int marks = marksAmong(rest);
        lines << QStringLiteral("и еще ") + counted(marks, static_cast<int>(rest.size()) - marks, false);
    }
    return lines.join(QLatin1Char('\r'));
}

} // namespace

QString marksCount(int n, bool accusative) {
    // Example: 1 in the accusative gives "1 оценку", 1 otherwise gives "1 оценка", 22 gives "22
    // оценки", 15 gives "15 оценок".
    return QString::number(n) + QLatin1Char(' ') +
           countForm(n, accusative ? "оценку" : "оценка", "оценки", "оценок");
}

QString messagesCount(int n) {
    return QString::number(n) + QLatin1Char(' ') + countForm(n, "сообщение", "сообщения", "сообщений");
}

QString describe(const Item &item) {
    // A message is shown as its shortened text in quotes; a mark is shown with its athlete in
    // brackets.
    if (!item.mark)
        return QStringLiteral("сообщение \"") + shortText(item.text) + QLatin1Char('"');
    // The journal page shows a mark with a point.
    QString mark = item.text.trimmed();
    mark.replace(QLatin1Char(','), QLatin1Char('.'));
    return QStringLiteral("оценка ") + mark + QStringLiteral(" (") + item.athlete + QLatin1Char(')');
}

QString leftOverQuestion(const QList<Item> &items) {
    if (items.isEmpty())
        return {};
    // No servers are passed, so left-over lines carry no server.
    return QStringLiteral("При прошлой работе программы сервер не подтвердил получение:\r\r") +
           listed(items, {}) + QStringLiteral("\r\rОтправить ") + them(items) + QStringLiteral(" сейчас?");
}

QString otherServerQuestion(const QList<Item> &items, const QStringList &servers, const QString &now) {
    if (items.isEmpty())
        return {};
    // now is named twice: as the server connected and as the one to send to.
    return QStringLiteral("Сервер не подтвердил получение:\r\r") + listed(items, servers) +
           QStringLiteral("\r\rСейчас программа подключена к серверу ") + now +
           QStringLiteral(". Отправить ") + them(items) + QStringLiteral(" на сервер ") + now +
           QLatin1Char('?');
}

QString closeWarning(const QList<Item> &kept, const QList<Item> &lost) {
    if (kept.isEmpty() && lost.isEmpty())
        return {};
    // The header counts kept and lost items together. Example: 2 kept marks and 1 lost message
    // give a header of 2 marks and 1 message, then the message's own line, then the saved sentence
    // counting 2 marks.
    const int marks = marksAmong(kept) + marksAmong(lost);
    const int messages = static_cast<int>(kept.size() + lost.size()) - marks;
    QString text = QStringLiteral("Сервер еще не подтвердил, что получил ") + counted(marks, messages, true) +
                   QLatin1Char('.');
    if (!lost.isEmpty()) {
        QStringList lines;
        // Lost items are all named, with no cap, because they cannot be offered again.
        for (const Item &item : lost)
            lines << describe(item);
        text += QStringLiteral("\r\rНе удалось сохранить, после закрытия программы будут потеряны:\r") +
                lines.join(QLatin1Char('\r'));
    }
    if (!kept.isEmpty()) {
        const QString offered = QStringLiteral(
            "при следующем запуске, как только сервер примет соединение, программа предложит ");
        if (lost.isEmpty()) {
            // With nothing lost, the participle follows the kept items: several items, one mark,
            // or one message.
            const QString saved = kept.size() > 1     ? QStringLiteral("Они сохранены")
                                  : kept.first().mark ? QStringLiteral("Она сохранена")
                                                      : QStringLiteral("Оно сохранено");
            text += QStringLiteral("\r\r") + saved + QStringLiteral(": ") + offered + them(kept) +
                    QStringLiteral(" отправить.");
        } else {
            const int keptMarks = marksAmong(kept);
            text += QStringLiteral("\r\rСохранено, и ") + offered + QStringLiteral("отправить: ") +
                    counted(keptMarks, static_cast<int>(kept.size()) - keptMarks, false) + QLatin1Char('.');
        }
    }
    return text;
}

// Three cases: an unkept message is lost if the program closes first; a mark whose journal record
// was stored but not its waiting entry cannot be sent again; a mark not even in the journal is
// lost.
QString keepFailure(const Item &item, bool recordStored, const QString &failure) {
    if (!item.mark)
        return QStringLiteral("Сообщение не сохранено для повторной отправки: ") + failure +
               QStringLiteral("\r\rОно отправляется на сервер. Если программа закроется раньше, чем сервер "
                              "подтвердит получение, сообщение будет потеряно.");
    QString what = describe(item);
    // describe always starts with a word, so the first character exists and is raised to begin the
    // sentence.
    what[0] = what.at(0).toUpper();
    if (recordStored)
        return what + QStringLiteral(" сохранена в журнале, но не сохранена для повторной отправки: ") +
               failure +
               QStringLiteral(
                   "\r\rОценка отправляется на сервер. Если программа закроется раньше, чем сервер "
                   "подтвердит получение, повторно отправить ее будет нельзя.");
    return what + QStringLiteral(" не сохранена в журнале: ") + failure +
           QStringLiteral("\r\rОценка отправляется на сервер. Если программа закроется раньше, чем сервер "
                          "подтвердит получение, оценка будет потеряна.");
}

} // namespace velmora::outboxtext
