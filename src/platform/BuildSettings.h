#pragma once

#include <QString>

namespace velmora {

// Host name of the maker's web site (optionally with ":port"), a build setting.
QString updateSiteHost();

} // namespace velmora
