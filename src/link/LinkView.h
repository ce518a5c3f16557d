#pragma once

namespace velmora {

class frmClient;

// What the link changes on the window in more than one place.
namespace linkview {

// The sound signal, only with the sound switch on.
void playSignal(frmClient &form);
// The connection indicator's two looks.
void showUpLook(frmClient &form);
void showDownLook(frmClient &form);
// The reconnect timer; enabling a running timer leaves its cadence alone.
void enableReconnect(frmClient &form);
void disableReconnect(frmClient &form);

} // namespace linkview
} // namespace velmora
