#include "UpdateDownload.h"

#include "UpdateVerifier.h"
#include "platform/HttpClient.h"
#include "platform/SteadyClock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <filesystem>

namespace velmora {

namespace {

std::filesystem::path fsPath(const QString &path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

} // namespace

UpdateDownload::UpdateDownload(HttpClient &http, SteadyClock &clock, const UpdateVerifier &verifier,
                               UpdateSite site, QString programFolder)
    : m_http(http), m_clock(clock), m_verifier(verifier), m_site(std::move(site)),
      m_programFolder(std::move(programFolder)) {}

QString UpdateDownload::updaterPath() const {
    return QDir(m_programFolder).filePath(kUpdaterFile);
}

bool UpdateDownload::run(const QString &ownVersion) {
    m_manifest.reset();
    // An updater of an earlier attempt, or a link at its name, goes first:
    // nothing is ever written through it, and nothing unchecked stays behind.
    if (!removeUpdater())
        return false;
    m_deadline.emplace(m_clock.milliseconds());
    m_receivedBefore = 0;
    // The manifest comes first, so that the updater's size is known before its download.
    QByteArray manifest;
    QByteArray signature;
    if (!fetchSmall(m_site.manifest(), manifest) || !fetchSmall(m_site.manifestSignature(), signature))
        return false;
    m_manifest = m_verifier.accept(manifest, signature, ownVersion);
    return m_manifest && downloadUpdater();
}

bool UpdateDownload::removeUpdater() const {
    std::error_code error;
    std::filesystem::remove(fsPath(updaterPath()), error); // a link itself, never its target
    return !error;
}

bool UpdateDownload::keepGoing(qint64 receivedNow) {
    return m_deadline->allows(m_clock.milliseconds(), m_receivedBefore + receivedNow);
}

bool UpdateDownload::fetchSmall(const QUrl &url, QByteArray &body) {
    const bool ok = m_http.fetch(
        url, kManifestLimit, [this](qint64 received) { return keepGoing(received); }, body);
    m_receivedBefore += body.size();
    return ok;
}

bool UpdateDownload::downloadUpdater() {
    const UpdateManifest &expected = *m_manifest;
    // Created anew beside the final place (never through an existing name),
    // and removed again unless it is renamed into place.
    QTemporaryFile part(updaterPath() + QStringLiteral(".XXXXXX"));
    if (!part.open())
        return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    HttpReceiver receiver;
    receiver.maxBytes = expected.size;
    receiver.write = [&](QByteArrayView piece) {
        hash.addData(piece);
        return part.write(piece.data(), piece.size()) == piece.size();
    };
    receiver.keepGoing = [this](qint64 received) { return keepGoing(received); };
    if (!m_http.get(m_site.updater(), receiver) || !part.flush() || part.size() != expected.size ||
        hash.result() != expected.sha256)
        return false;
    part.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                        QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                        QFileDevice::ExeOther);
    part.close();
    // Renaming replaces whatever took the name meanwhile, a link included,
    // without following it.
    std::error_code error;
    std::filesystem::rename(fsPath(part.fileName()), fsPath(updaterPath()), error);
    if (error)
        return false;
    part.setAutoRemove(false);
    return true;
}

} // namespace velmora
