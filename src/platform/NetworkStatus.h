#pragma once

namespace velmora {

// Whether the system reports a connection to the internet.
class NetworkStatus {
public:
    virtual ~NetworkStatus() = default;
    virtual bool internetConnected() = 0;
};

// Asks the system's network information backend. Without a backend, or while
// the reachability is unknown, the computer counts as connected: the request
// that follows finds out for sure.
class SystemNetworkStatus : public NetworkStatus {
public:
    bool internetConnected() override;
};

} // namespace velmora
