#include "NetworkStatus.h"

#include <QNetworkInformation>

namespace velmora {

bool SystemNetworkStatus::internetConnected() {
    if (!QNetworkInformation::instance())
        QNetworkInformation::loadDefaultBackend();
    const QNetworkInformation *info = QNetworkInformation::instance();
    if (!info)
        return true;
    // Only a system that says it has no network at all counts as offline; a
    // local or site-only network may still reach the site through a proxy.
    return info->reachability() != QNetworkInformation::Reachability::Disconnected;
}

} // namespace velmora
