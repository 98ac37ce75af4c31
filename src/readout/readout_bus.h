#pragma once
// The bus as a module read reaches it, whatever opened it (a serial converter or a gateway): its
// link, and the words an operator's line names it by.
#include <string>

#include "link/link_state.h"

namespace rxq {

class ReadoutBus {
public:
    virtual LinkContext& link() = 0;
    // "device /dev/ttyS0 at 9600 baud through the rs232 converter" or "gateway 10.0.0.7:10001 at 9600 baud".
    virtual std::string tried() const = 0;
    // "link lost: the gateway 10.0.0.7:10001 closed the connection" or "link lost: device run/com1 has gone".
    virtual std::string lostLine() const = 0;

protected:
    ~ReadoutBus() = default;
};

}  // namespace rxq
