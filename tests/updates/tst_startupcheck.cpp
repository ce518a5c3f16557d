/*
 * Drives the silent start-up check through UpdateFixture against a site on loopback, one look per
 * simulated second. Each test serves a page or raw bytes, puts the update command in a known
 * state, calls CheckUpdates, then advances the looks with answerDuring or runLooks. It then reads
 * back whether the button and the menu item are enabled and what text they show. The rows pin down
 * when a page counts as newer, how many looks the check takes, that no box is shown, and that an
 * unanswered request is abandoned.
 */
#include "UpdateFixture.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

using namespace velmora;
using namespace velmora::test;

namespace {
// The two texts the update command takes, for a newer version found or not; the button and the
// menu item must both show them.
const QString kAvailable = QStringLiteral("Установить обновления");
const QString kNone = QStringLiteral("Нет обновлений");
} // namespace

// The silent check at start-up against a site on loopback.
class TestStartupCheck : public QObject {
    Q_OBJECT
private slots:
    void decides_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("answerSecond");
        QTest::addColumn<bool>("newer");
        // answerSecond is the look during which the site lets its page out; before that look the
        // request is held open.
        QTest::addRow("newer TQ.1.10") << "<p>Версия (TQ.1.10)</p>" << 200 << 1 << true;
        QTest::addRow("newer TQ.2.0") << "(TQ.2.0)" << 200 << 1 << true;
        QTest::addRow("same") << "<p>Версия (TQ.1.7)</p>" << 200 << 1 << false;
        QTest::addRow("older") << "(TQ.1.6)" << 200 << 1 << false;
        QTest::addRow("fourth part") << "(TQ.1.7.3)" << 200 << 1 << false;
        // The row expects TQ.12 to count as newer than the installed TQ.1.7, while a fourth part
        // (the row above) is refused.
        QTest::addRow("single dot") << "(TQ.12)" << 200 << 1 << true;
        QTest::addRow("no tag") << "<html>Программы</html>" << 200 << 1 << false;
        // The status is not checked: a 404 whose body holds a newer tag still counts.
        QTest::addRow("error page with tag") << "<h1>Not found</h1> (TQ.1.8)" << 404 << 1 << true;
        QTest::addRow("error page") << "<h1>Internal error</h1>" << 500 << 1 << false;
        // The tag comes after 40,000 characters, so the whole page is searched and not only its
        // start.
        QTest::addRow("tag far down the page")
            << QString(40'000, QLatin1Char('a')) + "(TQ.1.8)" << 200 << 1 << true;
        QTest::addRow("answer in the third look") << "(TQ.1.8)" << 200 << 3 << true;
        // The tenth look is the check's last; noAnswer shows that an answer held past it is never
        // read.
        QTest::addRow("answer in the tenth look") << "(TQ.1.8)" << 200 << 10 << true;
    }
    void decides() {
        QFETCH(QString, page);
        QFETCH(int, status);
        QFETCH(int, answerSecond);
        QFETCH(bool, newer);
        UpdateFixture f;
        f.servePage(page, status);
        // The command starts in the opposite state, so that the check must set it.
        f.setUpdateCommand(!newer, newer ? kNone : kAvailable);

        f.updates.CheckUpdates();
        f.answerDuring(answerSecond);

        QCOMPARE(f.looks(), answerSecond); // read at the look after it came
        QCOMPARE(f.form.Command6->isEnabled(), newer);
        QCOMPARE(f.form.Command6->text(), newer ? kAvailable : kNone);
        QCOMPARE(f.form.mnuCheckUpdates->isEnabled(), newer);
        QCOMPARE(f.form.mnuCheckUpdates->text(), newer ? kAvailable : kNone);
        // No row lets the silent check show a box, whatever it finds.
        QVERIFY(f.env.boxes.shown().isEmpty());
        // One request per check: the looks poll that same request rather than send it again.
        QCOMPARE(f.site.requests().size(), 1);
    }

