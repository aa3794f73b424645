#include "SingleInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>

namespace {

const QByteArray answer = "shown\n";
// How long a running copy may take to answer once reached.
constexpr int answerMs = 3000;

}  // namespace

SingleInstance::SingleInstance(const QByteArray& display) {
    // The user's private runtime folder ($XDG_RUNTIME_DIR, else one Qt makes under /tmp): empty when
    // it is not this user's alone, and the lock must not be someone else's file.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        error_ = QStringLiteral("no private runtime folder of this user");
        return;
    }
    const QString base = QDir(folder).filePath(QStringLiteral("velmo-mouse-display-%1").arg(displayKey(display)));
    lockPath_ = base + QStringLiteral(".lock");
    socketPath_ = base + QStringLiteral(".socket");
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::displayKey(const QByteArray& display) {
    QByteArray text = display.trimmed();
    const int colon = text.lastIndexOf(':');
    QByteArray host = colon >= 0 ? text.left(colon) : QByteArray();
    QByteArray number = colon >= 0 ? text.mid(colon + 1) : text;
    const int dot = number.indexOf('.');
    if (dot >= 0) number.truncate(dot);  // the screen: the same display
    if (host == "unix") host.clear();
    QString key = host.isEmpty() ? QString::fromLatin1(number) : QString::fromLatin1(host + '_' + number);
    for (QChar& c : key) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('.') && c != QLatin1Char('-') &&
            c != QLatin1Char('_'))
            c = QLatin1Char('_');
    }
    return key.isEmpty() ? QStringLiteral("none") : key;
}

SingleInstance::State SingleInstance::acquire() {
    if (lock_ && lock_->isLocked()) return Acquired;
    if (lockPath_.isEmpty()) return Unavailable;
    lock_ = std::make_unique<QLockFile>(lockPath_);
    // Stale only when its process is gone, however long a copy runs.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0)) return Acquired;
    if (lock_->error() == QLockFile::LockFailedError) {
        qint64 pid = 0;
        QString host, application;
        if (lock_->getLockInfo(&pid, &host, &application)) holder_ = pid;
        return HeldElsewhere;
    }
    error_ = lockPath_ + (lock_->error() == QLockFile::PermissionError ? QStringLiteral(": permission denied")
                                                                       : QStringLiteral(": cannot be made"));
    return Unavailable;
}

bool SingleInstance::listen() {
    if (!lock_ || !lock_->isLocked() || server_) return server_ != nullptr;
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // What is there was left by a copy that died: the lock is ours.
    QLocalServer::removeServer(socketPath_);
    if (!server_->listen(socketPath_)) {
        delete server_;
        server_ = nullptr;
        return false;
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = server_->nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            peer->write(answer);
            peer->disconnectFromServer();
            emit anotherStart();
        }
    });
    return true;
}

bool SingleInstance::tellRunningCopy(int waitMs) {
    if (socketPath_.isEmpty()) return false;
    QElapsedTimer waited;
    waited.start();
    // The running copy listens once it is up; until then there is nobody to connect to.
    for (;;) {
        QLocalSocket socket;
        socket.connectToServer(socketPath_);
        if (socket.waitForConnected(std::max<qint64>(1, waitMs - waited.elapsed()))) {
            // The answer may be in before the wait, and the copy hangs up once it has answered.
            QElapsedTimer reply;
            reply.start();
            QByteArray said = socket.readAll();
            while (!said.endsWith('\n') && reply.elapsed() < answerMs &&
                   socket.waitForReadyRead(std::max<qint64>(1, answerMs - reply.elapsed())))
                said += socket.readAll();
            return said + socket.readAll() == answer;
        }
        if (waited.elapsed() >= waitMs) return false;
        QThread::msleep(100);
    }
}
