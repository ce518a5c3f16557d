/*
 * Removes only spaces from both ends of a request's group; tabs and other whitespace stay.
 */
#include "MarkRequest.h"

namespace velmora {

QString MarkRequest::shownGroup() const {
    return trimBlanks(group);
}

QString trimBlanks(const QString &text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    // An empty or all-space text ends with begin equal to end, which gives an empty string.
    return text.sliced(begin, end - begin);
}

} // namespace velmora
