#include "HttpClient.h"

#include <utility>

#include "AppError.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>
#include <QTimer>

namespace velmora {

namespace {

// The number and text of a read before the answer is complete.
constexpr int kNotYetAvailable = -2147483638;
const QString kNotYetAvailableText =
    QStringLiteral("The data necessary to complete this operation is not yet available.");

QNetworkRequest makeRequest(const QUrl &url) {
    QNetworkRequest request(url);
    // HTTP/1.1 keeps the request headers on the wire as they were set.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    return request;
}

// The charset named in a Content-Type header, if any.
QByteArray charsetOf(const QByteArray &contentType) {
    const QList<QByteArray> parts = contentType.split(';');
    for (const QByteArray &part : parts) {
        const QByteArray p = part.trimmed();
        if (p.toLower().startsWith("charset="))
            return p.mid(8).trimmed().replace('"', QByteArray());
    }
    return {};
}

const char *const kTooLarge = "velmoraTooLarge";

// Gives the reply up once its answer grows beyond `limit` bytes. The last
// piece may arrive together with the end of the answer, too late for the
// abort: the mark on the reply still tells that it was too large.
void limitSize(QNetworkReply *reply, qint64 limit) {
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply, limit](qint64 received, qint64 total) {
                         if (received > limit || total > limit) {
                             reply->setProperty(kTooLarge, true);
                             reply->abort();
                         }
                     });
}

bool tooLarge(const QNetworkReply *reply) {
    return reply->property(kTooLarge).toBool();
}

// True when the server's answer arrived whole and could be read. Any status
// counts (an error page is an answer like any other), but a connection that
// broke off, a body cut short or that could not be decompressed, a redirect
// that led nowhere or an answer given up is none.
bool answeredWhole(const QNetworkReply *reply) {
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (tooLarge(reply) || !status.isValid())
        return false;
    const QNetworkReply::NetworkError error = reply->error();
    if (error == QNetworkReply::NoError)
        return true;
    // An error status is reported as an error of its own range; a body that
    // failed to decompress is reported in the same range, but under a
    // success status.
    const bool statusError =
        (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) ||
        (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError) ||
        error == QNetworkReply::ProtocolInvalidOperationError;
    return statusError && status.toInt() >= 400;
}

bool successStatus(const QNetworkReply *reply) {
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status >= 200 && status < 300;
}

QString decode(const QByteArray &body, const QByteArray &charset) {
    QStringDecoder decoder(charset.isEmpty() ? "windows-1251" : charset.constData());
    if (!decoder.isValid())
        decoder = QStringDecoder("windows-1251");
    if (!decoder.isValid())
        return QString::fromLatin1(body);
    return decoder.decode(body);
}

class QtHttpRequest : public HttpRequest {
public:
    QtHttpRequest(QNetworkAccessManager &manager, qint64 maxAnswer)
        : m_manager(manager), m_maxAnswer(maxAnswer) {}
    ~QtHttpRequest() override { abandon(); }

    void open(const QString &method, const QUrl &url) override {
        abandon();
        m_method = method.toLatin1();
        m_url = url;
        m_headers.clear();
        m_complete = false;
        m_failed = false;
        m_body.clear();
        m_charset.clear();
        m_opened = true;
    }

    void setRequestHeader(const QString &name, const QString &value) override {
        if (!m_opened)
            throw AppError(kGeneralError, QStringLiteral("The request has not been opened."));
        m_headers.append({name.toLatin1(), value.toLatin1()});
    }

    void send() override {
        if (!m_opened || !m_url.isValid())
            throw AppError(kGeneralError, QStringLiteral("The request has not been opened."));
        if (m_reply)
            throw AppError(kGeneralError, QStringLiteral("The request has already been sent."));
        QNetworkRequest request = makeRequest(m_url);
        for (const auto &[name, value] : m_headers)
            request.setRawHeader(name, value);
        m_context = std::make_unique<QObject>();
        m_reply = m_manager.sendCustomRequest(request, m_method);
        limitSize(m_reply, m_maxAnswer);
        QObject::connect(m_reply, &QNetworkReply::finished, m_context.get(), [this] { onFinished(); });
    }

    bool failed() const override { return m_failed; }

    QString responseText() const override {
        if (!m_complete)
            throw AppError(kNotYetAvailable, kNotYetAvailableText);
        return decode(m_body, m_charset);
    }

private:
    void onFinished() {
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        if (!reply)
            return;
        // Any whole answer of the server counts, whatever its status.
        if (answeredWhole(reply)) {
            m_body = reply->readAll();
            m_charset = charsetOf(reply->header(QNetworkRequest::ContentTypeHeader).toByteArray());
            m_complete = true;
        } else {
            m_failed = true;
        }
        reply->deleteLater();
    }

