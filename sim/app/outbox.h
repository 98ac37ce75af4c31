#pragma once
// Bytes waiting for their time: replies are held back until the moment their last byte would
// have crossed the wire, then written to the connection they belong to.
#include <cstdint>
#include <vector>

namespace simapp {

struct Outgoing {
    int64_t dueMs = 0;
    int connection = 0;  // id of the connection, so a closed one's replies are dropped
    std::vector<uint8_t> bytes;
};

class Outbox {
public:
    void add(Outgoing item) { items_.push_back(std::move(item)); }
    // Items due by nowMs, in due order, removed from the box.
    std::vector<Outgoing> takeDue(int64_t nowMs);
    void dropConnection(int connection);
    // Milliseconds until the next item is due (-1: nothing waiting).
    int64_t msUntilNext(int64_t nowMs) const;

private:
    std::vector<Outgoing> items_;
};

}  // namespace simapp
