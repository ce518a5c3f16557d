#pragma once

#include <QString>

namespace velmora {

// Host name of the maker's web site (optionally with ":port"), a build setting.
QString updateSiteHost();

// The program's version as the maker's site writes it ("TQ.1.7"), taken from
// the project's version in the build.
QString programVersion();

} // namespace velmora