    void abandon() {
        m_context.reset(); // no more callbacks into this object
        if (QNetworkReply *reply = std::exchange(m_reply, nullptr)) {
            reply->abort();
            reply->deleteLater();
        }
        m_opened = false;
    }

    QNetworkAccessManager &m_manager;
    qint64 m_maxAnswer;
    QByteArray m_method;
    QUrl m_url;
    bool m_opened = false;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    std::unique_ptr<QObject> m_context;
    QPointer<QNetworkReply> m_reply;
    bool m_complete = false;
    bool m_failed = false;
    QByteArray m_body;
    QByteArray m_charset;
};

// One GET: its body goes to the receiver as it arrives; a timer asks the
// receiver once a second whether to go on, for a site that sends nothing.
class QtHttpTransfer : public HttpTransfer {
public:
    QtHttpTransfer(QNetworkReply *reply, HttpReceiver receiver)
        : m_reply(reply), m_receiver(std::move(receiver)) {
        QObject::connect(reply, &QNetworkReply::readyRead, &m_context, [this] { take(); });
        QObject::connect(reply, &QNetworkReply::finished, &m_context, [this] { finish(); });
        QObject::connect(&m_tick, &QTimer::timeout, &m_context, [this] {
            if (!m_given && !m_receiver.keepGoing(m_received))
                giveUp();
        });
        m_tick.start(1000);
    }

    ~QtHttpTransfer() override {
        if (QNetworkReply *reply = m_reply) {
            QObject::disconnect(reply, nullptr, &m_context, nullptr);
            reply->abort();
            reply->deleteLater();
        }
    }

private:
    // Aborting from within the reply's own signal upsets it: the abort waits
    // for the event loop, and nothing more is taken meanwhile.
    void giveUp() {
        if (!m_given)
            QMetaObject::invokeMethod(m_reply, &QNetworkReply::abort, Qt::QueuedConnection);
        m_given = true;
    }

    void take() {
        if (m_given)
            return;
        // An error page is never taken for the file.
        if (!successStatus(m_reply))
            return giveUp();
        const QByteArray piece = m_reply->readAll();
        m_received += piece.size();
        if (m_received > m_receiver.maxBytes || (!piece.isEmpty() && !m_receiver.write(piece)) ||
            !m_receiver.keepGoing(m_received))
            giveUp();
    }

    void finish() {
        m_tick.stop();
        if (m_reply->error() == QNetworkReply::NoError)
            take(); // what arrived together with the end
        const bool ok = !m_given && m_reply->error() == QNetworkReply::NoError && successStatus(m_reply);
        QNetworkReply *reply = std::exchange(m_reply, nullptr);
        QObject::disconnect(reply, nullptr, &m_context, nullptr);
        reply->deleteLater();
        // Last: the receiver may destroy this transfer.
        const std::function<void(bool)> finished = std::move(m_receiver.finished);
        if (finished)
            finished(ok);
    }

    QObject m_context; // every connection's context: none calls back after the transfer
    QTimer m_tick;
    QPointer<QNetworkReply> m_reply;
    HttpReceiver m_receiver;
    bool m_given = false;
    qint64 m_received = 0;
};

} // namespace

QtHttpClient::QtHttpClient() : m_manager(std::make_unique<QNetworkAccessManager>()) {}

QtHttpClient::~QtHttpClient() = default;

std::unique_ptr<HttpRequest> QtHttpClient::createRequest() {
    return std::make_unique<QtHttpRequest>(*m_manager, m_maxAnswer);
}

std::unique_ptr<HttpTransfer> QtHttpClient::get(const QUrl &url, HttpReceiver receiver) {
    return std::make_unique<QtHttpTransfer>(m_manager->get(makeRequest(url)), std::move(receiver));
}

std::unique_ptr<HttpTransfer> HttpClient::fetch(const QUrl &url, qint64 maxBytes,
                                                std::function<bool(qint64)> keepGoing,
                                                std::function<void(bool, const QByteArray &)> finished) {
    auto body = std::make_shared<QByteArray>();
    HttpReceiver receiver;
    receiver.maxBytes = maxBytes;
    receiver.write = [body](QByteArrayView piece) {
        body->append(piece);
        return true;
    };
    receiver.keepGoing = std::move(keepGoing);
    receiver.finished = [body, finished = std::move(finished)](bool ok) {
        finished(ok, ok ? *body : QByteArray());
    };
    return get(url, std::move(receiver));
}

} // namespace velmora
