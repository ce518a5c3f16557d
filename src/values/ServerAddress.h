#pragma once

#include <QString>

namespace velmora {

// The competition server as the judge names it in the server field: a host
// name or address, which means the server's own port 1001, or "host:port"
// for a server elsewhere (behind a port mapping, or a practice server that
// an ordinary user may start only on a port above 1024). An IPv6 address
// with a port is written in brackets: "[::1]:10001".
struct ServerAddress {
    static constexpr int kDefaultPort = 1001;
    QString host;
    int port = kDefaultPort;
    bool portGiven = false;
};

ServerAddress serverAddress(const QString &text);

} // namespace velmora
