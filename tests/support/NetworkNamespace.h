#pragma once

#include <QString>

namespace velmora::test {

// A network namespace of the test program's own, for tests of link faults:
// only a loopback interface, brought up, and a packet filter that no other
// program sees. A cut drops the packets of one TCP port on loopback in both
// directions, as a pulled cable does, without any reset; heal lets them pass
// again. Nothing here reaches beyond loopback or touches the machine's own
// filter: cut and heal refuse to run outside the program's own namespace.
//
// Enter it first thing, before the application and any thread start, from the
// test class's static initMain(), which QTEST_MAIN calls before anything else:
//
//     static void initMain() { NetworkNamespace::enter(); }
//
// and skip where it was not permitted (or where cut fails: no iptables):
//
//     if (!NetworkNamespace::entered())
//         QSKIP(qPrintable(NetworkNamespace::whyNot()));
//
// Entering needs the right to create namespaces (root, as in CI); cutting
// needs the iptables program.
class NetworkNamespace {
public:
    static bool enter();
    static bool entered();
    // Why the namespace could not be entered, as a sentence for a skip message.
    static QString whyNot();

    // Each returns false and says why in *error when the filter would not take the rule.
    static bool cut(quint16 port, QString *error = nullptr);
    static bool heal(quint16 port, QString *error = nullptr);
};

} // namespace velmora::test
