#pragma once

#include <QObject>

// SIGTERM (log-out, the service manager) and SIGINT as a Qt signal on the thread that made the
// object: the handler only writes a byte to a socket pair that this thread's event loop watches.
// One object per process.
class QuitSignals : public QObject {
    Q_OBJECT

public:
    explicit QuitSignals(QObject* parent = nullptr);

signals:
    void quitRequested();
};
