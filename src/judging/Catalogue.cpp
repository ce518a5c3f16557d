/*
 * Supplies the fixed catalogue of sports and, for each sport index, its list of workstations and
 * the point size of the workstation label. The sports list is built once and shared by reference.
 * Each workstation list is rebuilt on every call, and its case numbers follow the order of
 * sports().
 */
#include "Catalogue.h"

namespace velmora::catalogue {

namespace {

// Appends the number to the prefix for each n from `from` to `to` inclusive, e.g. ("E", 1, 3)
// gives E1, E2, E3. It gives an empty list when from > to.
QStringList numbered(const QString &prefix, int from, int to) {
    QStringList list;
    for (int n = from; n <= to; ++n)
        list << prefix + QString::number(n);
    return list;
}

} // namespace

const QStringList &sports() {
    // Initialised once on first call; every caller gets a reference to this same list.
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

QStringList workstations(int sportIndex) {
    switch (sportIndex) {
    case 0:
        return {QStringLiteral("DB1DB2"),    QStringLiteral("DA1DA2 (DB3DB4)"),
                QStringLiteral("A1"),        QStringLiteral("A2"),
                QStringLiteral("A3"),        QStringLiteral("A4"),
                QStringLiteral("E1"),        QStringLiteral("E2"),
                QStringLiteral("E3"),        QStringLiteral("E4"),
                QStringLiteral("C (сбавка)")};
    case 1:
        return {QStringLiteral("D1D2"), QStringLiteral("E1"), QStringLiteral("E2"),
                QStringLiteral("E3"),   QStringLiteral("E4"), QStringLiteral("Сбавка")};
    case 2:
        return {QStringLiteral("D1"), QStringLiteral("D2"), QStringLiteral("E1"),
                QStringLiteral("E2"), QStringLiteral("E3"), QStringLiteral("Сбавка")};
    case 3: {
        // Four panels, each with four numbered entries (e.g. "ТЦ 1".."ТЦ 4") then its Сбавка and
        // Бонус entries: 24 in all.
        QStringList list;
        for (const QString &panel :
             {QStringLiteral("ТЦ"), QStringLiteral("АЦ-А"), QStringLiteral("АЦ-В"), QStringLiteral("ИСП")}) {
            list << numbered(panel + QLatin1Char(' '), 1, 4);
            list << panel + QStringLiteral(" Сбавка") << panel + QStringLiteral(" Бонус");
        }
        return list;
    }
    case 4:
        // E1..E6, A1..A6 and four fixed entries: 16 in all.
        return numbered(QStringLiteral("E"), 1, 6) + numbered(QStringLiteral("A"), 1, 6) +
               QStringList{QStringLiteral("D1D2"), QStringLiteral("Сбавка DD"), QStringLiteral("Сбавка CJP"),
                           QStringLiteral("Сбавка L")};
    case 5:
        return QStringList{QStringLiteral("Рефери")} + numbered(QStringLiteral("Судья "), 1, 4);
    case 6:
        return numbered(QStringLiteral("Упражнение"), 1, 15);
    default:
        // Any index outside 0..6, such as -1 when no sport is chosen, gives no workstations.
        return {};
    }
}

int labelPointSize(int sportIndex, int workstationIndex) {
    // Only the entry "DA1DA2 (DB3DB4)" is set smaller.
    return sportIndex == 0 && workstationIndex == 1 ? 36 : 48;
}

} // namespace velmora::catalogue
