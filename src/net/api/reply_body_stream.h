#pragma once
// A call may take its JSON reply's body as it arrives instead of as one decoded tree: the client
// hands each piece of an accepted (2xx) JSON reply to the call's stream, then asks it to finish.
// A stream that settles the reply has read the envelope itself (a refusal throws, as the envelope
// step of the interceptor chain would); one that does not leaves the reply to the ordinary road,
// which still sees every byte.
#include <QByteArray>
#include <QCoroTask>

class ReplyBodyStream {
public:
    virtual ~ReplyBodyStream() = default;
    // The body's announced size, before its first piece (not called when the reply announces none).
    virtual void expectBytes(qint64 total) { (void)total; }
    // The next piece of the body, on the user-interface thread, in the order the pieces arrived.
    virtual void piece(const QByteArray &bytes) = 0;
    // The whole body has arrived. Completes with true when the stream settled the reply; throws
    // NotSuccessException for the platform's refusal.
    virtual QCoro::Task<bool> finish() = 0;
};
