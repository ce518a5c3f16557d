#include "UpdateSite.h"

#include "platform/BuildSettings.h"
#include "platform/HttpClient.h"

namespace velmora {

UpdateSite UpdateSite::fromBuild() {
    return UpdateSite{QStringLiteral("https://") + updateSiteHost()};
}

std::unique_ptr<HttpRequest> sendProgramsPageRequest(HttpClient *http, const QUrl &programsPage) {
    std::unique_ptr<HttpRequest> request;
    try {
        if (http)
            request = http->createRequest();
    } catch (...) {
    }
    if (!request)
        return nullptr;
    const auto step = [](auto &&f) {
        try {
            f();
        } catch (...) {
        }
    };
    step([&] { request->open(QStringLiteral("GET"), programsPage, true); });
    step(
        [&] { request->setRequestHeader(QStringLiteral("Accept-Charset"), QStringLiteral("windows-1251")); });
    step([&] { request->setRequestHeader(QStringLiteral("Keep-Alive"), QStringLiteral("300")); });
    step([&] { request->setRequestHeader(QStringLiteral("Connection"), QStringLiteral("keep-alive")); });
    step([&] {
        request->setRequestHeader(QStringLiteral("Content-Type"),
                                  QStringLiteral("application/x-www-form-urlencoded"));
    });
    step([&] { request->send(); });
    return request;
}

void readAnswer(const HttpRequest *request, QString &pageText) {
    if (!request)
        return;
    try {
        pageText = request->responseText();
    } catch (...) {
    }
}

} // namespace velmora
