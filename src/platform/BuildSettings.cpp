/*
 * Returns two texts fixed at build time from preprocessor definitions; compiling fails with an
 * error when either one is not defined.
 */
#include "BuildSettings.h"

#ifndef VELMORA_UPDATE_SITE_HOST
#error "VELMORA_UPDATE_SITE_HOST must be set by the build"
#endif
#ifndef VELMORA_VERSION_TEXT
#error "VELMORA_VERSION_TEXT must be set by the build"
#endif

namespace velmora {

QString updateSiteHost() {
    return QStringLiteral(VELMORA_UPDATE_SITE_HOST);
}

QString programVersion() {
    return QStringLiteral(VELMORA_VERSION_TEXT);
}

} // namespace velmora
