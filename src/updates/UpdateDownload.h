#pragma once

#include "DownloadDeadline.h"
#include "UpdateManifest.h"
#include "UpdateSite.h"

#include <QString>
#include <optional>

namespace velmora {

class HttpClient;
class SteadyClock;
class UpdateVerifier;

// Fetches the maker's signed manifest and, when it may be followed, the
// updater it describes: streamed to a file beside its final place, hashed on
// the way, limited to the manifest's size, and renamed into place only when
// size and SHA-256 match. The whole download ends as failed when it outlasts
// its deadline.
class UpdateDownload {
public:
    static inline const QString kUpdaterFile = QStringLiteral("UpdateVelmora.exe");
    // The manifest and its signature are a few lines: anything longer is not one.
    static constexpr qint64 kManifestLimit = 4 * 1024;

    UpdateDownload(HttpClient &http, SteadyClock &clock, const UpdateVerifier &verifier, UpdateSite site,
                   QString programFolder);

    // True when a checked updater newer than `ownVersion` is in place at
    // updaterPath(). On failure nothing is left there, not even an updater of
    // an earlier attempt.
    bool run(const QString &ownVersion);

    QString updaterPath() const;
    // The manifest the updater in place was checked against (after run() succeeded).
    const UpdateManifest &manifest() const { return *m_manifest; }

private:
    bool removeUpdater() const;
    bool fetchSmall(const QUrl &url, QByteArray &body);
    bool downloadUpdater();
    bool keepGoing(qint64 receivedNow);

    HttpClient &m_http;
    SteadyClock &m_clock;
    const UpdateVerifier &m_verifier;
    UpdateSite m_site;
    QString m_programFolder;
    std::optional<UpdateManifest> m_manifest;
    std::optional<DownloadDeadline> m_deadline;
    qint64 m_receivedBefore = 0; // bytes of the files already fetched
};

} // namespace velmora
