#pragma once

#include "DownloadDeadline.h"
#include "UpdateManifest.h"
#include "UpdateSite.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class QTemporaryFile;

namespace velmora {

class HttpClient;
class HttpTransfer;
class SteadyClock;
class UpdateVerifier;

// Fetches the maker's signed manifest and, when it may be followed, the
// updater it describes: streamed to a file beside its final place, hashed on
// the way, limited to the manifest's size, and renamed into place only when
// size and SHA-256 match. The whole download ends as failed when it outlasts
// its deadline. Each file follows the one before when it has arrived.
class UpdateDownload : public QObject {
    Q_OBJECT
public:
    static inline const QString kUpdaterFile = QStringLiteral("UpdateVelmora.exe");
    // The manifest and its signature are a few lines: anything longer is not one.
    static constexpr qint64 kManifestLimit = 4 * 1024;

    UpdateDownload(HttpClient &http, SteadyClock &clock, const UpdateVerifier &verifier, UpdateSite site,
                   QString programFolder, QObject *parent = nullptr);
    ~UpdateDownload() override;

    // Starts the download of an updater newer than `ownVersion` and returns
    // at once; finished() tells how it went.
    void start(const QString &ownVersion);

    // The program must end: the transfer under way stops and its part is
    // removed; finished() is not emitted. Nothing after the end.
    void cancel();

    QString updaterPath() const;
    // The manifest the updater in place was checked against (after a download that succeeded).
    const UpdateManifest &manifest() const { return *m_manifest; }

signals:
    // True when a checked updater is in place at updaterPath(). On failure
    // nothing is left there, not even an updater of an earlier attempt.
    void finished(bool ok);

private:
    bool removeUpdater() const;
    bool keepGoing(qint64 receivedNow);
    void fetchSmall(const QUrl &url, QByteArray &body, void (UpdateDownload::*next)(bool ok));
    void manifestArrived(bool ok);
    void signatureArrived(bool ok);
    void startUpdater();
    void updaterArrived(bool ok);
    bool putUpdaterInPlace();
    void end(bool ok);

    HttpClient &m_http;
    SteadyClock &m_clock;
    const UpdateVerifier &m_verifier;
    UpdateSite m_site;
    QString m_programFolder;
    QString m_ownVersion;
    std::optional<UpdateManifest> m_manifest;
    std::optional<DownloadDeadline> m_deadline;
    qint64 m_receivedBefore = 0; // bytes of the files already fetched
    bool m_running = false;      // started and not yet ended
    QByteArray m_manifestText;
    QByteArray m_signature;
    std::unique_ptr<QTemporaryFile> m_part; // the updater as it arrives
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
    std::unique_ptr<HttpTransfer> m_transfer;
};

} // namespace velmora
