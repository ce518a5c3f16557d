#pragma once

#include <QString>
#include <QUrl>

namespace velmora {

// Addresses on the maker's web site.
struct UpdateSite {
    // "https://" + the host; tests point it at a server on loopback.
    QString base;

    static UpdateSite fromBuild();
    QUrl programsPage() const { return QUrl(base + QStringLiteral("/progs/")); }
    QUrl updater() const { return QUrl(base + QStringLiteral("/gallery/UpdateVelmora.txt")); }
    // The manifest that describes the updater, and the maker's signature over it.
    QUrl manifest() const { return QUrl(base + QStringLiteral("/gallery/UpdateVelmora.txt.manifest")); }
    QUrl manifestSignature() const {
        return QUrl(base + QStringLiteral("/gallery/UpdateVelmora.txt.manifest.sig"));
    }
};

} // namespace velmora
