/*
 * Holds the fixed list of sports whose positions are the indexes a request uses, and turns a name
 * or a digit string into such an index.
 */
#include "Sports.h"

namespace velmora::practice {

const QStringList &sportNames() {
    static const QStringList list = {
        QStringLiteral("Художественная гимнастика"),
        QStringLiteral("Спортивная гимнастика (Правила FIG)"),
        QStringLiteral("Спортивная гимнастика (Правила ДЮСШ)"),
        QStringLiteral("Эстетическая гимнастика"),
        QStringLiteral("Спортивная Аэробика"),
        QStringLiteral("Киокусинкай ката"),
        QStringLiteral("ОФП/СФП"),
    };
    return list;
}

// Digits are tried before names: "3" gives 3, "9" gives -1 as out of range, and a name matches
// regardless of case.
int sportIndexOf(const QString &nameOrIndex) {
    const QString wanted = nameOrIndex.trimmed();
    if (wanted.isEmpty())
        return -1;
    bool number = false;
    const int index = wanted.toInt(&number);
    if (number)
        return index >= 0 && index < sportNames().size() ? index : -1;
    for (qsizetype i = 0; i < sportNames().size(); ++i) {
        if (sportNames().at(i).compare(wanted, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace velmora::practice
