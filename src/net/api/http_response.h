#pragma once
// The reply of an HTTP call as the services see it.
#include "util/json.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

// How a call wants its reply body.
enum class ResponseType {
    json,   // text, parsed as JSON when the reply declares a JSON content type
    plain,  // text, never parsed
    bytes,  // the raw body, no text decode and no envelope
    pieces, // the raw body as the pieces it arrived in, never joined on the thread that asked (a
            // picture of many megabytes is joined, if at all, where it is decoded); the platform's
            // refusal is looked for in a small body only
    stream  // written somewhere else (downloads); the reply holds no body
};

// The first header of that name in `headers` (case-insensitive), empty when absent.
inline QByteArray headerIn(const QList<QPair<QByteArray, QByteArray>> &headers, QByteArrayView name) {
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

struct HttpResponse {
    int statusCode = 0;
    QByteArray statusMessage;
    QList<QPair<QByteArray, QByteArray>> headers; // as received
    QUrl url;                                     // the address that answered (after redirects)
    ResponseType responseType = ResponseType::json;
    // json/plain: the decoded body: a JSON value, or the text as a JSON string (the empty text for an
    // empty body). After a successful envelope this is the envelope's "data".
    json::value data;
    // bytes: the raw body.
    QByteArray bytes;
    // pieces: the raw body, in the pieces it arrived in.
    QList<QByteArray> pieces;
    // json: the call's body stream settled the reply, envelope included; data stays null.
    bool streamed = false;

    // First header of that name (case-insensitive), empty when absent.
    QByteArray header(QByteArrayView name) const { return headerIn(headers, name); }
};
