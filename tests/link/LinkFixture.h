#pragma once

// A main window with the link around it and fakes for everything outside:
// the socket, the message boxes, the sound and the procedures of the other
// subsystems (simple stand-ins that record their calls).

#include "FakeClientSocket.h"
#include "Fakes.h"
#include "JudgingOverWindow.h"
#include "TestEnvironment.h"
#include "form/frmClient.h"
#include "judging/Catalogue.h"
#include "link/Connection.h"
#include "link/Dispatch.h"
#include "link/Link.h"
#include "link/LinkCalls.h"
#include "link/LinkTexts.h"
#include "link/Sending.h"
#include "link/StreamReader.h"
#include "platform/AppError.h"
#include "values/SentMark.h"
#include "workstation/WindowControls.h"

#include <memory>
#include <optional>

namespace velmora::test {

// A fake socket that can also fail its connect or send requests.
class ScriptedSocket : public FakeClientSocket {
    Q_OBJECT
public:
    using FakeClientSocket::FakeClientSocket;
    std::optional<AppError> connectError;
    std::optional<AppError> sendError;
    void Connect() override {
        if (connectError)
            throw *connectError;
        FakeClientSocket::Connect();
    }
    void SendData(const QString &text) override {
        if (sendError)
            throw *sendError;
        FakeClientSocket::SendData(text);
    }
};

// The journal's outbox table and its marks, in memory.
struct MemoryOutboxStore : OutboxStore {
    explicit MemoryOutboxStore(const FakeClientSocket &wire) : socket(wire) {}
    const FakeClientSocket &socket;
    QList<OutboxEntry> kept; // what is kept now, in key order
    QList<OutboxEntry> givenUp;
    QHash<qint64, qint64> records; // entry key -> journal record
    qint64 next = 1;
    QStringList saved;                 // the mark of each record stored
    QList<SentMark> savedMarks;        // the whole value of each record stored
    QStringList sentAtSave;            // what the socket had sent when the last mark was stored
    std::optional<AppError> saveError; // neither the record nor the entry can be written
    std::optional<AppError> keepError; // the entries cannot be written; the records can
    qint64 keep(const OutboxEntry &entry) override {
        if (keepError)
            throw *keepError;
        OutboxEntry e = entry;
        e.key = next++;
        kept << e;
        return e.key;
    }
    KeptMark keepMark(const OutboxEntry &entry, const SentMark &mark) override {
        sentAtSave = socket.sent;
        KeptMark result;
        if (saveError) {
            result.failure = QStringLiteral("Ошибка ") + QString::number(saveError->number()) +
                             QStringLiteral(", ") + saveError->description();
            return result;
        }
        saved << mark.mark;
        savedMarks << mark;
        result.record = savedMarks.size();
        if (keepError) {
            result.failure = QStringLiteral("Ошибка ") + QString::number(keepError->number()) +
                             QStringLiteral(", ") + keepError->description();
            return result;
        }
        result.key = keep(entry);
        records.insert(result.key, result.record);
        return result;
    }
    void release(qint64 key) override {
        kept.removeIf([&](const OutboxEntry &e) { return e.key == key; });
    }
    void giveUp(qint64 key) override {
        for (const OutboxEntry &e : std::as_const(kept))
            if (e.key == key)
                givenUp << e;
        release(key);
    }
    QList<OutboxEntry> leftOver() override { return kept; }
    QStringList messages() const {
        QStringList m;
        for (const OutboxEntry &e : kept)
            m << e.message;
        return m;
    }
};

// The link over a main window, with the real judging area over its mark
// page and lists; the sound is counted.
struct LinkFixture {
    TestEnvironment env;
    ScriptedSocket socket;
    frmClient form;
    int beeps = 0;
    JudgingOverWindow area{form, env.boxes, [this] { ++beeps; }};
    PromptLine &prompt = area.prompt;
    std::unique_ptr<Link> link;

    FakeSteadyClock steady;
    MemoryOutboxStore store{socket};
    QStringList &saved = store.saved;
    QList<SentMark> &savedMarks = store.savedMarks;
    QStringList &sentAtSave = store.sentAtSave;
    std::optional<AppError> &saveError = store.saveError;

    LinkFixture() {
        env.services.socket = &socket;
        form.Combo2->addItems(catalogue::sports());
        form.setListIndex(form.Combo2, 0);
        form.Check1->setChecked(true);
        link = std::make_unique<Link>(linkControlsOf(form), prompt, socket, env.boxes, area.calls, env.clock,
                                      steady, env.timers, store);
        link->start();
    }

    MarkEntry &entry() { return area.entry(); }
    void keyMark(const QString &text) { area.keyMark(text); }

    Connection &lifecycle() { return link->connection(); }
    Connection &connection() { return link->connection(); }
    Dispatch &dispatch() { return link->dispatch(); }
    Sending &sending() { return link->sending(); }

    // The server's answer to a keep-alive. Whatever comes before it ends
    // there: what follows a bare acceptance, a group, a message's text.
    static inline const QString kKeepAliveAnswer = QStringLiteral("NotReplay");

    // Connected and accepted by the server, no request yet.
    void connectAccepted() {
        form.Text1->setText(QStringLiteral("server"));
        lifecycle().ConnectToServer();
        socket.state = ClientSocket::sckConnected;
        socket.arrive(QStringLiteral("OK") + kKeepAliveAnswer);
        beeps = 0;
    }

    // The server sends `text`; the boxes it opens are answered, as the script
    // says, before this returns.
    void arrive(const QString &text) {
        socket.arrive(text);
        env.boxes.settle();
    }

    // The connection drops and the check finds it down.
    void dropConnection() {
        socket.state = ClientSocket::sckClosed;
        lifecycle().CheckConnection();
    }
    // A new attempt, whatever came before (a refusal's pause is over); the
    // socket is left connecting.
    void newConnection() {
        if (form.Text1->text().isEmpty())
            form.Text1->setText(QStringLiteral("server"));
        socket.state = ClientSocket::sckClosed;
        steady.now += Connection::kRetryAfterRefusalMs + Connection::kAttemptMs;
        lifecycle().ConnectToServer();
    }
    // The next attempt connects and the server answers it.
    void reconnect(const QString &answer = QStringLiteral("OK")) {
        lifecycle().ConnectToServer();
        socket.state = ClientSocket::sckConnected;
        socket.arrive(answer);
    }

    // A request shown for an athlete, workstation chosen, ready to key a mark.
    void requestShown(const QString &athlete = QStringLiteral("Иванова Мария"), int workstation = 6) {
        connectAccepted();
        form.setListIndex(form.Combo1, workstation);
        env.boxes.expectWarning();
        socket.arrive(QStringLiteral("member") + athlete + QStringLiteral("|0|Юниоры") + kKeepAliveAnswer);
        env.boxes.settle();
        beeps = 0;
        env.boxes.clear();
    }
};

} // namespace velmora::test
