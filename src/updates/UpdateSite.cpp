#include "UpdateSite.h"

#include "platform/BuildSettings.h"

namespace velmora {

UpdateSite UpdateSite::fromBuild() {
    return UpdateSite{QStringLiteral("https://") + updateSiteHost()};
}

} // namespace velmora
