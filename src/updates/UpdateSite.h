#pragma once

#include <QString>
#include <QUrl>
#include <memory>

namespace velmora {

class HttpClient;
class HttpRequest;

// Addresses on the maker's web site.
struct UpdateSite {
    // "https://" + the host; tests point it at a server on loopback.
    QString base;

    static UpdateSite fromBuild();
    QUrl programsPage() const { return QUrl(base + QStringLiteral("/progs/")); }
    QUrl updater() const { return QUrl(base + QStringLiteral("/gallery/UpdateVelmora.txt")); }
    // The detached signature is served beside the updater.
    QUrl updaterSignature() const { return QUrl(updater().toString() + QStringLiteral(".sig")); }
};

// Sends the GET request for the programs page, asynchronously, with the
// headers both checks use. Every step passes over its own failure; the
// result may be a request that never answers, or none at all.
std::unique_ptr<HttpRequest> sendProgramsPageRequest(HttpClient *http, const QUrl &programsPage);

// One look at the answer: the page text when it is complete, else `pageText`
// unchanged.
void readAnswer(const HttpRequest *request, QString &pageText);

} // namespace velmora
