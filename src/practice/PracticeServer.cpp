/*
 * Listens for workstation TCP connections and answers each one according to the chosen AnswerMode.
 * Incoming bytes are decoded from Windows-1251 and split into messages by a per-connection
 * ClientReader, then dispatched as marks or judges' messages. Connections live in a map keyed by
 * an id. Signal and timer lambdas capture that id and look the client up again with find, because
 * a client may be erased between the call being queued and running. A repeating watch timer
 * updates each connection's liveness from the steady clock and drops long-silent ones. In
 * automatic mode, a mark or liveness change that leaves every live accepted workstation marked
 * requests the next athlete.
 */
#include "PracticeServer.h"

#include "platform/Clock.h"
#include "platform/SteadyClock.h"
#include "platform/Timers.h"
#include "platform/Windows1251.h"

#include <QTcpSocket>

namespace velmora::practice {

// Per-connection state, owned by m_clients under its id. The socket is a raw pointer, freed by the
// destructor or by deleteLater in stop, dropClient and forget.
struct PracticeServer::Client {
    ClientInfo info;
    QTcpSocket *socket = nullptr;
    ClientReader reader;
    std::unique_ptr<RepeatingTimer> holdTimer;   // releases held text whose rest has not come
    std::unique_ptr<RepeatingTimer> answerTimer; // a late answer
    // Steady-clock time of the last non-garbage message. watch compares it with kSilentAfterMs and
    // kCloseSilentAfterMs.
    qint64 lastHeardMs = 0;
    QString lastRequested; // the athlete of the last request it got
    // Steady-clock time of that request; onMark subtracts it to get sinceRequestMs.
    qint64 requestedAtMs = 0;
};

// The watch timer is only created here; listen starts it once the server is listening.
PracticeServer::PracticeServer(Timers &timers, SteadyClock &steadyClock, Clock &clock, QObject *parent)
    : QObject(parent), m_timers(timers), m_steadyClock(steadyClock), m_clock(clock),
      m_watch(timers.create()) {
    connect(&m_server, &QTcpServer::newConnection, this, &PracticeServer::accept);
}

// Signals are disconnected before abort, so a disconnected signal cannot reach forget and erase
// from the map while it is being iterated.
PracticeServer::~PracticeServer() {
    for (auto &[id, client] : m_clients) {
        client->socket->disconnect(this);
        client->socket->abort();
        delete client->socket;
    }
}

bool PracticeServer::listen(const QHostAddress &address, quint16 port, QString *error) {
    if (!m_server.listen(address, port)) {
        if (error)
            *error = m_server.errorString();
        return false;
    }
    m_watch->start(std::chrono::milliseconds(kWatchMs), [this] { watch(); });
    return true;
}

// Only accepted workstations are told the server stops. The map is cleared after the loop rather
// than erased from inside it.
void PracticeServer::stop() {
    for (auto &[id, client] : m_clients) {
        client->socket->disconnect(this);
        if (client->info.answered)
            write(*client, kServerStops);
        client->socket->disconnectFromHost();
        client->socket->deleteLater();
    }
    m_clients.clear();
    m_server.close();
    m_watch->stop();
    emit clientsChanged();
}

void PracticeServer::setAnswerMode(AnswerMode mode, int lateMs) {
    m_answerMode = mode;
    // A negative delay is clamped to 0.
    m_lateMs = std::max(0, lateMs);
}

QList<ClientInfo> PracticeServer::clients() const {
    QList<ClientInfo> list;
    for (const auto &[id, client] : m_clients)
        list << client->info;
    return list;
}

PracticeServer::Client *PracticeServer::find(int id) const {
    const auto found = m_clients.find(id);
    return found == m_clients.end() ? nullptr : found->second.get();
}

const ClientInfo *PracticeServer::client(int id) const {
    const Client *c = find(id);
    return c ? &c->info : nullptr;
}

void PracticeServer::setAthletes(const QList<Athlete> &athletes) {
    m_athletes = athletes;
    // The old current index points into the replaced list, so it is reset.
    m_current = -1;
    emit athletesChanged();
}

QString PracticeServer::addAthlete(const Athlete &athlete) {
    // An athlete with a problem is not added, and the problem text is returned to the caller.
    const QString problem = athleteProblem(athlete);
    if (!problem.isEmpty())
        return problem;
    m_athletes << athlete;
    emit athletesChanged();
    return {};
}

// Keeps m_current on the same athlete: with current 3, removing 1 makes it 2, and removing 3 makes
// it -1. An index out of range changes nothing.
void PracticeServer::removeAthlete(int index) {
    if (index < 0 || index >= m_athletes.size())
        return;
    m_athletes.removeAt(index);
    if (m_current == index)
        m_current = -1;
    else if (m_current > index)
        --m_current;
    emit athletesChanged();
}

void PracticeServer::accept() {
    // Takes every pending connection in one call. Ids come from m_nextId, starting at 1 and never
    // reused.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        const int id = m_nextId++;
        auto client = std::make_unique<Client>();
        Client &c = *client;
        c.socket = socket;
        c.info.id = id;
        QHostAddress peer = socket->peerAddress();
        // An IPv4 peer of a dual-stack socket is shown as IPv4.
        bool isV4 = false;
        const quint32 v4 = peer.toIPv4Address(&isV4);
        if (isV4)
            peer = QHostAddress(v4);
        c.info.address = peer.toString() + QLatin1Char(':') + QString::number(socket->peerPort());
        c.info.since = m_clock.now();
        c.lastHeardMs = m_steadyClock.milliseconds();
        c.holdTimer = m_timers.create();
        c.answerTimer = m_timers.create();
        // Disables Nagle's algorithm, so each short message leaves at once instead of waiting to
        // be coalesced.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_clients.emplace(id, std::move(client));
        // The lambdas capture the id, not the Client, since the Client may already be erased when
        // they run.
        connect(socket, &QTcpSocket::readyRead, this, [this, id] {
            if (Client *found = find(id))
                read(*found);
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, id] { forget(id); });
        switch (m_answerMode) {
        case AnswerMode::Accept:
            answer(c);
            break;
        case AnswerMode::Refuse:
            // A refused client is never marked answered. It stays in the map until its
            // disconnected signal calls forget.
            write(c, kRefuse);
            socket->disconnectFromHost();
            break;
        case AnswerMode::Late:
            // The repeating timer is stopped on its first firing, so the answer goes out once. If
            // the connection has gone by then, nothing is sent.
            c.answerTimer->start(std::chrono::milliseconds(m_lateMs), [this, id] {
                if (Client *found = find(id)) {
                    found->answerTimer->stop();
                    answer(*found);
                    emit clientsChanged();
                }
            });
            break;
        // An unanswered client is skipped by requestMarks, messageToAll, sendGet and sendErrField.
        case AnswerMode::Silent:
            break;
        }
        emit clientsChanged();
    }
}

