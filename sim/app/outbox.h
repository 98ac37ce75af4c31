#pragma once
// Bytes waiting for their time: replies are held back until the moment their last byte would
// have crossed the wire, then written to the connection they belong to.
#include <cstdint>
#include <vector>

namespace simapp {

struct Outgoing {
    int64_t dueUs = 0;  // microseconds of the server's clock
    int connection = 0;  // id of the connection, so a closed one's replies are dropped
    std::vector<uint8_t> bytes;
};

class Outbox {
public:
    void add(Outgoing item) { items_.push_back(std::move(item)); }
    // Items due by nowUs, in due order, removed from the box.
    std::vector<Outgoing> takeDue(int64_t nowUs);
    void dropConnection(int connection);
    // Microseconds until the next item is due (-1: nothing waiting).
    int64_t usUntilNext(int64_t nowUs) const;

private:
    std::vector<Outgoing> items_;
};

}  // namespace simapp
