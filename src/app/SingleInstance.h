#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;

// One running copy per user and display: two copies would carry out every gesture twice. The copy
// holds a lock file in the user's runtime folder for as long as it runs; the lock of a copy that
// died is stale and the next start takes it over. Beside the lock the copy listens for later
// starts, so that it can say where the user looks that it already runs.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum State { Acquired, HeldElsewhere, Unavailable };

    // display: the X display the copy runs on (the DISPLAY text).
    explicit SingleInstance(const QByteArray& display);
    ~SingleInstance() override;

    State acquire();

    QString lockPath() const { return lockPath_; }
    // The process that holds the lock when it is held elsewhere (0 when it did not say).
    long long holder() const { return holder_; }
    // Why there is no lock when acquire() said Unavailable.
    QString error() const { return error_; }

    // Once acquired: later starts reach anotherStart() (false when no one could be listened for).
    bool listen();
    // From a later start: tells the running copy, waiting for it to listen for up to waitMs; true
    // when it answered that it shows the user.
    bool tellRunningCopy(int waitMs);

    // ":0", ":0.0" and "unix:0" are one display; a host name keeps its own ("host_10").
    static QString displayKey(const QByteArray& display);

signals:
    void anotherStart();

private:
    QString lockPath_;
    QString socketPath_;
    QString error_;
    long long holder_ = 0;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};