void PracticeServer::answer(Client &client) {
    client.info.answered = true;
    // A workstation that comes in while a request stands gets it with its acceptance.
    if (m_current < 0 || m_current >= m_athletes.size()) {
        write(client, kAccept);
        return;
    }
    const Athlete &athlete = m_athletes.at(m_current);
    // The standing request is appended to the acceptance after '|', and lastRequested is set as if
    // a request had been sent.
    write(client, kAccept + QLatin1Char('|') + requestFields(athlete));
    client.lastRequested = athlete.name;
    client.requestedAtMs = m_steadyClock.milliseconds();
}

// Returns false when the socket is not connected or takes fewer bytes than the message has.
// Callers count only true returns.
bool PracticeServer::write(Client &client, const QString &text) {
    const QByteArray bytes = cp1251::encode(text);
    // Each message goes in one write, handed to the system at once, as the
    // workstation's reader expects of a server; the stop's last words are
    // not left in the socket's buffer.
    if (client.socket->state() != QAbstractSocket::ConnectedState ||
        client.socket->write(bytes) != bytes.size())
        return false;
    client.socket->flush();
    return true;
}

// take returns the complete messages and may hold back an unfinished tail. While something is
// held, the hold timer is started; when it fires, release hands the held text to handle.
void PracticeServer::read(Client &client) {
    const QString text = cp1251::decode(client.socket->readAll());
    const int id = client.info.id;
    handle(client, client.reader.take(text));
    // Handling may have closed it.
    Client *still = find(id);
    if (!still)
        return;
    if (!still->reader.holding()) {
        still->holdTimer->stop();
        return;
    }
    still->holdTimer->start(std::chrono::milliseconds(ClientReader::kHoldMs), [this, id] {
        if (Client *found = find(id)) {
            found->holdTimer->stop();
            handle(*found, found->reader.release());
        }
    });
}

