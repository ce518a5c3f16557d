#pragma once

#include "Athletes.h"
#include "ClientReader.h"
#include "MarksTable.h"

#include <QDateTime>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <map>
#include <memory>

class QTcpSocket;

namespace velmora {
class Clock;
class RepeatingTimer;
class SteadyClock;
class Timers;
} // namespace velmora

namespace velmora::practice {

// How a new connection is answered: the failure cases a technician or a
// trainer shows the judges.
enum class AnswerMode {
    Accept, // "OK", with the current request when there is one
    Refuse, // "NO", and the connection is closed
    Late,   // "OK" after a chosen delay
    Silent, // no answer at all
};

// A connected workstation as the server sees it.
struct ClientInfo {
    int id = 0;
    QString address;
    QDateTime since;
    bool live = true;           // something came from it within the last kSilentAfterMs
    bool answered = false;      // it was accepted, so requests may go to it
    QString judge;              // as its marks name them
    QString workstation;        // as its marks name them
    QString sender;             // as its text messages name judge and workstation
    bool markedCurrent = false; // it has sent its mark for the current athlete
};

struct ChatMessage {
    int client = 0;
    ClientKind kind = ClientKind::ToSecretary; // or ToChiefJudge
    QString text;
    QDateTime at;
};

struct MarkArrival {
    int client = 0;
    ReceivedMark mark;
    QString group; // the athlete's group from the list; empty for an athlete not in it
    MarkOutcome outcome = MarkOutcome::New;
    QDateTime at;
    // Milliseconds from the request for that athlete to that workstation to this mark; -1 unknown.
    qint64 sinceRequestMs = -1;
};

// The server's side of the link: listens for workstations, reads what each
// sends (see ClientReader), keeps their liveness, the athletes, the marks and
// the judges' messages, and sends requests and notices. No widgets: the
// window and the script mode sit on top of it.
class PracticeServer : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 kDefaultPort = 1001;
    // A workstation sends its keep-alive every second; this long without
    // anything from it, it counts as silent.
    static constexpr int kSilentAfterMs = 3000;
    // A connection silent this long is closed (the workstation has long
    // since given it up and come back on a new one).
    static constexpr int kCloseSilentAfterMs = 60000;
    static constexpr int kWatchMs = 500;

    PracticeServer(Timers &timers, SteadyClock &steadyClock, Clock &clock, QObject *parent = nullptr);
    ~PracticeServer() override;

    // Returns false with the reason in *error when it cannot listen there.
    bool listen(const QHostAddress &address, quint16 port, QString *error = nullptr);
    bool isListening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }
    // Tells every workstation "SrvCanceled" and closes every connection.
    void stop();

    void setAnswerMode(AnswerMode mode, int lateMs = 0);
    AnswerMode answerMode() const { return m_answerMode; }
    int lateMs() const { return m_lateMs; }

    QList<ClientInfo> clients() const;
    // Null when no such connection is open.
    const ClientInfo *client(int id) const;

    const QList<Athlete> &athletes() const { return m_athletes; }
    void setAthletes(const QList<Athlete> &athletes);
    // Returns why it cannot be added (empty when added).
    QString addAthlete(const Athlete &athlete);
    void removeAthlete(int index);
    // The athlete of the last request, -1 before any.
    int currentAthlete() const { return m_current; }

    // Asks the workstations for marks for an athlete of the list: the chosen
    // ones, or every accepted one when none is chosen. Returns how many were asked.
    int requestMarks(int athleteIndex, const QList<int> &clients = {});
    // Asks every workstation for the athlete after the current one; false at the end of the list.
    bool requestNext();
    // Asks for the next athlete by itself once every live workstation has sent its mark.
    void setAutomatic(bool on);
    bool automatic() const { return m_automatic; }
    // Every live accepted workstation has sent its mark for the current athlete (and there is one).
    bool everyLiveHasMarked() const;

    // "msg" + text to every accepted workstation; returns how many got it.
    int messageToAll(const QString &text);
    // "get" (the workstation empties its mark box) and "errField" (its mark is
    // refused) to one workstation; false when it is not connected.
    bool sendGet(int client);
    bool sendErrField(int client);
    // Closes one workstation's connection.
    void dropClient(int client);

    const MarksTable &marks() const { return m_marks; }
    const QList<ChatMessage> &messages() const { return m_messages; }
    // Characters passed over as garbage so far, over all connections.
    qint64 garbageCharacters() const { return m_garbage; }

signals:
    void clientsChanged();
    void athletesChanged();
    void markArrived(const velmora::practice::MarkArrival &arrival);
    void messageArrived(const velmora::practice::ChatMessage &message);
    void requestSent(int athleteIndex, int count);

private:
    struct Client;

    void accept();
    void answer(Client &client);
    void read(Client &client);
    void handle(Client &client, const QList<ClientMessage> &messages);
    void onMark(Client &client, const ReceivedMark &mark);
    void watch();
    void forget(int id);
    bool write(Client &client, const QString &text);
    Client *find(int id) const;

    Timers &m_timers;
    SteadyClock &m_steadyClock;
    Clock &m_clock;
    QTcpServer m_server;
    std::unique_ptr<RepeatingTimer> m_watch;
    std::map<int, std::unique_ptr<Client>> m_clients;
    int m_nextId = 1;
    AnswerMode m_answerMode = AnswerMode::Accept;
    int m_lateMs = 0;
    QList<Athlete> m_athletes;
    int m_current = -1;
    bool m_automatic = false;
    MarksTable m_marks;
    QList<ChatMessage> m_messages;
    qint64 m_garbage = 0;
};

} // namespace velmora::practice
