#include "modules/module_commands.h"

#include "link/commands.h"
#include "link/exchange.h"
#include "modules/module_config.h"
#include "modules/module_replies.h"
#include "modules/module_reset.h"

namespace rxq {

int sendModuleConfig(LinkContext& link, const ModuleRecord& module, uint8_t newAddress, int newBaudIndex)
{
    const CommandFrame frame = moduleConfigCommand(module, newAddress, newBaudIndex);
    resetReceive(link);
    // An echoing converter repeats the whole twelve bytes before the answer.
    EchoOffsetGuard offset(link.state, frame.length);
    const int result = exchangeCommand(link, frame.length, frame.data(),
                                       commandInfo(Command::Configure).reply.of(link.state.replyOffset));
    if (result < 0) {
        resetReceive(link);
        return isLinkLost(result) ? kLinkLost : kModuleNoAnswer;
    }
    // A change of address and rate is reported done only for "!", the module's address and CR:
    // noise that happens to begin "!" is no confirmation. A module may answer from its old
    // address or already from the new one.
    const ReplyView reply = replyIn(link.state);
    const int received = result - link.state.replyOffset;
    const bool accepted = replyInForm(reply, received, kAccepted, module.address, kConfigReplyLength) ||
                          replyInForm(reply, received, kAccepted, newAddress, kConfigReplyLength);
    resetReceive(link);
    return accepted ? kModuleAccepted : kConfigWrongAnswer;
}

namespace {

// The storage flag picks both the letter sent and the reply description, and the two must stay
// paired. Success is 0 here, not kModuleAccepted.
int setWorkMode(LinkContext& link, uint8_t address, bool storage)
{
    resetReceive(link);
    const CommandFrame frame = shortFrame('$', address, storage ? 'W' : 'N');
    const Command which = storage ? Command::StorageMode : Command::SearchMode;
    const int result =
        exchangeCommand(link, frame.length, frame.data(), commandInfo(which).reply.of(link.state.replyOffset));
    if (result < 0) {
        resetReceive(link);
        return isLinkLost(result) ? kLinkLost : kModeNoAnswer;
    }
    // Only the beginning of the reply is compared, whereas the configuration command also checks
    // address and length.
    const bool accepted = replyIn(link.state).begins(kAccepted);
    resetReceive(link);
    return accepted ? 0 : kModeWrongAnswer;
}

}  // namespace

int setStorageMode(LinkContext& link, uint8_t address) { return setWorkMode(link, address, true); }
int setSearchMode(LinkContext& link, uint8_t address) { return setWorkMode(link, address, false); }

int resetModule(LinkContext& link, uint8_t address)
{
    resetReceive(link);
    const CommandFrame frame = shortFrame('&', address, '9');
    const int result = exchangeCommand(link, frame.length, frame.data(), commandInfo(Command::Reset).reply.of(0));
    // Replies of 0 to 3 bytes leave here along with the negative results, so resetConfirmed sees
    // at least four. A longer reply that does not confirm the reset counts as refused, not as
    // silence.
    if (result < 4) {
        resetReceive(link);
        return isLinkLost(result) ? kLinkLost : kModuleNoAnswer;
    }
    const bool confirmed = resetConfirmed(replyIn(link.state), address);
    resetReceive(link);
    return confirmed ? kModuleAccepted : kModuleRefused;
}

}  // namespace rxq