// Garbage only adds to the character count and, through continue, does not count as hearing from
// the client. Keep-alive and closing do count as heard.
void PracticeServer::handle(Client &client, const QList<ClientMessage> &messages) {
    bool heard = false;
    for (const ClientMessage &message : messages) {
        switch (message.kind) {
        case ClientKind::Garbage:
            m_garbage += message.text.size();
            continue;
        case ClientKind::KeepAlive:
        case ClientKind::Closing:
            break;
        case ClientKind::Mark:
            onMark(client, message.mark);
            break;
        case ClientKind::ToSecretary:
        case ClientKind::ToChiefJudge: {
            // "Сообщение от " + judge + " " + workstation + ":" CR CR + text.
            static const QString head = QStringLiteral("Сообщение от ");
            QString text = message.text;
            // The sender is the text between the head and ":\r\r": "Сообщение от A B:\r\rhi" gives
            // "A B". Without the separator, sender is left unchanged.
            if (text.startsWith(head)) {
                const qsizetype end = text.indexOf(QStringLiteral(":\r\r"));
                if (end >= 0)
                    client.info.sender = text.sliced(head.size(), end - head.size());
            }
            const ChatMessage chat{client.info.id, message.kind, text, m_clock.now()};
            m_messages << chat;
            emit messageArrived(chat);
            break;
        }
        }
        heard = true;
    }
    if (heard) {
        client.lastHeardMs = m_steadyClock.milliseconds();
        // A silent client becomes live at once on any message, without waiting for the next watch
        // tick.
        if (!client.info.live) {
            client.info.live = true;
            emit clientsChanged();
        }
    }
}

void PracticeServer::onMark(Client &client, const ReceivedMark &mark) {
    // learnt is true when this mark names a judge or workstation different from those stored, so
    // the window's list is refreshed.
    const bool learnt = client.info.judge != mark.judge || client.info.workstation != mark.workstation;
    client.info.judge = mark.judge;
    client.info.workstation = mark.workstation;
    MarkArrival arrival;
    arrival.client = client.info.id;
    arrival.mark = mark;
    arrival.at = m_clock.now();
    for (const Athlete &athlete : std::as_const(m_athletes)) {
        if (athlete.name == mark.athlete) {
            arrival.group = athlete.group;
            break;
        }
    }
    // The time since the request is known only when the last request to this client was for the
    // athlete of this mark; otherwise it stays -1.
    if (client.lastRequested == mark.athlete)
        arrival.sinceRequestMs = m_steadyClock.milliseconds() - client.requestedAtMs;
    arrival.outcome =
        m_marks.add(mark.athlete, mark.workstation, mark.judge, mark.mark, arrival.at, client.info.id);
    const bool current =
        m_current >= 0 && m_current < m_athletes.size() && m_athletes.at(m_current).name == mark.athlete;
    if (current)
        client.info.markedCurrent = true;
    if (learnt || current)
        emit clientsChanged();
    emit markArrived(arrival);
    // Only a mark for the current athlete can advance automatic mode.
    if (current && m_automatic && everyLiveHasMarked())
        requestNext();
}

