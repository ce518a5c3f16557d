#include "TestEnvironment.h"

namespace velmora::test {

TestEnvironment::TestEnvironment() : services(servicesOf(*this, folder.path())) {
    // Exports stay in the test's own folder, never in the real documents folder.
    services.documentsFolder = folder.filePath(QStringLiteral("Documents"));
}

} // namespace velmora::test
