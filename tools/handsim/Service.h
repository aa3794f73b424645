#pragma once
// The tracking service's socket: a Unix-domain stream socket that every client receives the same
// lines on. Writes never block: a client that stops reading is dropped.

#include "Server.h"

#include <string>
#include <vector>

namespace handsim {

class Service : public Server {
public:
    Service() = default;
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;
    ~Service() override;

    // Creates the socket (and, for the per-user fallback directory, the directory). Fails when
    // another service is already listening there.
    bool listen(const std::string& path, std::string& error);
    // Sends the line and its newline.
    void broadcast(const std::string& line) override;
    void poll(int timeoutMs) override;
    int clientCount() const override { return static_cast<int>(clients_.size()); }
    int acceptedTotal() const override { return acceptedTotal_; }

private:
    struct Client {
        int fd;
        std::string out;
    };
    void acceptAll();
    // false when the client has gone.
    bool flush(Client& c);
    void dropClosed();

    int fd_ = -1;
    std::string path_;
    std::vector<Client> clients_;
    int acceptedTotal_ = 0;
};

}  // namespace handsim
