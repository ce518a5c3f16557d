#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace velmora::test {

// A small web site on loopback that plays the maker's site: it serves fixed
// answers by path, records every request head as it arrived, and can hold
// its answers back until the test releases them.
class FakeUpdateSite : public QObject {
    Q_OBJECT
public:
    struct Page {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "text/html; charset=windows-1251";
        bool held = false; // answered only after release()
    };

    FakeUpdateSite();
    ~FakeUpdateSite() override;

    // "http://127.0.0.1:<port>"
    QString base() const;
    void serve(const QString &path, const Page &page) { m_pages.insert(path, page); }
    void serveText(const QString &path, const QByteArray &body, int status = 200) {
        serve(path, Page{status, body, "text/html; charset=windows-1251", false});
    }
    // Answers the path with these bytes exactly as given (head and body, right
    // or broken), then closes the connection, or resets it when `reset`.
    void serveRaw(const QString &path, const QByteArray &bytes, bool reset = false) {
        m_raw.insert(path, {bytes, reset});
    }
    // Answers the path with a head that announces `body`, then sends the body
    // one byte every `intervalMs` milliseconds.
    void serveTrickle(const QString &path, const QByteArray &body, int intervalMs) {
        m_trickle.insert(path, {body, intervalMs});
    }
    // Bytes of trickled bodies sent so far.
    int trickled() const { return m_trickled; }
    // Answers the requests held so far and every later one.
    void release();

    struct Request {
        QByteArray method;
        QByteArray path;
        QList<QPair<QByteArray, QByteArray>> headers; // in the order sent
    };
    const QList<Request> &requests() const { return m_requests; }
    int requestsFor(const QByteArray &path) const;
    // Held requests whose client went away before the answer.
    int abandoned() const { return m_abandoned; }

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const QByteArray &path);

    QTcpServer m_server;
    QMap<QString, Page> m_pages;
    QMap<QString, QPair<QByteArray, bool>> m_raw;
    QMap<QString, QPair<QByteArray, int>> m_trickle;
    int m_trickled = 0;
    QList<Request> m_requests;
    QMap<QTcpSocket *, QByteArray> m_buffers;
    QList<QPair<QPointer<QTcpSocket>, QByteArray>> m_held;
    bool m_released = false;
    int m_abandoned = 0;
};

} // namespace velmora::test
