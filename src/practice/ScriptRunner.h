#pragma once

#include "PracticeServer.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace velmora {
class RepeatingTimer;
class SteadyClock;
class Timers;
} // namespace velmora

namespace velmora::practice {

// One step of a practice run without a person.
struct ScriptStep {
    enum class Kind {
        Listen,       // listen PORT
        Answer,       // answer ok | no | late MS | none
        Athlete,      // athlete NAME;SPORT;GROUP
        AthletesFile, // athletes FILE
        WaitClients,  // wait-clients N: until N workstations are connected, live and answered
        Request,      // request: the next athlete of the list, to every workstation
        WaitMarks, // wait-marks [N]: until every live workstation (or N workstations) has sent its mark for
                   // it
        Automatic, // auto on | off
        Wait,      // wait MS
        Message,   // message TEXT: to every workstation
        Stop,      // stop: "SrvCanceled" to everyone, and the run ends
    };
    Kind kind = Kind::Wait;
    int line = 0;
    int number = 0; // port, milliseconds, count
    QString text;   // athlete's row, file, message, answer mode
};

// A script's steps, or the first error with its line number. Empty lines and
// lines beginning with "#" are passed over.
struct Script {
    QList<ScriptStep> steps;
    QString error;
};
Script parseScript(const QString &text, const QString &folder);

// Runs a script against a practice server and writes what happens, one
// event a line, fields separated by tabs:
//   listening PORT | client ID ADDRESS | silent ID | live ID | closed ID |
//   request ATHLETE COUNT | mark ATHLETE GROUP WORKSTATION JUDGE MARK OUTCOME MS |
//   message secretary|chief TEXT | skipped FILE LINE REASON | error TEXT | done
// A wait that is not met within its time ends the run with an error.
class ScriptRunner : public QObject {
    Q_OBJECT
public:
    static constexpr int kPollMs = 20;
    // The longest any wait-clients or wait-marks waits.
    static constexpr int kWaitLimitMs = 120000;

    ScriptRunner(PracticeServer &server, Timers &timers, SteadyClock &steadyClock,
                 std::function<void(const QString &line)> output, QObject *parent = nullptr);
    ~ScriptRunner() override;

    void start(const Script &script);

signals:
    // 0 when every step ran, 1 otherwise.
    void finished(int exitCode);

private:
    void next();
    void poll();
    void fail(const QString &text);
    void emitLine(const QStringList &fields);

    PracticeServer &m_server;
    SteadyClock &m_steadyClock;
    std::function<void(const QString &)> m_output;
    std::unique_ptr<RepeatingTimer> m_timer;
    QList<ScriptStep> m_steps;
    qsizetype m_at = 0;
    qint64 m_waitStartedMs = 0;
    QHash<int, bool> m_liveSeen; // each client's liveness as last written
    bool m_done = false;
};

} // namespace velmora::practice
