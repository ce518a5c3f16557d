/*
 * Bundles one of each fake service and a temporary folder into one object, with a Services table
 * that points at them for the code under test.
 */
#pragma once

#include "FakeClientSocket.h"
#include "FakeMessageBoxes.h"
#include "FakeUpdateServices.h"
#include "Fakes.h"
#include "platform/Services.h"

#include <QTemporaryDir>

namespace velmora::test {

// A full set of fake services around a temporary program folder.
struct TestEnvironment {
    // Points each entry of services at the matching member below and places the program and
    // documents folders inside the temporary folder.
    TestEnvironment();

    QTemporaryDir folder;
    FakeMessageBoxes boxes;
    FakeSettings settings;
    FakeSound sound;
    FakeTimers timers;
    FakeClock clock;
    FakeSteadyClock steadyClock;
    FakeInstanceGuard instanceGuard;
    FakeLauncher launcher;
    FakeClientSocket socket;
    OfflineHttpClient http;
    FakeNetworkStatus network;
    RefusingVerifier updateSignature;
    // Holds pointers to the members above it, so it is valid only while this object lives.
    Services services;

    // A file name resolved inside the temporary folder.
    QString path(const QString &fileName) const { return folder.filePath(fileName); }
};

} // namespace velmora::test