// Unanswered and silent clients are ignored. With none left, the result is false, so automatic
// mode never advances on an empty set.
bool PracticeServer::everyLiveHasMarked() const {
    bool any = false;
    for (const auto &[id, client] : m_clients) {
        if (!client->info.answered || !client->info.live)
            continue;
        if (!client->info.markedCurrent)
            return false;
        any = true;
    }
    return any;
}

int PracticeServer::requestMarks(int athleteIndex, const QList<int> &chosen) {
    if (athleteIndex < 0 || athleteIndex >= m_athletes.size())
        return 0;
    const Athlete &athlete = m_athletes.at(athleteIndex);
    // Marked flags reset only when the athlete changes. Asking again for the same athlete keeps
    // the marks already counted.
    if (athleteIndex != m_current) {
        for (auto &[id, client] : m_clients)
            client->info.markedCurrent = false;
    }
    m_current = athleteIndex;
    const QString text = kRequest + requestFields(athlete);
    int count = 0;
    // An empty chosen list means every answered client. A failed write neither counts nor updates
    // lastRequested.
    for (auto &[id, client] : m_clients) {
        if (!client->info.answered || (!chosen.isEmpty() && !chosen.contains(id)))
            continue;
        if (!write(*client, text))
            continue;
        client->lastRequested = athlete.name;
        client->requestedAtMs = m_steadyClock.milliseconds();
        ++count;
    }
    emit requestSent(athleteIndex, count);
    emit clientsChanged();
    return count;
}

bool PracticeServer::requestNext() {
    // From -1 this requests athlete 0. At the last athlete it returns false and sends nothing.
    const int next = m_current + 1;
    if (next >= m_athletes.size())
        return false;
    requestMarks(next);
    return true;
}

void PracticeServer::setAutomatic(bool on) {
    m_automatic = on;
    // Turning automatic on when all marks for the current athlete are already in advances at once.
    if (on && m_current >= 0 && everyLiveHasMarked())
        requestNext();
}

int PracticeServer::messageToAll(const QString &text) {
    int count = 0;
    for (auto &[id, client] : m_clients) {
        if (client->info.answered && write(*client, kToSecretary + text))
            ++count;
    }
    return count;
}

bool PracticeServer::sendGet(int id) {
    Client *c = find(id);
    // An unknown id, including 0, gives false, since ids start at 1.
    return c && c->info.answered && write(*c, kGet);
}

bool PracticeServer::sendErrField(int id) {
    Client *c = find(id);
    return c && c->info.answered && write(*c, kErrField);
}

// Used for a live connection: the socket is aborted. forget is used after the peer has
// disconnected, so it only frees the socket.
void PracticeServer::dropClient(int id) {
    Client *c = find(id);
    if (!c)
        return;
    c->socket->disconnect(this);
    c->socket->abort();
    c->socket->deleteLater();
    m_clients.erase(id);
    emit clientsChanged();
}

void PracticeServer::forget(int id) {
    Client *c = find(id);
    if (!c)
        return;
    c->socket->disconnect(this);
    c->socket->deleteLater();
    m_clients.erase(id);
    emit clientsChanged();
}

void PracticeServer::watch() {
    const qint64 now = m_steadyClock.milliseconds();
    bool changed = false;
    QList<int> closing;
    for (auto &[id, client] : m_clients) {
        // With kSilentAfterMs 3000, a client silent for 2999 ms is live and one silent for 3000 ms
        // is not.
        const qint64 silent = now - client->lastHeardMs;
        const bool live = silent < kSilentAfterMs;
        if (live != client->info.live) {
            client->info.live = live;
            changed = true;
        }
        if (silent >= kCloseSilentAfterMs)
            closing << id;
    }
    // Ids are collected first because dropClient erases from the map the loop walks.
    for (int id : std::as_const(closing))
        dropClient(id);
    if (changed)
        emit clientsChanged();
    // A late answer and a judge's mark may have left every live workstation marked.
    if (changed && m_automatic && everyLiveHasMarked())
        requestNext();
}

} // namespace velmora::practice
