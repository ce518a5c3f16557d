/*
 * Parses a line-based practice script into steps and runs them against a PracticeServer, writing
 * each server event and each step's result as one tab-separated line through the output callback.
 * parseScript checks every line before anything runs and stops at the first bad one, so a run gets
 * either all its steps or none. The constructor hooks the server's signals, so events are written
 * whenever the event loop delivers them. start then drives the steps from a repeating timer, and
 * poll runs steps until one has to wait. Every run ends through finished: 0 after the last step, 1
 * on the first failure.
 */
#include "ScriptRunner.h"

#include "Sports.h"
#include "platform/SteadyClock.h"
#include "platform/Timers.h"

#include <QDir>
#include <QFile>

namespace velmora::practice {

namespace {

// A message's line breaks written as blanks, so that an event stays one line.
QString oneLine(QString text) {
    // "\r\n" is replaced first so that it becomes one blank; the single-character replacements
    // below would otherwise make it two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Tabs become blanks too, because emitLine separates fields with tabs and a tab inside a field
    // would split it.
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return text;
}

// The text of the OUTCOME field of a mark line; a value outside the three cases gives an empty
// field.
const char *outcomeName(MarkOutcome outcome) {
    switch (outcome) {
    case MarkOutcome::New:
        return "new";
    case MarkOutcome::Duplicate:
        return "duplicate";
    case MarkOutcome::Changed:
        return "changed";
    }
    return "";
}

} // namespace

// Reads one step per line. Line numbers count from 1 and include blank and comment lines, so an
// error names the file's real line. folder resolves relative athletes paths. Example: "wait 500"
// gives word "wait", rest "500", number 500 and Kind::Wait.
Script parseScript(const QString &text, const QString &folder) {
    Script script;
    // Splitting on '\n' alone leaves a '\r' at the end of CRLF lines, which trimmed() below
    // removes.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int line = static_cast<int>(i + 1);
        const QString row = lines.at(i).trimmed();
        if (row.isEmpty() || row.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype space = row.indexOf(QLatin1Char(' '));
        const QString word = space < 0 ? row : row.left(space);
        const QString rest = space < 0 ? QString() : row.mid(space + 1).trimmed();
        bool isNumber = false;
        // The argument is read as a number once for every keyword, and each branch decides whether
        // it needs it. "listen 70000" fails the range test and ends in the unknown-step error.
        const int number = rest.toInt(&isNumber);
        ScriptStep step;
        step.line = line;
        QString error;
        using K = ScriptStep::Kind;
        // A keyword whose argument does not fit its branch falls through to the final else and is
        // reported as an unknown step, not with a specific message. Port 0 passes the range test.
        if (word == QLatin1String("listen") && isNumber && number >= 0 && number <= 65535) {
            step.kind = K::Listen;
            step.number = number;
        } else if (word == QLatin1String("answer")) {
            step.kind = K::Answer;
            // Example: "late 300" gives parts ["late", "300"] and number 300; "ok 5" has two parts
            // and is rejected.
            const QStringList parts = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            step.text = parts.value(0);
            bool delay = false;
            step.number = parts.value(1).toInt(&delay);
            const bool known = (step.text == QLatin1String("ok") || step.text == QLatin1String("no") ||
                                step.text == QLatin1String("none")) &&
                               parts.size() == 1;
            if (!known &&
                !(step.text == QLatin1String("late") && parts.size() == 2 && delay && step.number >= 0))
                error = QStringLiteral("answer ok | no | late MS | none");
        } else if (word == QLatin1String("athlete")) {
            // The whole row is kept, and the runner splits it again when the step runs; that
            // relies on this check having found exactly three fields.
            step.kind = K::Athlete;
            step.text = rest;
            const QStringList fields = rest.split(QLatin1Char(';'));
            const Athlete athlete{fields.value(0).trimmed(), sportIndexOf(fields.value(1)),
                                  fields.value(2).trimmed()};
            if (fields.size() != 3)
                error = QStringLiteral("athlete NAME;SPORT;GROUP");
            else if (const QString problem = athleteProblem(athlete); !problem.isEmpty())
                error = problem;
        } else if (word == QLatin1String("athletes") && !rest.isEmpty()) {
            step.kind = K::AthletesFile;
            // Relative to the script's folder, not the working directory. The file is opened only
            // when the step runs, so a missing file shows as a run error.
            step.text = QDir(folder).absoluteFilePath(rest);
        } else if (word == QLatin1String("wait-clients") && isNumber && number > 0) {
            step.kind = K::WaitClients;
            step.number = number;
        } else if (word == QLatin1String("request") && rest.isEmpty()) {
            step.kind = K::Request;
        } else if (word == QLatin1String("wait-marks") && (rest.isEmpty() || (isNumber && number > 0))) {
            step.kind = K::WaitMarks;
            // A bare wait-marks stores 0, which poll reads as "every live workstation".
            step.number = rest.isEmpty() ? 0 : number;
        } else if (word == QLatin1String("auto") &&
                   (rest == QLatin1String("on") || rest == QLatin1String("off"))) {
            step.kind = K::Automatic;
            step.number = rest == QLatin1String("on");
        } else if (word == QLatin1String("wait") && isNumber && number >= 0) {
            step.kind = K::Wait;
            step.number = number;
        } else if (word == QLatin1String("message") && !rest.isEmpty()) {
            step.kind = K::Message;
            step.text = rest;
        } else if (word == QLatin1String("stop") && rest.isEmpty()) {
            step.kind = K::Stop;
        } else {
            error = QStringLiteral("unknown step \"") + row + QLatin1Char('"');
        }
        // The steps are cleared on error, so a Script carries either steps or an error, never part
        // of a list.
        if (!error.isEmpty()) {
            script.error = QStringLiteral("line ") + QString::number(line) + QStringLiteral(": ") + error;
            script.steps.clear();
            return script;
        }
        script.steps << step;
    }
    return script;
}

ScriptRunner::ScriptRunner(PracticeServer &server, Timers &timers, SteadyClock &steadyClock,
                           std::function<void(const QString &)> output, QObject *parent)
    : QObject(parent), m_server(server), m_steadyClock(steadyClock), m_output(std::move(output)),
      m_timer(timers.create()) {
    // Compares the server's client list with m_liveSeen on each change: a new id writes a client
    // line, a changed liveness writes live or silent, and an id that is gone writes closed.
    // Example: seen {1: live}, now 1 silent and 2 live gives "silent 1" and "client 2 ADDRESS".
    connect(&m_server, &PracticeServer::clientsChanged, this, [this] {
        QHash<int, bool> now;
        for (const ClientInfo &c : m_server.clients()) {
            now.insert(c.id, c.live);
            const auto seen = m_liveSeen.constFind(c.id);
            if (seen == m_liveSeen.cend())
                emitLine({QStringLiteral("client"), QString::number(c.id), c.address});
            else if (*seen != c.live)
                emitLine({c.live ? QStringLiteral("live") : QStringLiteral("silent"), QString::number(c.id)});
        }
        for (auto it = m_liveSeen.cbegin(); it != m_liveSeen.cend(); ++it) {
            if (!now.contains(it.key()))
                emitLine({QStringLiteral("closed"), QString::number(it.key())});
        }
        m_liveSeen = now;
    });
    connect(&m_server, &PracticeServer::requestSent, this, [this](int index, int count) {
        // The signal gives a position in athletes(), and the name is looked up at that position.
        emitLine({QStringLiteral("request"), m_server.athletes().at(index).name, QString::number(count)});
    });
    connect(&m_server, &PracticeServer::markArrived, this, [this](const MarkArrival &a) {
        emitLine({QStringLiteral("mark"), a.mark.athlete, a.group, a.mark.workstation, a.mark.judge,
                  a.mark.mark, QString::fromLatin1(outcomeName(a.outcome)),
                  QString::number(a.sinceRequestMs)});
    });
    connect(&m_server, &PracticeServer::messageArrived, this, [this](const ChatMessage &m) {
        // Any kind other than ToChiefJudge is written as secretary.
        emitLine({QStringLiteral("message"),
                  m.kind == ClientKind::ToChiefJudge ? QStringLiteral("chief") : QStringLiteral("secretary"),
                  oneLine(m.text)});
    });
}

ScriptRunner::~ScriptRunner() = default;

// Every field passes through oneLine, so no field can break the line or add a field.
void ScriptRunner::emitLine(const QStringList &fields) {
    QStringList clean;
    for (const QString &f : fields)
        clean << oneLine(f);
    m_output(clean.join(QLatin1Char('\t')));
}

void ScriptRunner::start(const Script &script) {
    // A parse error is reported as a failed run, with the same error line and finished(1).
    if (!script.error.isEmpty()) {
        fail(script.error);
        return;
    }
    m_steps = script.steps;
    m_at = 0;
    m_done = false;
    // Every step runs from the timer, so that what the server does meanwhile is written in order.
    m_waitStartedMs = m_steadyClock.milliseconds();
    m_timer->start(std::chrono::milliseconds(kPollMs), [this] { poll(); });
}

void ScriptRunner::fail(const QString &text) {
    // The timer is stopped before the error line is written, and m_done also ends poll's loop, so
    // no later step runs after a failure.
    m_timer->stop();
    emitLine({QStringLiteral("error"), text});
    m_done = true;
    emit finished(1);
}

// On each tick it loops through the steps that complete at once. A step that is not met returns
// with m_at unchanged and is tried again on the next tick, while waited keeps growing from
// m_waitStartedMs.
void ScriptRunner::poll() {
    // Runs every step it can until one waits.
    while (!m_done) {
        if (m_at >= m_steps.size()) {
            m_timer->stop();
            m_done = true;
            emitLine({QStringLiteral("done")});
            emit finished(0);
            return;
        }
        const ScriptStep &step = m_steps.at(m_at);
        // How long the current step has been current.
        const qint64 waited = m_steadyClock.milliseconds() - m_waitStartedMs;
        using K = ScriptStep::Kind;
        bool stepDone = true;
        switch (step.kind) {
        case K::Listen: {
            QString error;
            // parseScript limited the number to 0–65535, so the cast keeps its value. The line
            // that follows shows the port the server reports, not the number asked for.
            if (!m_server.listen(QHostAddress::Any, static_cast<quint16>(step.number), &error)) {
                fail(QStringLiteral("cannot listen on port ") + QString::number(step.number) +
                     QStringLiteral(": ") + error);
                return;
            }
            emitLine({QStringLiteral("listening"), QString::number(m_server.port())});
            break;
        }
        case K::Answer:
            // "ok" gets to the final Accept branch. The number is the delay for "late"; for the
            // other modes parseScript's failed toInt left it 0.
            m_server.setAnswerMode(step.text == QLatin1String("no")     ? AnswerMode::Refuse
                                   : step.text == QLatin1String("late") ? AnswerMode::Late
                                   : step.text == QLatin1String("none") ? AnswerMode::Silent
                                                                        : AnswerMode::Accept,
                                   step.number);
            break;
        case K::Athlete: {
            const QStringList fields = step.text.split(QLatin1Char(';'));
            // at(1) and at(2) need three fields, which parseScript has checked.
            m_server.addAthlete({fields.at(0).trimmed(), sportIndexOf(fields.at(1)), fields.at(2).trimmed()});
            break;
        }
        case K::AthletesFile: {
            QFile file(step.text);
            if (!file.open(QIODevice::ReadOnly)) {
                fail(step.text + QStringLiteral(": ") + file.errorString());
                return;
            }
            // Skipped rows are written out but do not fail the run; the rows that were read are
            // still added.
            const AthletesFile read = readAthletesFile(file.readAll());
            for (const SkippedRow &row : read.skipped)
                emitLine({QStringLiteral("skipped"), step.text, QString::number(row.line), row.reason});
            for (const Athlete &athlete : read.athletes)
                m_server.addAthlete(athlete);
            break;
        }
        case K::WaitClients: {
            int ready = 0;
            // A client counts only when it is both live and answered; the bool adds 0 or 1.
            for (const ClientInfo &c : m_server.clients())
                ready += c.live && c.answered;
            stepDone = ready >= step.number;
            break;
        }
        case K::Request:
            if (!m_server.requestNext()) {
                fail(QStringLiteral("line ") + QString::number(step.line) +
                     QStringLiteral(": no athlete left"));
                return;
            }
            break;
        case K::WaitMarks:
            // 0 stands for a bare wait-marks.
            if (step.number == 0) {
                stepDone = m_server.everyLiveHasMarked();
            } else {
                // That many workstations' marks for the current athlete.
                int count = 0;
                // With no current athlete (negative) the count stays 0, so the step can end only
                // at the wait limit.
                const int current = m_server.currentAthlete();
                if (current >= 0) {
                    const QString name = m_server.athletes().at(current).name;
                    for (const QString &workstation : m_server.marks().workstations())
                        count += m_server.marks().cell(name, workstation) != nullptr;
                }
                stepDone = count >= step.number;
            }
            break;
        case K::Automatic:
            m_server.setAutomatic(step.number != 0);
            break;
        case K::Wait:
            // The limit check below applies here too: "wait 130000" fails once 120000 ms have
            // passed.
            stepDone = waited >= step.number;
            break;
        case K::Message:
            m_server.messageToAll(step.text);
            break;
        case K::Stop:
            m_server.stop();
            break;
        }
        if (!stepDone) {
            // Applies to every step that is not met, whatever its kind.
            if (waited >= kWaitLimitMs)
                fail(QStringLiteral("line ") + QString::number(step.line) +
                     QStringLiteral(": waited in vain"));
            return;
        }
        ++m_at;
        // The next step's waiting counts from the moment it becomes current.
        m_waitStartedMs = m_steadyClock.milliseconds();
    }
}

} // namespace velmora::practice