    void requestShape() {
        UpdateFixture f;
        f.servePage(QStringLiteral("(TQ.1.7)"));
        f.updates.CheckUpdates();
        f.answerDuring(1);

        QCOMPARE(f.site.requests().size(), 1);
        const FakeUpdateSite::Request r = f.site.requests().first();
        QCOMPARE(r.method, QByteArray("GET"));
        QCOMPARE(r.path, QByteArray("/progs/"));
        // This is the order in which the check must send these headers.
        const QList<QPair<QByteArray, QByteArray>> expected = {
            {"Accept-Charset", "windows-1251"},
            {"Keep-Alive", "300"},
            {"Connection", "keep-alive"},
            {"Content-Type", "application/x-www-form-urlencoded"},
        };
        QList<QPair<QByteArray, QByteArray>> ours;
        // Keeps only the headers named in expected, matched without regard to case and in the
        // order sent. Extra headers are ignored, but a missing, repeated or reordered one fails
        // the comparison.
        for (const auto &header : r.headers)
            for (const auto &e : expected)
                if (header.first.compare(e.first, Qt::CaseInsensitive) == 0)
                    ours.append(header);
        QCOMPARE(ours, expected);
    }

    // No answer within ten looks: the command unchanged, no message, and the
    // running request abandoned. A request that has ended without a page
    // (nobody listening, no such host, an empty page) ends the check at the
    // first look: waiting longer cannot bring one.
    void noAnswer_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("looks");
        QTest::addRow("held past ten looks") << "held" << 10;
        QTest::addRow("empty page") << "empty" << 1;
        QTest::addRow("nobody listening") << "refused" << 1;
        QTest::addRow("no such host") << "unknownHost" << 1;
    }
    void noAnswer() {
        QFETCH(QString, kind);
        QFETCH(int, looks);
        UpdateFixture f;
        if (kind == "held")
            f.servePage(QStringLiteral("(TQ.1.9)"));
        else if (kind == "empty")
            f.site.serveText(QStringLiteral("/progs/"), QByteArray());
        else if (kind == "refused")
            f.updates.setSite(UpdateSite{QStringLiteral("http://127.0.0.1:1")});
        else
            f.updates.setSite(UpdateSite{QStringLiteral("http://no-such-host.invalid")});
        // No result of the check sets this text, so any change to the command shows.
        f.setUpdateCommand(true, QStringLiteral("built"));

        f.updates.CheckUpdates();
        if (kind == "held") {
            // The page would come out at look 11, after the tenth and last look.
            f.answerDuring(11); // never within the check
        } else {
            // Waits at the first look until the request has failed or been answered, so that this
            // look already sees its end.
            f.runLooks([&](int second) {
                if (second == 1)
                    QVERIFY(f.http.waitUntilEnded());
            });
        }

        QCOMPARE(f.looks(), looks);
        QVERIFY(f.form.Command6->isEnabled());
        QCOMPARE(f.form.Command6->text(), QStringLiteral("built"));
        QCOMPARE(f.form.mnuCheckUpdates->text(), QStringLiteral("built"));
        QVERIFY(f.env.boxes.shown().isEmpty());
        // Counted in the client, so requests that never reach the site are counted too.
        QCOMPARE(f.http.requests, 1);
        if (kind == "held")
            QTRY_COMPARE(f.site.abandoned(), 1);
    }

    // The judge closes the main window while the check waits: a close that
    // goes through ends the check with the window, one refused at the
    // question lets it go on.
    void closingTheWindow_data() {
        QTest::addColumn<bool>("cancelled");
        QTest::addRow("closed") << false;
        QTest::addRow("No to the question") << true;
    }
    void closingTheWindow() {
        QFETCH(bool, cancelled);
        UpdateFixture f;
        f.servePage(QStringLiteral("(TQ.1.8)"));
        // onClose receives the cancel flag; setting it refuses the close, as a No to the program's
        // question would.
        f.form.onClose = [cancelled](bool &cancel) { cancel = cancelled; };
        f.setUpdateCommand(false, kNone);

        f.updates.CheckUpdates();
        // The page comes out at look 4, and the close comes at look 2, before it.
        f.answerDuring(4, [&](int second) {
            if (second == 2)
                f.form.close();
        });

        // A close that goes through stops the looks at 2 and leaves the command off; a refused one
        // runs to look 4 and reads the newer page.
        QCOMPARE(f.looks(), cancelled ? 4 : 2);
        QCOMPARE(f.form.Command6->isEnabled(), cancelled);
        QCOMPARE(f.form.Command6->text(), cancelled ? kAvailable : kNone);
        if (!cancelled)
            QTRY_COMPARE(f.site.abandoned(), 1);
    }

    // Answers as a real site may give them, right or broken. Only an answer
    // that arrived whole is read; a broken one counts as no answer at all.
    void brokenAnswers_data() {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<bool>("reset");
        QTest::addColumn<bool>("read"); // the page was read and found newer
        const QByteArray page = "<p>Velmora (TQ.1.8)</p>";
        const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n";
        // One chunk: its size in hex, the page, then CRLF. Only the "chunked" row adds the
        // terminating zero chunk, so "chunks cut short" lacks it.
        const QByteArray chunked = head + "Transfer-Encoding: chunked\r\n\r\n" +
                                   QByteArray::number(page.size(), 16) + "\r\n" + page + "\r\n";
        const QByteArray deflated = qCompress(page).mid(4); // zlib stream without Qt's length prefix
        QTest::addRow("whole, length given")
            << head + "Content-Length: " + QByteArray::number(page.size()) + "\r\n\r\n" + page << false
            << true;
        // With no length given, the body ends when the server closes the connection.
        QTest::addRow("whole, ended by closing") << head + "\r\n" + page << false << true;
        QTest::addRow("chunked") << chunked + "0\r\n\r\n" << false << true;
        QTest::addRow("compressed") << head + "Content-Encoding: deflate\r\nContent-Length: " +
                                           QByteArray::number(deflated.size()) + "\r\n\r\n" + deflated
                                    << false << true;
        // Promises 1000 bytes but sends only the page before the connection ends.
        QTest::addRow("body cut short") << head + "Content-Length: 1000\r\n\r\n" + page << false << false;
        QTest::addRow("error page cut short")
            << "HTTP/1.1 404 Not Found\r\nContent-Length: 1000\r\n\r\n" + page << false << false;
        QTest::addRow("chunks cut short") << chunked << false << false;
        QTest::addRow("reset after the head") << head + "Content-Length: 1000\r\n\r\n" << true << false;
        QTest::addRow("reset at once") << QByteArray() << true << false;
        // Each Content-Length matches its body (12, and 3 + 16 bytes), so only the decompression
        // fails.
        QTest::addRow("deflate that fails to decompress")
            << head + "Content-Encoding: deflate\r\nContent-Length: 12\r\n\r\nnot deflated" << false << false;
        QTest::addRow("gzip that fails to decompress")
            << head + "Content-Encoding: gzip\r\nContent-Length: 19\r\n\r\n" + QByteArray("\x1f\x8b\x08", 3) +
                   "garbage (TQ.1.8)"
            << false << false;
        QTest::addRow("not HTTP") << QByteArray("garbage\r\n\r\n(TQ.1.8)") << false << false;
        QTest::addRow("closed without a word") << QByteArray() << false << false;
    }
    void brokenAnswers() {
        QFETCH(QByteArray, raw);
        QFETCH(bool, reset);
        QFETCH(bool, read);
        UpdateFixture f;
        // reset is the row's flag for ending the connection by a reset, as in the "reset" rows,
        // rather than by a normal close.
        f.site.serveRaw(QStringLiteral("/progs/"), raw, reset);
        // The manager's finished signal marks the reply's end, whole or broken, so the first look
        // can wait for it.
        QSignalSpy finished(f.http.inner.manager(), &QNetworkAccessManager::finished);
        f.setUpdateCommand(false, QStringLiteral("built"));

        f.updates.CheckUpdates();
        f.runLooks([&](int second) {
            if (second == 1)
                QVERIFY(QTest::qWaitFor([&] { return finished.count() == 1; }, 10'000));
        });

        QCOMPARE(f.looks(), 1); // a page, or an end without one
        QCOMPARE(f.form.Command6->isEnabled(), read);
        QCOMPARE(f.form.Command6->text(), read ? kAvailable : QStringLiteral("built"));
        QVERIFY(f.env.boxes.shown().isEmpty());
    }

    // A redirect is followed, to the same site or another one.
    void redirect() {
        UpdateFixture f;
        FakeUpdateSite other;
        other.serveText(QStringLiteral("/new/progs/"), "(TQ.1.8)");
        // A 302 to the other site's /new/progs/; its empty body must not be read as the page.
        f.site.serveRaw(QStringLiteral("/progs/"),
                        "HTTP/1.1 302 Found\r\nLocation: " + other.base().toLatin1() +
                            "/new/progs/\r\nContent-Length: 0\r\n\r\n");
        QSignalSpy finished(f.http.inner.manager(), &QNetworkAccessManager::finished);
        f.setUpdateCommand(false, kNone);

        f.updates.CheckUpdates();
        f.runLooks([&](int second) {
            if (second == 1)
                QVERIFY(QTest::qWaitFor([&] { return finished.count() == 1; }, 10'000));
        });

        // The other site got exactly one request, so the redirect was followed once.
        QCOMPARE(other.requestsFor("/new/progs/"), 1);
        QVERIFY(f.form.Command6->isEnabled());
        QCOMPARE(f.form.Command6->text(), kAvailable);
    }

    // A site that never stops sending is given up before it fills the
    // memory; the check ends as if no answer had come, at once.
    void endlessAnswer() {
        UpdateFixture f;
        // The page is 200,008 bytes with the tag at its end, past this 100,000-byte limit, so the
        // tag is never reached.
        f.http.inner.setMaximumAnswerSize(100'000);
        f.site.serveText(QStringLiteral("/progs/"), QByteArray(200'000, 'a') + "(TQ.1.8)");
        QSignalSpy finished(f.http.inner.manager(), &QNetworkAccessManager::finished);
        f.setUpdateCommand(false, QStringLiteral("built"));

        f.updates.CheckUpdates();
        f.runLooks([&](int second) {
            if (second == 1)
                QVERIFY(QTest::qWaitFor([&] { return finished.count() == 1; }, 10'000));
        });

        // The cut-off request ends the check at the first look, like any request that ends without
        // a page.
        QCOMPARE(f.looks(), 1);
        QCOMPARE(f.form.Command6->text(), QStringLiteral("built"));
    }

    // The check holds nothing: it returns at once, before its first look,
    // and the program's timers run between its looks.
    void eventsHandledWhileWaiting() {
        UpdateFixture f;
        f.servePage(QStringLiteral("(TQ.1.8)"));
        int ticks = 0;
        // A zero-interval timer fires once per pass of the event loop, so ticks counts passes.
        QTimer timer;
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start();
        f.updates.CheckUpdates();
        // No ticks yet: CheckUpdates returned without running the event loop.
        QCOMPARE(ticks, 0);
        QCOMPARE(f.looks(), 0);
        // The loop has run at least three passes and the check has made no look, so its looks are
        // paced by its own timing, not by the events handled.
        QTRY_VERIFY(ticks >= 3);
        QCOMPARE(f.looks(), 0);
        f.answerDuring(3);
        QCOMPARE(f.form.Command6->text(), kAvailable);
    }
};

// Called from main in tst_updates.cpp; qExec returns the number of failed tests.
int runStartupCheckTests(int argc, char **argv) {
    TestStartupCheck t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_startupcheck.moc"
