#include "TcpClientSocket.h"

#include "AppError.h"
#include "Windows1251.h"

#include <QHostAddress>
#include <QUrl>
#include <algorithm>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velmora {

namespace {

const QString kNotConnectedText =
    QStringLiteral("Wrong protocol or connection state for the requested transaction or request");
const QString kBadStateText = QStringLiteral("Invalid operation at current state");

// An idle connection is probed after this many seconds of silence, then every second.
constexpr int kKeepAliveIdleSeconds = 2;
constexpr int kKeepAliveIntervalSeconds = 1;
constexpr int kKeepAliveProbes = 3;

void setTcpOption(int fd, int level, int option, int value) {
    // A system without the option keeps its defaults; the link still works.
    ::setsockopt(fd, level, option, &value, sizeof value);
}

bool hostNameCharacter(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char('.');
}

} // namespace

TcpClientSocket::TcpClientSocket(QObject *parent) : ClientSocket(parent) {
    m_socket.setReadBufferSize(kMostBuffered);
    // channelReadyRead is raised for every arrival, also while a handler of an
    // earlier one waits in a modal box; readyRead would stay silent then.
    connect(&m_socket, &QIODevice::channelReadyRead, this, [this] { reportArrival(); });
    connect(&m_socket, &QAbstractSocket::errorOccurred, this, [this] { m_failed = true; });
    connect(&m_socket, &QAbstractSocket::connected, this, [this] { watchConnection(); });
    connect(&m_socket, &QIODevice::bytesWritten, this, [this](qint64 bytes) { m_handed += bytes; });
    connect(&m_socket, &QAbstractSocket::stateChanged, this, [this](QAbstractSocket::SocketState state) {
        if (state == QAbstractSocket::UnconnectedState)
            releaseProbe();
    });
}

TcpClientSocket::~TcpClientSocket() {
    disconnect(&m_socket, nullptr, this, nullptr);
    releaseProbe();
}

void TcpClientSocket::watchConnection() {
    // Marks and keep-alives are short: send each at once.
    m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_socket.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    const int fd = static_cast<int>(m_socket.socketDescriptor());
    if (fd < 0)
        return;
    setTcpOption(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, kUnacknowledgedLimitMs);
    setTcpOption(fd, IPPROTO_TCP, TCP_KEEPIDLE, kKeepAliveIdleSeconds);
    setTcpOption(fd, IPPROTO_TCP, TCP_KEEPINTVL, kKeepAliveIntervalSeconds);
    setTcpOption(fd, IPPROTO_TCP, TCP_KEEPCNT, kKeepAliveProbes);
    releaseProbe();
    m_probe = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
}

void TcpClientSocket::measureAcknowledged() const {
    if (m_probe < 0)
        return;
    // Bytes the system has taken but the other machine has not acknowledged.
    int unacknowledged = 0;
    if (::ioctl(m_probe, SIOCOUTQ, &unacknowledged) != 0 || unacknowledged < 0)
        return;
    const qint64 acknowledged = std::clamp<qint64>(m_handed - unacknowledged, 0, m_sent);
    // Acknowledgements only ever grow; a count taken a moment too early is no step back.
    m_acknowledged = std::max(m_acknowledged, acknowledged);
}

void TcpClientSocket::releaseProbe() {
    if (m_probe < 0)
        return;
    measureAcknowledged();
    ::close(m_probe);
    m_probe = -1;
}

void TcpClientSocket::setRemotePort(int port) {
    m_port = port;
}

void TcpClientSocket::setRemoteHost(const QString &host) {
    m_host = host;
}

bool TcpClientSocket::usableHostName(const QString &text) {
    // Blanks around a typed name are no part of it.
    const QString host = text.trimmed();
    if (host.isEmpty() || host.size() > 253)
        return false;
    QString literal = host;
    if (literal.startsWith(QLatin1Char('[')) && literal.endsWith(QLatin1Char(']')))
        literal = literal.mid(1, literal.size() - 2);
    if (QHostAddress address; address.setAddress(literal))
        return true;
    for (QChar c : host) {
        if (!hostNameCharacter(c))
            return false;
    }
    QString labels = host;
    if (labels.endsWith(QLatin1Char('.')))
        labels.chop(1);
    for (const QString &label : labels.split(QLatin1Char('.'))) {
        if (label.isEmpty() || label.startsWith(QLatin1Char('-')) || label.endsWith(QLatin1Char('-')))
            return false;
    }
    // Names in national letters travel in their ASCII form.
    return !QUrl::toAce(host).isEmpty();
}

void TcpClientSocket::Connect() {
    if (m_port <= 0 || m_port > 65535 || m_socket.state() != QAbstractSocket::UnconnectedState)
        throw AppError(kErrBadServerName, kBadStateText);
    releaseProbe();
    m_failed = false;
    m_sent = 0;
    m_handed = 0;
    m_acknowledged = 0;
    // Nothing left over from an earlier connection is taken for this one's.
    if (m_socket.isOpen())
        m_socket.readAll();
    // A name that cannot be used (one still being typed, say) fails like a
    // name that does not resolve: the state reads failed, nothing is thrown.
    if (!usableHostName(m_host)) {
        m_failed = true;
        return;
    }
    m_socket.connectToHost(m_host.trimmed(), static_cast<quint16>(m_port));
}

void TcpClientSocket::Close() {
    if (m_socket.state() == QAbstractSocket::ConnectedState)
        m_socket.flush();
    m_socket.abort();
    releaseProbe();
    m_failed = false;
}

int TcpClientSocket::State() const {
    switch (m_socket.state()) {
    case QAbstractSocket::UnconnectedState:
        return m_failed ? sckError : sckClosed;
    case QAbstractSocket::HostLookupState:
        return sckResolvingHost;
    case QAbstractSocket::ConnectingState:
        return sckConnecting;
    case QAbstractSocket::ConnectedState:
        return sckConnected;
    case QAbstractSocket::BoundState:
        return sckOpen;
    case QAbstractSocket::ListeningState:
        return sckListening;
    case QAbstractSocket::ClosingState:
        return sckClosing;
    }
    return sckError;
}

void TcpClientSocket::SendData(const QString &text) {
    if (m_socket.state() != QAbstractSocket::ConnectedState)
        throw AppError(kErrNotConnected, kNotConnectedText);
    const QByteArray bytes = cp1251::encode(text);
    if (m_socket.write(bytes) != bytes.size())
        throw AppError(kErrNotConnected, kNotConnectedText);
    m_sent += bytes.size();
    // Hand the bytes to the system now rather than at the next event round.
    m_socket.flush();
    if (m_socket.state() != QAbstractSocket::ConnectedState)
        throw AppError(kErrNotConnected, kNotConnectedText);
}

QString TcpClientSocket::GetData() {
    if (!m_socket.isOpen())
        return QString();
    return cp1251::decode(m_socket.readAll());
}

qint64 TcpClientSocket::bytesAcknowledged() const {
    measureAcknowledged();
    return m_acknowledged;
}

void TcpClientSocket::reportArrival() {
    const qint64 waiting = m_socket.bytesAvailable();
    if (waiting > 0)
        emit DataArrival(waiting);
}

} // namespace velmora
