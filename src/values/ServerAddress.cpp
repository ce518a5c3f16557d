#include "ServerAddress.h"

namespace velmora {

namespace {

// A port of 1 to 65535 in plain digits, or 0.
int portOf(QStringView digits) {
    if (digits.isEmpty() || digits.size() > 5)
        return 0;
    for (QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
    }
    const int port = digits.toInt();
    return port >= 1 && port <= 65535 ? port : 0;
}

} // namespace

ServerAddress serverAddress(const QString &text) {
    ServerAddress address;
    address.host = text;
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0)
        return address;
    const int port = portOf(QStringView(text).sliced(colon + 1));
    if (port == 0)
        return address;
    QString host = text.left(colon);
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')) && host.size() > 2)
        host = host.sliced(1, host.size() - 2);
    else if (host.contains(QLatin1Char(':')))
        return address; // an IPv6 address without brackets: its last group is no port
    address.host = host;
    address.port = port;
    address.portGiven = true;
    return address;
}

} // namespace velmora
