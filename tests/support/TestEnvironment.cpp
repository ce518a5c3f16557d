#include "TestEnvironment.h"

namespace velmora::test {

TestEnvironment::TestEnvironment() {
    services.boxes = &boxes;
    services.settings = &settings;
    services.sound = &sound;
    services.wait = &wait;
    services.timers = &timers;
    services.clock = &clock;
    services.instanceGuard = &instanceGuard;
    services.launcher = &launcher;
    services.socket = &socket;
    services.http = &http;
    services.network = &network;
    services.updateSignature = &updateSignature;
    services.programFolder = folder.path();
    // Exports stay in the test's own folder, never in the real documents folder.
    services.documentsFolder = folder.filePath(QStringLiteral("Documents"));
}

} // namespace velmora::test
